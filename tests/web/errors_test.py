#!/usr/bin/python3
"""What stops the page is said on it, never a blank canvas: a bad parameter (the app's own one-line
message, exit 2), a browser without WebGL 2, a file of the build that does not arrive."""

import os
import shutil
import tempfile
import unittest

import webcase
from webcase import Chromium, StaticHost

MESSAGE = "document.getElementById('message').textContent"
DOWNLOAD = "Tumblerun could not download its files. Check the connection and reload the page."


class Errors(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        webcase.need_page()

    def setUp(self):
        self.hosts = []
        self.browser = None

    def tearDown(self):
        if self.browser:
            self.browser.close()
        for host in self.hosts:
            host.stop()

    def serve(self, folder=webcase.DIST):
        host = StaticHost(folder).start()
        self.hosts.append(host)
        return host.url

    def message_once_shown(self, tab, seconds=60):
        tab.wait_true(f"{MESSAGE}.length > 0 && !{MESSAGE}.startsWith('Loading')", seconds)
        return tab.evaluate(MESSAGE)

    def test_a_bad_parameter_shows_the_apps_message_and_exits_2(self):
        # The page's parameters are the app's flags, checked by the app's own parser (the last case
        # only once the content is loaded).
        cases = [
            ("runs=x", "--runs: 'x' is not a whole number"),
            ("autoplay&mode=race", "--mode: 'race' is not a mode"),
            ("headless&autoplay&until-scene=Nowhere", "--until-scene: there is no scene 'Nowhere'"),
            ("no-such-flag", "no-such-flag"),
        ]
        self.browser = Chromium()
        url = self.serve()
        for query, expected in cases:
            with self.subTest(query=query):
                tab = self.browser.open(url + "?" + query)
                self.assertEqual(tab.wait_exit(120), 2)
                shown = self.message_once_shown(tab)
                self.assertIn(expected, shown)
                self.assertNotIn("\n", shown.strip(), "one line")
                tab.close()

    def test_a_browser_without_webgl_2_is_told_so(self):
        self.browser = Chromium(extra_flags=["--disable-3d-apis"])
        tab = self.browser.open(self.serve())
        self.assertIn("it has no WebGL 2", self.message_once_shown(tab))
        self.assertTrue(any("no WebGL 2" in line for line in tab.console), "said on the console too")

    def test_a_file_that_does_not_arrive_is_a_failed_download(self):
        self.browser = Chromium()
        for missing in ["tumblerun.data", "tumblerun.wasm", "tumblerun.js"]:
            with self.subTest(missing=missing):
                folder = tempfile.mkdtemp(prefix="tumblerun-broken-")
                self.addCleanup(shutil.rmtree, folder, True)
                shutil.copytree(webcase.DIST, folder, dirs_exist_ok=True)
                os.remove(os.path.join(folder, missing))
                tab = self.browser.open(self.serve(folder))
                self.assertEqual(self.message_once_shown(tab), DOWNLOAD)
                tab.close()


if __name__ == "__main__":
    webcase.main()
