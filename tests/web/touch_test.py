#!/usr/bin/python3
"""The page on a phone in headless Chromium, touched through the DevTools protocol: a thumb on the
stick runs the character and a tap on jump lifts it (the page's own trace of the characters shows
it), the first touch asks for fullscreen and landscape, a tap on the name field opens the keyboard
and what is typed there is the name, a notch's insets keep the controls clear of it; and the sound:
the audio context runs, a tap wakes it when the browser has suspended it, and the player's jump
plays the jump clip where the player is."""

import base64
import csv
import io
import json
import os
import shutil
import sqlite3
import tempfile
import time
import unittest

import webcase
from webcase import Chromium, StaticHost

# A phone held sideways, in CSS pixels (one device pixel each: the software renderer is slow).
PHONE = (844, 390)
TRACE = "/tmp/trace.csv"
# A first-time player: the training course, its tutorial's pause, then the race.
TRAINING = f"?name=Thumb&seed=3&report=console&trace={TRACE}"

# What the page is told before anything of it runs: a record of what the first touch asks for (the
# fullscreen request refused, as a browser may), and of every clip Web Audio starts, with where
# its panner stands (Emscripten's OpenAL: buffer source -> source gain -> panner).
WATCH = r"""
window.__asked = [];
Element.prototype.requestFullscreen = function () {
  window.__asked.push('fullscreen');
  return Promise.reject(new TypeError('refused by the test'));
};
if (screen.orientation) screen.orientation.lock = function (how) {
  window.__asked.push('lock ' + how);
  return Promise.reject(new DOMException('refused by the test', 'NotSupportedError'));
};
window.__starts = [];
function rms(buffer) {
  const data = buffer.getChannelData(0);
  let sum = 0;
  for (let i = 0; i < data.length; i++) sum += data[i] * data[i];
  return Math.sqrt(sum / Math.max(1, data.length));
}
window.__rms = rms;
const connect = AudioNode.prototype.connect;
AudioNode.prototype.connect = function (to, ...rest) { this.__to = to; return connect.call(this, to, ...rest); };
const start = AudioBufferSourceNode.prototype.start;
AudioBufferSourceNode.prototype.start = function (...args) {
  let node = this.__to, at = null;
  for (let i = 0; node && i < 4 && !at; i++, node = node.__to)
    if (node instanceof PannerNode) at = [node.positionX.value, node.positionY.value, node.positionZ.value];
  window.__starts.push({length: this.buffer ? this.buffer.length : 0, rms: this.buffer ? rms(this.buffer) : 0,
                        at: at, state: this.context.state});
  return start.apply(this, args);
};
"""


def returning_player():
    """A script for the page that lays a returning player's store (played, rated) in its data folder
    before the game starts, so that the boot goes to the lobby."""
    folder = tempfile.mkdtemp(prefix="tumblerun-prefs-")
    path = os.path.join(folder, "prefs.sqlite")
    with sqlite3.connect(path) as db:
        db.execute("CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value NOT NULL)")
        db.executemany("INSERT INTO prefs VALUES (?, 'string', ?)", [("game", "played"), ("ratedApp", "true")])
    with open(path, "rb") as f:
        data = base64.b64encode(f.read()).decode()
    shutil.rmtree(folder)
    return f"""
    Object.defineProperty(window, 'Module', {{configurable: true, set(m) {{
      Object.defineProperty(window, 'Module', {{value: m, writable: true, configurable: true}});
      m.preRun.push(() => {{
        const bytes = Uint8Array.from(atob('{data}'), (c) => c.charCodeAt(0));
        m.FS.mkdirTree(TumblerunStorage.folder);
        m.FS.writeFile(TumblerunStorage.folder + '/prefs.sqlite', bytes);
      }});
    }}}});
    """


def scale(width, height):
    """Canvas units to CSS pixels: the screen canvases' 1920 x 1080 reference, fitted (Expand)."""
    rw, rh = (1080, 1920) if height > width else (1920, 1080)
    return min(width / rw, height / rh)


class Phone(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        webcase.need_page()

    def setUp(self):
        self.host = StaticHost(webcase.DIST).start()
        self.browser = Chromium(width=PHONE[0], height=PHONE[1])
        self.tab = self.browser.open(None, width=PHONE[0], height=PHONE[1], mobile=True, touch=True)
        self.tab.call("Page.addScriptToEvaluateOnNewDocument", {"source": WATCH})

    def tearDown(self):
        self.browser.close()
        self.host.stop()

    # --- what the page shows of the game

    def trace(self):
        """The page's trace of the characters so far, complete lines only."""
        text = self.tab.evaluate(f"(() => {{ try {{ return Module.FS.readFile('{TRACE}', {{encoding: 'utf8'}}); }}"
                                 f" catch (e) {{ return ''; }} }})()") or ""
        lines = text.split("\n")[:-1]
        return list(csv.DictReader(io.StringIO("\n".join(lines)))) if len(lines) > 1 else []

    def me(self):
        rows = [r for r in self.trace() if r["player"] == "1"]
        return rows[-1] if rows else None

    def wait_trace(self, holds, seconds, what):
        """The trace once holds(rows) is true; checked at each event of the page, every 100 ms at most."""
        end = time.monotonic() + seconds
        while True:
            rows = self.trace()
            if holds(rows):
                return rows
            if time.monotonic() > end:
                self.fail(f"timed out waiting for {what}; the trace ends {rows[-3:]}")
            try:
                self.browser._receive(min(end, time.monotonic() + 0.1), what)
            except webcase.BrowserError:
                pass

    def into_the_race(self):
        """The training from a fresh page: a tap passes the tutorial's pause, then the countdown."""
        self.tab.navigate(self.host.url + TRAINING)
        self.tab.wait_console(lambda l: l.startswith("tumblerun-report ") and '"round_started"' in l, 120)
        # The pause waits for any input; a tap in the sky is one.
        self.tab.wait_true("window.__starts !== undefined", 10)
        self.tap(PHONE[0] / 2, PHONE[1] * 0.2, 1)
        # Racing: the bots are off the line.
        self.wait_trace(lambda rows: any(r["player"] == "0" and abs(float(r["vz"])) > 1 for r in rows), 60,
                        "the race to start")

    def tap(self, x, y, finger):
        self.tab.touch("touchStart", [(x, y, finger)])
        self.tab.touch("touchEnd", [])

    # --- the cases

    def test_a_thumb_on_the_stick_runs_and_a_tap_on_jump_lifts_the_character(self):
        self.into_the_race()
        start = self.me()
        s = scale(*PHONE)
        # The stick's area is the bottom left of the screen; the thumb lands there, off the pad.
        thumb = (PHONE[0] * 0.3, PHONE[1] * 0.65)
        self.tab.touch("touchStart", [(thumb[0], thumb[1], 1)])
        self.tab.touch("touchMove", [(thumb[0], thumb[1] - 120 * s, 1)])
        ran = self.wait_trace(lambda rows: any(r["player"] == "1" and float(r["z"]) < float(start["z"]) - 2
                                               for r in rows), 20, "the character to run down the course")
        self.assertTrue(ran)
        # The other thumb taps jump (bottom right) while the first one still holds the stick: the
        # jump answers the touch as it lands, and the character runs on through the air.
        jump = (PHONE[0] - 220 * s, PHONE[1] - 220 * s)
        before = len(self.trace())
        ground = float(self.me()["y"])
        self.tab.touch("touchStart", [(thumb[0], thumb[1] - 120 * s, 1), (jump[0], jump[1], 2)])
        rows = self.wait_trace(lambda rows: any(r["player"] == "1" and r["grounded"] == "0" and
                                                float(r["y"]) > ground + 0.1 for r in rows[before:]), 10,
                               "the character to leave the ground")
        airborne = [r for r in rows[before:] if r["player"] == "1" and r["grounded"] == "0"]
        self.assertTrue(all(float(r["vz"]) < -1 for r in airborne), f"it stopped running in the air: {airborne}")
        self.tab.touch("touchEnd", [])
        # The first touch asked for fullscreen and landscape, once; both refused, the game went on.
        self.assertEqual(self.tab.evaluate("window.__asked"), ["fullscreen", "lock landscape"])
        self.assertEqual([e for e in self.tab.errors if "Failed to load resource" not in e], [],
                         "the page reported errors")

    def test_the_audio_context_runs_and_a_jump_plays_its_clip_where_the_player_is(self):
        self.into_the_race()
        self.tab.wait_true("TumblerunTouch.audioContexts.some(c => c.state === 'running')", 10)
        running = self.tab.evaluate("TumblerunTouch.audioContexts.map(c => [c.state, c.currentTime])")
        self.assertTrue(any(state == "running" and t > 0 for state, t in running), running)
        # The jump clip as the page holds it, decoded by the browser: its length and loudness
        # (two Vorbis decoders may differ by a block at the ends, so both are near, not equal).
        clip = self.tab.evaluate(r"""(async () => {
            const bytes = Module.FS.readFile('/tumblerun/generated-content/sounds/jump.ogg');
            let at = -1;
            for (let i = 0; i + 7 < bytes.length && at < 0; i++)
              if (bytes[i] === 1 && String.fromCharCode(...bytes.slice(i + 1, i + 7)) === 'vorbis') at = i;
            const rate = bytes[at + 12] | (bytes[at + 13] << 8) | (bytes[at + 14] << 16) | (bytes[at + 15] << 24);
            const decoded = await new OfflineAudioContext(1, 1, rate).decodeAudioData(bytes.slice().buffer);
            return {length: decoded.length, rms: window.__rms(decoded)};
        })()""", await_promise=True)
        self.assertGreater(clip["length"], 1000)

        def the_jump_clip(start):
            return abs(start["length"] - clip["length"]) <= clip["length"] * 0.03 and \
                abs(start["rms"] - clip["rms"]) <= clip["rms"] * 0.05

        s = scale(*PHONE)
        jump = (PHONE[0] - 220 * s, PHONE[1] - 220 * s)
        heard = self.tab.evaluate("window.__starts.length")
        where = self.me()
        self.tap(jump[0], jump[1], 3)
        self.wait_trace(lambda rows: any(r["player"] == "1" and r["grounded"] == "0" for r in rows[-40:]), 10,
                        "the jump")
        # Where the player stood (OpenAL's z runs the other way); a bot's jump is elsewhere, and the
        # interface's clips sound at the listener.
        x, y, z = float(where["x"]), float(where["y"]), float(where["z"])

        def at_the_player(start):
            a = start["at"]
            return a is not None and abs(a[0] - x) < 1 and abs(a[1] - y) < 1 and abs(-a[2] - z) < 1

        found = []

        def heard_it():
            starts = self.tab.evaluate(f"window.__starts.slice({heard})")
            found[:] = [s for s in starts if the_jump_clip(s) and at_the_player(s)]
            return bool(found)

        self.browser.pump(heard_it, 5, "the jump clip to start")
        self.assertTrue(all(s["state"] == "running" for s in found), found)

    def test_a_tap_wakes_the_sound_whenever_the_browser_has_suspended_it(self):
        # Headless Chromium plays sound without a gesture whatever its policy, so the browser's
        # holding it back is made here: suspended as a phone does (a call, the screen locked).
        self.into_the_race()
        self.tab.evaluate("Promise.all(TumblerunTouch.audioContexts.map(c => c.suspend()))", await_promise=True)
        self.assertTrue(self.tab.evaluate("TumblerunTouch.audioContexts.every(c => c.state === 'suspended')"))
        self.tap(PHONE[0] / 2, PHONE[1] * 0.2, 4)
        self.tab.wait_true("TumblerunTouch.audioContexts.every(c => c.state === 'running')", 10)

    # --- the lobby of a returning player

    def into_the_lobby(self, query="?report=console"):
        self.tab.call("Page.addScriptToEvaluateOnNewDocument", {"source": returning_player()})
        self.tab.navigate(self.host.url + query)
        self.tab.wait_console(lambda l: l.startswith("tumblerun-report ") and '"scene":"Lobby"' in l, 120)
        # The field is on screen once the game has said where it is.
        self.tab.wait_true("TumblerunTouch.fields.length === 1", 20)

    def field(self):
        """The name field's rectangle in CSS pixels, as the game last drew it."""
        x, y, w, h = self.tab.evaluate("TumblerunTouch.fields[0]")
        ratio = self.tab.evaluate("Module.canvas.width / Module.canvas.getBoundingClientRect().width")
        return x / ratio, y / ratio, w / ratio, h / ratio

    def test_a_tap_on_the_name_field_opens_the_keyboard_and_what_it_types_is_the_name(self):
        self.into_the_lobby()
        x, y, w, h = self.field()
        self.tap(x + w / 2, y + h / 2, 1)
        # Focused inside the tap itself: the only moment a phone opens its keyboard.
        self.assertTrue(self.tab.evaluate("document.activeElement === TumblerunTouch.input"))
        # A phone's keyboard types through the input (no key presses): letters, then a correction.
        self.tab.call("Input.insertText", {"text": "Thumbz"})
        self.tab.evaluate("(() => { const i = TumblerunTouch.input; i.value = i.value.slice(0, -1);"
                          " i.dispatchEvent(new Event('input')); })()")
        self.tab.call("Input.insertText", {"text": " 日本"})
        self.tab.wait_true("TumblerunTouch.input.value === 'Thumb 日本'", 5)
        # Done on the keyboard (Enter) ends the edit and the name is saved; the keyboard goes.
        self.tab.key("keyDown", "Enter", "Enter", 13)
        self.tab.key("keyUp", "Enter", "Enter", 13)
        self.tab.wait_true("document.activeElement !== TumblerunTouch.input", 10)
        self.wait_saved("PlayerName", "Thumb 日本")

    def wait_saved(self, key, value):
        end = time.monotonic() + 20
        while True:
            got = self.saved(key)
            if got == value:
                return
            if time.monotonic() > end:
                self.fail(f"{key} is {got!r}, not {value!r}")
            try:
                self.browser._receive(min(end, time.monotonic() + 0.1), f"{key} to be saved")
            except webcase.BrowserError:
                pass

    def saved(self, key):
        folder = tempfile.mkdtemp(prefix="tumblerun-saved-")
        try:
            for name in self.tab.evaluate("Module.FS.readdir(TumblerunStorage.folder).filter(f => f.startsWith('prefs'))"):
                data = self.tab.evaluate(f"btoa(String.fromCharCode(...Module.FS.readFile(TumblerunStorage.folder + '/{name}')))")
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(base64.b64decode(data))
            with sqlite3.connect(os.path.join(folder, "prefs.sqlite")) as db:
                row = db.execute("SELECT value FROM prefs WHERE key = ?", (key,)).fetchone()
            return row[0] if row else None
        finally:
            shutil.rmtree(folder)

    def test_a_notch_keeps_the_controls_clear_of_it(self):
        self.into_the_lobby()
        x, y, w, h = self.field()
        # The phone's notch on the left and its home bar below, as the browser reports them (CSS env()).
        self.tab.call("Emulation.setSafeAreaInsetsOverride", {"insets": {"left": 47, "right": 47, "bottom": 21}})
        self.tab.wait_true(f"TumblerunTouch.fields[0][0] / (Module.canvas.width / {PHONE[0]}) > {x} + 40", 20)
        nx, ny, nw, nh = self.field()
        self.assertGreaterEqual(nx, 47 + 0.9 * x, "the field is not moved in by the notch")
        self.assertLessEqual(ny + nh, PHONE[1] - 21 + 1, "the field lies under the home bar")


if __name__ == "__main__":
    webcase.main()
