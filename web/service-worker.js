// The page without a network: every file of the build, cached under the build's own version.
// scripts/web-offline writes the version and the list into the copy in the build's folder, so a
// new build is a new worker: the browser installs it on the next visit, it caches the new files
// whole, and the old cache goes once it takes over.
const VERSION = "@VERSION@";
const FILES = @FILES@;
const CACHE = "tumblerun-" + VERSION;

self.addEventListener("install", event => {
    event.waitUntil((async () => {
        const cache = await caches.open(CACHE);
        // Straight from the server: a file half-way through a new build must not be taken from the HTTP cache.
        await cache.addAll(FILES.map(f => new Request(f, {cache: "reload"})));
        await self.skipWaiting();
    })());
});

self.addEventListener("activate", event => {
    event.waitUntil((async () => {
        for (const name of await caches.keys())
            if (name.startsWith("tumblerun-") && name !== CACHE) await caches.delete(name);
        await self.clients.claim();
    })());
});

self.addEventListener("fetch", event => {
    const request = event.request;
    if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
    event.respondWith((async () => {
        const cache = await caches.open(CACHE);
        // The page's flags are its query: every address of the page is index.html.
        const hit = request.mode === "navigate"
            ? await cache.match("index.html")
            : await cache.match(request, {ignoreSearch: true});
        return hit || fetch(request);
    })());
});
