// A static web server for the page in build-web/site/:
//   node scripts/web-server.mjs FOLDER [PORT] [--reseau]
// Serves only the files of FOLDER (a request for a folder gets its index.html), compressed with
// gzip for a browser that accepts it, with a tag that lets the browser keep them and ask only
// whether they changed. Listens on this computer only, or with --reseau on the local network too,
// and prints its addresses once it listens (PORT 0: any free port). A malformed address gets 400;
// no request stops the server.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { networkInterfaces } from 'node:os';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { gzipSync } from 'node:zlib';

const options = process.argv.slice(2).filter((a) => a.startsWith('--'));
const [folder, portText] = process.argv.slice(2).filter((a) => !a.startsWith('--'));
const root = resolve(folder || '.');
const port = Number(portText ?? 8000);
const network = options.includes('--reseau');
const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
};
const compressible = new Set(['.html', '.js', '.mjs', '.wasm', '.svg', '.webmanifest', '.json']);

// The path of FILE's address, or nothing when the address is malformed: not a path, a bad
// percent escape, a NUL byte.
function pathOf(address) {
  if (typeof address !== 'string' || !address.startsWith('/')) return null;
  try {
    const path = decodeURIComponent(new URL(address, 'http://localhost').pathname);
    return path.includes('\0') ? null : path;
  } catch {
    return null;
  }
}

// Compressed bodies, kept while their file is unchanged.
const compressed = new Map();
function gzipped(file, body, tag) {
  const kept = compressed.get(file);
  if (kept && kept.tag === tag) return kept.body;
  const made = gzipSync(body, { level: 9 });
  compressed.set(file, { tag, body: made });
  return made;
}

function answer(request, response) {
  const plain = { 'Content-Type': 'text/plain; charset=utf-8' };
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405, { ...plain, Allow: 'GET, HEAD' }).end('Méthode non permise\n');
    return;
  }
  let path = pathOf(request.url);
  if (path === null) {
    response.writeHead(400, plain).end('Adresse invalide\n');
    return;
  }
  if (path.endsWith('/')) path += 'index.html';
  const file = normalize(join(root, path));
  if (file !== root && !file.startsWith(root + sep)) {
    response.writeHead(403, plain).end('Interdit\n');
    return;
  }
  const missing = () => response.writeHead(404, plain).end('Introuvable\n');
  stat(file).then(async (info) => {
    if (!info.isFile()) return missing();
    const tag = `"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}"`;
    const headers = {
      'Content-Type': types[extname(file)] || 'application/octet-stream',
      // Kept by the browser, and checked with the server at each use: a new build shows at once.
      'Cache-Control': 'no-cache',
      ETag: tag,
      Vary: 'Accept-Encoding',
    };
    if (request.headers['if-none-match'] === tag) {
      response.writeHead(304, headers).end();
      return;
    }
    let body = await readFile(file);
    if (compressible.has(extname(file)) && /\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
      body = gzipped(file, body, tag);
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    response.writeHead(200, headers).end(request.method === 'HEAD' ? undefined : body);
  }).catch(() => {
    if (!response.headersSent) missing();
    else response.destroy();
  });
}

const server = createServer((request, response) => {
  try {
    answer(request, response);
  } catch {
    if (!response.headersSent) response.writeHead(500).end();
    else response.destroy();
  }
});
// A request the HTTP parser itself refuses.
server.on('clientError', (error, socket) => {
  if (socket.writable) socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n');
  else socket.destroy();
});
server.listen(port, network ? '0.0.0.0' : '127.0.0.1', () => {
  const listening = server.address().port;
  console.log(`http://localhost:${listening}/`);
  if (!network) return;
  for (const addresses of Object.values(networkInterfaces())) {
    for (const a of addresses || []) {
      if (a.family === 'IPv4' && !a.internal) {
        console.log(`Sur un téléphone du même réseau : http://${a.address}:${listening}/`);
      }
    }
  }
});
