// Serves a built smoke page on 127.0.0.1 and loads it in headless Chromium: prints the page's
// "smoke:" lines, saves a screenshot and fails unless every check passed.
//   node smoke.mjs DIR SCREENSHOT.png
import { launch, startServer } from '../test/browser.mjs';

const [dir, screenshot] = process.argv.slice(2);
const server = await startServer(dir);
// Sound without a tap first: the smoke page plays one at start.
const browser = await launch({ soundWithoutTouch: true });
let code = 1;
try {
  const page = await browser.newPage({ viewport: { width: 800, height: 400 } });
  const lines = [];
  page.on('console', (m) => {
    if (m.text().startsWith('smoke:')) { lines.push(m.text()); console.log(m.text()); }
  });
  page.on('pageerror', (e) => { lines.push(`smoke: FAIL page error ${e.message}`); console.log(lines.at(-1)); });
  const started = Date.now();
  await page.goto(server.url, { timeout: 60000 });
  await page.waitForFunction(() => document.title === 'smoke done', null, { timeout: 60000 });
  console.log(`smoke: page ran its checks ${Date.now() - started} ms after navigation`);
  await page.screenshot({ path: screenshot });
  const last = lines.filter((l) => / passed, \d+ failed$/.test(l)).at(-1) || '';
  code = / 0 failed$/.test(last) && !lines.some((l) => l.startsWith('smoke: FAIL')) ? 0 : 1;
} catch (e) {
  console.log(`smoke: FAIL ${e.message.split('\n')[0]}`);
} finally {
  await browser.close();
  await server.stop();
}
process.exit(code);
