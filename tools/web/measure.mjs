// The browser build's main road in headless Chromium, measured: the time to the main menu and
// what a first visit transfers, a page drawn with touches (spokes at a fast hand's rate, then
// two fingers at once), input-to-frame times from the app's own clock, the save, a reload
// that must show the drawing again, the tab's CPU on a still screen and its memory.
//   node measure.mjs DIR SHOTS_PREFIX [WxH] [--renderer gpu|software] [--still SECONDS] [--scale RATIO]
// --scale is the device's pixel ratio (default 1).
import { readFileSync } from 'node:fs';
import { serveBare } from './bare_page.mjs';
import { launch, processesOf, residentMB } from './test/browser.mjs';

const argv = process.argv.slice(2);
const option = (name, fallback) => {
  const i = argv.indexOf(name);
  if (i < 0) return fallback;
  const [value] = argv.splice(i, 2).slice(1);
  return value;
};
const renderer = option('--renderer', '');
const stillSeconds = Number(option('--still', '20'));
const scale = Number(option('--scale', '1'));
const [dir, shots, size = '1180x820'] = argv;
const [width, height] = size.split('x').map(Number);
const appArgs = ['--no-ads', '--seed', '1', ...(renderer ? ['--renderer', renderer] : [])];
const server = await serveBare(dir, appArgs);
const { url } = server;
const browser = await launch({ soundWithoutTouch: true });
const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: scale, hasTouch: true });
const tab = await context.newPage();
const log = [];
tab.on('console', (m) => log.push(m.text()));
tab.on('pageerror', (e) => { log.push(`page error: ${e.message}`); console.log(`page error: ${e.message}`); });
const cdp = await context.newCDPSession(tab);

const say = (text) => console.log(`measure: ${text}`);
const sceneIs = (name, timeout = 30000) =>
  tab.waitForFunction((n) => window.Module && Module.wimblyScene && Module.wimblyScene() === n, name, { timeout, polling: 50 });
async function rectOf(name) {
  const objects = JSON.parse(await tab.evaluate(() => Module.wimblyObjects()));
  const found = objects.find((o) => o.name === name && o.rect);
  if (!found) throw new Error(`no ${name} on screen`);
  return found.rect;
}
const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {
  type, touchPoints: points.map(([x, y, id]) => ({ x, y, id, radiusX: 4, radiusY: 4, force: 1 })) });
async function tap(name) {
  const r = await rectOf(name);
  const at = [r.x + r.w / 2, r.y + r.h / 2, 0];
  await touch('touchStart', [at]);
  await tab.waitForTimeout(60);
  await touch('touchEnd', []);
}
const stats = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return sorted.length ? `median ${at(0.5).toFixed(1)} ms, p90 ${at(0.9).toFixed(1)} ms, max ${sorted.at(-1).toFixed(1)} ms (${sorted.length})` : 'none';
};
const pidsOf = async (kind) => (await processesOf(browser, kind)).map((p) => p.id);
// CPU seconds of those processes.
const cpuOf = async (kind) => (await processesOf(browser, kind)).reduce((sum, p) => sum + p.cpuTime, 0);
const rssOf = residentMB;
// What of it is the process's own: resident less the pages it shares (Chromium's code).
function privateOf(pid) {
  try {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    return ['Private_Clean', 'Private_Dirty'].reduce((sum, k) => sum + Number(new RegExp(`${k}:\\s+(\\d+)`).exec(rollup)[1]), 0) / 1024;
  } catch { return 0; /* gone */ }
}
const rssOfAll = async (kind) => (await pidsOf(kind)).reduce((sum, pid) => sum + rssOf(pid), 0);
// The tab's renderer: the largest of ours that is not the browser's own user interface (the
// others are that one and a spare renderer Chromium keeps ready).
async function tabRenderer() {
  const pages = (await pidsOf('renderer')).filter((pid) => !readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--top-chrome-webui'));
  return pages.sort((a, b) => rssOf(b) - rssOf(a))[0];
}
async function memory(when) {
  const heap = await tab.evaluate(() => (Module.HEAP8 || Module.HEAPU8 || { length: 0 }).length / 1e6);
  const workers = JSON.parse(await tab.evaluate(() => (Module.wimblyThreads ? Module.wimblyThreads() : '{}')));
  const page = await tabRenderer();
  say(`memory ${when}: the tab's renderer ${rssOf(page).toFixed(0)} MB resident, ${privateOf(page).toFixed(0)} MB its own (all renderers ` +
      `${(await rssOfAll('renderer')).toFixed(0)} MB), gpu process ${(await rssOfAll('GPU')).toFixed(0)} MB; wasm heap ` +
      `${heap.toFixed(0)} MB; workers ${workers.running ?? 0} running + ${workers.idle ?? 0} idle, at most ` +
      `${workers.peak ?? 0} at once so far`);
}

let code = 1;
try {
  let started = Date.now();
  await tab.goto(url);
  await sceneIs('TottleMainMenu', 90000);
  await tab.waitForFunction(() => Module.wimblyFrames() > 0, null, { polling: 20 });
  say(`cold: main menu ${Date.now() - started} ms after navigation; ${(server.served() / 1e6).toFixed(2)} MB transferred`);
  const backing = await tab.evaluate(() => `${Module.canvas.width}x${Module.canvas.height}`);
  say(`canvas ${width}x${height} CSS pixels at ratio ${scale}: backing store ${backing}; ${log.find((l) => /Renderer:/.test(l)) || 'no renderer line'}`);
  await tab.waitForTimeout(2500);
  await tab.screenshot({ path: `${shots}-menu.png` });

  await tap('PerroButton');
  await sceneIs('DrawingMenu');
  await tab.waitForTimeout(1500);
  await tap('CatPage');
  await sceneIs('Draw');
  await tab.waitForTimeout(2500);
  await tab.evaluate(() => Module.wimblyLatency(true));
  // The page's own animation frames meanwhile: how often the browser shows a frame (it gives
  // fewer when its compositing and the GPU's fill cannot keep up).
  await tab.evaluate(() => {
    window.shown = [];
    const note = (t) => { window.shown.push(t); if (window.shown.length < 100000) requestAnimationFrame(note); };
    requestAnimationFrame(note);
  });
  const spokesFrom = Date.now(), spokesRenderer = await cpuOf('renderer'), spokesGpu = await cpuOf('GPU');

  // 24 spokes from the page's centre, each 12 samples 8 ms apart (a fast hand, 120 Hz).
  const cx = width / 2, cy = height / 2, reach = Math.min(width, height) * 0.3;
  for (let s = 0; s < 24; ++s) {
    const a = (s / 24) * 2 * Math.PI;
    await touch('touchStart', [[cx, cy, 1]]);
    for (let i = 1; i <= 12; ++i) {
      await tab.waitForTimeout(8);
      await touch('touchMove', [[cx + Math.cos(a) * reach * i / 12, cy + Math.sin(a) * reach * i / 12, 1]]);
    }
    await touch('touchEnd', []);
    await tab.waitForTimeout(30);
  }
  const spokes = JSON.parse(await tab.evaluate(() => Module.wimblyLatency(true)));
  say(`input to frame (spokes): ${stats(spokes.samples)}`);
  say(`frame work while drawing: ${stats(spokes.frameMs)}`);
  const spokesS = (Date.now() - spokesFrom) / 1000;
  const shown = await tab.evaluate(() => { const t = window.shown; window.shown = [1e9]; return t; });
  say(`the browser's frames while drawing: ${stats(shown.slice(1).map((t, i) => t - shown[i]))} apart`);
  say(`while drawing the spokes (${spokesS.toFixed(1)} s): renderer ${((await cpuOf('renderer') - spokesRenderer) / spokesS * 100).toFixed(0)}% of a core, gpu process ${((await cpuOf('GPU') - spokesGpu) / spokesS * 100).toFixed(0)}%`);

  // Two fingers at once, each its own stroke.
  const left = [width * 0.3, height * 0.3], right = [width * 0.7, height * 0.3];
  await touch('touchStart', [[...left, 5], [...right, 6]]);
  for (let i = 1; i <= 20; ++i) {
    await tab.waitForTimeout(16);
    await touch('touchMove', [[left[0], left[1] + i * height * 0.02, 5], [right[0], right[1] + i * height * 0.02, 6]]);
  }
  await touch('touchEnd', []);
  await tab.waitForTimeout(600);
  await tab.screenshot({ path: `${shots}-drawn.png` });

  await tap('SaveButton');
  await sceneIs('DrawingMenu');
  await tab.waitForFunction(() => Module.wimblyDurable(), null, { timeout: 20000, polling: 50 });
  await tab.waitForTimeout(1500);
  await tab.screenshot({ path: `${shots}-gallery.png` });
  await memory('after drawing and saving');

  // Still screen: nothing moves in the gallery once its carousel rests.
  await tab.waitForTimeout(2000);
  const frames0 = await tab.evaluate(() => Module.wimblyFrames());
  const r0 = await cpuOf('renderer'), g0 = await cpuOf('GPU');
  await tab.waitForTimeout(stillSeconds * 1000);
  const r1 = await cpuOf('renderer'), g1 = await cpuOf('GPU');
  const frames1 = await tab.evaluate(() => Module.wimblyFrames());
  say(`still screen ${stillSeconds} s: renderer ${((r1 - r0) / stillSeconds * 100).toFixed(1)}% of a core, gpu process ${((g1 - g0) / stillSeconds * 100).toFixed(1)}%, ${frames1 - frames0} frames drawn`);

  // Reload: the drawing is read back from IndexedDB.
  server.reset();
  started = Date.now();
  await tab.reload();
  await sceneIs('TottleMainMenu', 90000);
  say(`reload: main menu ${Date.now() - started} ms; ${(server.served() / 1e6).toFixed(2)} MB transferred (no cache rules on this server)`);
  await tab.waitForTimeout(2500);
  await tap('PerroButton');
  await sceneIs('DrawingMenu');
  await tab.waitForTimeout(1500);
  await tab.screenshot({ path: `${shots}-after-reload.png` });
  const saved = await tab.evaluate(() => { try { return FS.readdir('/data/Saves'); } catch (e) { return String(e); } });
  say(`after reload, /data/Saves holds: ${JSON.stringify(saved)}`);
  await memory('after the reload and the gallery');
  code = 0;
} catch (e) {
  say(`FAIL ${e.message.split('\n')[0]}`);
  await tab.screenshot({ path: `${shots}-failed.png` }).catch(() => {});
  const names = await tab.evaluate(() => Module.wimblyObjects()).catch(() => '[]');
  console.log(JSON.parse(names).filter((o) => o.rect && /Page|Button/.test(o.name)).map((o) => `${o.name} ${JSON.stringify(o.rect)}`).join('\n'));
  console.log(log.slice(-30).join('\n'));
} finally {
  const problems = log.filter((l) => /\[(error|warning)\]|page error/.test(l));
  if (problems.length) console.log('app warnings and errors:\n' + problems.slice(0, 20).join('\n'));
  await browser.close();
  server.close();
}
process.exit(code);
