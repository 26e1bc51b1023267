// Serves a built smoke page on 127.0.0.1 and loads it in headless Chromium: prints the page's
// "smoke:" lines, saves a screenshot and fails unless every check passed.
//   node smoke.mjs DIR SCREENSHOT.png
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { execFileSync } from 'node:child_process';
import { extname, join, normalize } from 'node:path';
import { chromium } from 'playwright-core';

const [dir, screenshot] = process.argv.slice(2);
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

// Users' browsers may live elsewhere than Debian's: CHROMIUM names one, else chromium on PATH.
function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch { /* try the next name */ }
  }
  throw new Error('no chromium on PATH (set CHROMIUM)');
}

const server = createServer(async (req, res) => {
  // An absolute path normalises without any '..', so it stays inside DIR.
  const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
  const file = join(dir, path === '/' ? 'index.html' : path);
  try {
    const body = await readFile(file);
    // Cross-origin isolation, so a build with the browser's threads has SharedArrayBuffer.
    res.writeHead(200, {
      'Content-Type': types[extname(file)] || 'application/octet-stream',
      'Cross-Origin-Opener-Policy': 'same-origin',
      'Cross-Origin-Embedder-Policy': 'require-corp',
    });
    res.end(body);
  } catch {
    res.writeHead(404).end();
  }
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));

const browser = await chromium.launch({
  executablePath: findChromium(),
  headless: true,
  timeout: 60000,
  args: [
    // This machine's network is closed: no background connections, no updates.
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    '--disable-quic',
    // WebGL in software where there is no GPU; sound without a tap first.
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required',
  ],
});
let code = 1;
try {
  const page = await browser.newPage({ viewport: { width: 800, height: 400 } });
  const lines = [];
  page.on('console', (m) => {
    if (m.text().startsWith('smoke:')) { lines.push(m.text()); console.log(m.text()); }
  });
  page.on('pageerror', (e) => { lines.push(`smoke: FAIL page error ${e.message}`); console.log(lines.at(-1)); });
  const started = Date.now();
  await page.goto(`http://127.0.0.1:${server.address().port}/`, { timeout: 60000 });
  await page.waitForFunction(() => document.title === 'smoke done', null, { timeout: 60000 });
  console.log(`smoke: page ran its checks ${Date.now() - started} ms after navigation`);
  await page.screenshot({ path: screenshot });
  const last = lines.filter((l) => / passed, \d+ failed$/.test(l)).at(-1) || '';
  code = / 0 failed$/.test(last) && !lines.some((l) => l.startsWith('smoke: FAIL')) ? 0 : 1;
} catch (e) {
  console.log(`smoke: FAIL ${e.message.split('\n')[0]}`);
} finally {
  await browser.close();
  server.close();
}
process.exit(code);
