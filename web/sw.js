// Keeps every file of the app in one cache per version, so the app starts with no network.
// tools/web/page.mjs writes VERSION, FILES and ISOLATE above this when it stages the page.
// A new version is fetched in the background and waits: it takes over only once no page of
// the old one is open (no skipWaiting), so never in the middle of a drawing.
'use strict';
/* global VERSION, FILES, ISOLATE */
const CACHE = 'wimbly-' + VERSION;

self.addEventListener('install', (event) => {
  // Checked with the server (the page just downloaded them), so the set matches VERSION.
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'no-cache' })))));
});

self.addEventListener('activate', (event) => {
  // No page of the old version is open now: its files can go.
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('wimbly-') && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

// A build with the browser's threads needs cross-origin isolation; a static host may not send
// those headers, so the worker adds them to what it serves.
function isolated(response) {
  if (!ISOLATE || response.type === 'opaque' || response.status === 0) return response;
  const headers = new Headers(response.headers);
  headers.set('Cross-Origin-Opener-Policy', 'same-origin');
  headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
  headers.set('Cross-Origin-Resource-Policy', 'same-origin');
  return new Response(response.body, { status: response.status, statusText: response.statusText, headers });
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  // The page's own address may carry options (?seed=7): the file is index.html all the same.
  const scope = new URL(self.registration.scope);
  const page = url.pathname === scope.pathname || url.pathname === scope.pathname + 'index.html';
  const key = page ? new URL('index.html', scope).href : url.origin + url.pathname;
  event.respondWith(
    caches.open(CACHE)
      .then((cache) => cache.match(key))
      .then((hit) => hit || fetch(request))
      .then(isolated));
});
