#!/usr/bin/python3
"""Takes the README's picture of the whole main window at the table.

Starts on loopback the test game server, a web server with the room's notice and the test lobby, which launches
the client probe (build/app/qnbe-probe: the real client with a probe on its standard streams) on Qt's offscreen
platform; once the client sits at the table with its players and watchers and has shown the notice, a second
watcher comes in and the probe writes the window (1280 x 800) to the given PNG file. Everything it started is
stopped by its pid; the run is bounded (60 s).

    tools/table_screenshot.py <build folder> <output.png>
"""

import json
import os
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PY = sys.executable
GAME = 29


def start(argv, **kw):
    return subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            text=True, **kw)


def port_of(proc):
    line = proc.stdout.readline()
    if not line.startswith("PORT "):
        raise SystemExit("table_screenshot: a peer did not start: " + line)
    return int(line.split()[1])


def wait_line(proc, text, deadline):
    while time.time() < deadline:
        line = proc.stdout.readline()
        if not line:
            break
        if text in line:
            return line
    raise SystemExit("table_screenshot: did not see " + text)


ADVERT = ("<html style=\"background:#a8281b\"><body style=\"margin:0;color:#fff8e7;"
          "font:22px sans-serif\"><p style=\"margin:18px 24px\">象棋公开赛 · 今晚八点 · 欢迎报名</p></body></html>")


def main():
    build, out = sys.argv[1], os.path.abspath(sys.argv[2])
    deadline = time.time() + 60
    procs = []
    with tempfile.TemporaryDirectory() as work:
        # A platform folder of this run's own, through a platform INI: the build's shared images (chat faces) and
        # the advert pane's allowed-site list, written once the web server's port is known.
        system = os.path.join(work, "system")
        platform = os.path.join(work, "platform")
        os.makedirs(system)
        os.makedirs(os.path.join(platform, "Share"))
        os.symlink(os.path.join(os.path.abspath(build), "app", "platform", "Share", "Image"),
                   os.path.join(platform, "Share", "Image"))
        with open(os.path.join(system, "wmrh.ini"), "w") as f:
            f.write("[SYSTEM]\r\nExePath=%s\r\n" % os.path.join(platform, "ZareRavo.exe"))
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QNBE_SYSTEM_DIR=system)
        try:
            pages = os.path.join(work, "pages.json")
            with open(pages, "w", encoding="utf-8") as f:
                json.dump({"pages": {"/notify/game/%d.txt" % GAME:
                                     {"text": "<notify>欢迎来到测试房间：今晚八点有象棋公开赛。"},
                                     "/advert/window/%d/xy.htm" % GAME: {"type": "text/html", "text": ADVERT}}}, f,
                          ensure_ascii=False)
            server = start([PY, os.path.join(TOP, "tests/peer/gameserver.py"), "--module", "catalogue",
                            "--script", os.path.join(TOP, "tools/demo/room-server.json"), "--lifetime", "60"])
            procs.append(server)
            web = start([PY, os.path.join(TOP, "tests/peer/pageserver.py"), "--script", pages, "--lifetime", "60"])
            procs.append(web)
            server_port, web_port = port_of(server), port_of(web)
            subprocess.run([PY, os.path.join(TOP, "tests/peer/sitelist.py"),
                            os.path.join(platform, "Share", "advert", "domain.dat"), "127.0.0.1:%d" % web_port],
                           check=True)
            probe = os.path.join(os.path.abspath(build), "app", "qnbe-probe")
            lobby = start([PY, os.path.join(TOP, "tests/peer/lobby.py"), "--dir", os.path.join(work, "lobby"),
                           "--game", str(GAME), "--port", str(server_port), "--notice-base",
                           "127.0.0.1:%d" % web_port, "--notice-period", "1", "--notice-room", "7",
                           "--advert-base", "http://127.0.0.1:%d" % web_port, "--client", json.dumps([probe]), "--lifetime", "60"], env=env)
            procs.append(lobby)
            port_of(lobby)
            wait_line(lobby, "PROBE shown", deadline)
            lobby.stdin.write("block 4\n")
            lobby.stdin.flush()
            for _ in range(50):
                lobby.stdin.write("client state\n")
                lobby.stdin.flush()
                state = []
                while True:
                    line = wait_line(lobby, "PROBE", deadline)
                    state.append(line)
                    if "PROBE state-end" in line:
                        break
                if any("公开赛" in s for s in state) and any("来客" in s for s in state):
                    break
                time.sleep(0.2)
            # The advert page was asked for; give the web engine a moment to paint it.
            wait_line(web, "/advert/window/", deadline)
            time.sleep(1.5)
            lobby.stdin.write("client shot %s\n" % out)
            lobby.stdin.flush()
            wait_line(lobby, "PROBE shot ok", deadline)
            lobby.stdin.write("client close\n")
            lobby.stdin.flush()
            wait_line(lobby, "client-exit", deadline)
            print("table_screenshot: wrote " + out)
        finally:
            for p in reversed(procs):
                try:
                    p.stdin.close()
                except OSError:
                    pass
                try:
                    p.wait(3)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()


if __name__ == "__main__":
    main()
