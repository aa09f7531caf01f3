"""Request catalogue of the test game server: answers the client's framework and game requests.

Loaded by gameserver.py with --module catalogue; install() registers one reply handler per request id in the
server's REPLY_HANDLERS. A handler runs only for a request that asks for a response (the server never answers
one sent without waiting), and only when the script's own "replies" has no entry for that code. Every request a
handler sees is reported whole: {"event": "catalogue", "code", "id", "length", "body_hex"}.

Written from the wire formats (all integers 32-bit little-endian, texts GBK with a NUL):
  201001 version check      reply data 28 bytes: +0 major, +4 minor
  201308 activity config    reply data 1104 bytes: +0 enabled, +4 count, +8 ten indices, +48 text
  200110 enter game         200500 with a game state (572 bytes: +8 rank count, +124 game number, +128 red
                            chair, +180 running, +184 clock chair, +316 base score, +424 ms used on the move,
                            +452 minutes, +456 countdown, +460 undo, +464 prize, +548 move count, +556/+560
                            seconds left), the moves (68 bytes each: piece, from row, from column, 0, to row,
                            to column, 0, ms, number, captured, flags, four chased, 0, 0) and two rank records
                            (28 bytes: user id, strength); empty data when no game is configured
  227010 move               10; with "echo_moves" the move comes back as a move notification 227500 (+4 the
                            mover's chair from the request head +12, +8 the move, +80/+84 seconds left)
  any other awaited id      10, no data

Script key "catalogue" (all optional):
  version      [major, minor]                      default [6, 1]
  activity     {"enabled", "indices": [...], "text"}
  enter        {"code", "state": {field: value}, "moves": [move, ...], "claimed_moves", "ranks": [[id, s], ...]}
               fields: game_number, red_chair, running, clock_chair, base_score, used_ms, minutes, countdown,
               undo, prize, seconds0, seconds1, rank_count; a move: {"piece", "from": [r, c], "to": [r, c],
               "ms", "number", "captured", "flags", "chased": [4 ids]}
  echo_moves   true/false, seconds [s0, s1] for the echo
  answers      {"<id>": answer or [answer, ...]}: successive requests of that id take the answers in order,
               the last repeats. An answer: {"code", "words": [...], "text": "...", "hex": "...", "delay_ms",
               "silent": true (no reply at all, so the client's wait runs out)}
"""

import struct

REQ_CHECK_VERSION = 201001
REQ_ACTIVITY_CONFIG = 201308
REQ_ENTER_GAME = 200110
REQ_MOVE = 227010
NTF_MOVE = 227500
REPLY_ENTER_OK = 200500

STATE_FIELDS = {
    "rank_count": 8, "game_number": 124, "red_chair": 128, "running": 180, "clock_chair": 184,
    "base_score": 316, "used_ms": 424, "minutes": 452, "countdown": 456, "undo": 460, "prize": 464,
    "seconds0": 556, "seconds1": 560,
}


def words(values, size=0):
    data = b"".join(struct.pack("<i", v) for v in values)
    return data + b"\x00" * max(0, size - len(data))


def gbk_text(text):
    return text.encode("gbk") + b"\x00"


def server_move(m):
    chased = list(m.get("chased", [-1, -1, -1, -1])) + [-1] * 4
    fr, fc = m.get("from", [0, 0])
    tr, tc = m.get("to", [0, 0])
    return words([m.get("piece", 0), fr, fc, 0, tr, tc, 0, m.get("ms", 0), m.get("number", 0),
                  m.get("captured", -1), m.get("flags", 0)] + chased[:4] + [0, 0])


def enter_data(cfg):
    if not cfg or "state" not in cfg:
        return b""
    state = bytearray(572)
    moves = cfg.get("moves", [])
    struct.pack_into("<i", state, 548, cfg.get("claimed_moves", len(moves)))
    for name, value in cfg.get("state", {}).items():
        struct.pack_into("<i", state, STATE_FIELDS[name], value)
    data = bytes(state) + b"".join(server_move(m) for m in moves)
    for user, strength in cfg.get("ranks", []):
        data += words([user, strength], 28)
    return data


def activity_data(cfg):
    indices = (list(cfg.get("indices", [])) + [0] * 10)[:10]
    data = words([cfg.get("enabled", 0), len(cfg.get("indices", []))] + indices)
    text = cfg.get("text", "").encode("gbk")[:1055]
    return data + text + b"\x00" * (1104 - len(data) - len(text))


def answer_from(answer):
    """A reply of the server from an answer of the script."""
    if answer.get("silent"):
        return None
    if "text" in answer:
        data = gbk_text(answer["text"])
    elif "words" in answer:
        data = words(answer["words"])
    else:
        data = bytes.fromhex(answer.get("hex", ""))
    reply = {"code": answer.get("code", 10), "data_hex": data.hex()}
    if answer.get("delay_ms"):
        reply["delay_ms"] = answer["delay_ms"]
    return reply


class Catalogue:
    def __init__(self, server):
        self.server = server
        self.answer_index = {}

    def config(self, conn):
        return conn.server.script.get("catalogue", {})

    def handle(self, conn, request):
        code = request["code"]
        body = request["data"]
        self.server.report(event="catalogue", conn=conn.number, code=code, id=request["id"], length=len(body),
                           body_hex=body.hex())
        cfg = self.config(conn)
        answers = cfg.get("answers", {})
        if str(code) in answers:
            entry = answers[str(code)]
            if isinstance(entry, list):
                key = (conn.number, code)
                i = self.answer_index.get(key, 0)
                self.answer_index[key] = i + 1
                entry = entry[min(i, len(entry) - 1)]
            return answer_from(entry)
        if code == REQ_CHECK_VERSION:
            return {"code": 10, "data_hex": words(cfg.get("version", [6, 1]), 28).hex()}
        if code == REQ_ACTIVITY_CONFIG:
            return {"code": 10, "data_hex": activity_data(cfg.get("activity", {})).hex()}
        if code == REQ_ENTER_GAME:
            enter = cfg.get("enter", {})
            return {"code": enter.get("code", REPLY_ENTER_OK), "data_hex": enter_data(enter).hex()}
        if code == REQ_MOVE and cfg.get("echo_moves"):
            chair = struct.unpack_from("<i", body + b"\x00" * 16, 12)[0]
            move = (body[16:84] + b"\x00" * 68)[:68]
            s0, s1 = cfg.get("seconds", [0, 0])
            notice = words([0, chair]) + move + words([0, s0, s1])
            return {"code": 10, "then": [{"op": "send", "kind": 1, "code": NTF_MOVE, "id": conn.next_msg_id(),
                                          "data_hex": notice.hex()}]}
        return {"code": 10}


def install(server):
    catalogue = Catalogue(server)
    for code in (200040, 200041, 200042, 200043, 200110, 201001, 201125, 201130, 201140, 201161, 201300, 201302,
                 201303, 201308, 214000, 214001, 214010, 201215, 227010, 227505, 400009, 400013):
        server.REPLY_HANDLERS[code] = catalogue.handle
    # Ids the client sends without waiting are registered too: should one ever ask for a response, it is
    # reported and answered like any other, so a test sees the wrong flag.
    for code in (201020, 201120, 201160, 201180, 201200, 201210, 201211, 214102, 214104, 201218, 227000, 227508,
                 400015):
        server.REPLY_HANDLERS[code] = catalogue.handle
