// A small static file server on the loopback interface, as any static host
// would serve the web edition's folder.
import { createServer } from 'node:http';
import { existsSync, statSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.txt': 'text/plain; charset=utf-8',
  '.doc': 'text/plain; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
};

// The folder under test: POETRY_WEB_DIR, or the repository's build/web.
export function webDirectory() {
  const fromEnvironment = process.env.POETRY_WEB_DIR;
  if (fromEnvironment) return resolve(fromEnvironment);
  return fileURLToPath(new URL('../../../build/web/', import.meta.url));
}

// Fails loudly when the web edition has not been built: a missing page is a
// broken build, never a reason to skip.
export function requireWebBuild(root = webDirectory()) {
  const index = join(root, 'index.html');
  if (!existsSync(index)) {
    throw new Error(`the web edition is not built: ${index} is missing (run "make web", or set POETRY_WEB_DIR)`);
  }
  return root;
}

// Maps a request path under `basePath` into the root; anything that would
// leave it is refused.
function fileOfRequest(root, url, basePath) {
  let path;
  try {
    path = decodeURIComponent(new URL(url, 'http://localhost').pathname);
  } catch {
    return null;
  }
  if (path.includes('\0') || !path.startsWith(basePath)) return null;
  path = '/' + path.slice(basePath.length);
  if (path.endsWith('/')) path += 'index.html';
  const file = normalize(join(root, path));
  if (!file.startsWith(root + sep)) return null;
  return file;
}

// Starts serving `root` on 127.0.0.1 at a free port; resolves to
// { url, close() }. Options, for the tests of hosts that differ:
//   basePath  the folder's address on the server, "/" unless given
//   headers   more headers on every answer (a Content-Security-Policy)
//   files     file name to contents served in its place, null for none
//   compress  gzip for a client that takes it, as most hosts do
//   stall     file names asked for and never answered
// `files` is read at each request, so a test may change it as it goes.
export async function startStaticServer(folder = requireWebBuild(), options = {}) {
  const { basePath = '/', headers = {}, files = {}, compress = false, stall = [] } = options;
  const root = resolve(folder);
  const server = createServer(async (request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    const file = fileOfRequest(root, request.url, basePath);
    const name = file ? file.slice(root.length + 1) : null;
    if (name !== null && stall.includes(name)) return;  // the server keeps the request open, silent
    const replaced = name !== null && Object.hasOwn(files, name);
    if (!file || (replaced && files[name] === null) || (!replaced && (!existsSync(file) || !statSync(file).isFile()))) {
      response.writeHead(404, { 'Content-Type': 'text/plain', ...headers }).end('not found');
      return;
    }
    let body = replaced ? Buffer.from(files[name]) : await readFile(file);
    const answer = {
      'Content-Type': CONTENT_TYPES[extname(file).toLowerCase()] ?? 'application/octet-stream',
      'Cache-Control': 'no-store',
      ...headers,
    };
    if (compress && /\bgzip\b/.test(request.headers['accept-encoding'] ?? '')) {
      body = gzipSync(body);
      answer['Content-Encoding'] = 'gzip';
      answer.Vary = 'Accept-Encoding';
    }
    answer['Content-Length'] = body.length;
    response.writeHead(200, answer);
    response.end(request.method === 'HEAD' ? undefined : body);
  });
  await new Promise((resolveListen, rejectListen) => {
    server.once('error', rejectListen);
    server.listen(0, '127.0.0.1', resolveListen);
  });
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}${basePath}`,
    close: () =>
      new Promise((resolveClose) => {
        server.closeAllConnections();
        server.close(() => resolveClose());
      }),
  };
}
