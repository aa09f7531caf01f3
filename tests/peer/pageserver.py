#!/usr/bin/python3
"""Page server on 127.0.0.1 for the client's downloads (notices, advert pages), with pages that change on request.

It listens on a free port (or --port), prints "PORT <n>" as its first line, then one JSON object per line for
every request it serves ({"ev": "get", "path", "status", "bytes"}). Pages come from a JSON script (--script):
  {"pages": {"<path>": {"text": "...", "hex": "...", "repeat": n, "status": 200, "type": "text/plain"}}}
"text" is sent in GBK; "repeat" sends the body n times (large downloads). A path without a page answers 404.
Control lines on stdin: {"page": "<path>", ...page fields...} replaces or adds a page. It stops after --lifetime
seconds or when its standard input is closed.
"""

import argparse
import json
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

lock = threading.Lock()
pages = {}


def record(**fields):
    with lock:
        sys.stdout.write(json.dumps(fields, ensure_ascii=False) + "\n")
        sys.stdout.flush()


def body_of(page):
    if "hex" in page:
        raw = bytes.fromhex(page["hex"])
    else:
        raw = page.get("text", "").encode("gbk")
    return raw * int(page.get("repeat", 1))


class Handler(BaseHTTPRequestHandler):
    def do_GET(self):
        with lock:
            page = pages.get(self.path)
        if page is None:
            status, raw, kind = 404, b"not found", "text/plain"
        else:
            status, raw, kind = int(page.get("status", 200)), body_of(page), page.get("type", "text/plain")
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(raw)))
        self.end_headers()
        try:
            self.wfile.write(raw)
        except OSError:
            pass
        record(ev="get", path=self.path, status=status, bytes=len(raw))

    def log_message(self, *args):
        pass


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--script")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--lifetime", type=float, default=60)
    args = p.parse_args()
    if args.script:
        with open(args.script, encoding="utf-8") as f:
            pages.update(json.load(f).get("pages", {}))
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    record_port = server.server_address[1]
    sys.stdout.write("PORT %d\n" % record_port)
    sys.stdout.flush()
    threading.Thread(target=server.serve_forever, daemon=True).start()

    done = threading.Event()

    def read_control():
        for line in sys.stdin:
            line = line.strip()
            if not line:
                continue
            try:
                change = json.loads(line)
                with lock:
                    pages[change.pop("page")] = change
            except (ValueError, KeyError) as e:
                record(ev="fault", what="control", error=str(e))
        done.set()

    threading.Thread(target=read_control, daemon=True).start()
    done.wait(args.lifetime)
    server.shutdown()


if __name__ == "__main__":
    main()
