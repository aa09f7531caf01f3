#!/usr/bin/python3
"""A scripted proxy for tests: SOCKS4/4A, SOCKS5 (RFC 1928, RFC 1929) or HTTP CONNECT (RFC 9110) on 127.0.0.1.

Written from the protocol documents, not from the client. It reads each request exactly as the protocol frames
it, records every byte it read and answers as the options say, including wrong answers. Output on stdout, one
line each, flushed at once:
    PORT <n>               the port it listens on (first line)
    CAPTURE <hex>          all bytes of the handshake read from one connection
    TUNNEL <hex>           bytes the client sent after the handshake, until it closed
    ERROR <text>           the request broke the protocol
It serves --connections connections one after the other and ends by itself after --lifetime seconds.
"""

import argparse
import base64
import signal
import socket
import sys
import time


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


class Conn:
    def __init__(self, sock):
        self.sock = sock
        self.captured = bytearray()
        self.reported = False

    def report(self):
        if not self.reported:
            self.reported = True
            say("CAPTURE " + self.captured.hex())

    def read_exact(self, n):
        data = bytearray()
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise EOFError("client closed after %d of %d bytes" % (len(data), n))
            data += chunk
        self.captured += data
        return bytes(data)

    def read_until_nul(self, limit=1024):
        data = bytearray()
        while True:
            b = self.read_exact(1)
            if b == b"\0":
                return bytes(data)
            data += b
            if len(data) > limit:
                raise ValueError("no NUL within %d bytes" % limit)

    def read_http_head(self, limit=65536):
        data = bytearray()
        while not data.endswith(b"\r\n\r\n"):
            data += self.read_exact(1)
            if len(data) > limit:
                raise ValueError("request head over %d bytes" % limit)
        return bytes(data)


def send_reply(conn, data, args, last=False):
    """Sends one reply, in two pieces with a pause when --split is set; the last one carries --after."""
    if last and args.after:
        data = data + bytes.fromhex(args.after)
    if args.split and len(data) > 1:
        cut = args.split_at if 0 < args.split_at < len(data) else len(data) // 2
        conn.sock.sendall(data[:cut])
        time.sleep(0.15)
        conn.sock.sendall(data[cut:])
    else:
        conn.sock.sendall(data)


def serve_socks4(conn, args):
    head = conn.read_exact(8)
    if head[0] != 4:
        raise ValueError("version %d" % head[0])
    command = head[1]
    conn.read_until_nul()  # user id
    if head[4:7] == b"\0\0\0" and head[7] != 0:
        conn.read_until_nul()  # SOCKS4A: the host name
    conn.report()
    version = 0 if args.reply_version is None else args.reply_version
    tail = args.reply_port.to_bytes(2, "big") + socket.inet_aton(args.reply_addr)
    reply = bytes([version, args.status]) + tail
    if command == 2 and args.status == 90:
        send_reply(conn, reply, args)
        time.sleep(0.1)
        if args.second_refused:
            send_reply(conn, bytes([version, 91]) + tail, args, last=True)
            return False
    send_reply(conn, reply, args, last=True)
    return args.status == 90 and version == 0


def socks5_reply(args, rep=None):
    atyp = args.atyp
    if atyp == 1:
        address = socket.inet_aton(args.reply_addr)
    elif atyp == 3:
        address = bytes([args.name_len]) + b"n" * args.name_len
    elif atyp == 4:
        address = socket.inet_pton(socket.AF_INET6, "::1")
    else:
        address = b"\0\0\0\0"
    version = 5 if args.reply_version is None else args.reply_version
    rep = args.rep if rep is None else rep
    return bytes([version, rep, 0, atyp]) + address + args.reply_port.to_bytes(2, "big")


def serve_socks5(conn, args):
    version, count = conn.read_exact(2)
    if version != 5:
        raise ValueError("version %d" % version)
    methods = conn.read_exact(count)
    if args.method is not None:
        method = args.method
    elif args.user is not None:
        method = 2 if 2 in methods else 0xFF
    else:
        method = 0 if 0 in methods else 0xFF
    if method not in (0, 2):
        conn.report()
        send_reply(conn, bytes([args.version, method]), args, last=True)
        return False
    send_reply(conn, bytes([args.version, method]), args)
    if method == 2:
        sub, ulen = conn.read_exact(2)
        user = conn.read_exact(ulen)
        plen = conn.read_exact(1)[0]
        password = conn.read_exact(plen)
        if sub != 1:
            raise ValueError("user/password version %d" % sub)
        if args.auth_close:
            conn.report()
            conn.sock.shutdown(socket.SHUT_RDWR)
            return False
        good = user == (args.user or "").encode() and password == (args.password or "").encode()
        status = args.auth_status if args.auth_status is not None else (0 if good else 1)
        if status != 0:
            conn.report()
            send_reply(conn, bytes([1, status]), args, last=True)
            return False
        send_reply(conn, bytes([1, 0]), args)
    version, command, reserved, atyp = conn.read_exact(4)
    if atyp == 1:
        conn.read_exact(4)
    elif atyp == 3:
        conn.read_exact(conn.read_exact(1)[0])
    elif atyp == 4:
        conn.read_exact(16)
    else:
        raise ValueError("address type %d" % atyp)
    conn.read_exact(2)
    conn.report()
    reply = socks5_reply(args)
    if command == 2 and args.rep == 0:
        send_reply(conn, reply, args)
        time.sleep(0.1)
        if args.second_refused:
            send_reply(conn, socks5_reply(args, rep=1), args, last=True)
            return False
    send_reply(conn, reply, args, last=True)
    return args.rep == 0 and (args.reply_version in (None, 5))


def serve_http(conn, args):
    head = conn.read_http_head()
    conn.report()
    if not head.startswith(b"CONNECT "):
        raise ValueError("not a CONNECT request")
    if args.trickle:
        # A reply that never ends but stays small: one byte of a header line every 100 ms.
        conn.sock.sendall(args.status_line.encode() + b"\r\n")
        deadline = time.time() + args.lifetime
        while time.time() < deadline:
            conn.sock.sendall(b"x")
            time.sleep(0.1)
        return False
    if args.endless_headers:
        conn.sock.sendall(args.status_line.encode() + b"\r\n")
        deadline = time.time() + args.lifetime
        while time.time() < deadline:
            conn.sock.sendall(b"X-Filler: " + b"y" * 50 + b"\r\n")
            time.sleep(0.005)
        return False
    status = args.status_line
    if args.require_auth is not None:
        expected = "Proxy-Authorization: Basic " + base64.b64encode(args.require_auth.encode()).decode()
        if expected.encode() + b"\r\n" not in head:
            status = "HTTP/1.1 407 Proxy Authentication Required"
    text = status + "\r\n" + "".join(h + "\r\n" for h in args.header) + "\r\n"
    send_reply(conn, text.encode(), args, last=True)
    return status.split(" ")[1].startswith("2")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--proto", choices=["socks4", "socks5", "http"], required=True)
    p.add_argument("--lifetime", type=float, default=20)
    p.add_argument("--connections", type=int, default=1)
    p.add_argument("--silent", action="store_true", help="accept and never answer")
    p.add_argument("--close-at-once", action="store_true", help="accept and close without reading")
    p.add_argument("--split", action="store_true", help="send every reply in two pieces")
    p.add_argument("--split-at", type=int, default=0)
    p.add_argument("--after", default="", help="hex bytes sent right behind the last reply")
    p.add_argument("--reply-addr", default="127.0.0.1")
    p.add_argument("--reply-port", type=int, default=4242)
    p.add_argument("--status", type=int, default=90, help="SOCKS4 status")
    p.add_argument("--method", type=int, help="SOCKS5 method to choose")
    p.add_argument("--version", type=int, default=5, help="version byte of the SOCKS5 method reply")
    p.add_argument("--user")
    p.add_argument("--password")
    p.add_argument("--auth-status", type=int)
    p.add_argument("--rep", type=int, default=0, help="SOCKS5 reply code")
    p.add_argument("--reply-version", type=int,
                   help="version byte of the SOCKS4 reply or the SOCKS5 request reply (default 0 and 5)")
    p.add_argument("--auth-close", action="store_true", help="hang up instead of answering user and password")
    p.add_argument("--second-refused", action="store_true", help="BIND: refuse in the second reply")
    p.add_argument("--atyp", type=int, default=1)
    p.add_argument("--name-len", type=int, default=9)
    p.add_argument("--status-line", default="HTTP/1.1 200 Connection established")
    p.add_argument("--header", action="append", default=[])
    p.add_argument("--require-auth", help="user:password that Proxy-Authorization must carry")
    p.add_argument("--endless-headers", action="store_true")
    p.add_argument("--trickle", action="store_true", help="HTTP reply that never ends, one byte each 100 ms")
    args = p.parse_args()

    signal.signal(signal.SIGALRM, lambda *_: sys.exit(0))
    signal.alarm(max(1, int(args.lifetime)))
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    say("PORT %d" % listener.getsockname()[1])
    serve = {"socks4": serve_socks4, "socks5": serve_socks5, "http": serve_http}[args.proto]
    for _ in range(args.connections):
        sock, _ = listener.accept()
        conn = Conn(sock)
        try:
            if args.close_at_once:
                sock.close()
                continue
            if args.silent:
                while sock.recv(4096):
                    pass
                continue
            if serve(conn, args):
                tunnel = bytearray()
                while True:
                    chunk = sock.recv(4096)
                    if not chunk:
                        break
                    tunnel += chunk
                say("TUNNEL " + tunnel.hex())
            else:
                sock.settimeout(2)
                try:
                    while sock.recv(4096):
                        pass
                except OSError:
                    pass
        except (EOFError, ValueError, OSError) as e:
            if conn.captured:
                conn.report()
            say("ERROR %s" % e)
        finally:
            sock.close()


if __name__ == "__main__":
    main()
