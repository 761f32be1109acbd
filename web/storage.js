// The data folder in the browser: saves that last, one tab at a time. The page calls
// TumblerunStorage.open() before it loads the game (the lock, the saved files read from
// IndexedDB; it resolves null, or {code, text} when the game must not start) and
// TumblerunStorage.prepare(Module) in the game's preRun (the files laid out, the journal on).
//
// The game's files (the SQLite stores, the analytics lines, the log) live in Emscripten's memory
// file system under the data folder, so the C++ side reads and writes them as natively. What a
// native disk gives for free has to be made here:
//
// - Durable at return. IndexedDB is asynchronous and an unfinished transaction dies with the tab,
//   so it cannot be what a returning write relies on. Every change to a file of the folder (a
//   write, a truncation, a creation, a removal, a rename) is first put in a journal in
//   localStorage, synchronously, before the call returns; localStorage lives in the browser's own
//   process, so the entry outlives the tab however the tab ends (closed, crashed, killed). The
//   journal is then folded into IndexedDB (the folder's home) at the end of the task, in one
//   transaction with the journal position it reaches, and the folded entries are dropped. A start
//   loads IndexedDB and replays the entries past that position, in order. SQLite's own commit
//   protocol rests on writes landing in order, which the journal keeps exactly, so a store's
//   commit that returned is there after any end of the tab. The whole browser killed at once can
//   still lose what neither store had written to disk: the last few milliseconds before the
//   IndexedDB transaction completes (with strict durability), as a machine losing power loses
//   what its disk had not flushed.
// - Full. A change the journal cannot hold (the browser refuses or has filled the page's storage)
//   is undone and fails with ENOSPC, so the game meets a full disk exactly as natively (its
//   writes fail, what was saved stays) and the page says so. IndexedDB refusing a fold keeps the
//   entries in the journal and tries again.
// - One tab. A Web Lock (a BroadcastChannel handshake where locks are missing: plain http on a
//   network address) held for the page's life; a second tab says the folder is in use and does not
//   start, as a second game on one data folder exits 4.
var TumblerunStorage = (function () {
    "use strict";
    const DB_NAME = "tumblerun-data";
    const FILES = "files";
    const META = "meta";
    const JOURNAL = "tumblerun-journal-";
    const LOCK = "tumblerun-data-folder";
    const LOCK_WAIT_MS = 3000;  // how long a new tab waits for the last one to let go
    const ENOSPC = 51;
    const O_APPEND = 1024;
    const IN_USE = "the game's data is in use by another tab of this page; close that tab first " +
        "(one game per data folder, so two cannot overwrite each other's coins)";

    const folder = "/data/tumblerun";
    let FS = null;
    let db = null;
    let saved = null;     // what open() read, laid out by prepare()
    let seq = 0;          // the last journal entry written
    let floor = 1;        // the first entry still in localStorage
    let replaying = true; // changes made while loading are not journalled
    const dirty = new Set();
    let flushing = false, flushQueued = false, retryTimer = null;
    let fullShown = false;
    let onFolded = null;  // the game waits for the first fold after a replay
    const state = {folder, journalled: 0, folded: 0, full: false, error: null};

    function say(text) {
        let box = document.getElementById("tumblerun-storage-message");
        if (!box) {
            box = document.createElement("div");
            box.id = "tumblerun-storage-message";
            box.setAttribute("role", "alert");
            box.style.cssText = "position:fixed;left:0;right:0;top:0;z-index:10;padding:12px 16px;" +
                "font:16px/1.4 sans-serif;color:#fff;background:rgba(150,30,30,.92);" +
                "padding-top:max(12px,env(safe-area-inset-top))";
            (document.body || document.documentElement).appendChild(box);
        }
        box.textContent = text;
        box.hidden = !text;
    }

    function storageFull(reason) {
        state.full = true;
        if (fullShown) return;
        fullShown = true;
        say("This browser's storage for the game is full or refused (" + reason + "): new progress " +
            "cannot be saved, as on a full disk. Everything saved before is kept; free some space " +
            "for this site and play on.");
    }

    // One tab at a time.

    function acquireLock() {
        if (navigator.locks && navigator.locks.request) {
            // A tab being closed, or this page's own last load, lets go of it a moment after it
            // goes (longer on a busy machine): that is waited for; a tab still open keeps it.
            return new Promise((resolve, reject) => {
                const giveUp = new AbortController();
                const timer = setTimeout(() => giveUp.abort(), LOCK_WAIT_MS);
                navigator.locks.request(LOCK, {signal: giveUp.signal}, () => {
                    clearTimeout(timer);
                    resolve(true);
                    return new Promise(() => {});  // held until the page goes
                }).catch(e => {
                    clearTimeout(timer);
                    if (e && e.name === "AbortError") resolve(false);
                    else reject(e);
                });
            });
        }
        return handshakeLock();
    }

    // Without Web Locks: ask the other tabs; a holder answers. Two tabs asking at once: the lower id plays.
    function handshakeLock() {
        if (typeof BroadcastChannel === "undefined") return Promise.resolve(true);
        const channel = new BroadcastChannel(LOCK);
        const id = Math.random();
        let held = false;
        return new Promise(resolve => {
            let refused = false;
            channel.onmessage = e => {
                const m = e.data || {};
                if (held && m.ask !== undefined) channel.postMessage({held: true});
                else if (!held && (m.held || (m.ask !== undefined && m.ask < id))) refused = true;
            };
            channel.postMessage({ask: id});
            setTimeout(() => {
                if (refused) { channel.close(); resolve(false); return; }
                held = true;
                resolve(true);
            }, 300);
        });
    }

    // IndexedDB and the journal.

    function openDatabase() {
        return new Promise((resolve, reject) => {
            let request;
            try {
                request = indexedDB.open(DB_NAME, 1);
            } catch (e) {
                return reject(e);
            }
            request.onupgradeneeded = () => {
                request.result.createObjectStore(FILES);
                request.result.createObjectStore(META);
            };
            request.onsuccess = () => resolve(request.result);
            request.onerror = () => reject(request.error || new Error("IndexedDB refused"));
            request.onblocked = () => reject(new Error("IndexedDB is blocked by another copy of the page"));
        });
    }

    function loadDatabase() {
        return new Promise((resolve, reject) => {
            const tx = db.transaction([FILES, META], "readonly");
            const records = [];
            let lastSeq = 0;
            tx.objectStore(META).get("lastSeq").onsuccess = e => { lastSeq = e.target.result || 0; };
            tx.objectStore(FILES).openCursor().onsuccess = e => {
                const cursor = e.target.result;
                if (!cursor) return;
                records.push([cursor.key, cursor.value]);
                cursor.continue();
            };
            tx.oncomplete = () => resolve({records, lastSeq});
            tx.onerror = tx.onabort = () => reject(tx.error || new Error("cannot read the saved data"));
        });
    }

    function journalEntries() {
        const entries = [];
        for (let i = 0; i < localStorage.length; i++) {
            const key = localStorage.key(i);
            if (key && key.startsWith(JOURNAL)) entries.push(Number(key.slice(JOURNAL.length)));
        }
        return entries.filter(Number.isSafeInteger).sort((a, b) => a - b);
    }

    function toBase64(bytes) {
        let text = "";
        for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        return btoa(text);
    }

    function fromBase64(text) {
        const raw = atob(text);
        const bytes = new Uint8Array(raw.length);
        for (let i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
        return bytes;
    }

    function journal(op, bytes) {
        if (replaying) return;
        let text = JSON.stringify(op);
        if (bytes) text += "\n" + toBase64(bytes);
        try {
            localStorage.setItem(JOURNAL + (seq + 1), text);
        } catch (e) {
            storageFull(e && e.name === "QuotaExceededError" ? "it is full" : String(e && e.message || e));
            throw new FS.ErrnoError(ENOSPC);
        }
        seq++;
        state.journalled = seq;
        dirty.add(op.p);
        if (op.to !== undefined) dirty.add(op.to);
        queueFlush();
    }

    function basename(path) { return path.replace(/\/+$/, "").split("/").pop(); }

    function full(rel) { return folder + "/" + rel; }

    function relative(path) {
        if (typeof path !== "string") path = FS.getPath(path);
        if (!path.startsWith(folder + "/")) return null;
        return path.slice(folder.length + 1);
    }

    function lookup(path) {
        try {
            return FS.lookupPath(path, {follow: false}).node;
        } catch (e) {
            return null;
        }
    }

    function contents(node) {
        return node.contents ? Uint8Array.prototype.slice.call(node.contents, 0, node.usedBytes) : new Uint8Array(0);
    }

    // The replay: each entry applied as it was made.
    const fs = {};

    function apply(op, bytes) {
        const path = full(op.p);
        switch (op.o) {
        case "n":
            if (lookup(path)) return;
            if (FS.isDir(op.mode)) fs.mkdir(path, op.mode & 0o777);
            else fs.mknod(path, op.mode, 0);
            return;
        case "w": {
            if (!lookup(path)) fs.mknod(path, 0o100644, 0);
            const stream = FS.open(path, "r+");
            try { fs.write(stream, bytes, 0, bytes.length, op.at); } finally { FS.close(stream); }
            return;
        }
        case "t": fs.truncate(path, op.len); return;
        case "a": {
            const stream = FS.open(path, "r+");
            try { FS.allocate(stream, op.at, op.len); } finally { FS.close(stream); }
            return;
        }
        case "u": fs.unlink(path); return;
        case "r": fs.rmdir(path); return;
        case "m": fs.rename(path, full(op.to)); return;
        }
    }

    function makeFolders(path) {
        let at = "";
        for (const part of path.split("/").filter(Boolean)) {
            at += "/" + part;
            if (!lookup(at)) FS.mkdir(at);
        }
    }

    function restore(records, lastSeq) {
        makeFolders(folder);
        records.sort((a, b) => a[0].split("/").length - b[0].split("/").length || (a[0] < b[0] ? -1 : 1));
        for (const [rel, record] of records) {
            const path = full(rel);
            if (record.dir) makeFolders(path);
            else FS.writeFile(path, record.data);
        }
        const entries = journalEntries();
        for (const n of entries) {
            if (n <= lastSeq) continue;
            const text = localStorage.getItem(JOURNAL + n);
            const cut = text.indexOf("\n");
            const op = JSON.parse(cut < 0 ? text : text.slice(0, cut));
            try {
                apply(op, cut < 0 ? null : fromBase64(text.slice(cut + 1)));
            } catch (e) {
                console.warn("tumblerun: the saved change " + n + " (" + op.o + " " + op.p + ") could not be replayed", e);
            }
        }
        seq = Math.max(lastSeq, entries.length ? entries[entries.length - 1] : 0);
        floor = entries.length ? entries[0] : seq + 1;
        state.journalled = state.folded = seq;
        // Everything goes back in one fold, which drops the replayed entries.
        for (const [rel] of records) dirty.add(rel);
        walk(folder, rel => dirty.add(rel));
        return entries.some(n => n > lastSeq);
    }

    function walk(path, visit) {
        for (const name of FS.readdir(path)) {
            if (name === "." || name === "..") continue;
            const child = path + "/" + name;
            visit(relative(child));
            if (FS.isDir(FS.lstat(child).mode)) walk(child, visit);
        }
    }

    // Folding into IndexedDB: the dirty paths as they are now, and the journal position they reach.

    function queueFlush() {
        if (flushQueued || replaying) return;
        flushQueued = true;
        setTimeout(() => { flushQueued = false; flush(); }, 0);
    }

    function put(files, rel) {
        const node = lookup(full(rel));
        if (!node) {
            files.delete(rel);
            files.delete(IDBKeyRange.bound(rel + "/", rel + "/\uffff"));
        } else if (FS.isDir(node.mode)) {
            files.put({dir: true, mode: node.mode}, rel);
            walk(full(rel), child => put(files, child));
        } else if (FS.isFile(node.mode)) {
            files.put({mode: node.mode, data: contents(node)}, rel);
        }
    }

    function flush() {
        if (flushing || !db || !dirty.size) return;
        const upTo = seq;
        const paths = [...dirty];
        dirty.clear();
        let tx;
        try {
            tx = db.transaction([FILES, META], "readwrite", {durability: "strict"});
            const files = tx.objectStore(FILES);
            for (const rel of paths) put(files, rel);
            tx.objectStore(META).put(upTo, "lastSeq");
        } catch (e) {
            return folded(false, paths, e);
        }
        flushing = true;
        tx.oncomplete = () => folded(true, paths, null, upTo);
        tx.onabort = () => folded(false, paths, tx.error);
        if (tx.commit) tx.commit();
    }

    function folded(ok, paths, error, upTo) {
        flushing = false;
        const started = onFolded;
        onFolded = null;
        if (!ok) {
            for (const rel of paths) dirty.add(rel);
            state.error = String(error && (error.name || error.message) || error);
            if (error && error.name === "QuotaExceededError") storageFull("it is full");
            else console.warn("tumblerun: the saved data could not be written to IndexedDB; kept in the journal", error);
            clearTimeout(retryTimer);
            retryTimer = setTimeout(flush, 2000);
            if (started) started();
            return;
        }
        for (; floor <= upTo; floor++) localStorage.removeItem(JOURNAL + floor);
        state.folded = upTo;
        state.error = null;
        if (state.full) {
            state.full = fullShown = false;
            say("");
        }
        if (started) started();
        if (dirty.size) queueFlush();
    }

    // The file system's changing calls, journalled. Each is undone if its entry cannot be written.

    function hook() {
        for (const name of ["write", "truncate", "mknod", "mkdir", "unlink", "rmdir", "rename"]) fs[name] = FS[name];

        FS.write = function (stream, buffer, offset, length, position, canOwn) {
            const node = stream.node;
            const rel = FS.isFile(node.mode) ? relative(node) : null;
            if (rel === null) return fs.write.apply(this, arguments);
            const size = node.usedBytes, at0 = stream.position;
            const at = position !== undefined ? position : (stream.flags & O_APPEND ? size : at0);
            const before = node.contents ? Uint8Array.prototype.slice.call(node.contents, at, Math.min(at + length, size)) : null;
            const written = fs.write(stream, buffer, offset, length, position, canOwn);
            if (written > 0) {
                try {
                    journal({o: "w", p: rel, at}, new Uint8Array(buffer.buffer, buffer.byteOffset + offset, written));
                } catch (e) {
                    if (before && before.length) node.contents.set(before, at);
                    node.usedBytes = size;
                    stream.position = at0;
                    throw e;
                }
            }
            return written;
        };

        FS.truncate = function (path, len) {
            const node = typeof path === "string" ? FS.lookupPath(path, {follow: true}).node : path;
            const rel = relative(node);
            if (rel === null) return fs.truncate(path, len);
            const before = contents(node);
            fs.truncate(path, len);
            try {
                journal({o: "t", p: rel, len});
            } catch (e) {
                node.contents = before;
                node.usedBytes = before.length;
                throw e;
            }
        };

        FS.mknod = function (path, mode, dev) {
            const node = fs.mknod(path, mode, dev);
            const rel = relative(node);
            if (rel !== null && (FS.isFile(mode) || FS.isDir(mode))) {
                try {
                    journal({o: "n", p: rel, mode});
                } catch (e) {
                    (FS.isDir(mode) ? fs.rmdir : fs.unlink)(FS.getPath(node));
                    throw e;
                }
            }
            return node;
        };

        FS.unlink = function (path) {
            const rel = relative(FS.lookupPath(path, {parent: true}).path + "/" + basename(path));
            const node = rel === null ? null : lookup(path);
            const before = node && FS.isFile(node.mode) ? contents(node) : null;
            fs.unlink(path);
            if (rel === null) return;
            try {
                journal({o: "u", p: rel});
            } catch (e) {
                if (before) FS.writeFile(path, before);
                throw e;
            }
        };

        FS.rmdir = function (path) {
            const rel = relative(FS.lookupPath(path, {parent: true}).path + "/" + basename(path));
            fs.rmdir(path);
            if (rel === null) return;
            try {
                journal({o: "r", p: rel});
            } catch (e) {
                fs.mkdir(path);
                throw e;
            }
        };

        FS.rename = function (oldPath, newPath) {
            const from = relative(FS.lookupPath(oldPath, {parent: true}).path + "/" + basename(oldPath));
            const to = relative(FS.lookupPath(newPath, {parent: true}).path + "/" + basename(newPath));
            const target = to !== null ? lookup(newPath) : null;
            const replaced = target && FS.isFile(target.mode) ? contents(target) : null;
            fs.rename(oldPath, newPath);
            if (from === null && to === null) return;
            try {
                if (from !== null && to !== null) journal({o: "m", p: from, to});
                else if (from !== null) journal({o: "u", p: from});
                else {
                    const node = lookup(newPath);
                    journal({o: "n", p: to, mode: node.mode});
                    if (FS.isFile(node.mode)) journal({o: "w", p: to, at: 0}, contents(node));
                }
            } catch (e) {
                fs.rename(newPath, oldPath);
                if (replaced) FS.writeFile(newPath, replaced);
                throw e;
            }
        };
    }

    // Before the game's files load: the lock, then what IndexedDB holds.
    async function open() {
        if (!(await acquireLock())) return {code: 4, text: IN_USE};
        try {
            void localStorage.length;
            db = await openDatabase();
            saved = await loadDatabase();
        } catch (e) {
            return {code: 1, text: "can't open the data folder in this browser's storage: " + (e && e.message || e) +
                    " (allow this site to store data, or leave private browsing)"};
        }
        return null;
    }

    // In the game's preRun: the folder laid out as saved, and every change from now on journalled.
    function prepare(Module) {
        FS = Module.FS;
        hook();
        const replayed = restore(saved.records, saved.lastSeq);
        saved = null;
        replaying = false;
        // Replayed changes fold before the game starts, so the journal it writes to starts empty.
        if (replayed) {
            Module.addRunDependency("tumblerun-storage");
            onFolded = () => Module.removeRunDependency("tumblerun-storage");
        }
        flush();
        if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
        // A hidden page may be closed without another frame: fold what is pending now.
        addEventListener("visibilitychange", () => { if (document.visibilityState === "hidden") flush(); });
        addEventListener("pagehide", () => flush());
    }

    return {folder, open, prepare, state, flush: () => flush()};
})();
