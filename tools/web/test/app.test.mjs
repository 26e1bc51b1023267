// The app's browser build (build-web/) in headless Chromium, driven with touch as a child's hand
// drives it: found by the app's own object names through the module's hooks (MODULE.md).
// Screenshots at a phone's and a tablet's shape go to $WIMBLY_WEB_SHOTS; the measured costs
// (transfer, start, input to frame, idle CPU, memory) are printed, never asserted.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { stagePage } from '../page.mjs';
import { launch, line, newPage, processesOf, residentMB, shapes, startServer, tap, touch, twice } from './browser.mjs';

const out = process.env.WIMBLY_WEB_OUT || new URL('../../../build-web', import.meta.url).pathname;
const shots = process.env.WIMBLY_WEB_SHOTS || join(out, 'shots');
const measure = (text) => console.log(`web measure: ${text}`);

let browser;
let server;
before(async () => {
  stagePage(out);
  browser = await launch();
  server = await startServer(out);
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

// ---- finding and touching the app's objects -------------------------------------------------

async function objects(page) {
  return JSON.parse(await page.evaluate(() => Module.wimblyObjects()));
}

function centre(o) {
  return [o.rect.x + o.rect.w / 2, o.rect.y + o.rect.h / 2];
}

// The first object on screen that `match` takes (a name or a test), waited for.
async function find(page, match, timeout = 20000) {
  const test = typeof match === 'string' ? (o) => o.name === match : match;
  const end = Date.now() + timeout;
  for (;;) {
    const hit = (await objects(page)).find((o) => o.rect && o.rect.w > 0 && test(o));
    if (hit) return hit;
    if (Date.now() > end) throw new Error(`${match} is not on screen (scene ${await page.evaluate(() => Module.wimblyScene())})`);
    await page.waitForTimeout(100);
  }
}

// Until the app draws nothing for a while: its animations are over (a still screen draws no frame).
async function settle(page, quietMs = 400, timeout = 15000) {
  const end = Date.now() + timeout;
  let last = await page.evaluate(() => Module.wimblyFrames());
  let since = Date.now();
  while (Date.now() < end) {
    await page.waitForTimeout(100);
    const now = await page.evaluate(() => Module.wimblyFrames());
    if (now !== last) [last, since] = [now, Date.now()];
    else if (Date.now() - since >= quietMs) return;
  }
}

async function tapOn(page, name) {
  const o = await find(page, name);
  await tap(page, ...centre(o));
  return o;
}

// Carried like a hand carries a piece: 16 small steps, 40 ms apart.
async function drag(page, from, to, steps = 16) {
  await touch(page, [line(from, to, steps)], { ms: 40 });
}

// A part of the page's screenshot, read in the page: how many of its pixels are strongly
// coloured, and their mean colour.
async function pixelsIn(page, clip, scale) {
  const png = (await page.screenshot({ clip, scale })).toString('base64');
  return page.evaluate(async (data) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + data;
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, img.width, img.height).data;
    let coloured = 0;
    const sum = [0, 0, 0];
    for (let i = 0; i < px.length; i += 4) {
      coloured += Math.max(px[i], px[i + 1], px[i + 2]) - Math.min(px[i], px[i + 1], px[i + 2]) > 120;
      for (let k = 0; k < 3; ++k) sum[k] += px[i + k];
    }
    return { coloured, mean: sum.map((v) => v / (px.length / 4)) };
  }, png);
}

// Strongly coloured pixels inside an object's rect.
async function colouredPixels(page, o) {
  const shrink = 0.12;
  const clip = { x: o.rect.x + o.rect.w * shrink, y: o.rect.y + o.rect.h * shrink, width: o.rect.w * (1 - 2 * shrink), height: o.rect.h * (1 - 2 * shrink) };
  return (await pixelsIn(page, clip, 'css')).coloured;
}

// The mean colour of a small square of the page around a point, in the device's pixels.
const colourAt = async (page, [x, y], half = 3) =>
  (await pixelsIn(page, { x: x - half, y: y - half, width: 2 * half, height: 2 * half }, 'device')).mean;
const colourMoved = (a, b) => Math.max(...a.map((v, k) => Math.abs(v - b[k]))) > 40;

// A fresh visit; window.open only notes the links, so a test sees what would have opened.
async function open(shape, query = '', context) {
  const fresh = !context;
  const made = fresh ? await newPage(browser, shape) : { context, page: await context.newPage() };
  const page = made.page;
  if (fresh) {
    await made.context.addInitScript(() => {
      window.openedLinks = [];
      window.open = (url) => { window.openedLinks.push(String(url)); return null; };
    });
  }
  page.errors = page.errors || [];
  const started = Date.now();
  await page.goto(server.url + query);
  await page.waitForFunction(() => window.Module && Module.wimblyScene && Module.wimblyScene() !== '', null, { timeout: 60000 });
  return { ...made, page, startMs: Date.now() - started };
}

const shot = (page, name) => page.screenshot({ path: join(shots, `${name}.png`) });

// The canvas's backing store and CSS box.
const canvasBox = (page) => page.evaluate(() => {
  const c = document.getElementById('canvas');
  const r = c.getBoundingClientRect();
  return { w: c.width, h: c.height, cssW: r.width, cssH: r.height };
});

// ---- the roads --------------------------------------------------------------------------------

for (const shape of Object.keys(shapes)) {
  describe(`at a ${shape}'s shape (${shapes[shape].width}x${shapes[shape].height})`, () => {
    test('the main road: a category, a page, strokes with one and two fingers, save, the thumbnail, a reload', async () => {
      const seen = server.answers.length;
      const navigated = Date.now();
      const { context, page } = await open(shape, '?seed=7&no-ads');
      await find(page, 'PerroButton', 60000);
      measure(`${shape}: navigation to the main menu (after the intro), first visit: ${Date.now() - navigated} ms`);
      await settle(page);
      const bytes = server.answers.slice(seen).reduce((sum, a) => sum + a[3], 0);
      measure(`${shape}: first visit transferred ${(bytes / 1048576).toFixed(1)} MB`);
      await shot(page, `main-menu-${shape}`);

      await tapOn(page, 'PerroButton');
      const cat = await find(page, 'CatPage');
      await settle(page);
      const before = await colouredPixels(page, await find(page, 'CatPage'));
      await shot(page, `gallery-before-${shape}`);
      await tap(page, ...centre(cat));
      await find(page, 'SaveButton');
      await settle(page);

      const sheet = await find(page, 'PageShadow');
      const [cx, cy] = centre(sheet);
      const w = sheet.rect.w, h = sheet.rect.h;
      await page.evaluate(() => Module.wimblyLatency(true));
      // One finger, then two at once: each its own stroke.
      await touch(page, [line([cx - w * 0.3, cy - h * 0.25], [cx + w * 0.3, cy + h * 0.1], 24)]);
      await touch(page, [line([cx - w * 0.3, cy + h * 0.2], [cx, cy + h * 0.3], 24), line([cx + w * 0.05, cy - h * 0.3], [cx + w * 0.3, cy - h * 0.05], 24)]);
      await settle(page);
      const latency = JSON.parse(await page.evaluate(() => Module.wimblyLatency())).samples.sort((a, b) => a - b);
      if (latency.length)
        measure(`${shape}: input to frame over ${latency.length} frames: median ${latency[latency.length >> 1].toFixed(1)} ms, p90 ${latency[Math.floor(latency.length * 0.9)].toFixed(1)} ms`);
      await shot(page, `drawing-${shape}`);

      await tapOn(page, 'SaveButton');
      await page.waitForFunction(() => Module.wimblyDurable(), null, { timeout: 20000 });
      const again = await find(page, 'CatPage');
      await settle(page);
      const saved = await colouredPixels(page, again);
      await shot(page, `gallery-after-${shape}`);
      assert.ok(saved > before + 300, `the gallery's cat page shows no stroke (coloured pixels ${before} -> ${saved})`);

      // Reloaded: the drawing is still there (from IndexedDB), and the start is the service worker's.
      const warm = Date.now();
      await page.reload();
      await page.waitForFunction(() => window.Module && Module.wimblyScene && Module.wimblyScene() !== '', null, { timeout: 60000 });
      const module = Date.now() - warm;
      await find(page, 'PerroButton', 60000);
      measure(`${shape}: reloaded: the module's first scene after ${module} ms, the main menu (after the intro) after ${Date.now() - warm} ms`);
      await tapOn(page, 'PerroButton');
      await find(page, 'CatPage');
      await settle(page);
      const reloaded = await colouredPixels(page, await find(page, 'CatPage'));
      assert.ok(reloaded > before + 300, `after a reload the cat page shows no stroke (coloured pixels ${before} -> ${reloaded})`);
      assert.deepEqual(page.errors, []);
      await context.close();
    });

    test('drawn at the device\'s pixels: the backing store follows the box, a tap opens what it names, a stroke lands under the finger', async () => {
      const { width, height, deviceScaleFactor: ratio } = shapes[shape];
      const { context, page } = await open(shape, '?scene=TottleMainMenu&seed=7&no-ads');
      await find(page, 'PerroButton', 60000);
      await settle(page);
      assert.deepEqual(await canvasBox(page), { w: width * ratio, h: height * ratio, cssW: width, cssH: height });
      // The objects' rects are in CSS pixels: the menu's buttons lie inside the page.
      const button = await find(page, 'PerroButton');
      assert.ok(button.rect.x >= 0 && button.rect.y >= 0 && button.rect.x + button.rect.w <= width && button.rect.y + button.rect.h <= height,
        `PerroButton at ${JSON.stringify(button.rect)} is outside the ${width}x${height} page`);

      // Turned and turned back: the backing store follows each time.
      const follows = (w, h) => page.waitForFunction(([bw, bh]) => {
        const c = document.getElementById('canvas');
        return c.width === bw && c.height === bh;
      }, [w, h], { timeout: 10000 });
      await page.setViewportSize({ width: height, height: width });
      await follows(height * ratio, width * ratio);
      await settle(page);
      await shot(page, `device-pixels-turned-${shape}`);
      await page.setViewportSize({ width, height });
      await follows(width * ratio, height * ratio);
      await settle(page);

      await tapOn(page, 'PerroButton');
      // A child's tap wanders a little: 5 CSS pixels (15 of the phone's) open the page under it
      // instead of scrolling the gallery.
      const cat = await find(page, 'CatPage');
      await settle(page);
      const [kx, ky] = centre(cat);
      await touch(page, [line([kx, ky], [kx + 5, ky + 1], 4)], { ms: 30 });
      await find(page, 'SaveButton');
      await settle(page);
      const sheet = await find(page, 'PageShadow');
      const [cx, cy] = centre(sheet);
      const { w, h } = sheet.rect;
      // A stroke across the sheet: the page changes under the finger, not a stroke's width beside it.
      const stroke = line([cx - w * 0.3, cy + h * 0.05], [cx + w * 0.3, cy + h * 0.05], 24);
      const on = [0.2, 0.35, 0.5, 0.65, 0.8].map((f) => stroke[Math.round(f * (stroke.length - 1))]);
      const off = on.map(([x, y]) => [x, y - h * 0.2]);
      const before = await Promise.all([...on, ...off].map((p) => colourAt(page, p)));
      await touch(page, [stroke]);
      await settle(page);
      await shot(page, `device-pixels-stroke-${shape}`);
      const after = await Promise.all([...on, ...off].map((p) => colourAt(page, p)));
      const moved = after.map((c, i) => colourMoved(c, before[i]));
      assert.ok(moved.slice(0, on.length).filter(Boolean).length >= on.length - 1, `the stroke is not under the finger: changed ${moved}`);
      assert.ok(moved.slice(on.length).filter(Boolean).length <= 1, `the page changed away from the stroke: changed ${moved}`);

      // Another pixel ratio (browser zoom, another screen): the backing store follows, and a tap still hits.
      const cdp = await context.newCDPSession(page);
      await cdp.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: true });
      // Headless Chromium tells an emulated ratio by neither a resize nor its media query: the
      // resize a zoom brings is sent here.
      await page.evaluate(() => window.dispatchEvent(new Event('resize')));
      await follows(width, height);
      await settle(page);
      await tapOn(page, 'SaveButton');
      await find(page, 'CatPage');
      assert.deepEqual(page.errors, []);
      await context.close();
    });

    test('a puzzle board played to its end by dragging each piece onto its place', async () => {
      const { context, page } = await open(shape, '?scene=Puzzle&seed=7&no-ads');
      await find(page, 'PiecesTray', 60000);
      const placed = [];
      for (let round = 0; round < 20; ++round) {
        await settle(page);
        const all = await objects(page);
        const tray = all.find((o) => o.name === 'PiecesTray' && o.rect);
        const shown = all.filter((o) => o.name.endsWith('Piece') && o.rect && o.rect.w > 20 && !placed.includes(o.name.slice(0, -5)));
        if (!tray || !shown.length) break;
        const [tx, ty] = centre(tray);
        const piece = shown.reduce((a, b) => (Math.hypot(centre(a)[0] - tx, centre(a)[1] - ty) <= Math.hypot(centre(b)[0] - tx, centre(b)[1] - ty) ? a : b));
        const name = piece.name.slice(0, -5);
        const place = all.find((o) => o.name === `${name}Silhouette` && o.rect);
        assert.ok(place, `no silhouette for ${name}`);
        const [px, py] = centre(piece);
        // Held a little off its centre, as a finger holds it.
        await drag(page, [px + piece.rect.w * 0.1, py - piece.rect.h * 0.1], [centre(place)[0] + piece.rect.w * 0.1, centre(place)[1] - piece.rect.h * 0.1]);
        await settle(page);
        const now = await find(page, `${name}Piece`).catch(() => null);
        if (now) {
          const [ax, ay] = centre(now);
          assert.ok(Math.hypot(ax - centre(place)[0], ay - centre(place)[1]) <= 6, `${name} rests at ${ax},${ay}, its place at ${centre(place)}`);
        }
        placed.push(name);
        if (round === 1) await shot(page, `puzzle-${shape}`);
      }
      assert.ok(placed.length >= 2, `only ${placed.length} pieces were played`);
      const left = (await objects(page)).filter((o) => o.name.endsWith('Piece') && o.rect && !placed.includes(o.name.slice(0, -5)));
      assert.deepEqual(left.map((o) => o.name), [], 'pieces left in the tray at the end');
      // The board's end: the celebration, then the button to the next board.
      await find(page, 'NextButton', 30000);
      await settle(page);
      await shot(page, `puzzle-done-${shape}`);
      assert.deepEqual(page.errors, []);
      await context.close();
    });

    test('a colors round: each object dragged into the bag of its colour', async () => {
      const { context, page } = await open(shape, '?scene=TottleMainMenu&seed=14&no-ads');
      await tapOn(page, 'GameModeButton');
      await tapOn(page, 'ColorsButton');
      const onShelf = (o) => o.path.startsWith('Canvas/') && /_[a-z]+$/.test(o.name) && !o.name.startsWith('Bag_');
      await find(page, onShelf, 30000);
      await settle(page);
      assert.equal(await page.evaluate(() => Module.wimblyScene()), 'ColorsGame');
      await shot(page, `colors-${shape}`);
      const dropped = [];
      for (let i = 0; i < 3; ++i) {
        const all = await objects(page);
        const piece = all.find((o) => o.rect && onShelf(o) && !dropped.includes(o.path));
        if (!piece) break;
        const colour = piece.name.slice(piece.name.lastIndexOf('_') + 1);
        const bag = all.find((o) => o.name === `Bag_${colour}` && o.rect);
        assert.ok(bag, `no ${colour} bag for ${piece.name}`);
        await drag(page, centre(piece), centre(bag));
        // It rests in the bag: over the front's middle, its lower half behind the front (a new
        // round may then bring an object of the same name to the shelf).
        const inBag = (o) => o.path === piece.path && o.rect && Math.abs(centre(o)[0] - centre(bag)[0]) <= bag.rect.w * 0.25 && centre(o)[1] < centre(bag)[1];
        assert.ok(await find(page, inBag, 5000).catch(() => null), `${piece.name} did not stay in its own bag`);
        await settle(page);
        dropped.push(piece.path);
      }
      assert.equal(dropped.length, 3, `dropped ${dropped}`);
      await shot(page, `colors-done-${shape}`);
      assert.deepEqual(page.errors, []);
      await context.close();
    });
  });
}

// A large screen at a high ratio is drawn at a bounded number of pixels, in its own shape.
test('a tablet at pixel ratio 3 draws at most 4 M pixels, and a mouse click still hits', async () => {
  const { context, page } = await open({ width: 1180, height: 820, deviceScaleFactor: 3 }, '?scene=TottleMainMenu&seed=7&no-ads');
  await find(page, 'PerroButton', 60000);
  const box = await canvasBox(page);
  assert.ok(box.w * box.h <= 4.0e6 + box.w + box.h && box.w > 1180 * 2, `backing store ${box.w}x${box.h}`);
  assert.ok(Math.abs(box.w / box.h - 1180 / 820) < 0.01, `backing store ${box.w}x${box.h} is not the box's shape`);
  await settle(page);
  // The mouse (a desktop's browser) at this ratio of no whole number.
  await page.mouse.click(...centre(await find(page, 'PerroButton')));
  await find(page, 'CatPage');
  assert.deepEqual(page.errors, []);
  await context.close();
});

describe('a gallery with every page saved', () => {
  test('opens with each page showing its thumbnail, decoded on the few workers there are', async () => {
    // Ten saved thumbnails (red), then the category: every one is decoded (the row scrolled to
    // its end shows the last), none waits on a worker that cannot start, no worker is made past
    // the pool.
    const { context, page } = await open('tablet', '?seed=7&no-ads');
    await find(page, 'PerroButton', 60000);
    const names = await page.evaluate(async () => {
      const catalog = JSON.parse(new TextDecoder().decode(FS.readFile('/assets/pages/pages.json')));
      const pages = catalog.Categories.find((c) => c.Name === 'Animales').Pages;
      const canvas = new OffscreenCanvas(763, 650);
      const g = canvas.getContext('2d');
      g.fillStyle = '#e01010';
      g.fillRect(0, 0, 763, 650);
      const jpeg = new Uint8Array(await (await canvas.convertToBlob({ type: 'image/jpeg', quality: 0.9 })).arrayBuffer());
      try { FS.mkdir('/data/icons'); } catch { /* there */ }
      for (const p of pages) FS.writeFile(`/data/icons/${p.Id}.jpg`, jpeg);
      return pages.map((p) => p.ObjectName);
    });
    assert.equal(names.length, 10);
    const workers = JSON.parse(await page.evaluate(() => Module.wimblyThreads()));
    await tapOn(page, 'PerroButton');
    const red = async (name) => {
      const o = await find(page, name);
      return (await colouredPixels(page, o)) / (o.rect.w * o.rect.h * 0.76 * 0.76);
    };
    const first = await find(page, names[0]);
    await settle(page);
    assert.ok((await red(names[0])) > 0.25, `${names[0]} shows no thumbnail`);
    await shot(page, 'gallery-all-saved-tablet');
    // The row dragged on, a page at a time, until the last page is whole on the screen.
    const whole = (b) => b.name === names.at(-1) && b.rect && b.rect.x >= 0 && b.rect.x + b.rect.w <= shapes.tablet.width;
    for (let i = 0; i < 12 && !(await objects(page)).some(whole); ++i) {
      const y = centre(first)[1];
      await touch(page, [line([shapes.tablet.width * 0.7, y], [shapes.tablet.width * 0.3, y], 10)]);
      await settle(page, 300);
    }
    await settle(page);
    await shot(page, 'gallery-all-saved-end-tablet');
    assert.ok((await red(names.at(-1))) > 0.25, `${names.at(-1)} shows no thumbnail`);
    const after = JSON.parse(await page.evaluate(() => Module.wimblyThreads()));
    measure(`gallery of ten saved pages: at most ${after.peak} workers at once, of ${workers.running + workers.idle}`);
    assert.equal(after.running + after.idle, workers.running + workers.idle, 'a worker was made past the pool');
    assert.deepEqual(page.errors, []);
    await context.close();
  });
});

describe('the parental gate', () => {
  test('a store link opens only past the gate', async () => {
    const { context, page } = await open('tablet', '?seed=7&no-ads');
    // The new-app offer on the main menu: its download button is a store link behind the gate.
    await tapOn(page, 'NewAppButton');
    await find(page, 'DownloadButton');
    await settle(page);
    const links = () => page.evaluate(() => window.openedLinks);
    let opened = false;
    for (let option = 0; option < 3 && !opened; ++option) {
      await tap(page, ...centre(await find(page, 'DownloadButton')));
      await find(page, 'QuestionText');
      await settle(page);
      assert.deepEqual(await links(), [], 'a link opened before the gate was answered');
      if (option === 0) await shot(page, 'gate-tablet');
      // The dump names the answers; where it carries their texts the right one is known.
      const all = await objects(page);
      const text = (name) => all.find((o) => o.path.includes(`/${name}/`) && typeof o.text === 'string')?.text;
      const question = all.find((o) => o.path.includes('QuestionText/') && typeof o.text === 'string')?.text;
      let pick = option;
      if (question) {
        const [a, b] = question.replace('=', '').split('+').map(Number);
        pick = [0, 1, 2].find((i) => Number(text(`Option${i}`)) === a + b);
        const wrong = [0, 1, 2].find((i) => i !== pick);
        await tap(page, ...centre(await find(page, `Option${wrong}`)));
        await settle(page);
        assert.deepEqual(await links(), [], 'a wrong answer opened a link');
        await tap(page, ...centre(await find(page, 'DownloadButton')));
        await find(page, 'QuestionText');
        await settle(page);
      }
      await tap(page, ...centre(await find(page, `Option${pick}`)));
      await settle(page);
      opened = (await links()).length > 0;
      if (!opened) assert.ok(await find(page, 'DownloadButton', 3000), 'a wrong answer closed the offer');
    }
    const got = await links();
    assert.equal(got.length, 1, `links opened: ${got}`);
    assert.match(got[0], /^https:\/\/.*jigsy/);
    await context.close();
  });
});

describe('sound', () => {
  // Silence costs the page nothing: with the music off the audio context is suspended once
  // nothing has played for a while, and the next sound wakes it and is mixed, not lost.
  test('a quiet app lets the audio context sleep, and the next sound is heard', async () => {
    const { context, page } = await open('tablet', '?seed=7&no-ads');
    await tapOn(page, 'SettingsButton');  // the first touch: the page unlocks the sound
    await find(page, 'ButtonMusic');
    await settle(page);
    await tapOn(page, 'ButtonMusic');  // music off
    await page.waitForFunction(() => Module.SDL2.audioContext.state === 'suspended', null, { timeout: 10000, polling: 100 });
    await page.waitForTimeout(1000);  // stays asleep: nothing wakes it by itself
    assert.equal(await page.evaluate(() => Module.SDL2.audioContext.state), 'suspended');
    await page.evaluate(() => {
      const node = Module.SDL2.audio.scriptProcessorNode, mix = node.onaudioprocess;
      window.heard = false;
      node.onaudioprocess = (e) => {
        mix(e);
        if (e.outputBuffer.getChannelData(0).some((v) => Math.abs(v) > 1e-4)) window.heard = true;
      };
    });
    await tapOn(page, 'ButtonMusic');  // music on, and the button's tick
    await page.waitForFunction(() => window.heard, null, { timeout: 5000, polling: 20 });
    assert.equal(await page.evaluate(() => Module.SDL2.audioContext.state), 'running');
    assert.deepEqual(page.errors, []);
    await context.close();
  });
});

describe('offline and the cost of a still screen', () => {
  test('a first visit downloads each file once; a start with the server stopped is served by the service worker; a still screen costs little', async () => {
    const seen = server.answers.length;
    const { context, page } = await open('tablet', '?seed=7&no-ads');
    await find(page, 'PerroButton', 60000);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 30000 });
    await settle(page);
    const { files, version } = JSON.parse(readFileSync(join(out, 'files.json'), 'utf8'));
    // The worker kept what the page downloaded through it, so none came a second time.
    const keptCount = () => page.evaluate(async (v) => (await (await caches.open('wimbly-' + v)).keys()).length, version);
    for (let i = 0; (await keptCount()) < files.length; ++i) {
      assert.ok(i < 150, 'the service worker never kept every file');
      await page.waitForTimeout(200);
    }
    assert.deepEqual(twice(server.answers.slice(seen)), []);
    const bytes = server.answers.slice(seen).reduce((sum, a) => sum + a[3], 0);
    measure(`tablet: a first visit and the worker's copy transferred ${(bytes / 1048576).toFixed(1)} MB`);
    await server.stop();
    try {
      await page.close();
      const navigated = Date.now();
      const { page: offline, startMs } = await open('tablet', '?seed=7&no-ads', context);
      await find(offline, 'PerroButton', 60000);
      measure(`tablet: with the server stopped (${files.length} files from the service worker): the module's first scene after ${startMs} ms, the main menu after ${Date.now() - navigated} ms`);
      await settle(offline);
      await shot(offline, 'offline-main-menu-tablet');

      // A still screen for 20 s: the renderer's CPU and memory.
      const renderers = () => processesOf(browser, 'renderer');
      const frames0 = await offline.evaluate(() => Module.wimblyFrames());
      const before = await renderers();
      await offline.waitForTimeout(20000);
      const afterInfo = await renderers();
      const frames1 = await offline.evaluate(() => Module.wimblyFrames());
      const cpu = afterInfo.reduce((s, p) => s + p.cpuTime, 0) - before.reduce((s, p) => s + p.cpuTime, 0);
      const rss = Math.max(0, ...afterInfo.map((p) => residentMB(p.id)));
      measure(`tablet: still main menu over 20 s: ${frames1 - frames0} frames drawn, renderers' CPU ${(cpu / 20 * 100).toFixed(1)}% of a core, largest renderer ${rss.toFixed(0)} MB resident`);
    } finally {
      server = await startServer(out, server.port);
    }
    await context.close();
  });
});

// The colour emoji font is 11 MB of a first visit: the bundle carries it only when the emoji
// pictures were not made at build time.
test('the bundle carries the emoji pictures or the colour emoji font, not both', () => {
  const packed = [...readFileSync(join(out, 'wimbly.js'), 'utf8').matchAll(/"filename":\s*"([^"]+)"/g)].map((m) => m[1]);
  const pictures = packed.filter((f) => f.startsWith('/baked/emoji/'));
  const font = packed.some((f) => f.endsWith('/NotoColorEmoji.ttf'));
  assert.ok(pictures.length > 0 !== font, `${pictures.length} pictures, font ${font ? '' : 'not '}packed`);
});
