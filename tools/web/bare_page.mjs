// The module on a bare page of its own (no service worker, no loading picture), served on a free
// port of 127.0.0.1 with the isolation headers its threads need: how the module is checked and
// measured apart from the page in web/. served() counts the bytes sent since the last reset().
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

function barePage(appArgs, sceneLog) {
  return `<!doctype html><html><head><meta charset="utf-8"><title>wimbly</title>
<style>html,body{margin:0;height:100%;overflow:hidden;background:#000}
canvas{display:block;width:100vw;height:100vh;touch-action:none}</style></head><body>
<canvas id="canvas" oncontextmenu="event.preventDefault()"></canvas>
<script>var Module = { canvas: document.getElementById('canvas'), arguments: ${JSON.stringify(appArgs)},
  print: function (t) { console.log(t); }, printErr: function (t) { console.log(t); }${
  sceneLog ? ",\n  onWimblyScene: function (name) { console.log('scene: ' + name); }" : ''} };</script>
<script src="wimbly.js"></script></body></html>`;
}

export async function serveBare(dir, appArgs, { sceneLog = false, onMissing = () => {} } = {}) {
  const page = barePage(appArgs, sceneLog);
  let served = 0;
  const server = createServer(async (req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
    const headers = { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' };
    try {
      const body = path === '/' ? Buffer.from(page) : await readFile(join(dir, path));
      served += body.length;
      res.writeHead(200, { ...headers, 'Content-Type': path === '/' ? 'text/html' : types[extname(path)] || 'application/octet-stream' });
      res.end(body);
    } catch {
      if (path !== '/favicon.ico') onMissing(path);
      res.writeHead(404).end();
    }
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    served: () => served,
    reset: () => { served = 0; },
    close: () => server.close(),
  };
}
