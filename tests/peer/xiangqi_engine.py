"""The opponent seat's engine: Debian's fairy-stockfish over UCI with the xiangqi variant and a short search.

One process per seat, started on first use; it ends when the server closes its input (quit) or when the server
process is gone (its standard input then reads end-of-file). Every answer is awaited with a deadline, so a stuck
engine never holds the table.
"""

import os
import select
import subprocess
import time

ENGINE_PATHS = ("/usr/games/fairy-stockfish", "/usr/bin/fairy-stockfish")


def find_engine(path=None):
    for p in ([path] if path else []) + list(ENGINE_PATHS):
        if p and os.access(p, os.X_OK):
            return p
    return None


class Engine:
    def __init__(self, path=None, movetime=50, depth=None):
        self.path = find_engine(path)
        self.movetime = movetime
        self.depth = depth
        self.process = None
        self.pending = b""

    def start(self):
        if self.process:
            return True
        if not self.path:
            return False
        self.process = subprocess.Popen([self.path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)
        self.send("uci")
        if self.wait_for("uciok", 10) is None:
            self.stop()
            return False
        self.send("setoption name UCI_Variant value xiangqi")
        self.send("isready")
        return self.wait_for("readyok", 10) is not None

    def send(self, line):
        try:
            self.process.stdin.write((line + "\n").encode("ascii"))
            self.process.stdin.flush()
        except (OSError, ValueError):
            pass

    def read_line(self, deadline):
        while b"\n" not in self.pending:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.process.stdout], [], [], left)
            if not ready:
                return None
            data = os.read(self.process.stdout.fileno(), 4096)
            if not data:
                return None
            self.pending += data
        line, self.pending = self.pending.split(b"\n", 1)
        return line.decode("ascii", "replace").strip()

    def wait_for(self, prefix, seconds):
        deadline = time.monotonic() + seconds
        while True:
            line = self.read_line(deadline)
            if line is None or line.startswith(prefix):
                return line

    def best_move(self, moves):
        """The engine's move in the position after the engine moves given from the start; None when it has none
        or does not answer in time."""
        if not self.start():
            return None
        self.send("position startpos" + (" moves " + " ".join(moves) if moves else ""))
        self.send("go depth %d" % self.depth if self.depth else "go movetime %d" % self.movetime)
        line = self.wait_for("bestmove", 10 + (self.movetime or 0) / 1000.0)
        if not line:
            return None
        parts = line.split()
        return parts[1] if len(parts) > 1 and parts[1] != "(none)" else None

    def stop(self):
        if not self.process:
            return
        self.send("quit")
        try:
            self.process.stdin.close()
            self.process.wait(timeout=2)
        except (OSError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()
        self.process = None
