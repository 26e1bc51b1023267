// Runs inside wimbly.js before the app: the data folder on IndexedDB, and the hooks of
// tools/web/MODULE.md. Plain ES5-ish code: emscripten's tools read it.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  // The data folder lives in IndexedDB; the app starts only once what was saved is read back.
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  // The page's canvas is the display.
  ENV['SDL_VIDEODRIVER'] = 'emscripten';
  addRunDependency('wimbly-saved-data');
  FS.syncfs(true, function (error) {
    if (error) console.warn('wimbly: the saved data could not be read from IndexedDB (' + error + '); starting without it');
    removeRunDependency('wimbly-saved-data');
  });
});

// Writes reach IndexedDB one sync at a time; a sync asked for while one runs waits for it and
// then covers every write made meanwhile. Each asker hears back once its writes are stored.
var wimblySync = { running: false, waiting: [] };
function wimblyStore(done) {
  wimblyHeldUntil = 0;  // a save asks once its pair is whole
  wimblySync.waiting.push(done);
  if (!wimblySync.running) wimblyNextSync();
}
function wimblyNextSync() {
  if (!wimblySync.waiting.length) { wimblySync.running = false; return; }
  wimblySync.running = true;
  var these = wimblySync.waiting;
  wimblySync.waiting = [];
  FS.syncfs(false, function (error) {
    for (var i = 0; i < these.length; i++) these[i](error ? String(error) : '');
    wimblyNextSync();
  });
}
Module['wimblyStore'] = wimblyStore;

// Writes nobody waits on (settings, the services' store, the log) are stored soon after too.
// A store copies the whole folder, so none starts while a page's drawing is replaced but its
// thumbnail not yet: from the drawing's rename to the save's own store (or 5 s, should the
// thumbnail fail), the folder may hold a pair that does not belong together.
var wimblyLater = 0, wimblyHeldUntil = 0;
function wimblyChanged(path) {
  path = String(path);
  if (path.indexOf('/data/') !== 0) return;
  if (path.indexOf('/data/Saves/') === 0) wimblyHeldUntil = Date.now() + 5000;
  if (!wimblyLater) wimblyLater = setTimeout(wimblyStoreLater, 500);
}
function wimblyStoreLater() {
  var wait = wimblyHeldUntil - Date.now();
  if (wait > 0) { wimblyLater = setTimeout(wimblyStoreLater, wait); return; }
  wimblyLater = 0;
  wimblyStore(function () {});
}
Module['preRun'].push(function () {
  var close = FS.close, rename = FS.rename, unlink = FS.unlink;
  FS.close = function (stream) {
    var path = stream.path, result = close.apply(FS, arguments);
    if (path) wimblyChanged(path);
    return result;
  };
  FS.rename = function (from, to) { var result = rename.apply(FS, arguments); wimblyChanged(to); return result; };
  FS.unlink = function (path) { var result = unlink.apply(FS, arguments); wimblyChanged(path); return result; };
});

// The browser's workers the app's threads run on: how many run now, how many wait in the pool
// and the most that ran at once (a thread holds its worker until it is joined).
var wimblyWorkersPeak = 0;
Module['preRun'].push(function () {
  if (typeof PThread === 'undefined') return;
  var take = PThread.getNewWorker;
  PThread.getNewWorker = function () {
    var worker = take.apply(PThread, arguments);
    if (worker) wimblyWorkersPeak = Math.max(wimblyWorkersPeak, PThread.runningWorkers.length + 1);
    return worker;
  };
});
Module['wimblyThreads'] = function (clear) {
  var on = typeof PThread !== 'undefined';
  var now = { running: on ? PThread.runningWorkers.length : 0, idle: on ? PThread.unusedWorkers.length : 0, peak: wimblyWorkersPeak };
  if (clear) wimblyWorkersPeak = now.running;
  return JSON.stringify(now);
};

// Before the app runs they answer as for an empty screen.
Module['wimblyScene'] = function () { return runtimeInitialized ? UTF8ToString(Module['_wimbly_scene']()) : ''; };
Module['wimblyObjects'] = function () { return runtimeInitialized ? UTF8ToString(Module['_wimbly_objects']()) : '[]'; };
Module['wimblyFrames'] = function () { return runtimeInitialized ? Module['_wimbly_frames']() : 0; };
Module['wimblyLatency'] = function (clear) {
  return runtimeInitialized ? UTF8ToString(Module['_wimbly_latency'](clear ? 1 : 0)) : '{"samples":[]}';
};
Module['wimblyDurable'] = function () { return !wimblyLater && !wimblySync.running && !wimblySync.waiting.length; };
Module['wimblyResumeAudio'] = function () {
  var sdl = Module['SDL2'];
  if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
};
