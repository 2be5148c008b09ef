// A small static file server on the loopback interface, as any static host
// would serve the web edition's folder.
import { createServer } from 'node:http';
import { existsSync, statSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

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

// Maps a request path into the root; anything that would leave it is refused.
function fileOfRequest(root, url) {
  let path;
  try {
    path = decodeURIComponent(new URL(url, 'http://localhost').pathname);
  } catch {
    return null;
  }
  if (path.includes('\0')) return null;
  if (path.endsWith('/')) path += 'index.html';
  const file = normalize(join(root, path));
  if (!file.startsWith(root + sep)) return null;
  return file;
}

// Starts serving `root` on 127.0.0.1 at a free port; resolves to
// { url, close() }.
export async function startStaticServer(folder = requireWebBuild()) {
  const root = resolve(folder);
  const server = createServer(async (request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    const file = fileOfRequest(root, request.url);
    if (!file || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
      return;
    }
    const body = await readFile(file);
    response.writeHead(200, {
      'Content-Type': CONTENT_TYPES[extname(file).toLowerCase()] ?? 'application/octet-stream',
      'Content-Length': body.length,
      'Cache-Control': 'no-store',
    });
    response.end(request.method === 'HEAD' ? undefined : body);
  });
  await new Promise((resolveListen, rejectListen) => {
    server.once('error', rejectListen);
    server.listen(0, '127.0.0.1', resolveListen);
  });
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    close: () =>
      new Promise((resolveClose) => {
        server.closeAllConnections();
        server.close(() => resolveClose());
      }),
  };
}
