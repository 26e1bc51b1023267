// What a first visit of the page in web/ transfers and how fast the app starts, cold (a fresh
// browser profile) and warm (the next start, from the service worker): for each of RUNS fresh
// profiles, the bytes the server sent per file, and from navigation the first scene drawn (the
// intro's first frame) and the main menu (after the intro); then the medians. With SHOTS, the
// loading picture (the data held back), the first scene under the fading picture and the intro
// once it has gone, at a phone's and a tablet's shape.
//   node tools/web/first_visit.mjs [--staged] [--saved MB] [DIR] [RUNS] [SHOTS_PREFIX]   (default build-web/, 5)
// --staged takes the page DIR holds as it is (another version's, to compare) instead of web/;
// --saved puts MB megabytes of files into the data folder before the warm start, as saved
// drawings would be (the start reads the whole folder from IndexedDB).
import { join, resolve } from 'node:path';
import { repo, stagePage } from './page.mjs';
import { launch, newPage, shapes, startServer } from './test/browser.mjs';

const argv = process.argv.slice(2);
const staged = argv[0] === '--staged' && argv.shift();
const savedMb = argv[0] === '--saved' ? Number(argv.splice(0, 2)[1]) : 0;
const dir = resolve(argv[0] || join(repo, 'build-web'));
const runs = Number(argv[1] || 5);
const shots = argv[2];
if (!staged) stagePage(dir);
const server = await startServer(dir, Number(process.env.PORT || 0));
const browser = await launch();

// In the page, before start.js: the times (from navigation) of the module's first scene, of
// the main menu and of the steps between, as the module reports them to the page.
function timeline() {
  const t = (window.wimblyTimes = { steps: [] });
  const step = (what) => t.steps.push([Math.round(performance.now()), what]);
  const compile = WebAssembly.compileStreaming;
  WebAssembly.compileStreaming = function () {
    step('code: download and compile start');
    return compile.apply(this, arguments).then((m) => { step('code: compiled'); return m; });
  };
  // The saved drawings' read: from the first open of IndexedDB to the last file read back.
  const open = IDBFactory.prototype.open;
  IDBFactory.prototype.open = function (name) {
    if (name === '/data' && !t.readFrom) {
      step('saved data: read starts');
      t.readFrom = performance.now();
    }
    return open.apply(this, arguments);
  };
  const get = IDBObjectStore.prototype.get;
  IDBObjectStore.prototype.get = function () {
    const request = get.apply(this, arguments);
    request.addEventListener('success', () => { if (!t.main) t.readTo = performance.now(); });
    return request;
  };
  let module;
  Object.defineProperty(window, 'Module', {
    configurable: true,
    get: () => module,
    set(m) {
      module = m;
      if (!m || m.wimblyTimed) return;  // the module's own `var Module` sets it again
      m.wimblyTimed = true;
      const scene = m.onWimblyScene, status = m.setStatus, runtime = m.onRuntimeInitialized;
      let last = '';
      m.onWimblyScene = function (name) {
        step(`scene ${name}`);
        if (!t.first) t.first = performance.now();
        if (name === 'TottleMainMenu' && !t.menu) t.menu = performance.now();
        return scene && scene.apply(this, arguments);
      };
      m.setStatus = function (text) {
        const kind = String(text).replace(/ *\(.*\)/, '');
        if (kind !== last) step(`status "${(last = kind)}"`);
        return status && status.apply(this, arguments);
      };
      m.onRuntimeInitialized = function () {
        if (t.readTo) t.steps.push([Math.round(t.readTo), 'saved data: last file read']);
        t.steps.sort((a, b) => a[0] - b[0]);
        t.main = performance.now();
        step('main starts (code, workers, data and saved drawings all there)');
        return runtime && runtime.apply(this, arguments);
      };
    },
  });
}

const waitFor = (page, what) => page.waitForFunction((w) => window.wimblyTimes && window.wimblyTimes[w], what, { timeout: 90000, polling: 20 });
const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
const times = (page) => page.evaluate(() => window.wimblyTimes);

async function shoot(shape) {
  const { context, page } = await newPage(browser, shape);
  await context.addInitScript(timeline);
  let release;
  const held = new Promise((ok) => { release = ok; });
  await context.route('**/wimbly.data', async (route) => { await held; await route.continue(); });
  await page.goto(server.url);
  await page.waitForFunction(() => window.wimblyTimes.steps.some(([, what]) => what === 'code: compiled'), null, { timeout: 60000 });
  await page.screenshot({ path: `${shots}-loading-${shape}.png` });
  release();
  await waitFor(page, 'first');
  await page.screenshot({ path: `${shots}-first-scene-${shape}.png` });
  // Once the loading picture has faded out (0.4 s): the intro alone.
  await page.waitForFunction(() => document.getElementById('loading').hidden, null, { timeout: 5000 });
  await page.screenshot({ path: `${shots}-intro-${shape}.png` });
  await context.close();
}

const cold = [], coldMenu = [], warm = [], warmMenu = [], sent = [];
try {
  for (let run = 0; run < runs; ++run) {
    const { context, page } = await newPage(browser, 'tablet');
    await context.addInitScript(timeline);
    const seen = server.answers.length;
    await page.goto(server.url);
    await waitFor(page, 'menu');
    const first = await times(page);
    // The service worker's copy complete: what the visit cost in all.
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 60000 });
    const { files, version } = await (await fetch(server.url + 'files.json')).json();
    for (let i = 0; i < 150; ++i) {
      const kept = await page.evaluate(async (v) => (await (await caches.open('wimbly-' + v)).keys()).length, version);
      if (kept >= files.length) break;
      await page.waitForTimeout(200);
    }
    const answers = server.answers.slice(seen).filter(([, url]) => url !== '/files.json');
    const perFile = {};
    for (const [, url, status, bytes] of answers) {
      const name = new URL(url, 'http://host').pathname;
      perFile[name] = perFile[name] || { requests: 0, bytes: 0, bodies: 0 };
      perFile[name].requests++;
      perFile[name].bytes += bytes;
      perFile[name].bodies += status === 200;
    }
    sent.push(answers.reduce((sum, a) => sum + a[3], 0));
    if (savedMb) {
      await page.evaluate(async (mb) => {
        Module.FS.mkdir('/data/first-visit-fill');
        for (let i = 0; i < mb; ++i) Module.FS.writeFile(`/data/first-visit-fill/${i}.bin`, new Uint8Array(1 << 20).fill(i));
        await new Promise((stored) => Module.wimblyStore(stored));
      }, savedMb);
    }
    await page.close();
    const again = await context.newPage();
    await again.goto(server.url);
    await waitFor(again, 'menu');
    const second = await times(again);
    if (run === 0) {
      console.log('first visit, per file (requests, bodies, bytes):');
      for (const [name, f] of Object.entries(perFile)) console.log(`  ${name}: ${f.requests}, ${f.bodies}, ${f.bytes}`);
      console.log('cold start, from navigation (ms):');
      for (const [ms, what] of first.steps) console.log(`  ${ms} ${what}`);
      console.log('warm start, from navigation (ms):');
      for (const [ms, what] of second.steps) console.log(`  ${ms} ${what}`);
    }
    cold.push(first.first); coldMenu.push(first.menu); warm.push(second.first); warmMenu.push(second.menu);
    console.log(`run ${run + 1}: ${(sent.at(-1) / 1048576).toFixed(1)} MB; cold: first scene ${first.first.toFixed(0)} ms, main menu ${first.menu.toFixed(0)} ms; ` +
                `warm: first scene ${second.first.toFixed(0)} ms, main menu ${second.menu.toFixed(0)} ms`);
    await context.close();
  }
  console.log(`median of ${runs}: a first visit sent ${(median(sent) / 1048576).toFixed(1)} MB; cold: first scene ${median(cold).toFixed(0)} ms, ` +
              `main menu ${median(coldMenu).toFixed(0)} ms; warm: first scene ${median(warm).toFixed(0)} ms, main menu ${median(warmMenu).toFixed(0)} ms`);
  if (shots) for (const shape of Object.keys(shapes)) await shoot(shape);
} finally {
  await browser.close();
  await server.stop();
}
