// What the browser tests share: Debian's headless Chromium through playwright-core, pages at a
// phone's and a tablet's shape with touch, fingers sent over the page's DevTools connection
// (each finger its own touch point, as a hand makes them), and the build served on 127.0.0.1.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { chromium } from 'playwright-core';
import { serve } from '../serve.mjs';

export const shapes = {
  phone: { width: 844, height: 390, deviceScaleFactor: 3 },
  tablet: { width: 1180, height: 820, deviceScaleFactor: 2 },
};

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch { /* try the next name */ }
  }
  throw new Error('no chromium on PATH (set CHROMIUM)');
}

// Users' browsers may live elsewhere than Debian's: CHROMIUM names one, else chromium on PATH.
export async function launch({ soundWithoutTouch = false } = {}) {
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    timeout: 60000,
    args: [
      // This machine's network is closed: no background connections, no updates.
      '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
      '--disable-quic',
      // WebGL in software where there is no GPU; sound as a phone has it, only after a touch.
      '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      `--autoplay-policy=${soundWithoutTouch ? 'no-user-gesture-required' : 'user-gesture-required'}`,
    ],
  });
}

// This browser's own processes of one type ('renderer', 'GPU'; all without one), as it lists
// them, so other Chromiums on the machine are not counted: [{ id, type, cpuTime }] (seconds).
export async function processesOf(browser, type) {
  browser.processCdp ??= await browser.newBrowserCDPSession();
  const { processInfo } = await browser.processCdp.send('SystemInfo.getProcessInfo');
  return type ? processInfo.filter((p) => p.type === type) : processInfo;
}

// A process's resident memory in MB, from /proc (0 once it is gone).
export function residentMB(pid) {
  try { return Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]) / 1024; } catch { return 0; }
}

// A fresh browser profile (no service worker, no IndexedDB) at a shape, with touch.
export async function newPage(browser, shape, extra = {}) {
  const { width, height, deviceScaleFactor } = shapes[shape] || shape;
  const context = await browser.newContext({
    viewport: { width, height }, deviceScaleFactor, isMobile: true, hasTouch: true, ...extra,
  });
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') page.errors.push(m.text()); });
  return { context, page };
}

// Fingers on the page, in CSS pixels. strokes: one path per finger, each a list of [x, y];
// every finger moves one point a step, steps `ms` apart, then all lift.
export async function touch(page, strokes, { ms = 16 } = {}) {
  const cdp = page.cdp || (page.cdp = await page.context().newCDPSession(page));
  const points = (i) => strokes.map((s, id) => ({ x: s[Math.min(i, s.length - 1)][0], y: s[Math.min(i, s.length - 1)][1], id }));
  const steps = Math.max(...strokes.map((s) => s.length));
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points(0) });
  for (let i = 1; i < steps; ++i) {
    await page.waitForTimeout(ms);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: points(i) });
  }
  await page.waitForTimeout(ms);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

export const tap = (page, x, y) => touch(page, [[[x, y]]], { ms: 40 });

// Points from a to b, `n` of them.
export function line([x0, y0], [x1, y1], n = 12) {
  return Array.from({ length: n }, (_, i) => [x0 + ((x1 - x0) * i) / (n - 1), y0 + ((y1 - y0) * i) / (n - 1)]);
}

// The build served on a free port of 127.0.0.1; stop() ends it and every open connection.
// Each answer is noted in `answers` as [method, url, status, body bytes].
export async function startServer(dir, port = 0, { isolate = true } = {}) {
  const answers = [];
  const server = await serve(dir, port, { log: (...a) => answers.push(a), isolate });
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    port: server.address().port,
    answers,
    stop: () => new Promise((ok) => { server.close(ok); server.closeAllConnections(); }),
  };
}

// The app's files whose body the server sent more than once (the page's address is
// index.html). The worker's own script is left out: the browser fetches it at each check for
// a new version, as it must (it is never cached).
export function twice(answers) {
  const bodies = {};
  for (const [, url, status] of answers) {
    const path = new URL(url, 'http://host').pathname;
    const file = path === '/' ? '/index.html' : path;
    if (status === 200 && file !== '/sw.js') bodies[file] = (bodies[file] || 0) + 1;
  }
  return Object.entries(bodies).filter(([, n]) => n > 1).map(([file, n]) => `${file} ${n} times`);
}
