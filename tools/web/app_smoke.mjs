// Loads build-web/ in headless Chromium from 127.0.0.1 with a bare page of its own and waits for
// the main menu: prints the app's log, the time to the menu and what was transferred, and saves
// a screenshot per viewport. The page's own tests are in the page's folder; this is the
// module's check on its own.
//   node app_smoke.mjs DIR OUT_PREFIX [WxH ...] [-- app arguments]
import { serveBare } from './bare_page.mjs';
import { launch } from './test/browser.mjs';

const argv = process.argv.slice(2);
const dash = argv.indexOf('--');
const appArgs = dash < 0 ? [] : argv.slice(dash + 1);
const [dir, out, ...sizes] = dash < 0 ? argv : argv.slice(0, dash);
const server = await serveBare(dir, appArgs, {
  sceneLog: true, onMissing: (path) => console.log(`app smoke: no ${path} to serve`),
});
const browser = await launch({ soundWithoutTouch: true });
let code = 1;
try {
  for (const size of sizes.length ? sizes : ['844x390']) {
    const [width, height] = size.split('x').map(Number);
    const context = await browser.newContext({ viewport: { width, height }, hasTouch: true });
    const tab = await context.newPage();
    tab.on('console', (m) => console.log(`[${size}] ${m.text()}`));
    tab.on('pageerror', (e) => console.log(`[${size}] page error: ${e.message}\n${(e.stack || '').split('\n').slice(1, 12).join('\n')}`));
    server.reset();
    const started = Date.now();
    await tab.goto(server.url, { timeout: 60000 });
    await tab.waitForFunction(() => window.Module && Module.wimblyScene && Module.wimblyScene() === 'TottleMainMenu' &&
      Module.wimblyFrames() > 0, null, { timeout: 90000, polling: 50 });
    console.log(`app smoke: ${size}: main menu ${Date.now() - started} ms after navigation, ${(server.served() / 1e6).toFixed(1)} MB served`);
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
