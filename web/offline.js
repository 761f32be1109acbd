// Registers the service worker and, when a new build has been installed since this copy of the page
// was loaded from the cache, loads the page again before the game starts, so a visit after an
// update plays the new build. Resolves when the game may start; never blocks it on the network for
// long (an unreachable server is the offline case the cache is for).
window.tumblerunOffline = (async function () {
    if (!("serviceWorker" in navigator) || !window.isSecureContext) return "no service worker";
    const within = (promise, ms) => Promise.race([promise, new Promise(r => setTimeout(() => r("late"), ms))]);
    try {
        const registration = await navigator.serviceWorker.register("sw.js");
        const controlled = !!navigator.serviceWorker.controller;
        if (!controlled) return "first visit";
        const checked = await within(registration.update(), 3000);
        const next = registration.installing || registration.waiting;
        if (!next) return checked === "late" ? "update check late" : "cached";
        // A new build: its worker caches it whole, takes over, and this copy reloads into it.
        const taken = new Promise(r => navigator.serviceWorker.addEventListener("controllerchange", r, {once: true}));
        if ((await within(taken, 20000)) === "late") return "update late";
        location.reload();
        return new Promise(() => {});
    } catch (e) {
        return "offline: " + (e && e.message || e);
    }
})();
