"""What the browser tests share: where the page is, the rule for skipping, the fixture's build."""

import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
sys.path.insert(0, HERE)

from browser import Chromium, BrowserError  # noqa: E402,F401
from webhost import StaticHost  # noqa: E402,F401

DIST = os.environ.get("TUMBLERUN_WEB_DIST", os.path.join(ROOT, "build-web", "dist"))
# `make test` builds the page first and sets this: there, a missing page is a failure.
REQUIRED = os.environ.get("TUMBLERUN_REQUIRE_WEB") == "1"
SKIPPED = 77  # CTest's SKIP_RETURN_CODE for these cases


def need_page():
    if os.path.isfile(os.path.join(DIST, "index.html")) and os.path.isfile(os.path.join(DIST, "tumblerun.wasm")):
        return
    if REQUIRED:
        raise SystemExit(f"the page is not built ({DIST}), though make test built it: see make web's output")
    print(f"skipped: no browser build in {DIST} (make web was not run; make test builds it)")
    sys.exit(SKIPPED)


def emscripten_env():
    env = dict(os.environ, NODE_PATH="/usr/share/nodejs", EM_FROZEN_CACHE="")
    env.setdefault("EM_CACHE", os.path.join(ROOT, "build-web", "emcache"))
    return env


def build_fixture(source, out_dir, exported="[FS]"):
    """Compiles a small C program for the page with Debian's emcc, into out_dir."""
    if REQUIRED is False and not any(os.access(os.path.join(p, "emcc"), os.X_OK) for p in os.environ["PATH"].split(":")):
        print("skipped: no emcc (Debian's emscripten) on this machine")
        sys.exit(SKIPPED)
    name = os.path.splitext(os.path.basename(source))[0]
    subprocess.run(["emcc", source, "-O2", "-o", os.path.join(out_dir, name + ".js"), "-sFORCE_FILESYSTEM",
                    "-sEXIT_RUNTIME=0", f"-sEXPORTED_RUNTIME_METHODS={exported}", "-sENVIRONMENT=web"],
                   check=True, env=emscripten_env(), timeout=600, stdout=subprocess.DEVNULL)


def main():
    unittest.main(verbosity=2)
