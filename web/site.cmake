# Run by the browser build (cmake -P): writes SITE/service-worker.js from TEMPLATE, with the list
# of the site's FILES and a cache name made of their contents, so every change of the site gives
# a new name and the browsers that keep it take the new version.
cmake_minimum_required(VERSION 3.16)

# FILES: the site's files, separated by commas.
string(REPLACE "," ";" FILES "${FILES}")
set(listed "'./'")
set(contents "")
foreach(file ${FILES})
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND contents "${file} ${hash}\n")
  string(APPEND listed ", '${file}'")
endforeach()
string(SHA256 version "${contents}")
string(SUBSTRING ${version} 0 16 version)
file(READ ${TEMPLATE} worker)
string(REPLACE "@VERSION@" "${version}" worker "${worker}")
string(REPLACE "@FILES@" "${listed}" worker "${worker}")
file(WRITE ${SITE}/service-worker.js.new "${worker}")
file(RENAME ${SITE}/service-worker.js.new ${SITE}/service-worker.js)
