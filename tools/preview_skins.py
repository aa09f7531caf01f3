#!/usr/bin/python3
"""Composes preview sheets of the skins made by tools/make_skins.py, to look at every image at 1:1.

Usage: /usr/bin/python3 tools/preview_skins.py [output folder]   (default: build/skin-preview)
For each skin it writes <skin>-board-large.png and <skin>-board-small.png (the board with the pieces set up and
last-move marks, placed exactly as the client places them: a piece's top-left corner at its square's centre minus
half the piece size, colour-keyed pictures copied without their key colour) and <skin>-sheet.png (every image of
the skin folder on a checkerboard, with its name and size).
"""
import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SKINS = os.path.join(ROOT, "resources", "skins")
LAYOUTS = {
    "large": dict(pitch=62, x0=42, y0=41, y5=354, piece=55, board="qplarge.png", sheet="xqlarge.png",
                  dest="border1.png", orig="border3.png"),
    "small": dict(pitch=43, x0=40, y0=42, y5=260, piece=41, board="qpsmall.png", sheet="xqsmall.png",
                  dest="border2.png", orig="border4.png"),
}
# (row, column, piece type) of the opening position, Red (types 0-6) at the bottom.
BACK = [3, 2, 4, 5, 6, 5, 4, 2, 3]


def setup():
    pieces = []
    for c, t in enumerate(BACK):
        pieces += [(9, c, t), (0, c, t + 7)]
    for c in (1, 7):
        pieces += [(7, c, 1), (2, c, 8)]
    for c in (0, 2, 4, 6, 8):
        pieces += [(6, c, 0), (3, c, 7)]
    return pieces


def keyed(img, key):
    """An RGBA copy in which the key colour is transparent and every other pixel opaque."""
    arr = np.asarray(img.convert("RGB")).copy()
    alpha = np.where(np.all(arr == np.asarray(key, np.uint8), axis=2), 0, 255).astype(np.uint8)
    return Image.fromarray(np.dstack([arr, alpha]), "RGBA")


def centre(lay, row, col):
    x = col * lay["pitch"] + lay["x0"]
    y = row * lay["pitch"] + lay["y0"] if row <= 4 else (row - 5) * lay["pitch"] + lay["y5"]
    return x, y


def board_preview(folder, lay):
    board = keyed(Image.open(os.path.join(folder, lay["board"])), (255, 0, 255))
    sheet = keyed(Image.open(os.path.join(folder, lay["sheet"])), (255, 0, 255))
    pw = lay["piece"]
    half = (pw + 1) // 2
    out = Image.new("RGBA", board.size, (0, 0, 0, 255))
    out.alpha_composite(board)
    # A knight has moved from (9, 1) to (7, 2): draw the position after that move with both marks.
    pieces = [p for p in setup() if (p[0], p[1]) != (9, 1)] + [(7, 2, 2)]
    for row, col, t in pieces:
        x, y = centre(lay, row, col)
        out.alpha_composite(sheet.crop((t * pw, 0, t * pw + pw, pw)), (x - half, y - half))
    for (row, col), name in (((7, 2), lay["dest"]), ((9, 1), lay["orig"])):
        x, y = centre(lay, row, col)
        mark = Image.open(os.path.join(folder, name)).convert("RGBA").crop((0, 0, pw, pw))
        out.alpha_composite(mark, (x - half, y - half))
    return out


def table_preview(folder, skins_root):
    """The table view of a 1000 x 700 client as the client lays it out: cloth, player column with portraits,
    marks, clocks and names, the large board with pieces, and the waiting strip."""
    cw, ch = 1000, 700
    out = Image.open(os.path.join(folder, "tablecloth.jpg")).convert("RGBA").resize((cw, ch), Image.LANCZOS)
    board_left = cw - 575 - (cw - 575 - 160) // 3
    board_top = ch // 2 - 638 // 2
    col_left, col_top = board_left // 2 - 80, ch // 2 - 232
    bk = Image.open(os.path.join(folder, "playerbk.png")).convert("RGBA")
    out.alpha_composite(bk, (col_left, max(0, col_top)))
    digit = keyed(Image.open(os.path.join(folder, "digit.png")), (255, 0, 255))
    shuai = keyed(Image.open(os.path.join(folder, "shuai.png")), (0, 255, 0))
    ready = keyed(Image.open(os.path.join(folder, "ready.png")), (255, 0, 255))
    name_font = ImageFont.truetype("/usr/share/fonts/truetype/arphic/ukai.ttc", 16)
    d = ImageDraw.Draw(out)
    for side, (ptop, fig, name, total, count) in enumerate(((27, "female.png", "对面的棋手", 1195, 25),
                                                            (239, "male.png", "我自己", 1530, 8))):
        panel_left, panel_top = col_left + 6, col_top + ptop
        portrait = (col_left + 11, col_top + ptop + 1, col_left + 112, col_top + ptop + 121)
        figure = Image.open(os.path.join(skins_root, "image", fig)).convert("RGBA")
        alpha = np.asarray(figure.getchannel("A"))
        rows = np.nonzero((alpha & 1).any(axis=1))[0]
        offset = max(0, rows[0]) if len(rows) else 0
        crop = figure.crop((17, offset, 17 + 101, offset + 120))
        out.alpha_composite(crop, portrait[:2])
        if side == 0:
            out.alpha_composite(ready, portrait[:2])
        else:
            out.alpha_composite(shuai.crop((0, 0, 32, 32)), (panel_left + 111, panel_top + 24))
        bottom = panel_top + 120
        d.text((panel_left + 8, bottom + 10), name, font=name_font, fill=(74, 65, 17, 255))
        mm, ss = (total // 60) % 60, total % 60
        for ch_, dx in zip("%02d%02d" % (mm, ss), (0, 15, 41, 55)):
            k = int(ch_)
            out.alpha_composite(digit.crop((14 * k, 0, 14 * k + 14, 15)), (panel_left + 57 + dx, bottom + 32))
        text = "%d" % count
        offs = (12, 27, 42) if count >= 100 else ((27,) if count < 10 else (19, 34))
        for ch_, dx in zip(text, offs):
            k = int(ch_)
            out.alpha_composite(digit.crop((14 * k, 0, 14 * k + 14, 15)), (panel_left + 57 + dx, bottom + 54))
    board = board_preview(folder, LAYOUTS["large"])
    out.alpha_composite(board, (board_left, board_top))
    wait = Image.open(os.path.join(skins_root, "skin1", "WaitArrangeTable.png")).convert("RGBA").crop((0, 0, 265, 28))
    out.alpha_composite(wait, (board_left + 575 // 2 - 137, board_top + 638 * 3 // 4 - 14))
    return out


def checker(size, cell=8):
    w, h = size
    yy, xx = np.mgrid[0:h, 0:w]
    v = np.where(((xx // cell) + (yy // cell)) % 2 == 0, 200, 160).astype(np.uint8)
    return Image.fromarray(np.dstack([v, v, v, np.full_like(v, 255)]), "RGBA")


def contact_sheet(folder):
    names = sorted(n for n in os.listdir(folder) if n.lower().endswith((".png", ".bmp", ".jpg")))
    label_font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 12)
    tiles = []
    for n in names:
        img = Image.open(os.path.join(folder, n))
        img.load()
        size = img.size
        if img.mode != "RGBA":
            img = img.convert("RGB")
            arr = np.asarray(img)
            for key in ((255, 0, 255), (0, 255, 0)):
                if np.any(np.all(arr == np.asarray(key, np.uint8), axis=2)) and n.lower() not in ("tablecloth.jpg",):
                    img = keyed(img, key)
                    break
            img = img.convert("RGBA")
        if max(size) > 700:
            img = img.resize((size[0] // 2, size[1] // 2), Image.LANCZOS)
        tiles.append((n, size, img))
    width = 1300
    x = y = 10
    row_h = 0
    placed = []
    for n, size, img in tiles:
        if x + img.width + 10 > width and x > 10:
            x, y = 10, y + row_h + 24
            row_h = 0
        placed.append((x, y, n, size, img))
        x += max(img.width, 120) + 14
        row_h = max(row_h, img.height)
    out = Image.new("RGBA", (width, y + row_h + 34), (60, 60, 60, 255))
    d = ImageDraw.Draw(out)
    for x, y, n, size, img in placed:
        out.alpha_composite(checker(img.size), (x, y + 16))
        out.alpha_composite(img, (x, y + 16))
        d.text((x, y), f"{n} {size[0]}x{size[1]}", font=label_font, fill=(255, 255, 255, 255))
    return out


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "skin-preview")
    os.makedirs(target, exist_ok=True)
    for skin in sorted(os.listdir(SKINS)):
        folder = os.path.join(SKINS, skin)
        if not os.path.isfile(os.path.join(folder, "skin.ini")) and skin != "skin1" and skin != "skin2":
            continue
        for kind, lay in LAYOUTS.items():
            if os.path.exists(os.path.join(folder, lay["board"])):
                board_preview(folder, lay).save(os.path.join(target, f"{skin}-board-{kind}.png"))
        contact_sheet(folder).save(os.path.join(target, f"{skin}-sheet.png"))
        if os.path.exists(os.path.join(folder, "tablecloth.jpg")):
            table_preview(folder, SKINS).save(os.path.join(target, f"{skin}-table.png"))


if __name__ == "__main__":
    main()
