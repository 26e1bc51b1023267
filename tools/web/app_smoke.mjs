// Loads build-web/ in headless Chromium from 127.0.0.1 with a bare page of its own and waits for
// the main menu: prints the app's log, the time to the menu and what was transferred, and saves
// a screenshot per viewport. The page's own tests are in the page's folder; this is the
// module's check on its own.
//   node app_smoke.mjs DIR OUT_PREFIX [WxH ...] [-- app arguments]
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { execFileSync } from 'node:child_process';
import { extname, join, normalize } from 'node:path';
import { chromium } from 'playwright-core';

const argv = process.argv.slice(2);
const dash = argv.indexOf('--');
const appArgs = dash < 0 ? [] : argv.slice(dash + 1);
const [dir, out, ...sizes] = dash < 0 ? argv : argv.slice(0, dash);
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

const page = `<!doctype html><html><head><meta charset="utf-8"><title>wimbly</title>
<style>html,body{margin:0;height:100%;overflow:hidden;background:#000}
canvas{display:block;width:100vw;height:100vh;touch-action:none}</style></head><body>
<canvas id="canvas" oncontextmenu="event.preventDefault()"></canvas>
<script>var Module = { canvas: document.getElementById('canvas'), arguments: ${JSON.stringify(appArgs)},
  print: function (t) { console.log(t); }, printErr: function (t) { console.log(t); },
  onWimblyScene: function (name) { console.log('scene: ' + name); } };</script>
<script src="wimbly.js"></script></body></html>`;

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).trim();
}

let served = 0;
const server = createServer(async (req, res) => {
  const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
  const headers = { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' };
  try {
    const body = path === '/' ? Buffer.from(page) : await readFile(join(dir, path));
    served += body.length;
    res.writeHead(200, { ...headers, 'Content-Type': types[extname(path)] || (path === '/' ? 'text/html' : 'application/octet-stream') });
    res.end(body);
  } catch {
    res.writeHead(404).end();
  }
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));

const browser = await chromium.launch({
  executablePath: findChromium(), headless: true, timeout: 60000,
  args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    '--disable-quic', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'],
});
let code = 1;
try {
  for (const size of sizes.length ? sizes : ['844x390']) {
    const [width, height] = size.split('x').map(Number);
    const context = await browser.newContext({ viewport: { width, height }, hasTouch: true });
    const tab = await context.newPage();
    tab.on('console', (m) => console.log(`[${size}] ${m.text()}`));
    tab.on('pageerror', (e) => console.log(`[${size}] page error: ${e.message}`));
    served = 0;
    const started = Date.now();
    await tab.goto(`http://127.0.0.1:${server.address().port}/`, { timeout: 60000 });
    await tab.waitForFunction(() => window.Module && Module.wimblyScene && Module.wimblyScene() === 'TottleMainMenu' &&
      Module.wimblyFrames() > 0, null, { timeout: 90000, polling: 50 });
    console.log(`app smoke: ${size}: main menu ${Date.now() - started} ms after navigation, ${(served / 1e6).toFixed(1)} MB served`);
    await tab.waitForTimeout(2500);  // the curtain rises
    await tab.screenshot({ path: `${out}-${size}.png` });
    await context.close();
  }
  code = 0;
} catch (e) {
  console.log(`app smoke: FAIL ${e.message.split('\n')[0]}`);
} finally {
  await browser.close();
  server.close();
}
process.exit(code);
