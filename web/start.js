// Starts the app on this page: checks that the browser can run it, shows the loading picture
// until the first scene is drawn, keeps the browser's own gestures off the canvas, wakes the
// sound at the first touch and lets the service worker keep the app for offline starts.
'use strict';
(function () {
  var canvas = document.getElementById('canvas');
  var loading = document.getElementById('loading');
  var fill = document.getElementById('loading-fill');

  function say(text) {
    loading.hidden = true;
    document.getElementById('message-text').textContent = text;
    document.getElementById('message').hidden = false;
    document.title = 'Wimbly: ' + text;
  }

  function progress(fraction) {
    var percent = Math.max(4, Math.min(100, Math.round(fraction * 100)));
    fill.style.width = percent + '%';
    loading.setAttribute('aria-valuenow', String(percent));
  }

  function hasWebGL() {
    try {
      var probe = document.createElement('canvas');
      return !!(window.WebGLRenderingContext && (probe.getContext('webgl') || probe.getContext('experimental-webgl')));
    } catch (e) {
      return false;
    }
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    say('This browser cannot run Wimbly: it has no WebAssembly. Please open this page in a current ' +
        'Chrome, Firefox, Safari or Edge.');
    return;
  }
  // The service worker keeps every file for offline starts. On a first visit it is registered
  // at once (while the checks below run) and the app's downloads wait until it has taken the
  // page over, so that they pass through it and are kept as they come: each file comes once. A
  // page it already serves starts at once, the app's code compiling from its copy meanwhile.
  var canKeep = 'serviceWorker' in navigator && window.isSecureContext;
  var served = canKeep && !!navigator.serviceWorker.controller;
  var registered = null;
  function register() {
    if (!registered) registered = navigator.serviceWorker.register('sw.js');
    return registered;
  }
  function takenOver() {
    if (!canKeep || served) return Promise.resolve();
    return new Promise(function (done) {
      // Past this the app starts without it; it copies the files once the app runs.
      var timer = setTimeout(done, 5000);
      function go() {
        clearTimeout(timer);
        done();
      }
      navigator.serviceWorker.addEventListener('controllerchange', go);
      register().then(function (registration) {
        // One is active but keeps off this page (a forced reload): no waiting for it, nor for a
        // new version, which may wait for other pages of the app to close.
        var coming = !registration.active && (registration.installing || registration.waiting);
        if (!coming) return go();
        coming.addEventListener('statechange', function () {
          if (coming.state === 'redundant') go();
        });
      }, function (e) {
        console.warn('page: no offline copy: ' + e);
        go();
      });
    });
  }
  var offline = takenOver();

  // The app's code compiles while it streams in, and from the moment the page may fetch it.
  var compiled = null;
  function compileCode() {
    if (compiled) return compiled;
    var fetched = function () {
      return fetch('wimbly.wasm', { credentials: 'same-origin' }).then(function (response) {
        if (!response.ok) throw new Error('wimbly.wasm: ' + response.status);
        return response;
      });
    };
    // A host that sends the wrong type for .wasm cannot stream: compile it whole then.
    compiled = (WebAssembly.compileStreaming ? WebAssembly.compileStreaming(fetched()) : Promise.reject())
      .catch(function () {
        return fetched().then(function (response) { return response.arrayBuffer(); }).then(WebAssembly.compile);
      });
    compiled.catch(function () {});
    return compiled;
  }
  if (served) compileCode();

  if (!hasWebGL()) {
    say('This browser cannot run Wimbly: WebGL is turned off or missing. Please turn on hardware ' +
        'acceleration or open this page in a current Chrome, Firefox, Safari or Edge.');
    return;
  }

  // A build on the browser's threads needs the page cross-origin isolated (tools/web/page.mjs sets
  // this). A host that does not send the headers gets them from the service worker: once it
  // controls the page, one reload makes the page isolated.
  var needsIsolation = false;
  if (needsIsolation && !window.crossOriginIsolated) {
    var tried = sessionStorage.getItem('wimbly-isolating') === '1';
    if (!tried && 'serviceWorker' in navigator && window.isSecureContext) {
      sessionStorage.setItem('wimbly-isolating', '1');
      register()
        .then(function () { return navigator.serviceWorker.ready; })
        .then(function () { location.reload(); })
        .catch(function (e) { say('Wimbly could not start its offline copy (' + e + '). Reload the page to try again.'); });
      return;
    }
    say('This page cannot run Wimbly: its host does not send the cross-origin isolation headers ' +
        '(Cross-Origin-Opener-Policy and Cross-Origin-Embedder-Policy), and this browser cannot add them.');
    return;
  }
  sessionStorage.removeItem('wimbly-isolating');

  // The browser's own gestures: long-press menu, pinch, double-tap zoom, pull-to-refresh and
  // dragging the page. CSS stops most; these cover browsers that ignore touch-action.
  function stop(e) { e.preventDefault(); }
  document.addEventListener('contextmenu', stop);
  document.addEventListener('selectstart', stop);
  document.addEventListener('dragstart', stop);
  document.addEventListener('gesturestart', stop);
  document.addEventListener('touchmove', function (e) { if (e.cancelable) e.preventDefault(); }, { passive: false });
  document.addEventListener('dblclick', stop);

  // Browsers start sound only from a user's gesture: wake it at the first one.
  var woken = false;
  function wake() {
    if (woken || !Module.wimblyResumeAudio) return;
    woken = true;
    try {
      Module.wimblyResumeAudio();
    } catch (e) {
      console.warn('sound: could not resume: ' + e);
    }
    ['pointerdown', 'touchstart', 'touchend', 'keydown'].forEach(function (type) {
      window.removeEventListener(type, wake, true);
    });
  }
  ['pointerdown', 'touchstart', 'touchend', 'keydown'].forEach(function (type) {
    window.addEventListener(type, wake, true);
  });

  // Only these of the app's options may come from the page's address (?seed=7&scene=Draw):
  // an address is outside input, and the others drive the app past its parental gate or read files.
  var allowed = { seed: /^\d{1,10}$/, scene: /^[A-Za-z]{1,40}$/, lang: /^[a-z]{2,3}$/, region: /^[A-Z]{2}$/, 'no-ads': /^$/ };
  var args = [];
  new URLSearchParams(location.search).forEach(function (value, key) {
    if (!Object.prototype.hasOwnProperty.call(allowed, key) || !allowed[key].test(value)) {
      console.warn('page: option ' + key + ' from the address is ignored');
      return;
    }
    args.push('--' + key);
    if (value !== '') args.push(value);
  });

  var shown = false;
  window.Module = {
    canvas: canvas,
    arguments: args,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: function (text) {
      var got = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
      // The download is most of the wait; reading the saved drawings is the rest.
      if (got && +got[2] > 0) progress(0.9 * got[1] / got[2]);
      else if (text === '') progress(0.95);
    },
    monitorRunDependencies: function (left) {
      if (left === 0) progress(0.95);
    },
    onWimblyScene: function () {
      if (shown) return;
      shown = true;
      progress(1);
      loading.classList.add('done');
      setTimeout(function () { loading.hidden = true; }, 400);
      canvas.focus();
      keepOffline();
      keepLandscape();
    },
    onAbort: function (what) {
      say('Wimbly stopped: ' + what + '. Reload the page to start again.');
    },
    // The module's code, from the compile started above.
    instantiateWasm: function (imports, receive) {
      compileCode()
        .then(function (code) {
          return WebAssembly.instantiate(code, imports).then(function (instance) { receive(instance, code); });
        })
        .catch(function (e) {
          console.warn('page: the app\'s code: ' + e);
          say('Wimbly could not be downloaded. Check the connection and reload the page.');
        });
      return {};
    },
  };

  // Once the app runs: a page the worker serves asks it for a new version only now, so that one
  // never competes with the start (it waits until no page of the app is open, so it never takes
  // over in the middle of a drawing), and the worker copies whatever it still lacks.
  function keepOffline() {
    // Saved drawings live in IndexedDB: ask the browser not to clear it when space runs low.
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function () {});
    if (!canKeep) return;
    register().then(function (registration) {
      if (registration.active) registration.active.postMessage('wimbly-fill');
    }, function (e) {
      console.warn('page: no offline copy: ' + e);
    });
  }

  // Installed on a home screen the manifest turns it; a browser tab may be turned only there.
  function keepLandscape() {
    var installed = window.matchMedia && matchMedia('(display-mode: standalone), (display-mode: fullscreen)').matches;
    if (installed && screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(function () {});
  }

  function startApp() {
    var script = document.createElement('script');
    script.src = 'wimbly.js';
    script.onerror = function () {
      say('Wimbly could not be downloaded. Check the connection and reload the page.');
    };
    document.body.appendChild(script);
  }

  offline.then(function () {
    compileCode();
    startApp();
  });
})();
