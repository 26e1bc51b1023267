// Where a still screen's time goes: the module on a bare page in headless Chromium at 1280x720,
// brought to a screen and left still, then the CPU of each of the browser's processes and of
// their busy threads (from /proc) and, with --profile, a sampling profile of the page's main
// thread summed by function (self, then with callees; build with --profiling-funcs for names).
//   node profile_still.mjs DIR [menu|gallery|draw] [--seconds 20] [--profile] [--music-off]
//        [--suspend-audio] [--sound-delay]
// --music-off turns the music off in the settings first (the quiet case); --suspend-audio
// suspends the audio context by hand (what sound costs, by difference); --sound-delay times,
// on the settings dialog, a tap's release to its sound leaving the speakers, with the output
// awake and after a quiet spell.
import { readFileSync, readdirSync } from 'node:fs';
import { serveBare } from './bare_page.mjs';
import { launch, processesOf } from './test/browser.mjs';

const argv = process.argv.slice(2);
const flag = (name) => { const i = argv.indexOf(name); if (i >= 0) argv.splice(i, 1); return i >= 0; };
const option = (name, fallback) => { const i = argv.indexOf(name); return i < 0 ? fallback : argv.splice(i, 2)[1]; };
const seconds = Number(option('--seconds', '20'));
const [profile, musicOff, suspend, soundDelay] = ['--profile', '--music-off', '--suspend-audio', '--sound-delay'].map(flag);
const [dir, screen = 'menu'] = argv;
const server = await serveBare(dir, ['--no-ads', '--seed', '1']);
const browser = await launch({ soundWithoutTouch: true });
const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, hasTouch: true });
const tab = await context.newPage();
const log = [];
tab.on('console', (m) => log.push(m.text()));
const cdp = await context.newCDPSession(tab);
const say = (text) => console.log(`profile: ${text}`);

const sceneIs = (name) => tab.waitForFunction((n) => window.Module && Module.wimblyScene && Module.wimblyScene() === n, name, { timeout: 90000, polling: 50 });
async function tap(name) {
  const found = JSON.parse(await tab.evaluate(() => Module.wimblyObjects())).find((o) => o.name === name && o.rect);
  if (!found) throw new Error(`no ${name} on screen`);
  const at = { x: found.rect.x + found.rect.w / 2, y: found.rect.y + found.rect.h / 2, id: 0 };
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [at] });
  await tab.waitForTimeout(60);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

// CPU seconds of this browser's processes (others may run on the machine) and their threads.
async function cpu() {
  const out = {};
  const ticks = (stat) => { const f = stat.split(') ')[1].split(' '); return (Number(f[11]) + Number(f[12])) / 100; };
  for (const { id: pid, type } of await processesOf(browser)) {
    try {
      out[`${type} ${pid}`] = ticks(readFileSync(`/proc/${pid}/stat`, 'utf8'));
      for (const tid of readdirSync(`/proc/${pid}/task`)) {
        const stat = readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8');
        const key = `  ${type} ${pid} / ${/\((.*)\)/.exec(stat)[1]}`;
        out[key] = (out[key] || 0) + ticks(stat);
      }
    } catch { /* gone */ }
  }
  return out;
}

// From a tap's release (buttons act on it) to when the first sound after it leaves for the
// speakers: the context's playback time of the first buffer that is not silence.
async function tapToSound(name) {
  await tab.evaluate(() => {
    const ctx = Module.SDL2.audioContext, node = Module.SDL2.audio.scriptProcessorNode;
    if (!node.timed) {
      const mix = node.onaudioprocess;
      node.onaudioprocess = (e) => {
        mix(e);
        if (window.tapAt === undefined || window.heardAt !== undefined) return;
        if (e.outputBuffer.getChannelData(0).some((v) => Math.abs(v) > 1e-4))
          window.heardAt = performance.now() + (e.playbackTime - ctx.currentTime) * 1000;
      };
      node.timed = true;
      window.addEventListener('touchend', (e) => { if (window.tapAt === null) window.tapAt = e.timeStamp; }, true);
    }
    window.tapAt = null;
    window.heardAt = undefined;
  });
  await tap(name);
  await tab.waitForFunction(() => window.heardAt !== undefined, null, { timeout: 5000, polling: 10 });
  return tab.evaluate(() => window.heardAt - window.tapAt);
}

await tab.goto(server.url);
await sceneIs('TottleMainMenu');
await tab.waitForTimeout(2500);
if (musicOff || soundDelay) {
  await tap('SettingsButton');
  await tab.waitForTimeout(1500);
  await tap('ButtonMusic');
  await tab.waitForTimeout(1000);
}
if (soundDelay) {
  // The music button: on (music and a tick), then off again; the output is awake a second after
  // a sound and asleep after five.
  const awake = [], asleep = [];
  for (let round = 0; round < 4; ++round) {
    awake.push(await tapToSound('ButtonMusic'));
    await tab.waitForTimeout(300);
    await tap('ButtonMusic');
    await tab.waitForTimeout(5000);
    const state = await tab.evaluate(() => Module.SDL2.audioContext.state);
    asleep.push(await tapToSound('ButtonMusic'));
    say(`round ${round}: the audio context was ${state} before the tap`);
    await tab.waitForTimeout(300);
    await tap('ButtonMusic');
    await tab.waitForTimeout(1000);
  }
  const show = (a) => a.map((v) => v.toFixed(0)).join(', ');
  say(`tap to sound: output awake ${show(awake)} ms; after a quiet spell ${show(asleep)} ms`);
}
if (musicOff) {
  await tap('ButtonClose');
  await tab.waitForTimeout(1500);
}
if (screen !== 'menu') {
  await tap('PerroButton');
  await sceneIs('DrawingMenu');
  if (screen === 'draw') {
    await tab.waitForTimeout(1500);
    await tap('CatPage');
    await sceneIs('Draw');
  }
}
await tab.waitForTimeout(4000);
if (suspend) await tab.evaluate(() => Module.SDL2.audioContext.suspend());
if (profile) {
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
  await cdp.send('Profiler.start');
}
const f0 = await tab.evaluate(() => Module.wimblyFrames());
const c0 = await cpu();
await tab.waitForTimeout(seconds * 1000);
const c1 = await cpu();
const f1 = await tab.evaluate(() => Module.wimblyFrames());
const audio = await tab.evaluate(() => Module.SDL2?.audioContext?.state ?? 'none');
say(`${screen}${musicOff ? ', music off' : ''}: ${f1 - f0} frames in ${seconds} s, audio context ${audio}`);
for (const k of Object.keys(c1)) {
  const share = ((c1[k] - (c0[k] || 0)) / seconds) * 100;
  if (!k.startsWith(' ') || share >= 0.2) say(`${share.toFixed(1).padStart(6)}% of a core  ${k}`);
}
if (profile) {
  const { profile: p } = await cdp.send('Profiler.stop');
  const node = new Map(p.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of p.nodes) for (const c of n.children || []) parent.set(c, n.id);
  const name = (n) => `${n.callFrame.functionName || '(anonymous)'} ${n.callFrame.url.split('/').pop()}`;
  const self = new Map(), inclusive = new Map();
  p.samples.forEach((id, i) => {
    const dt = p.timeDeltas[i] || 0;
    self.set(name(node.get(id)), (self.get(name(node.get(id))) || 0) + dt);
    const seen = new Set();
    for (let at = id; at !== undefined; at = parent.get(at)) seen.add(name(node.get(at)));
    for (const key of seen) inclusive.set(key, (inclusive.get(key) || 0) + dt);
  });
  const top = (m, n) => [...m].sort((a, b) => b[1] - a[1]).slice(0, n).map(([k, v]) => `${(v / 1e3).toFixed(1).padStart(9)} ms  ${k}`);
  say(`main thread over ${seconds} s, by itself:\n${top(self, 30).join('\n')}`);
  say(`with what it calls:\n${top(inclusive, 40).join('\n')}`);
}
const problems = log.filter((l) => /\[(error|warning)\]/.test(l));
if (problems.length) say(`app warnings and errors:\n${problems.slice(0, 10).join('\n')}`);
await browser.close();
server.close();
