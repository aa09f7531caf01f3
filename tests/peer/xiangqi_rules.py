"""Xiangqi rules of the test game server: the position as 90 squares of piece ids, legal moves, check, mate.

Squares: index = row * 9 + column; row 0 is Black's back rank, row 9 Red's; column 0 is Red's left. Pieces keep
their id for the whole game: 0-15 Red, 16-31 Black; id & 15: 0-4 pawns, 5-6 cannons, 7-8 knights, 9-10 rooks,
11-12 elephants, 13-14 advisors, 15 the king. Red moves first. Written from the rules of the game, independent of
the client's board code. Engine (UCI) squares: files a-i from Red's left, ranks 1-10 from Red's back rank.
"""

KINDS = "pppppccnnrrbbaak"
RED_START = [(6, 0), (6, 2), (6, 4), (6, 6), (6, 8), (7, 1), (7, 7), (9, 1), (9, 7), (9, 0), (9, 8), (9, 2),
             (9, 6), (9, 3), (9, 5), (9, 4)]
EMPTY = -1


def start_board():
    board = [EMPTY] * 90
    for piece, (row, column) in enumerate(RED_START):
        board[row * 9 + column] = piece
        board[(9 - row) * 9 + column] = piece + 16
    return board


def is_red(piece):
    return piece < 16


def kind(piece):
    return KINDS[piece & 15]


def in_palace(row, column, red):
    return 3 <= column <= 5 and (7 <= row <= 9 if red else 0 <= row <= 2)


def pseudo_targets(board, square):
    """Destinations of the piece on the square by its movement and the blocking rules, ignoring checks."""
    piece = board[square]
    row, column = divmod(square, 9)
    red = is_red(piece)
    k = kind(piece)
    out = []

    def add(r, c):
        if 0 <= r < 10 and 0 <= c < 9:
            t = board[r * 9 + c]
            if t == EMPTY or is_red(t) != red:
                out.append(r * 9 + c)

    if k in "rc":
        for dr, dc in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            r, c = row + dr, column + dc
            screen = False
            while 0 <= r < 10 and 0 <= c < 9:
                t = board[r * 9 + c]
                if not screen:
                    if t == EMPTY:
                        out.append(r * 9 + c)
                    elif k == "r":
                        add(r, c)
                        break
                    else:
                        screen = True
                elif t != EMPTY:
                    add(r, c)
                    break
                r, c = r + dr, c + dc
    elif k == "n":
        for dr, dc in ((-2, -1), (-2, 1), (2, -1), (2, 1), (-1, -2), (1, -2), (-1, 2), (1, 2)):
            r, c = row + dr, column + dc
            if not (0 <= r < 10 and 0 <= c < 9):
                continue
            leg = (row + dr // 2) * 9 + column if abs(dr) == 2 else row * 9 + column + dc // 2
            if board[leg] == EMPTY:
                add(r, c)
    elif k == "b":
        for dr, dc in ((-2, -2), (-2, 2), (2, -2), (2, 2)):
            r, c = row + dr, column + dc
            if not (0 <= r < 10 and 0 <= c < 9) or (red and r < 5) or (not red and r > 4):
                continue
            if board[(row + dr // 2) * 9 + column + dc // 2] == EMPTY:
                add(r, c)
    elif k in "ak":
        steps = ((1, 1), (1, -1), (-1, 1), (-1, -1)) if k == "a" else ((1, 0), (-1, 0), (0, 1), (0, -1))
        for dr, dc in steps:
            if in_palace(row + dr, column + dc, red):
                add(row + dr, column + dc)
    else:
        forward = -1 if red else 1
        add(row + forward, column)
        if (red and row <= 4) or (not red and row >= 5):
            add(row, column - 1)
            add(row, column + 1)
    return out


def king_square(board, red):
    king = 15 if red else 31
    return board.index(king) if king in board else None


def king_attacked(board, red):
    """True when that side's king is attacked, or faces the other king on an open column (or is gone)."""
    own = king_square(board, red)
    if own is None:
        return True
    other = king_square(board, not red)
    if other is not None and other % 9 == own % 9:
        low, high = sorted((own, other))
        if all(board[s] == EMPTY for s in range(low + 9, high, 9)):
            return True
    for square, piece in enumerate(board):
        if piece != EMPTY and is_red(piece) != red and kind(piece) != "k" and own in pseudo_targets(board, square):
            return True
    return False


def moved(board, source, target):
    after = list(board)
    after[target] = after[source]
    after[source] = EMPTY
    return after


def legal_moves(board, red):
    """Every legal move (source, target) of that side."""
    moves = []
    for square, piece in enumerate(board):
        if piece == EMPTY or is_red(piece) != red:
            continue
        for target in pseudo_targets(board, square):
            if not king_attacked(moved(board, square, target), red):
                moves.append((square, target))
    return moves


def is_legal(board, red, source, target):
    piece = board[source] if 0 <= source < 90 else EMPTY
    if piece == EMPTY or is_red(piece) != red or target not in pseudo_targets(board, source):
        return False
    return not king_attacked(moved(board, source, target), red)


def has_attackers(board):
    """True while some piece that can cross the river (pawn, rook, knight, cannon) is left."""
    return any(piece != EMPTY and kind(piece) in "prnc" for piece in board)


def engine_square(square):
    row, column = divmod(square, 9)
    return "abcdefghi"[column] + str(10 - row)


def engine_move(source, target):
    return engine_square(source) + engine_square(target)


def parse_engine_move(text):
    """(source, target) of an engine move such as "h3e3" or "b10c8"; None for anything else."""
    text = text.strip()
    cuts = [i for i in range(1, len(text)) if text[i].isalpha()]
    if len(cuts) != 1:
        return None
    squares = []
    for part in (text[:cuts[0]], text[cuts[0]:]):
        if len(part) < 2 or part[0] not in "abcdefghi" or not part[1:].isdigit() or not 1 <= int(part[1:]) <= 10:
            return None
        squares.append((10 - int(part[1:])) * 9 + "abcdefghi".index(part[0]))
    return squares[0], squares[1]
