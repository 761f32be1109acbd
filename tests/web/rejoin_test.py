#!/usr/bin/python3
"""The page online over WebSocket, through a TCP relay whose link is cut mid-race: it says it is
reconnecting, takes its place back (the same actor and character) and ends the round agreeing
with a desktop game in the same room."""

import json
import os
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import unittest

import picture
import webcase
from webcase import Chromium, StaticHost

APP = os.environ.get("TUMBLERUN_APP", "")
SERVER = os.environ.get("TUMBLERUN_SERVER", "")
CUT_PROXY = os.environ.get("TCP_CUT_PROXY", "")
PROBE = os.environ.get("NET_PROBE", "")
COURSE = "Level_4_candy_new"  # the first online course
ROUND_SECONDS = 240


class Program:
    """A process of the test's, its output read as it comes; every wait has a deadline."""

    def __init__(self, argv):
        self.argv = argv
        self.lines = []
        self._ended = False
        self._seen = threading.Condition()
        self.process = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        stdin=subprocess.DEVNULL, text=True, errors="replace",
                                        start_new_session=True)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            with self._seen:
                self.lines.append(line.rstrip("\n"))
                self._seen.notify_all()
        with self._seen:
            self._ended = True
            self._seen.notify_all()

    def wait_line(self, text, seconds):
        """The first line holding `text`; None when none came within the time."""
        deadline = time.monotonic() + seconds
        with self._seen:
            while True:
                for line in self.lines:
                    if text in line:
                        return line
                left = deadline - time.monotonic()
                if left <= 0 or self._ended:
                    return None
                self._seen.wait(left)

    def output(self):
        return "\n".join(self.lines[-60:])

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        return self.process.returncode


def listening(line):
    at = line[line.index("127.0.0.1:"):]
    end = 0
    while end < len(at) and (at[end].isdigit() or at[end] in ".:"):
        end += 1
    return at[:end]


def reports(path):
    """The desktop game's report from its first room on."""
    entries, online = [], False
    with open(path) as f:
        for line in f:
            try:
                entry = json.loads(line)
            except ValueError:
                continue
            online = online or entry["event"] == "room_joined"
            if online:
                entries.append(entry)
    return entries


def banner_share(png):
    """The share of the "Reconnecting…" banner's place (centred, a fifth of the way down) that
    has the navy of its panel."""
    width, height, rows = picture.decode_png(png)
    hit = total = 0
    for y in range(int(height * 0.15), int(height * 0.25), 3):
        for x in range(int(width * 0.38), int(width * 0.62), 3):
            total += 1
            hit += max(abs(a - b) for a, b in zip(rows[y][x], (30, 43, 69))) <= 30
    return hit / total


def of(entries, event):
    return [e for e in entries if e["event"] == event]


class Online(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        webcase.need_page()
        for name, path in (("TUMBLERUN_APP", APP), ("TUMBLERUN_SERVER", SERVER), ("TCP_CUT_PROXY", CUT_PROXY),
                           ("NET_PROBE", PROBE)):
            if not os.access(path, os.X_OK):
                raise SystemExit(f"{name} ({path!r}) is not a program: the case runs from CTest")

    def setUp(self):
        self.passed = False
        self.started = []
        self.folder = tempfile.mkdtemp(prefix="tumblerun-webrejoin-")
        self.host = StaticHost(webcase.DIST).start()
        self.browser = Chromium()

    def tearDown(self):
        self.browser.close()
        self.host.stop()
        for program in reversed(self.started):
            program.stop()
        # A failed case keeps the desktop's folder (its log, report and the screenshot) to look at.
        if self.passed:
            shutil.rmtree(self.folder, ignore_errors=True)
        else:
            print(f"kept {self.folder}")

    def start(self, argv):
        program = Program(argv)
        self.started.append(program)
        return program

    def desktop(self, *flags):
        return [APP, "--headless", "--autoplay", "--seed", "1", "--data-dir", self.folder, *flags]

    def pump_for(self, seconds):
        """Takes in the page's events for this long."""
        try:
            self.browser.pump(lambda: False, seconds, "the race to go on")
        except webcase.BrowserError as e:
            if "timed out" not in str(e):
                raise

    def test_a_link_cut_for_five_seconds_mid_race_comes_back_to_its_place(self):
        self.cut_mid_race("reset")

    def test_a_link_gone_silent_mid_race_comes_back_to_its_place(self):
        # Nothing carried and nothing said, as a phone's old network going quiet: the page, which
        # cannot see the pings, tells it by the server's keep-alives stopping, while the cut lasts
        # (at its end the relay resets the old connection, which would tell anyone).
        self.cut_mid_race("silent", seconds=8)

    def cut_mid_race(self, how, seconds=5):
        # Both players' first runs play the training course; that is done before going online.
        trained = self.start(self.desktop("--quiet", "--until-scene", "Lobby"))
        tab = self.browser.open(self.host.url + "?autoplay&headless&until-scene=Lobby&report=console")
        self.assertEqual(tab.wait_exit(300), 0, "the page's training")
        self.assertEqual(trained.process.wait(120), 0, trained.output())

        server = self.start([SERVER, "--port", "0", "--bind", "127.0.0.1", "--ws-port", "0", "--max-peers", "16"])
        udp = server.wait_line("listening on 127.0.0.1:", 10)
        ws = server.wait_line("WebSocket listening on ws://127.0.0.1:", 10)
        self.assertTrue(udp and ws, server.output())
        proxy = self.start([CUT_PROXY, "--to", listening(ws), "--port", "0", "--seconds", "500",
                            "--cut-seconds", str(seconds), "--cut-how", how])
        relayed = proxy.wait_line("proxy on 127.0.0.1:", 10)
        self.assertTrue(relayed, proxy.output())

        # A stand-in holds a room open until the desktop and then the page (through the relay) are
        # in; once it leaves, the desktop is the master client, fills the room with bots and loads
        # the course for both. (A master from the start would fill it before the page is there.)
        holder = self.start([PROBE, "--server", listening(udp), "--nick", "Holder", "--people", "3", "--then-leave",
                             "--max-seconds", "300"])
        self.assertTrue(holder.wait_line("joined ", 10), holder.output())
        report = os.path.join(self.folder, "report.jsonl")
        desk = self.start(self.desktop("--mode", "online", "--server", listening(udp), "--name", "DeskRunner",
                                       "--rounds", "1", "--ad-fill", "0", "--max-game-seconds", "400",
                                       "--report", report))
        self.assertTrue(desk.wait_line("joined room ", 60), desk.output())
        start = len(tab.console)
        tab.navigate(self.host.url + "?autoplay&mode=online&server=ws://" + listening(relayed) +
                     "&report=console&name=WebRunner&rounds=1&max-game-seconds=400")
        tab.wait_console(lambda l: '"event":"room_joined"' in l, 120, start)
        self.assertTrue(holder.wait_line("left the room", 10), holder.output())
        tab.wait_console(lambda l: "] round 1 on " + COURSE in l, ROUND_SECONDS, start)
        self.assertTrue(desk.wait_line("round 1 on " + COURSE, 60), desk.output())

        # Some seconds into the race (the countdown takes four); no line says so.
        self.pump_for(9)
        self.assertFalse(tab.crashed)
        os.killpg(proxy.process.pid, signal.SIGUSR1)
        self.assertTrue(proxy.wait_line("cut for ", 5), proxy.output())
        tab.wait_console(lambda l: "] connection lost: reconnecting" in l, 15, start)
        self.assertNotIn("link back", proxy.output(), "the page told the loss only once the relay said so")
        self.pump_for(0.5)
        away = tab.screenshot(os.path.join(self.folder, "reconnecting.png"))
        tab.wait_console(lambda l: "] took the place back as actor" in l, 60, start)
        self.pump_for(0.5)
        back = tab.screenshot(os.path.join(self.folder, "back.png"))
        self.assertGreater(banner_share(away), 0.5, "no \"Reconnecting…\" banner while the link was cut")
        self.assertLess(banner_share(back), 0.1, "the banner stayed after the place was taken back")

        try:
            self.assertEqual(tab.wait_exit(ROUND_SECONDS, start), 0)
        finally:
            with open(os.path.join(self.folder, "page.log"), "w") as f:
                f.write("\n".join(tab.console[start:]))
        self.assertEqual(desk.process.wait(ROUND_SECONDS), 0, desk.output())

        web = tab.reports(start)
        joined, lost, back = of(web, "room_joined"), of(web, "connection_lost"), of(web, "rejoined")
        self.assertEqual(len(joined), 1)
        self.assertEqual(len(lost), 1, web)
        self.assertEqual(len(back), 1, web)
        self.assertEqual(of(web, "rejoin_failed"), [])
        self.assertEqual(lost[0]["actor"], joined[0]["actor"])
        self.assertEqual(back[0]["actor"], joined[0]["actor"])
        self.assertIsInstance(lost[0]["character"], int, "the cut came before its character was there")
        self.assertEqual(back[0]["character"], lost[0]["character"])
        mine = reports(report)
        self.assertEqual(back[0]["room"], of(mine, "room_joined")[0]["room"])
        self.assertIn("WebRunner", [e["name"] for e in of(mine, "person_entered")])

        # Nobody saw it leave before the round ended, and both agree on how it ended.
        ended, web_ended = of(mine, "round_ended"), [e for e in of(web, "round_ended") if e["course"] == COURSE]
        self.assertEqual(len(ended), 1)
        self.assertEqual(len(web_ended), 1)
        for left in of(mine, "person_left"):
            if left["actor"] == joined[0]["actor"]:
                self.assertGreater(left["t"], ended[0]["t"], "the desktop saw the page leave mid-race")
        self.assertEqual((web_ended[0]["quota"], web_ended[0]["qualified"]),
                         (ended[0]["quota"], ended[0]["qualified"]))
        self.assertEqual(ended[0]["qualified"], 15)
        self.passed = True


if __name__ == "__main__":
    webcase.main()
