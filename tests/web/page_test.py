#!/usr/bin/python3
"""The game's page (build-web/dist) in headless Chromium: a whole run, its saves across a reload and
a tab killed after a purchase, a race on screen, the page without its server."""

import base64
import json
import os
import shutil
import sqlite3
import subprocess
import tempfile
import unittest

import picture
import webcase
from webcase import Chromium, StaticHost

RUN = "?autoplay&headless&runs=1&seed=3&report=console"
TO_LOBBY = "?autoplay&headless&until-scene=Lobby&report=console"
FOLDER = "/data/tumblerun"


def saved(tab, name="prefs.sqlite"):
    """A store of the page's data folder as the page has it now, opened with Python's SQLite."""
    folder = tempfile.mkdtemp(prefix="tumblerun-saved-")
    files = tab.evaluate(f"Module.FS.readdir('{FOLDER}').filter(f => f.startsWith('{name}'))")
    for f in files:
        data = tab.evaluate(f"(() => {{ const b = Module.FS.readFile('{FOLDER}/{f}'); let s = '';"
                            f" for (const x of b) s += String.fromCharCode(x); return btoa(s); }})()")
        with open(os.path.join(folder, f), "wb") as out:
            out.write(base64.b64decode(data))
    return sqlite3.connect(os.path.join(folder, name))


def coins(tab):
    row = saved(tab).execute("SELECT value FROM prefs WHERE key = 'coins'").fetchone()
    return row[0] if row else 0


def scenes(reports):
    return [r["scene"] for r in reports if r["event"] == "scene_loaded"]


def kinds(reports):
    """Each kind of event with the fields it carries."""
    return {r["event"]: frozenset(r) for r in reports}


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        webcase.need_page()

    def setUp(self):
        self.host = StaticHost(webcase.DIST).start()
        self.browser = Chromium()

    def tearDown(self):
        self.browser.close()
        self.host.stop()

    def test_a_whole_run_plays_then_a_reload_keeps_its_coins_and_starts_in_the_lobby(self):
        tab = self.browser.open(self.host.url + RUN)
        self.assertEqual(tab.wait_exit(600), 0)
        reports = tab.reports()
        self.assertEqual(scenes(reports)[:3], ["LoadingScreen", "Level_training", "Lobby"])
        ended = [r for r in reports if r["event"] == "run_ended"]
        self.assertEqual(len(ended), 1)
        # The same kinds of events, with the same fields, as the native app's run on this seed.
        native = self.native_report(["--runs", "1", "--seed", "3"])
        web_kinds, native_kinds = kinds(reports), kinds(native)
        self.assertTrue({"scene_loaded", "round_started", "character_qualified", "round_ended", "run_ended"}
                        <= web_kinds.keys())
        self.assertLessEqual(web_kinds.keys() - native_kinds.keys(), {"placement_shown"},
                             "kinds the native run has no counterpart of")
        for kind in web_kinds.keys() & native_kinds.keys():
            self.assertEqual(web_kinds[kind], native_kinds[kind], kind)

        start = len(tab.console)
        tab.navigate(self.host.url + TO_LOBBY)
        self.assertEqual(tab.wait_exit(120, start), 0)
        self.assertEqual(scenes(tab.reports(start)), ["LoadingScreen", "Lobby"], "the training is not played again")
        self.assertEqual(coins(tab), ended[0]["coins"])

    def test_coins_bought_survive_the_tab_killed_at_once(self):
        tab = self.browser.open(self.host.url + TO_LOBBY)
        self.assertEqual(tab.wait_exit(120), 0)
        before = coins(tab)
        start = len(tab.console)
        # In a drawn page the autopilot takes its time on each screen: the kill comes between the
        # purchase and whatever it would spend the coins on.
        tab.navigate(self.host.url + "?autoplay&buy-pack=coins_1500&report=console")
        line = tab.wait_console(lambda l: l.startswith("tumblerun-report") and '"purchase"' in l, 120, start)
        self.browser.kill_renderers()
        granted = json.loads(line.split(" ", 1)[1])["coins"]
        tab = self.browser.open(self.host.url + TO_LOBBY)
        self.assertEqual(tab.wait_exit(120), 0)
        # Paid once: the pack's coins are there, and a purchase delivered again is not granted twice.
        self.assertEqual(coins(tab), before + granted)

    def test_a_race_on_screen_shows_the_course_and_the_runners(self):
        tab = self.browser.open(self.host.url + "?autoplay&seed=3&report=console", width=1280, height=720)
        tab.wait_console(lambda l: l.startswith("tumblerun-report") and '"round_started"' in l, 180)
        colours = picture.character_colours(os.path.join(webcase.ROOT, "content"))
        runners = []
        for _ in range(60):  # until the camera has come down to the runners, a picture at a time
            shot = picture.decode_png(tab.screenshot())
            runners = [b for b in picture.runner_blobs(shot, colours) if b[4] >= 1.1 * b[3] and b[3] * b[4] >= 500]
            if len(runners) >= 10 and len({b[0] for b in runners}) >= 5:
                break
        tab.screenshot(os.path.join(tempfile.gettempdir(), "tumblerun-web-race.png"))
        self.assertGreaterEqual(len(runners), 10, "runners on screen")
        self.assertGreaterEqual(len({b[0] for b in runners}), 5, "runners' colours")
        floor = [(0xE8, 0xE8, 0xF0), (0xA8, 0xD4, 0xF7), (150, 170, 210)]
        self.assertGreater(picture.share_near(shot, floor), 0.15, "the course's floor")

    def test_the_page_loads_again_without_its_server_and_a_new_build_replaces_the_cached_one(self):
        site = tempfile.mkdtemp(prefix="tumblerun-site-")
        try:
            shutil.copytree(webcase.DIST, site, dirs_exist_ok=True)
            self.host.stop()
            self.host = StaticHost(site).start()
            port = self.host.port
            tab = self.browser.open(self.host.url + TO_LOBBY)
            self.assertEqual(tab.wait_exit(120), 0)
            tab.evaluate("navigator.serviceWorker.ready.then(() => true)", await_promise=True, seconds=60)
            first = tab.evaluate("caches.keys()", await_promise=True)
            self.assertEqual(len(first), 1)

            self.host.stop()
            start = len(tab.console)
            tab.reload()
            self.assertEqual(tab.wait_exit(120, start), 0, "the page from the service worker's cache")

            # A new build on the same address: a visit plays it, and only its files are kept. The
            # page gives the update check 3 s and then plays what it has (a slow network never
            # holds the game up); on a loaded machine the check can be that slow, and then the new
            # worker takes over meanwhile and the next visit plays the new build.
            index = os.path.join(site, "index.html")
            with open(index) as f:
                page = f.read()
            with open(index, "w") as f:
                f.write(page.replace("<head>", '<head>\n<meta name="build" content="2">', 1))
            subprocess.run([os.path.join(webcase.ROOT, "scripts", "web-offline"), site], check=True,
                           stdout=subprocess.DEVNULL)
            self.host = StaticHost(site, port=port).start()
            for visit in range(2):
                start = len(tab.console)
                tab.navigate(self.host.url + TO_LOBBY)
                self.assertEqual(tab.wait_exit(120, start), 0)
                if tab.evaluate("!!document.querySelector('meta[name=build]')"):
                    break
            self.assertTrue(tab.evaluate("!!document.querySelector('meta[name=build]')"),
                            "two visits after the update and still the old build")
            if visit:
                self.assertIn("tumblerun-offline: update check late", tab.console,
                              "the first visit after the update played the old build, and not for a late check")
            second = tab.evaluate("caches.keys()", await_promise=True)
            self.assertEqual(len(second), 1)
            self.assertNotEqual(second, first)
        finally:
            shutil.rmtree(site, ignore_errors=True)

    def native_report(self, flags):
        app = os.environ.get("TUMBLERUN_APP", os.path.join(webcase.ROOT, "build", "bin", "tumblerun"))
        folder = tempfile.mkdtemp(prefix="tumblerun-native-")
        try:
            report = os.path.join(folder, "report.jsonl")
            subprocess.run([app, "--headless", "--autoplay", "--quiet", "--data-dir", os.path.join(folder, "data"),
                            "--report", report, *flags], check=True, timeout=600)
            with open(report) as f:
                return [json.loads(line) for line in f]
        finally:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    webcase.main()
