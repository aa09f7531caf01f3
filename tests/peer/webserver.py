#!/usr/bin/python3
"""A small web server for tests, on 127.0.0.1 and a free port (Python's http.server).

It serves the files of --root, and /redirect?to=<address> as a 302 to that address. Output on stdout, one line
each, flushed at once:
    PORT <n>                                   the port it listens on (first line)
    REQUEST <method> <path> <headers> <body>   each request: headers as JSON, body as hex
It stops by itself after --lifetime seconds, or when its standard input is closed.
"""

import argparse
import http.server
import json
import os
import sys
import threading
import urllib.parse


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, fmt, *args):
        pass

    def report(self, body=b""):
        headers = {k: v for k, v in self.headers.items()}
        say("REQUEST %s %s %s %s" % (self.command, self.path, json.dumps(headers, sort_keys=True), body.hex()))

    def do_GET(self):
        self.report()
        parts = urllib.parse.urlsplit(self.path)
        if parts.path == "/redirect":
            target = urllib.parse.parse_qs(parts.query).get("to", [""])[0]
            self.send_response(302)
            self.send_header("Location", target)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        super().do_GET()

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(min(length, 1 << 20))
        self.report(body)
        page = b"<html><body style='background:#fff'>posted</body></html>"
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(page)))
        self.end_headers()
        self.wfile.write(page)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True, help="folder whose files are served")
    parser.add_argument("--lifetime", type=float, default=60.0, help="seconds before the server stops")
    args = parser.parse_args()

    root = os.path.abspath(args.root)

    def handler(*a, **kw):
        return Handler(*a, directory=root, **kw)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    say("PORT %d" % server.server_address[1])
    threading.Thread(target=server.serve_forever, daemon=True).start()

    # Ends when the input closes or the lifetime is over, whichever comes first.
    done = threading.Event()

    def watch_input():
        try:
            while sys.stdin.buffer.read(4096):
                pass
        finally:
            done.set()

    threading.Thread(target=watch_input, daemon=True).start()
    done.wait(args.lifetime)
    server.shutdown()


if __name__ == "__main__":
    main()
