// Part of vaurel.js: before the program runs, its working folder /vaurel is the folder the browser
// keeps in IndexedDB, read back first, so "vaurel.sauv" and "nosound.txt" are found there as on
// the desktop. The platform writes the folder back after every save and deletion.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  FS.mkdir('/vaurel');
  FS.mount(IDBFS, {}, '/vaurel');
  FS.chdir('/vaurel');
  addRunDependency('vaurel-folder');
  FS.syncfs(true, function(error) {
    if (error) Module['storageError'] = error;
    removeRunDependency('vaurel-folder');
  });
});
