// Keeps every file of the app in one cache per version, so the app starts with no network.
// tools/web/page.mjs writes VERSION, FILES, HASHES and ISOLATE above this when it stages the page.
// A new version is fetched in the background and waits: it takes over only once no page of
// the old one is open (no skipWaiting), so never in the middle of a drawing.
'use strict';
/* global VERSION, FILES, HASHES, ISOLATE */
const CACHE = 'wimbly-' + VERSION;
const scope = new URL(self.registration.scope);
const keyOf = (name) => new URL(name, scope).href;
const nameOf = new Map(FILES.map((name) => [keyOf(name), name]));
// Files being kept as they pass, by key: a second request for one waits for the first.
const passing = new Map();

// A build with the browser's threads needs cross-origin isolation; a static host may not send
// those headers, so the worker adds them to what it serves and keeps.
function isolatedHeaders(from) {
  const headers = new Headers(from);
  if (ISOLATE) {
    headers.set('Cross-Origin-Opener-Policy', 'same-origin');
    headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
    headers.set('Cross-Origin-Resource-Policy', 'same-origin');
  }
  return headers;
}
function isolated(response) {
  if (!ISOLATE || response.type === 'opaque' || response.status === 0 ||
      (response.headers.get('Cross-Origin-Embedder-Policy') === 'require-corp' &&
       response.headers.get('Cross-Origin-Opener-Policy') === 'same-origin')) return response;
  return new Response(response.body, { status: response.status, statusText: response.statusText, headers: isolatedHeaders(response.headers) });
}

async function sha256(bytes) {
  return [...new Uint8Array(await crypto.subtle.digest('SHA-256', bytes))].map((b) => b.toString(16).padStart(2, '0')).join('');
}

// Keeps a file only if it is this version's (its hash matches): a server updated meanwhile
// must not put the new version's file into the old version's cache.
async function keep(cache, name, response) {
  const body = await response.arrayBuffer();
  if ((await sha256(body)) !== HASHES[name]) {
    console.warn(`offline copy: ${name} from the server is not version ${VERSION}'s; not kept`);
    return false;
  }
  await cache.put(keyOf(name), new Response(body, { status: 200, headers: isolatedHeaders(response.headers) }));
  return true;
}

// The page as it was opened (the browser's cache holds that answer), else the scope's address.
async function pageAddress() {
  const open = await self.clients.matchAll({ type: 'window', includeUncontrolled: true });
  const url = open.map((c) => new URL(c.url)).find((u) => u.origin === scope.origin && (u.pathname === scope.pathname || u.pathname === scope.pathname + 'index.html'));
  if (!url) return scope.href;
  url.hash = '';
  return url.href;
}

// Fetches and keeps each listed file the cache lacks.
async function fill() {
  const cache = await caches.open(CACHE);
  const have = new Set((await cache.keys()).map((r) => r.url));
  await Promise.all(FILES.filter((name) => !have.has(keyOf(name))).map(async (name) => {
    const key = keyOf(name);
    if (passing.has(key)) await passing.get(key);
    if (await cache.match(key)) return;
    // Checked with the server, so the set matches VERSION.
    const response = await fetch(new Request(name === 'index.html' ? await pageAddress() : name, { cache: 'no-cache' }));
    if (!response.ok || !(await keep(cache, name, response))) throw new Error(`offline copy: ${name} could not be kept`);
  }));
}

self.addEventListener('install', (event) => {
  // A new version fetches all it lacks, while the old one serves the app. The first worker
  // fetches nothing: the page that registered it waits for it to take over, then fetches the
  // module's files through it, and asks it for the rest (its own, from the browser's cache)
  // once the app runs.
  if (self.registration.active) event.waitUntil(fill());
});

self.addEventListener('activate', (event) => {
  // No page of the old version is open now: its files can go. A first visit's page waits to be
  // taken over, so that its downloads pass through here.
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('wimbly-') && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

// Once the app runs its page asks for whatever the cache still lacks (a file the page did not
// fetch through here, or one not kept because a download broke off).
self.addEventListener('message', (event) => {
  if (event.data === 'wimbly-fill') event.waitUntil(fill().catch((e) => console.warn(String(e))));
});

// From the cache; else from the network, keeping a listed file on its way to the page.
async function answer(event, key) {
  const request = event.request;
  const cache = await caches.open(CACHE);
  const hit = await cache.match(key);
  if (hit) return hit;
  const name = nameOf.get(key);
  if (name && passing.has(key)) {
    await passing.get(key);
    const kept = await cache.match(key);
    if (kept) return kept;
  }
  const response = await fetch(request);
  if (!name || response.status !== 200 || !response.body) return isolated(response);
  const [mine, theirs] = response.body.tee();
  const kept = keep(cache, name, new Response(mine, { headers: response.headers }))
    .catch((e) => console.warn(`offline copy: ${name}: ${e}`))
    .finally(() => passing.delete(key));
  passing.set(key, kept);
  event.waitUntil(kept);
  return isolated(new Response(theirs, { status: response.status, statusText: response.statusText, headers: response.headers }));
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  // The page's own address may carry options (?seed=7): the file is index.html all the same.
  const page = url.pathname === scope.pathname || url.pathname === scope.pathname + 'index.html';
  const key = page ? keyOf('index.html') : url.origin + url.pathname;
  event.respondWith(answer(event, key));
});
