// Serves a browser build on 127.0.0.1 as a static host should: the right types (wasm too),
// revalidation on every load (file names carry no version, the service worker holds the copy
// for offline) and cross-origin isolation, for a build with the browser's threads.
//   node tools/web/serve.mjs [PORT] [DIR]   (default 8080, build-web/; the page is staged first)
import { createServer } from 'node:http';
import { createReadStream, statSync } from 'node:fs';
import { extname, join, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { repo, stagePage } from './page.mjs';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.svg': 'image/svg+xml',
  '.ogg': 'audio/ogg',
};

// The file a request names inside root, or null for anything outside it or unreadable.
function fileFor(root, url) {
  let path;
  try {
    path = decodeURIComponent(new URL(url, 'http://host').pathname);
  } catch {
    return null;
  }
  if (path.includes('\0')) return null;
  let file = resolve(root, '.' + path);
  if (file !== root && !file.startsWith(root + sep)) return null;
  try {
    let st = statSync(file);
    if (st.isDirectory()) {
      file = join(file, 'index.html');
      st = statSync(file);
    }
    return st.isFile() ? { file, st } : null;
  } catch {
    return null;
  }
}

// isolate: false leaves out the isolation headers, as a plain static host does (for tests).
export function serve(dir, port = 8080, { log = () => {}, isolate = true } = {}) {
  const root = resolve(dir);
  const server = createServer((req, res) => {
    let sent = 0;
    res.on('finish', () => log(req.method, req.url, res.statusCode, sent));
    const common = {
      ...(isolate && {
        'Cross-Origin-Opener-Policy': 'same-origin',
        'Cross-Origin-Embedder-Policy': 'require-corp',
        'Cross-Origin-Resource-Policy': 'same-origin',
      }),
      'X-Content-Type-Options': 'nosniff',
      'Cache-Control': 'no-cache',
    };
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { ...common, Allow: 'GET, HEAD' }).end();
      return;
    }
    const found = fileFor(root, req.url);
    if (!found) {
      res.writeHead(404, { ...common, 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    const etag = `"${found.st.size.toString(16)}-${Math.floor(found.st.mtimeMs).toString(16)}"`;
    const headers = {
      ...common,
      'Content-Type': types[extname(found.file)] || 'application/octet-stream',
      ETag: etag,
      'Last-Modified': found.st.mtime.toUTCString(),
    };
    // The worker's script is checked for a new version at each start: never from a cache.
    if (found.file.endsWith(sep + 'sw.js')) headers['Cache-Control'] = 'no-cache, no-store';
    if (req.headers['if-none-match'] === etag) {
      res.writeHead(304, headers).end();
      return;
    }
    res.writeHead(200, { ...headers, 'Content-Length': found.st.size });
    if (req.method === 'HEAD') {
      res.end();
      return;
    }
    sent = found.st.size;
    createReadStream(found.file).on('error', () => res.destroy()).pipe(res);
  });
  return new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => ok(server));
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const port = Number(process.argv[2] || 8080);
  const dir = resolve(process.argv[3] || join(repo, 'build-web'));
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error(`serve: ${process.argv[2]} is no port number`);
    process.exit(2);
  }
  stagePage(dir);
  const server = await serve(dir, port).catch((e) => {
    console.error(`serve: cannot listen on 127.0.0.1:${port}: ${e.message}`);
    process.exit(1);
  });
  console.log(`serve: ${dir} on http://127.0.0.1:${server.address().port}/ (Ctrl-C stops)`);
}
