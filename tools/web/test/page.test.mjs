// The page, its service worker and the server, with a stand-in module (fixture/wimbly.js), so
// they are tested without the app's browser build. Screenshots go to $WIMBLY_WEB_SHOTS.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { stagePage } from '../page.mjs';
import { launch, line, newPage, shapes, startServer, tap, touch, twice } from './browser.mjs';

const here = new URL('.', import.meta.url).pathname;
const shots = process.env.WIMBLY_WEB_SHOTS || join(here, '..', '..', '..', 'build-web', 'shots');
const dir = mkdtempSync(join(tmpdir(), 'wimbly-page-'));
// The smallest valid WebAssembly module: its magic and version.
const emptyWasm = Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]);

function putModule(mark) {
  writeFileSync(join(dir, 'wimbly.js'), readFileSync(join(here, 'fixture', 'wimbly.js'), 'utf8').replace('BUILD_MARK', mark));
  return stagePage(dir);
}

let browser;
let server;
before(async () => {
  mkdirSync(shots, { recursive: true });
  writeFileSync(join(dir, 'wimbly.wasm'), emptyWasm);
  // Larger than the browser keeps in its memory cache, as the app's is: a second download of
  // it would show on the server.
  writeFileSync(join(dir, 'wimbly.data'), randomBytes(12 << 20));
  putModule('first');
  browser = await launch();
  server = await startServer(dir);
});
after(async () => {
  await browser?.close();
  await server?.stop();
  rmSync(dir, { recursive: true, force: true });
});

const started = (page) => page.waitForFunction(() => document.getElementById('loading').hidden, null, { timeout: 20000 });

describe('the page', () => {
  for (const shape of Object.keys(shapes)) {
    test(`at a ${shape}'s shape: a loading picture with progress, then the canvas fills the screen at the pixel ratio`, async () => {
      const { context, page } = await newPage(browser, shape);
      // The data file is held back (also on its way through the service worker), so the loading picture can be seen.
      let release;
      const held = new Promise((ok) => { release = ok; });
      await context.route('**/wimbly.data', async (route) => { await held; await route.continue(); });
      await page.goto(server.url);
      await page.waitForSelector('#loading-fill');
      assert.equal(await page.isVisible('#loading'), true);
      await page.screenshot({ path: join(shots, `page-loading-${shape}.png`) });
      release();
      await started(page);
      const { width, height, deviceScaleFactor } = shapes[shape];
      const box = await page.evaluate(() => {
        const c = document.getElementById('canvas');
        const r = c.getBoundingClientRect();
        return { x: r.x, y: r.y, w: r.width, h: r.height, bw: c.width, bh: c.height,
                 scrollW: document.documentElement.scrollWidth, scrollH: document.documentElement.scrollHeight,
                 progress: document.getElementById('loading').getAttribute('aria-valuenow') };
      });
      assert.deepEqual(box, { x: 0, y: 0, w: width, h: height, bw: width * deviceScaleFactor, bh: height * deviceScaleFactor,
                              scrollW: width, scrollH: height, progress: '100' });
      await page.screenshot({ path: join(shots, `page-started-${shape}.png`) });

      // Turning the device: the canvas follows.
      await page.setViewportSize({ width: height, height: width });
      await page.waitForFunction(([w, h]) => {
        const c = document.getElementById('canvas');
        return c.clientWidth === w && c.clientHeight === h;
      }, [height, width]);
      assert.deepEqual(page.errors, []);
      await context.close();
    });
  }

  test('the browser keeps its own gestures off: no menu, selection, scroll, pinch zoom or pull-to-refresh', async () => {
    const { context, page } = await newPage(browser, 'phone');
    await page.goto(server.url);
    await started(page);
    const css = await page.evaluate(() => {
      const s = getComputedStyle(document.getElementById('canvas'));
      const b = getComputedStyle(document.body);
      return [s.touchAction, s.userSelect, b.overscrollBehaviorY, b.overflow];
    });
    assert.deepEqual(css, ['none', 'none', 'none', 'hidden']);
    const prevented = await page.evaluate(() => ['contextmenu', 'selectstart', 'dblclick'].map((type) => {
      const e = new MouseEvent(type, { bubbles: true, cancelable: true });
      document.getElementById('canvas').dispatchEvent(e);
      return e.defaultPrevented;
    }));
    assert.deepEqual(prevented, [true, true, true]);
    // A long press, a downward pull from the top and a two-finger spread.
    await touch(page, [[[200, 200], [200, 200], [200, 200], [200, 200]]], { ms: 300 });
    await touch(page, [line([400, 5], [400, 380])]);
    await touch(page, [line([400, 200], [150, 100]), line([440, 200], [700, 300])]);
    const after = await page.evaluate(() => ({ scale: visualViewport.scale, x: scrollX, y: scrollY,
                                               selected: String(getSelection()) }));
    assert.deepEqual(after, { scale: 1, x: 0, y: 0, selected: '' });
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  test('sound wakes at the first touch, not before', async () => {
    const { context, page } = await newPage(browser, 'tablet');
    await page.goto(server.url);
    await started(page);
    assert.deepEqual(await page.evaluate(() => Module.resumeCalls), []);
    await tap(page, 300, 300);
    await tap(page, 320, 300);
    await page.waitForFunction(() => Module.wimblyAudioState() === 'running', null, { timeout: 5000 });
    assert.deepEqual(await page.evaluate(() => Module.resumeCalls), [true]);
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  test('only the harmless options come from the address', async () => {
    const { context, page } = await newPage(browser, 'phone');
    await page.goto(server.url + '?seed=7&scene=Draw&script=/data/x&config=/etc/passwd&seed=x1&no-ads');
    await started(page);
    assert.deepEqual(await page.evaluate(() => Module.arguments), ['--seed', '7', '--scene', 'Draw', '--no-ads']);
    await context.close();
  });

  const cases = [
    { name: 'no WebAssembly', init: () => { delete window.WebAssembly; }, says: /no WebAssembly/ },
    { name: 'no WebGL', init: () => {
      const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) { return /webgl/.test(kind) ? null : get.call(this, kind, ...rest); };
    }, says: /WebGL/ },
    { name: 'the app does not download', route: '**/wimbly.js', says: /could not be downloaded/ },
  ];
  for (const c of cases) {
    test(`a clear message, never a blank page: ${c.name}`, async () => {
      const { context, page } = await newPage(browser, 'phone');
      if (c.init) await page.addInitScript(c.init);
      if (c.route) await context.route(c.route, (route) => route.abort());
      await page.goto(server.url);
      await page.waitForSelector('#message:not([hidden])', { timeout: 10000 });
      assert.match(await page.textContent('#message-text'), c.says);
      assert.equal(await page.isVisible('#loading'), false);
      await page.screenshot({ path: join(shots, `page-message-${c.name.replace(/\W+/g, '-')}.png`) });
      await context.close();
    });
  }
});

// Waits until the worker of `version` has taken over, as it does once no page of the old is open.
async function activated(context, version) {
  for (let i = 0; i < 100; ++i) {
    for (const worker of context.serviceWorkers()) {
      const ready = await worker.evaluate(() => [VERSION, self.serviceWorker?.state, self.registration.active === self.serviceWorker]).catch(() => []);
      if (ready[0] === version && ready[1] === 'activated' && ready[2]) return;
    }
    await new Promise((ok) => setTimeout(ok, 100));
  }
  throw new Error(`the worker of version ${version} never took over`);
}

describe('offline and updates', () => {
  test('every file is kept; a start with the server stopped works; a new version waits for the next start', async () => {
    const { context, page } = await newPage(browser, 'tablet');
    const seen = server.answers.length;
    await page.goto(server.url);
    await started(page);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 });
    const { files, version } = JSON.parse(readFileSync(join(dir, 'files.json'), 'utf8'));
    const keptNow = () => page.evaluate(async (v) => (await (await caches.open('wimbly-' + v)).keys()).map((r) => new URL(r.url).pathname.slice(1)), version);
    let kept = await keptNow();
    for (let i = 0; kept.length < files.length && i < 100; ++i) {
      await page.waitForTimeout(200);
      kept = await keptNow();
    }
    assert.deepEqual(kept.sort(), [...files].sort());
    // The worker kept what the page downloaded through it: no file came twice.
    assert.deepEqual(twice(server.answers.slice(seen)), []);

    await server.stop();
    await page.reload();
    await started(page);
    assert.equal(await page.evaluate(() => Module.wimblyBuild()), 'first');

    // A new version on the server: this session keeps the old one, no reload while drawing.
    const second = putModule('second').version;
    server = await startServer(dir, server.port);
    await page.evaluate(() => { window.sameSession = true; });
    await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
    for (let i = 0; !(await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).waiting?.state === 'installed')); ++i) {
      assert.ok(i < 100, 'the new version never finished installing');
      await page.waitForTimeout(200);
    }
    assert.equal(await page.evaluate(() => [Module.wimblyBuild(), window.sameSession].join()), 'first,true');

    // The next start, once the app's page was closed, takes the new one, offline too.
    const errors = page.errors;
    await page.close();
    await activated(context, second);
    const again = await context.newPage();
    await server.stop();
    await again.goto(server.url);
    await started(again);
    assert.equal(await again.evaluate(() => Module.wimblyBuild()), 'second');
    server = await startServer(dir, server.port);
    assert.deepEqual(errors.filter((e) => !/Failed to load resource/.test(e)), []);
    await context.close();
  });
  test('a file that is not this version\'s (the server was updated meanwhile) is served but never kept', async () => {
    const { context, page } = await newPage(browser, 'phone');
    await context.route('**/wimbly.data', (route) => route.fulfill({ status: 200, contentType: 'application/octet-stream', body: Buffer.from('another version') }));
    await page.goto(server.url);
    await started(page);
    const { files, version } = JSON.parse(readFileSync(join(dir, 'files.json'), 'utf8'));
    const keptNow = () => page.evaluate(async (v) => (await (await caches.open('wimbly-' + v)).keys()).map((r) => new URL(r.url).pathname.slice(1)), version);
    let kept = await keptNow();
    for (let i = 0; kept.length < files.length - 1 && i < 100; ++i) {
      await page.waitForTimeout(200);
      kept = await keptNow();
    }
    assert.deepEqual(files.filter((f) => !kept.includes(f)), ['wimbly.data']);
    assert.deepEqual(page.errors, []);
    await context.close();
  });
});

describe('a build on the browser\'s threads', () => {
  test('on a host without the isolation headers the service worker adds them: one reload, then isolated', async () => {
    const threaded = mkdtempSync(join(tmpdir(), 'wimbly-page-threads-'));
    let plain;
    try {
      for (const name of ['wimbly.js', 'wimbly.wasm', 'wimbly.data']) copyFileSync(join(dir, name), join(threaded, name));
      writeFileSync(join(threaded, 'wimbly.worker.js'), '// the workers\' script\n');
      assert.equal(stagePage(threaded).isolate, true);
      plain = await startServer(threaded, 0, { isolate: false });
      const { context, page } = await newPage(browser, 'phone');
      await page.goto(plain.url);
      await started(page);
      assert.equal(await page.evaluate(() => window.crossOriginIsolated), true);
      // The reload came from the worker (the host only sent the page once; the worker's own
      // copy of it is a check with the browser's cache).
      const pages = plain.answers.filter(([, url, status]) => url === '/' && status === 200).length;
      assert.ok(pages <= 1, `the page came from the host ${pages} times`);
      assert.ok(await page.evaluate(() => performance.getEntriesByType('navigation')[0].workerStart > 0), 'the reload did not come from the worker');
      assert.deepEqual(page.errors, []);
      await context.close();
    } finally {
      await plain?.stop();
      rmSync(threaded, { recursive: true, force: true });
    }
  });
});

describe('the server', () => {
  function get(path, method = 'GET') {
    return new Promise((ok, fail) => {
      const req = request({ host: '127.0.0.1', port: server.port, path, method }, (res) => {
        res.resume();
        res.on('end', () => ok(res));
      });
      req.on('error', fail);
      req.end();
    });
  }

  test('types, caching and isolation headers', async () => {
    const table = [
      ['/', 'text/html; charset=utf-8'], ['/wimbly.wasm', 'application/wasm'], ['/wimbly.js', 'text/javascript; charset=utf-8'],
      ['/manifest.webmanifest', 'application/manifest+json'], ['/wimbly.data', 'application/octet-stream'], ['/icons/wimbly.svg', 'image/svg+xml'],
    ];
    for (const [path, type] of table) {
      const res = await get(path);
      assert.equal(res.statusCode, 200, path);
      assert.equal(res.headers['content-type'], type, path);
      assert.equal(res.headers['cross-origin-opener-policy'], 'same-origin', path);
      assert.equal(res.headers['cross-origin-embedder-policy'], 'require-corp', path);
      assert.match(res.headers['cache-control'], /no-cache/, path);
    }
    assert.match((await get('/sw.js')).headers['cache-control'], /no-store/);
  });

  test('nothing outside the folder, and only reads', async () => {
    copyFileSync(join(dir, 'files.json'), join(dir, '..', 'wimbly-page-outside.json'));
    try {
      for (const path of ['/../wimbly-page-outside.json', '/%2e%2e/wimbly-page-outside.json', '/..%2fwimbly-page-outside.json',
                          '/%E0%A4%A', '/nothing.js', '/a%00b']) {
        assert.equal((await get(path)).statusCode, 404, path);
      }
      assert.equal((await get('/index.html', 'POST')).statusCode, 405);
    } finally {
      rmSync(join(dir, '..', 'wimbly-page-outside.json'));
    }
  });
});
