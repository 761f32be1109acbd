"""Debian's Chromium, headless, driven over the DevTools protocol (python3-websocket).

    with Chromium() as browser:
        tab = browser.open(url)
        tab.wait_console(lambda line: line.startswith("tumblerun-exit"), seconds=120)
        tab.screenshot("race.png")

Chromium runs in a temporary profile of its own (or one the caller keeps, to start it again on the
same saves), on a free DevTools port, in a process group of its own that close() ends however the
test went. Every wait has a deadline; nothing here sleeps for a fixed time.
"""

import base64
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time

import websocket

FLAGS = [
    "--headless=new",
    "--no-sandbox",
    "--use-angle=swiftshader",
    "--enable-unsafe-swiftshader",
    "--remote-debugging-port=0",
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-features=Translate,MediaRouter",
    "--autoplay-policy=no-user-gesture-required",
    # A hidden tab's animation frames must keep coming: the tests watch more than one.
    "--disable-background-timer-throttling",
    "--disable-renderer-backgrounding",
    "--disable-backgrounding-occluded-windows",
]


class BrowserError(Exception):
    pass


class Chromium:
    def __init__(self, profile=None, width=1280, height=720, start_seconds=30, extra_flags=()):
        self._own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="tumblerun-chromium-")
        os.makedirs(self.profile, exist_ok=True)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        if os.path.exists(port_file):
            os.remove(port_file)
        exe = shutil.which("chromium") or "/usr/bin/chromium"
        self.log_path = os.path.join(tempfile.gettempdir(), f"tumblerun-chromium-{os.getpid()}-{id(self)}.log")
        self._log = open(self.log_path, "wb")
        self.process = subprocess.Popen(
            [exe, *FLAGS, *extra_flags, f"--user-data-dir={self.profile}", f"--window-size={width},{height}", "about:blank"],
            stdout=self._log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, start_new_session=True)
        self.width, self.height = width, height
        self._next_id = 0
        self._events = []
        self.tabs = {}
        try:
            lines = self._wait_port_file(port_file, start_seconds)
            self.ws = websocket.create_connection(f"ws://127.0.0.1:{lines[0]}{lines[1]}", timeout=start_seconds,
                                                  suppress_origin=True, enable_multithread=False)
        except Exception:
            self.kill()
            raise

    def _wait_port_file(self, port_file, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise BrowserError(f"chromium exited with {self.process.returncode} at start; see {self.log_path}")
            try:
                with open(port_file) as f:
                    lines = f.read().split("\n")
                if len(lines) >= 2 and lines[1]:
                    return lines
            except FileNotFoundError:
                pass
            time.sleep(0.05)  # polling a file Chromium writes once; not a timing of the game
        raise BrowserError(f"chromium did not open its DevTools port in {seconds} s; see {self.log_path}")

    # The protocol: one connection, one session per tab (flat sessions).

    def send(self, method, params=None, session=None, seconds=30):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        self.ws.send(json.dumps(message))
        deadline = time.monotonic() + seconds
        while True:
            reply = self._receive(deadline, f"the answer to {method}")
            if reply.get("id") == self._next_id:
                if "error" in reply:
                    raise BrowserError(f"{method}: {reply['error'].get('message')}")
                return reply.get("result", {})

    def _receive(self, deadline, what):
        left = deadline - time.monotonic()
        if left <= 0:
            raise BrowserError(f"timed out waiting for {what}")
        self.ws.settimeout(left)
        try:
            message = json.loads(self.ws.recv())
        except websocket.WebSocketTimeoutException:
            raise BrowserError(f"timed out waiting for {what}") from None
        except (websocket.WebSocketConnectionClosedException, ConnectionError, OSError) as e:
            raise BrowserError(f"the browser went away while waiting for {what}: {e}") from None
        if "method" in message:
            tab = self.tabs.get(message.get("sessionId"))
            if tab:
                tab._event(message["method"], message.get("params", {}))
            self._events.append(message)
        return message

    def pump(self, until, seconds, what):
        """Reads events until until() holds; BrowserError after `seconds`."""
        deadline = time.monotonic() + seconds
        while not until():
            self._receive(deadline, what)

    def open(self, url, width=None, height=None, mobile=False, scale=1, touch=False):
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        tab = Tab(self, target, session)
        self.tabs[session] = tab
        tab.call("Runtime.enable")
        tab.call("Page.enable")
        tab.call("Log.enable")
        if width or mobile or touch:
            tab.call("Emulation.setDeviceMetricsOverride", {
                "width": width or self.width, "height": height or self.height,
                "deviceScaleFactor": scale, "mobile": mobile})
        if touch or mobile:
            tab.call("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        if url:
            tab.navigate(url)
        return tab

    def kill_renderers(self):
        """SIGKILL to every tab's renderer process at once: tabs that die in the middle of whatever they ran."""
        pids = [p["id"] for p in self.send("SystemInfo.getProcessInfo")["processInfo"] if p.get("type") == "renderer"]
        if not pids:
            raise BrowserError("no renderer process to kill")
        for pid in pids:
            os.kill(pid, signal.SIGKILL)
        tabs = list(self.tabs.values())
        self.pump(lambda: all(t.crashed for t in tabs), 20, "the killed tabs to be reported crashed")
        for tab in tabs:
            tab.close()

    def close(self):
        """Ends Chromium (politely first, so its profile is written out) and everything it started."""
        if self.process.poll() is None:
            try:
                self.send("Browser.close", seconds=5)
            except Exception:
                pass
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                pass
        self.kill()

    def kill(self):
        """SIGKILL to Chromium's whole process group at once: a machine losing power, to the page."""
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.process.wait()
        try:
            self.ws.close()
        except Exception:
            pass
        self._log.close()
        if self._own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Tab:
    def __init__(self, browser, target, session):
        self.browser, self.target, self.session = browser, target, session
        self.console = []  # every console line, in order, across navigations
        self.errors = []   # uncaught exceptions
        self.loaded = 0    # load events seen
        self.crashed = False

    def call(self, method, params=None, seconds=30):
        return self.browser.send(method, params, self.session, seconds)

    def _event(self, method, params):
        if method == "Runtime.consoleAPICalled":
            self.console.append(" ".join(_text(a) for a in params.get("args", [])))
        elif method == "Runtime.exceptionThrown":
            d = params.get("exceptionDetails", {})
            self.errors.append(d.get("exception", {}).get("description") or d.get("text", ""))
        elif method == "Log.entryAdded":
            e = params.get("entry", {})
            if e.get("level") == "error":
                self.errors.append(e.get("text", ""))
        elif method == "Page.loadEventFired":
            self.loaded += 1
        elif method == "Inspector.targetCrashed":
            self.crashed = True

    def navigate(self, url, seconds=60):
        before = self.loaded
        result = self.call("Page.navigate", {"url": url})
        if result.get("errorText"):
            raise BrowserError(f"cannot open {url}: {result['errorText']}")
        self.browser.pump(lambda: self.loaded > before, seconds, f"{url} to load")

    def reload(self, seconds=60):
        before = self.loaded
        self.call("Page.reload", {"ignoreCache": False})
        self.browser.pump(lambda: self.loaded > before, seconds, "the page to load again")

    def wait_console(self, match, seconds, start=0):
        """The first console line from index `start` on for which match(line) holds."""
        found = []

        def seen():
            for line in self.console[start:]:
                if match(line):
                    found.append(line)
                    return True
            if self.crashed:
                raise BrowserError("the tab crashed")
            return False

        try:
            self.browser.pump(seen, seconds, "a console line")
        except BrowserError as e:
            last = "\n  ".join(l[:300] for l in self.console[-8:])
            raise BrowserError(f"{e}; the page's last lines:\n  {last}\nerrors: {self.errors[-3:]}") from None
        return found[0]

    def wait_exit(self, seconds, start=0):
        """The game's exit code from its `tumblerun-exit N` line."""
        line = self.wait_console(lambda l: l.startswith("tumblerun-exit "), seconds, start)
        return int(line.split()[1])

    def reports(self, start=0):
        return [json.loads(l[len("tumblerun-report "):]) for l in self.console[start:] if l.startswith("tumblerun-report ")]

    def evaluate(self, expression, seconds=30, await_promise=False):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": await_promise}, seconds)
        if "exceptionDetails" in result:
            raise BrowserError(f"{expression}: {result['exceptionDetails'].get('text')}")
        return result.get("result", {}).get("value")

    def wait_true(self, expression, seconds):
        """Waits for a JavaScript expression to hold, checking it at each event and every 50 ms."""
        deadline = time.monotonic() + seconds
        while not self.evaluate(expression):
            try:
                self.browser._receive(min(deadline, time.monotonic() + 0.05), expression)
            except BrowserError:
                if time.monotonic() >= deadline:
                    raise BrowserError(f"timed out waiting for {expression}") from None

    def screenshot(self, path=None):
        data = base64.b64decode(self.call("Page.captureScreenshot", {"format": "png"})["data"])
        if path:
            with open(path, "wb") as f:
                f.write(data)
        return data

    def touch(self, kind, points):
        """kind: touchStart, touchMove, touchEnd, touchCancel; points: [(x, y, id), ...]."""
        self.call("Input.dispatchTouchEvent", {
            "type": kind, "touchPoints": [{"x": x, "y": y, "id": i, "radiusX": 4, "radiusY": 4, "force": 1}
                                          for x, y, i in points]})

    def mouse(self, kind, x, y, button="left", clicks=1):
        """kind: mousePressed, mouseReleased, mouseMoved."""
        self.call("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": button, "clickCount": clicks})

    def click(self, x, y):
        self.mouse("mousePressed", x, y)
        self.mouse("mouseReleased", x, y)

    def key(self, kind, key, code, key_code):
        """kind: keyDown, keyUp; e.g. key(" ", "Space", 32)."""
        self.call("Input.dispatchKeyEvent", {"type": kind, "key": key, "code": code,
                                             "windowsVirtualKeyCode": key_code, "nativeVirtualKeyCode": key_code})

    def crash(self):
        """The tab's renderer dies at once, as a tab closed in the middle of a frame or killed by the system."""
        try:
            self.call("Page.crash", seconds=5)
        except BrowserError:
            pass

    def close(self, seconds=15):
        """Closes the tab and waits until it is gone, so that what it held (the page's lock on the
        data folder) is free for the next tab."""
        start = len(self.browser._events)

        def gone():
            return any(e.get("method") == "Target.detachedFromTarget"
                       and e.get("params", {}).get("sessionId") == self.session
                       for e in self.browser._events[start:])
        try:
            self.browser.send("Target.closeTarget", {"targetId": self.target})
            self.browser.pump(gone, seconds, "the tab to close")
        except BrowserError:
            pass  # already gone, or the browser with it
        self.browser.tabs.pop(self.session, None)


def _text(arg):
    if "value" in arg:
        v = arg["value"]
        return v if isinstance(v, str) else json.dumps(v)
    return arg.get("description", arg.get("type", ""))
