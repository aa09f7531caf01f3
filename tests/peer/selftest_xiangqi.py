#!/usr/bin/python3
"""Self-test of the test game server's xiangqi rules and engine seat: move counts from the start position, the
legal moves of positions from random games against fairy-stockfish's own (when it is installed), engine squares,
and one best move of the engine that the rules accept. Exits 0 when all hold; bounded to a few seconds."""

import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import xiangqi_engine  # noqa: E402
import xiangqi_rules as rules  # noqa: E402


def perft(board, red, depth):
    if depth == 0:
        return 1
    return sum(perft(rules.moved(board, s, t), not red, depth - 1) for s, t in rules.legal_moves(board, red))


def random_games(count, seed=17):
    """(moves from the start as engine moves, board, red to move) of positions along random legal games."""
    rng = random.Random(seed)
    out = []
    while len(out) < count:
        board, red, moves = rules.start_board(), True, []
        for ply in range(120):
            legal = rules.legal_moves(board, red)
            if ply % 7 == 3 or not legal:
                out.append((list(moves), board, red))
            if not legal:
                break
            s, t = rng.choice(legal)
            moves.append(rules.engine_move(s, t))
            board, red = rules.moved(board, s, t), not red
    return out[:count]


def main():
    failures = []
    board = rules.start_board()
    if perft(board, True, 1) != 44 or perft(board, True, 2) != 1920:
        failures.append("start position move counts")
    if rules.parse_engine_move("b10c8") != (1, 2 * 9 + 2) or rules.engine_move(7 * 9 + 7, 7 * 9 + 4) != "h3e3":
        failures.append("engine squares")
    if rules.parse_engine_move("z9a1") is not None or rules.parse_engine_move("a11a1") is not None:
        failures.append("engine squares out of range are refused")
    engine = xiangqi_engine.Engine(movetime=20)
    if engine.start():
        for moves, board, red in random_games(25):
            engine.send("position startpos" + (" moves " + " ".join(moves) if moves else ""))
            engine.send("go perft 1")
            theirs = set()
            while True:
                line = engine.read_line(__import__("time").monotonic() + 10)
                if line is None or line.startswith("Nodes searched"):
                    break
                if ": " in line and 4 <= line.index(": ") <= 6:
                    theirs.add(line.split(":")[0])
            ours = {rules.engine_move(s, t) for s, t in rules.legal_moves(board, red)}
            if ours != theirs:
                failures.append("legal moves differ after %s: %s" % (" ".join(moves), sorted(ours ^ theirs)))
        moves, board, red = random_games(1, seed=5)[0]
        best = engine.best_move(moves)
        if rules.legal_moves(board, red) and (not best or not rules.is_legal(board, red, *rules.parse_engine_move(best))):
            failures.append("engine's best move %r is not legal" % best)
        engine.stop()
    else:
        print("fairy-stockfish not installed: engine checks skipped")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
