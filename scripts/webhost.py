"""A plain static host for the browser build: the files of one folder, with the types a browser
needs (a .wasm must come as application/wasm to be compiled while it downloads) and gzip for the
clients that ask, as an ordinary web server sends them. Used by `make serve-web` and the browser
tests."""

import gzip
import http.server
import os
import threading

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".ttf": "font/ttf",
    ".ogg": "audio/ogg",
    ".data": "application/octet-stream",
    ".txt": "text/plain; charset=utf-8",
}
# Already compressed: gzip would only cost time.
STORED = {".png", ".ogg"}


def handler_for(folder, quiet):
    class Handler(http.server.SimpleHTTPRequestHandler):
        extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES, "": "application/octet-stream"}

        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=folder, **kwargs)

        def end_headers(self):
            # Every visit asks whether a file changed, so a new build is seen at once; the
            # service worker is what makes the page load without a network.
            self.send_header("Cache-Control", "no-cache")
            super().end_headers()

        def send_head(self):
            path = self.translate_path(self.path)
            ext = os.path.splitext(path)[1]
            wants_gzip = "gzip" in self.headers.get("Accept-Encoding", "")
            if not wants_gzip or ext in STORED or not os.path.isfile(path):
                return super().send_head()
            with open(path, "rb") as f:
                body = gzip.compress(f.read(), 6)
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Vary", "Accept-Encoding")
            self.end_headers()
            self._body = body
            return None

        def do_GET(self):
            self._body = None
            f = self.send_head()
            if self._body is not None:
                self.wfile.write(self._body)
            elif f:
                try:
                    self.copyfile(f, self.wfile)
                finally:
                    f.close()

        def log_message(self, format, *args):
            if not quiet:
                super().log_message(format, *args)

    return Handler


class StaticHost:
    """Serves `folder` on bind:port (port 0: a free one) from a thread until stop()."""

    def __init__(self, folder, bind="127.0.0.1", port=0, quiet=True):
        http.server.ThreadingHTTPServer.allow_reuse_address = True
        self.server = http.server.ThreadingHTTPServer((bind, port), handler_for(folder, quiet))
        self.server.daemon_threads = True
        self.port = self.server.server_address[1]
        self.url = f"http://{bind}:{self.port}/"
        self._thread = None

    def start(self):
        self._thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self._thread.start()
        return self

    def stop(self):
        self.server.shutdown()
        self.server.server_close()
        if self._thread:
            self._thread.join(5)
