#!/usr/bin/python3
"""The page's data folder against the ways a tab ends: web/storage.js under a small program that
commits the way the stores do (tests/web/saves/saves.c)."""

import os
import shutil
import tempfile
import unittest

import webcase
from webcase import Chromium, StaticHost


def setUpModule():
    global site, host
    site = tempfile.mkdtemp(prefix="tumblerun-saves-")
    shutil.copy(os.path.join(webcase.HERE, "saves", "index.html"), site)
    shutil.copy(os.path.join(webcase.ROOT, "web", "storage.js"), site)
    webcase.build_fixture(os.path.join(webcase.HERE, "saves", "saves.c"), site)
    host = StaticHost(site).start()


def tearDownModule():
    host.stop()
    shutil.rmtree(site, ignore_errors=True)


FULL = """
IDBObjectStore.prototype.put = function () { throw new DOMException("The quota has been exceeded.", "QuotaExceededError"); };
"""


def count(tab, start=0):
    line = tab.wait_console(lambda l: l.startswith("count"), 90, start)
    return line


class Saves(unittest.TestCase):
    def setUp(self):
        self.profile = tempfile.mkdtemp(prefix="tumblerun-profile-")
        self.browser = Chromium(profile=self.profile)

    def tearDown(self):
        self.browser.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def restart(self, killed):
        """The browser ended (killed at once, or closed), then started again on the same profile."""
        self.browser.kill() if killed else self.browser.close()
        self.browser = Chromium(profile=self.profile)

    def test_a_commit_outlives_the_tab_however_it_ends(self):
        tab = self.browser.open(host.url)
        self.assertEqual(count(tab), "count 1")
        tab.reload()
        self.assertEqual(count(tab, 1), "count 2")
        # The tab dies while its program holds the event loop: nothing asynchronous (no IndexedDB
        # transaction) ran after the commit returned. Only what the commit itself saved is left.
        tab.navigate(host.url + "?hold")
        tab.wait_console(lambda l: l == "holding", 30)
        self.assertIn("count 3", tab.console)
        self.browser.kill_renderers()
        tab = self.browser.open(host.url)
        self.assertEqual(count(tab), "count 4")
        # The whole browser killed once the fold into IndexedDB is done, then a polite close.
        tab.wait_true("TumblerunStorage.state.folded === TumblerunStorage.state.journalled", 30)
        self.restart(killed=True)
        tab = self.browser.open(host.url)
        self.assertEqual(count(tab), "count 5")
        tab.wait_true("TumblerunStorage.state.folded === TumblerunStorage.state.journalled", 30)
        self.restart(killed=False)
        tab = self.browser.open(host.url)
        self.assertEqual(count(tab), "count 6")
        self.assertEqual(tab.evaluate("Module.FS.readFile('/data/tumblerun/sub/visits.txt', {encoding: 'utf8'})"),
                         "".join(f"visit {n}\n" for n in range(1, 7)))
        self.assertEqual(tab.evaluate("Module.FS.readdir('/data/tumblerun').sort().join()"), ".,..,count,sub",
                         "the side file renamed over the count is gone from the saved folder too")

    def test_a_second_tab_refuses_with_the_folder_in_use_until_the_first_goes(self):
        first = self.browser.open(host.url)
        count(first)
        second = self.browser.open(host.url)
        self.assertEqual(second.wait_exit(30), 4)
        self.assertIn("in use by another tab of this page", " ".join(second.console))
        self.assertNotIn("count", " ".join(second.console))
        first.close()
        # Closing returns before the tab is gone: the lock goes with its document.
        second.evaluate("(async () => { while ((await navigator.locks.query()).held.length)"
                        " await new Promise(r => setTimeout(r, 20)); return true; })()", seconds=30, await_promise=True)
        second.reload()
        self.assertEqual(count(second), "count 2")

    def test_a_tab_letting_go_in_a_moment_is_waited_for(self):
        # A tab being closed, or the page's own last load, lets go of the folder a moment after it
        # goes (longer on a busy machine): the next load waits for it rather than refusing.
        holder = self.browser.open(host.url + "storage.js")
        holder.evaluate("navigator.locks.request('tumblerun-data-folder', () => new Promise(r => { window.letGo = r; }));"
                        " true")
        tab = self.browser.open(host.url)
        holder.evaluate("(async () => { while (!(await navigator.locks.query()).pending.length)"
                        " await new Promise(r => setTimeout(r, 20)); window.letGo(); return true; })()",
                        seconds=15, await_promise=True)
        self.assertEqual(count(tab), "count 1")
        self.assertNotIn("in use by another tab", " ".join(tab.console))

    def test_a_full_storage_fails_the_write_as_a_full_disk_and_keeps_what_was_saved(self):
        tab = self.browser.open(host.url)
        self.assertEqual(count(tab), "count 1")
        tab.wait_true("TumblerunStorage.state.folded === TumblerunStorage.state.journalled", 30)
        # From now on the browser refuses every IndexedDB write as over its quota (Chromium's quota
        # override does not hold it to a small figure, so the refusal is the browser's API's own).
        tab.call("Page.addScriptToEvaluateOnNewDocument", {"source": FULL})
        start = len(tab.console)
        tab.navigate(host.url + "?fill")
        self.assertEqual(count(tab, start), "count 2")
        self.assertRegex(tab.wait_console(lambda l: l.startswith("full after"), 60, start), "No space left on device")
        self.assertEqual(tab.wait_console(lambda l: l.startswith("count after full"), 10, start), "count after full 2")
        tab.wait_true("TumblerunStorage.state.full", 30)
        self.assertIn("full or refused", tab.evaluate("document.getElementById('tumblerun-storage-message').textContent"))
        # Still full: the next commit fails, as on a full disk, and the count saved before stays.
        start = len(tab.console)
        tab.reload()
        self.assertEqual(count(tab, start), "count failed: No space left on device")
        self.assertEqual(tab.evaluate("Module.FS.readFile('/data/tumblerun/count', {encoding: 'utf8'})"), "2\n")
        # Room again (the refusal ends with the tab): everything folds, and play goes on. In the same
        # browser: with IndexedDB refusing, the journal is in localStorage alone, which Chromium
        # writes to disk on its own schedule, not even surely at a polite close.
        tab.close()
        tab = self.browser.open(host.url)
        self.assertEqual(count(tab), "count 3")


if __name__ == "__main__":
    webcase.main()
