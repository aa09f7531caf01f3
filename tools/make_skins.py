#!/usr/bin/python3
"""Draws the client's own skins: every image of resources/skins/<skin>/ and its skin.ini, the default figures of
resources/skins/image/ and the window icons of resources/icons/.

Run from anywhere with Debian's Python (python3-pil, python3-numpy): /usr/bin/python3 tools/make_skins.py
The output is deterministic (fixed noise seeds), so a run without changes leaves the files as they were.
docs/skins.md lists the files, their sizes and how the client draws them.

Geometry the drawing code relies on (see docs/skins.md):
- Board images: the square of column c, row r has its centre pixel at (x0 + c * pitch, y) as the client computes
  it; the client draws a piece picture with its top-left corner at centre - half (half = (size + 1) / 2), so the
  middle of the piece picture falls on the pixel just left of and above that centre. Lines are therefore drawn
  centred on that pixel (column x - 1, row y - 1), so a piece sits exactly on its crossing.
- Images drawn with a colour key (boards, piece sheets, digits, marks of the player column) are opaque pictures
  whose transparent pixels hold the key colour; their smoothed edges are blended against the colour of what they
  are drawn on, because a colour-keyed copy knows no partial transparency.
"""
import math
import os
import struct

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "resources", "skins")
ICONS = os.path.join(ROOT, "resources", "icons")

KAI = "/usr/share/fonts/truetype/arphic/ukai.ttc"  # AR PL UKai CN is face 0: a brush-like regular script
HEI = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
SANS_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

MAGENTA = (255, 0, 255)
GREEN = (0, 255, 0)
SS = 4  # supersampling factor of everything drawn smooth

# Board layouts: image size, pitch, centre of column 0, centre of rows 0 and 5, piece size.
LAYOUTS = {
    "large": dict(w=575, h=638, pitch=62, x0=42, y0=41, y5=354, piece=55),
    "small": dict(w=422, h=471, pitch=43, x0=40, y0=42, y5=260, piece=41),
}

# Piece types in sheet order: pawn, cannon, knight, rook, elephant, advisor, king; red then black.
RED_NAMES = "兵炮马车相仕帅"
BLACK_NAMES = "卒炮马车象士将"

SKINS = {
    "skin1": dict(
        name="经典木纹",
        seed=11,
        wood_dark=(176, 122, 62), wood_light=(226, 178, 110), wood_avg=(206, 154, 88),
        grain=1.0,
        line=(62, 34, 16), river_text=(92, 50, 22),
        frame_light=(240, 205, 150), frame_dark=(120, 76, 36),
        piece_face=(246, 226, 186), piece_face_dark=(222, 190, 136), piece_edge=(150, 100, 50),
        piece_side=(196, 150, 92),
        red=(182, 28, 24), black=(30, 26, 24),
        mark_dest=(214, 40, 30), mark_orig=(214, 40, 30),
        cloth=(34, 82, 60), cloth_dark=(16, 44, 32),
        panel=(58, 36, 22), panel_light=(122, 82, 48), panel_edge=(214, 170, 104), panel_text=(238, 220, 180),
        clock_bg=(26, 18, 12), digit=(255, 196, 92),
        card=(246, 234, 206), well_top=(226, 214, 186), well_bottom=(196, 170, 128), seat=(232, 210, 160),
        label=(92, 56, 28),
        accent=(196, 44, 32), accent2=(46, 110, 170),
        operate=(120, 80, 46), operate_light=(146, 102, 62),
        splitter=(92, 60, 34), splitter_light=(140, 98, 58),
        button_top=(150, 42, 32), button_bottom=(112, 24, 18), button_text=(255, 236, 200),
        button_edge=(226, 176, 104),
        wait_fg=(46, 70, 26), wait_bg=(115, 148, 66), table_color=(120, 80, 46),
        palette=dict(Window=(236, 226, 206), WindowText=(40, 28, 18), Base=(252, 248, 238),
                     AlternateBase=(244, 236, 220), Text=(40, 28, 18), Button=(226, 212, 186),
                     ButtonText=(40, 28, 18), Highlight=(170, 56, 36), HighlightedText=(255, 255, 255),
                     ToolTipBase=(255, 248, 220), ToolTipText=(40, 28, 18)),
        frame=dict(LeftOut=(120, 80, 46), LeftIn=(58, 36, 22), RightIn=(214, 170, 104),
                   RightOut=(240, 205, 150)),
    ),
    "skin2": dict(
        name="青玉石板",
        seed=23,
        wood_dark=(44, 58, 62), wood_light=(78, 96, 100), wood_avg=(60, 76, 80),
        grain=0.0,
        line=(170, 214, 196), river_text=(150, 200, 180),
        frame_light=(110, 132, 136), frame_dark=(24, 32, 36),
        piece_face=(236, 240, 230), piece_face_dark=(196, 210, 200), piece_edge=(96, 120, 112),
        piece_side=(150, 170, 160),
        red=(176, 30, 42), black=(20, 62, 66),
        mark_dest=(255, 196, 64), mark_orig=(255, 196, 64),
        cloth=(30, 36, 46), cloth_dark=(14, 16, 22),
        panel=(26, 38, 42), panel_light=(56, 78, 82), panel_edge=(120, 190, 168), panel_text=(214, 236, 226),
        clock_bg=(10, 16, 18), digit=(120, 236, 200),
        card=(220, 230, 224), well_top=(196, 212, 206), well_bottom=(150, 172, 166), seat=(186, 206, 198),
        label=(30, 60, 58),
        accent=(40, 150, 120), accent2=(210, 160, 60),
        operate=(40, 54, 58), operate_light=(54, 70, 74),
        splitter=(30, 42, 46), splitter_light=(70, 96, 100),
        button_top=(40, 110, 96), button_bottom=(22, 70, 62), button_text=(226, 248, 238),
        button_edge=(120, 190, 168),
        wait_fg=(20, 62, 66), wait_bg=(120, 190, 168), table_color=(40, 54, 58),
        # Windows stay light: the client writes many texts in fixed dark colours (chat lines, names).
        palette=dict(Window=(222, 230, 228), WindowText=(24, 40, 40), Base=(248, 251, 250),
                     AlternateBase=(232, 240, 238), Text=(24, 40, 40), Button=(204, 220, 215),
                     ButtonText=(24, 40, 40), Highlight=(36, 128, 108), HighlightedText=(255, 255, 255),
                     ToolTipBase=(240, 248, 244), ToolTipText=(24, 40, 40)),
        frame=dict(LeftOut=(40, 54, 58), LeftIn=(14, 20, 22), RightIn=(70, 96, 100), RightOut=(120, 190, 168)),
    ),
}


# ---------------------------------------------------------------------------------------------------------------
# helpers


def font(path, size, index=0):
    return ImageFont.truetype(path, size, index=index)


def smooth_noise(rng, w, h, cells_x, cells_y):
    """Noise in [-1, 1], smooth over cells of w / cells_x by h / cells_y pixels (bicubic upscaling)."""
    cells_x, cells_y = max(2, int(cells_x)), max(2, int(cells_y))
    small = rng.random((cells_y, cells_x)).astype(np.float32)
    img = Image.fromarray((small * 255).astype(np.uint8), "L").resize((w, h), Image.BICUBIC)
    return np.asarray(img, dtype=np.float32) / 127.5 - 1.0


def lerp_colour(a, b, t):
    """Per-pixel blend of two colours; t is an array in [0, 1]."""
    t = np.clip(t, 0.0, 1.0)[..., None]
    return np.asarray(a, np.float32) * (1 - t) + np.asarray(b, np.float32) * t


def to_image(arr):
    return Image.fromarray(np.clip(arr + 0.5, 0, 255).astype(np.uint8), "RGB")


def wood(w, h, skin, seed, vignette=0.0):
    """A board surface: wood with horizontal grain, or (grain 0) polished stone."""
    rng = np.random.default_rng(seed)
    yy = np.arange(h, dtype=np.float32)[:, None].repeat(w, 1)
    if skin["grain"] > 0:
        # Flat-sawn grain: growth rings cut at a shallow angle give long, slowly bending bands along x,
        # with fine fibres running the same way.
        warp = smooth_noise(rng, w, h, w / 260, h / 90) * 30 + smooth_noise(rng, w, h, w / 70, h / 40) * 3
        phase = (yy + warp) * (2 * math.pi / 31.0)
        rings = np.sin(phase + 0.8 * np.sin(phase * 0.37))
        rings = np.clip(rings, -1, 1) ** 3
        fibres = smooth_noise(rng, w, h, w / 120, h / 1.3) * 0.65 + smooth_noise(rng, w, h, w / 30, h / 1.1) * 0.35
        broad = smooth_noise(rng, w, h, 3, 4)
        t = 0.55 + 0.13 * rings + 0.16 * fibres + 0.09 * broad
    else:
        veins = np.abs(smooth_noise(rng, w, h, w / 80, h / 80) + 0.6 * smooth_noise(rng, w, h, w / 30, h / 30))
        veins = np.clip(1.0 - veins * 3.0, 0, 1) ** 3
        mottling = smooth_noise(rng, w, h, w / 50, h / 50) * 0.5 + smooth_noise(rng, w, h, w / 12, h / 12) * 0.5
        fine = rng.random((h, w)).astype(np.float32) - 0.5
        t = 0.45 + 0.16 * mottling + 0.22 * veins + 0.05 * fine
    arr = lerp_colour(skin["wood_dark"], skin["wood_light"], t)
    if vignette:
        xx = np.arange(w, dtype=np.float32)[None, :].repeat(h, 0)
        d = np.sqrt(((xx - w / 2) / (w / 2)) ** 2 + ((yy - h / 2) / (h / 2)) ** 2)
        arr *= (1.0 - vignette * np.clip(d - 0.55, 0, 1) ** 2)[..., None]
    return to_image(arr)


def down(img, size):
    """A supersampled layer brought down to its final size."""
    return img.resize(size, Image.LANCZOS)


def key_out(layer, background, key, threshold=40):
    """Flattens an RGBA picture for colour-keyed drawing: pixels of little coverage take the key colour; the
    others are blended over the colour they will be drawn on and become opaque."""
    base = Image.new("RGB", layer.size, background)
    base.paste(layer, (0, 0), layer)
    alpha = np.asarray(layer.getchannel("A"))
    arr = np.asarray(base).copy()
    arr[alpha < threshold] = key
    # Keep the key colour for the key only: a drawn pixel that happens to equal it moves by one step.
    drawn = alpha >= threshold
    same = drawn & np.all(arr == np.asarray(key, np.uint8), axis=2)
    arr[same, 1] = np.where(arr[same, 1] < 255, arr[same, 1] + 1, arr[same, 1] - 1)
    return Image.fromarray(arr, "RGB")


def text_centred(draw, centre, text, fnt, fill, **kw):
    """Draws text with its ink box centred on centre (x, y)."""
    box_kw = {k: v for k, v in kw.items() if k != "stroke_fill"}
    l, t, r, b = draw.textbbox((0, 0), text, font=fnt, **box_kw)
    draw.text((centre[0] - (l + r) / 2, centre[1] - (t + b) / 2), text, font=fnt, fill=fill, **kw)


def save_png(img, path):
    img.save(path, "PNG", optimize=True)


def save_bmp(img, path):
    img.convert("RGB").save(path, "BMP")


def rounded_mask(size, radius, scale=SS):
    w, h = size
    m = Image.new("L", (w * scale, h * scale), 0)
    ImageDraw.Draw(m).rounded_rectangle((0, 0, w * scale - 1, h * scale - 1), radius * scale, fill=255)
    return down(m, size)


def vertical_gradient(size, top, bottom):
    w, h = size
    t = np.linspace(0, 1, h, dtype=np.float32)[:, None].repeat(w, 1)
    return to_image(lerp_colour(top, bottom, t))


# ---------------------------------------------------------------------------------------------------------------
# board


def board_point(lay, c, r):
    """Continuous coordinates of the middle of the pixel the piece picture is centred on."""
    x = lay["x0"] + c * lay["pitch"]
    y = lay["y0"] + r * lay["pitch"] if r <= 4 else lay["y5"] + (r - 5) * lay["pitch"]
    return x - 0.5, y - 0.5


def draw_board(kind, skin, seed):
    lay = LAYOUTS[kind]
    w, h = lay["w"], lay["h"]
    large = kind == "large"
    img = wood(w, h, skin, seed, vignette=0.25)

    # Bevel of the board's edge: light top-left, dark bottom-right.
    edge = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    ed = ImageDraw.Draw(edge)
    bevel = 3 if large else 2
    for i in range(bevel):
        a = 110 - i * 30
        ed.line([(i, h - 1 - i), (i, i), (w - 1 - i, i)], fill=skin["frame_light"] + (a,))
        ed.line([(i + 1, h - 1 - i), (w - 1 - i, h - 1 - i), (w - 1 - i, i + 1)], fill=skin["frame_dark"] + (a + 40,))
    img.paste(edge, (0, 0), edge)

    line = skin["line"]
    lw = 3 if large else 1  # odd widths keep the line centred on the crossing pixel
    lay_px = lambda c, r: tuple(int(v + 0.5) for v in board_point(lay, c, r))  # noqa: E731  (pixel index + 1)

    # Smooth elements (diagonals, marks, river text, outer frame shadow) on a supersampled layer.
    big = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
    bd = ImageDraw.Draw(big)

    def S(p):
        return (p[0] * SS, p[1] * SS)

    # Palace diagonals.
    for r0 in (0, 7):
        for (c1, r1, c2, r2) in ((3, r0, 5, r0 + 2), (5, r0, 3, r0 + 2)):
            bd.line([S(board_point(lay, c1, r1)), S(board_point(lay, c2, r2))], fill=line + (255,), width=lw * SS)

    # Position marks at the cannon and soldier points: four small corners around the crossing.
    gap, arm, mw = (5, 11, 3) if large else (3, 8, 1)
    points = [(1, 2), (7, 2), (1, 7), (7, 7)] + [(c, r) for r in (3, 6) for c in (0, 2, 4, 6, 8)]
    for c, r in points:
        cx, cy = board_point(lay, c, r)
        for sx in (-1, 1):
            if (c == 0 and sx < 0) or (c == 8 and sx > 0):
                continue
            for sy in (-1, 1):
                ox = cx + sx * (gap + lw / 2 + mw / 2)
                oy = cy + sy * (gap + lw / 2 + mw / 2)
                bd.line([S((ox + sx * arm, oy)), S((ox, oy)), S((ox, oy + sy * arm))], fill=line + (255,),
                        width=mw * SS, joint="curve")

    # River text.
    river_top = board_point(lay, 0, 4)[1]
    river_bottom = board_point(lay, 0, 5)[1]
    ry = (river_top + river_bottom) / 2
    size = (44 if large else 31) * SS
    kai = font(KAI, size)
    for text, c_mid in (("楚  河", 2), ("汉  界", 6)):
        cx = board_point(lay, c_mid, 0)[0]
        glyphs = [g for g in text.split(" ") if g]
        spacing = lay["pitch"] * 1.1
        for i, g in enumerate(glyphs):
            gx = cx + (i - (len(glyphs) - 1) / 2) * spacing
            # cut into the board: a light lower edge under the ink
            text_centred(bd, S((gx + 0.8, ry + 1.0)), g, kai, skin["frame_light"] + (120,))
            text_centred(bd, S((gx, ry)), g, kai, skin["river_text"] + (235,))
    img.paste(down(big, (w, h)), (0, 0), down(big, (w, h)))

    # Crisp straight lines, pixel-aligned.
    d = ImageDraw.Draw(img)
    half_lw = lw // 2

    def hline(x1, x2, y, width=lw):
        d.rectangle((x1 - width // 2, y - width // 2, x2 + width // 2, y + (width - 1) // 2 + 0 * width), fill=line)

    def vline(x, y1, y2, width=lw):
        d.rectangle((x - width // 2, y1 - width // 2, x + (width - 1) // 2 + 0 * width, y2 + width // 2), fill=line)

    left, top = lay_px(0, 0)
    right, bottom = lay_px(8, 9)
    left, top, right, bottom = left - 1, top - 1, right - 1, bottom - 1  # the crossing pixel
    for r in range(10):
        y = lay_px(0, r)[1] - 1
        d.rectangle((left - half_lw, y - half_lw, right + half_lw, y + half_lw), fill=line)
    for c in range(9):
        x = lay_px(c, 0)[0] - 1
        if c in (0, 8):
            d.rectangle((x - half_lw, top - half_lw, x + half_lw, bottom + half_lw), fill=line)
        else:
            y4 = lay_px(0, 4)[1] - 1
            y5 = lay_px(0, 5)[1] - 1
            d.rectangle((x - half_lw, top - half_lw, x + half_lw, y4 + half_lw), fill=line)
            d.rectangle((x - half_lw, y5 - half_lw, x + half_lw, bottom + half_lw), fill=line)

    # Outer frame: a heavier line a little outside the grid.
    off, fw = (9, 5) if large else (6, 3)
    d.rectangle((left - off - fw + 1, top - off - fw + 1, right + off + fw - 1, top - off), fill=line)
    d.rectangle((left - off - fw + 1, bottom + off, right + off + fw - 1, bottom + off + fw - 1), fill=line)
    d.rectangle((left - off - fw + 1, top - off - fw + 1, left - off, bottom + off + fw - 1), fill=line)
    d.rectangle((right + off, top - off - fw + 1, right + off + fw - 1, bottom + off + fw - 1), fill=line)
    return img


# ---------------------------------------------------------------------------------------------------------------
# pieces


def piece_layer(size, skin, red, name):
    """One piece on a transparent supersampled layer of size x size (final pixels) times SS."""
    n = size * SS
    layer = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    c = n / 2  # the middle of the cell
    R = (size / 2 - 2.0) * SS
    # Shadow below right.
    sh = Image.new("L", (n, n), 0)
    ImageDraw.Draw(sh).ellipse((c - R + 0.8 * SS, c - R + 1.6 * SS, c + R + 0.8 * SS, c + R + 1.6 * SS), fill=150)
    sh = sh.filter(ImageFilter.GaussianBlur(1.2 * SS))
    layer.paste(Image.new("RGBA", (n, n), (0, 0, 0, 255)), (0, 0), sh)

    # Body: a side band (the piece's thickness) under a domed face.
    face = np.zeros((n, n, 4), np.float32)
    yy, xx = np.mgrid[0:n, 0:n].astype(np.float32) + 0.5
    dist = np.sqrt((xx - c) ** 2 + (yy - c) ** 2) / R
    # light from the top left
    lx, ly = (xx - c) / R, (yy - c) / R
    shade = np.clip(0.55 - 0.35 * lx - 0.45 * ly, 0, 1)
    col = lerp_colour(skin["piece_face_dark"], skin["piece_face"], shade * 0.8 + 0.2 * (1 - dist))
    face[..., :3] = col
    inside = np.clip((1.0 - dist) * R / SS * 1.0 + 0.0, 0, 1)  # soft inside the disc at final scale
    face[..., 3] = np.clip((1.0 - dist) * R, 0, 1) * 255
    # the rim: darker towards the edge
    # the piece's side: a band round the face, lit from the top left, with a thin dark edge
    band = np.clip((dist - 0.84) / 0.05, 0, 1)
    side_shade = np.clip(0.5 - 0.5 * (lx + ly) / 1.414, 0, 1)
    side = lerp_colour(skin["piece_edge"], skin["piece_side"], side_shade)
    face[..., :3] = face[..., :3] * (1 - band[..., None]) + side * band[..., None]
    edge = np.clip((dist - 0.95) / 0.05, 0, 1)[..., None] * 0.6
    face[..., :3] = face[..., :3] * (1 - edge) + np.asarray(skin["piece_edge"], np.float32) * 0.6 * edge
    del inside
    body = Image.fromarray(np.clip(face, 0, 255).astype(np.uint8), "RGBA")
    layer.alpha_composite(body)

    d = ImageDraw.Draw(layer)
    ink = skin["red"] if red else skin["black"]
    # Engraved ring: a dark groove with a light lip below it.
    rr = R * 0.80
    g = max(1.0, size / 40.0) * SS
    d.ellipse((c - rr + 0.35 * g, c - rr + 0.5 * g, c + rr + 0.35 * g, c + rr + 0.5 * g), outline=(255, 250, 235, 150),
              width=int(g))
    d.ellipse((c - rr, c - rr, c + rr, c + rr), outline=ink + (235,), width=int(g))

    # The character, engraved: a light offset copy below right, then the ink.
    fnt = font(KAI, int(size * 0.66 * SS))
    stroke = max(1, int(size / 55.0 * 0.6 * SS))
    text_centred(d, (c + 0.35 * g, c + 0.45 * g), name, fnt, (255, 250, 235, 120), stroke_width=stroke,
                 stroke_fill=(255, 250, 235, 120))
    text_centred(d, (c, c), name, fnt, ink + (255,), stroke_width=stroke, stroke_fill=ink + (255,))
    return layer


def piece_sheet(kind, skin):
    size = LAYOUTS[kind]["piece"]
    sheet = Image.new("RGB", (size * 14, size), MAGENTA)
    for t in range(14):
        red = t < 7
        name = (RED_NAMES if red else BLACK_NAMES)[t % 7]
        cell = down(piece_layer(size, skin, red, name), (size, size))
        sheet.paste(key_out(cell, skin["wood_avg"], MAGENTA, threshold=24), (t * size, 0))
    return sheet


# ---------------------------------------------------------------------------------------------------------------
# last-move marks (PNG with alpha)


def move_mark(size, colour, origin):
    n = size * SS
    layer = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    c = n / 2
    if origin:
        # The square a piece left: a small ring with a soft dot.
        r = size * 0.16 * SS
        d.ellipse((c - r, c - r, c + r, c + r), fill=colour + (110,), outline=colour + (235,), width=int(1.6 * SS))
    else:
        # The square a piece reached: four corner brackets around the piece.
        m = 1.2 * SS
        arm = size * 0.26 * SS
        wdt = max(2, round(size / 22)) * SS
        for sx, sy in ((0, 0), (1, 0), (0, 1), (1, 1)):
            x = m + wdt / 2 if sx == 0 else n - m - wdt / 2
            y = m + wdt / 2 if sy == 0 else n - m - wdt / 2
            dx = arm if sx == 0 else -arm
            dy = arm if sy == 0 else -arm
            d.line([(x + dx, y), (x, y), (x, y + dy)], fill=colour + (240,), width=int(wdt), joint="curve")
    return down(layer, (size, size))


# ---------------------------------------------------------------------------------------------------------------
# player column, clocks and marks


COLUMN_W, COLUMN_H = 160, 464 + 130


def player_background(skin, ranked):
    """The column behind both player panels (160 x 594), in column coordinates. The client writes the names in a
    dark colour (74, 65, 17) at (14, panel bottom + 10), so the cards are light where the names go."""
    w, h = COLUMN_W, COLUMN_H
    n = SS
    layer = Image.new("RGBA", (w * n, h * n), (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    # ranked rooms: gold cards edged in lacquer red
    edge = (168, 38, 30) if ranked else skin["panel_edge"]
    card_fill = (252, 236, 186) if ranked else skin["card"]
    for top in (27, 239):
        card = (2, top - 12, w - 3, top + 120 + 76)
        # a soft shadow under the card
        d.rounded_rectangle(tuple(v * n for v in (card[0] + 1, card[1] + 2, card[2] + 1, card[3] + 2)), 10 * n,
                            fill=(0, 0, 0, 70))
        d.rounded_rectangle(tuple(v * n for v in card), 10 * n, fill=card_fill + (255,), outline=edge + (255,),
                            width=2 * n)
        # portrait well (portrait 11..112 x top+1..top+121)
        well = Image.new("RGBA", (104 * n, 124 * n))
        well.paste(vertical_gradient((104 * n, 124 * n), skin["well_top"], skin["well_bottom"]).convert("RGBA"))
        mask = Image.new("L", well.size, 0)
        ImageDraw.Draw(mask).rounded_rectangle((0, 0, 104 * n - 1, 124 * n - 1), 4 * n, fill=255)
        layer.paste(well, (9 * n, (top - 1) * n), mask)
        d.rounded_rectangle((9 * n, (top - 1) * n, 113 * n, (top + 123) * n), 4 * n, outline=edge + (255,),
                            width=1 * n)
        # clock recesses: total at (63, top+152), countdown at (63, top+174), 70 x 15
        for cy in (top + 152, top + 174):
            d.rounded_rectangle((59 * n, (cy - 3) * n, 137 * n, (cy + 17) * n), 4 * n, fill=skin["clock_bg"] + (255,),
                                outline=edge + (255,), width=1 * n)
        # turn mark seat (117, top+24) 32 x 32
        d.ellipse((116 * n, (top + 23) * n, 150 * n, (top + 57) * n), fill=skin["seat"] + (255,),
                  outline=edge + (255,), width=1 * n)
    lay = down(layer, (w, h))
    # labels and the colon of the total clock, at final scale for crisp small text
    d = ImageDraw.Draw(lay)
    hei = font(HEI, 12)
    for top in (27, 239):
        for cy, label in ((top + 152, "局时"), (top + 174, "读秒")):
            text_centred(d, (35, cy + 7), label, hei, skin["label"] + (255,))
        for dy in (4, 10):
            d.ellipse((97.5, top + 152 + dy - 1.5, 100.5, top + 152 + dy + 1.5), fill=skin["digit"] + (255,))
    return lay


def digits(skin):
    """Ten 14 x 15 cells "0" to "9", keyed magenta, smoothed against the clock's recess."""
    img = Image.new("RGB", (140, 15), MAGENTA)
    fnt = font(SANS_BOLD, 15 * SS)
    for dgt in range(10):
        layer = Image.new("RGBA", (14 * SS, 15 * SS), (0, 0, 0, 0))
        d = ImageDraw.Draw(layer)
        text_centred(d, (7 * SS, 7.5 * SS), str(dgt), fnt, skin["digit"] + (255,))
        img.paste(key_out(down(layer, (14, 15)), skin["clock_bg"], MAGENTA, threshold=30), (dgt * 14, 0))
    return img


def turn_marks(skin):
    """"Shuai": red and black generals of 32 x 32, keyed green (the key of that picture)."""
    img = Image.new("RGB", (64, 32), GREEN)
    for i, (red, name) in enumerate(((True, "帅"), (False, "将"))):
        cell = down(piece_layer(32, skin, red, name), (32, 32))
        img.paste(key_out(cell, skin["seat"], GREEN, threshold=30), (i * 32, 0))
    return img


def ribbon(skin, colour, text):
    """A 30 x 40 ribbon with two characters, keyed magenta, smoothed against the top of the portrait well it is
    drawn on."""
    w, h = 30, 40
    layer = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    poly = [(1, 0), (29, 0), (29, 39), (15, 32), (1, 39)]
    d.polygon([(x * SS, y * SS) for x, y in poly], fill=colour + (255,))
    d.line([(3 * SS, 2 * SS), (27 * SS, 2 * SS)], fill=(255, 255, 255, 90), width=SS)
    fnt = font(HEI, 12 * SS)
    for i, ch in enumerate(text):
        text_centred(d, (15 * SS, (9 + i * 13) * SS), ch, fnt, (255, 255, 255, 255))
    return key_out(down(layer, (w, h)), skin["well_top"], MAGENTA, threshold=80)


# ---------------------------------------------------------------------------------------------------------------
# backgrounds


def cloth(w, h, skin, seed):
    """Woven table cloth: fine two-way weave over slow mottling, darker towards the corners."""
    rng = np.random.default_rng(seed)
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    weave = 0.5 * np.sin(xx * math.pi / 1.5) * np.sin(yy * math.pi / 1.5)
    threads = smooth_noise(rng, w, h, w / 2, h / 40) * 0.5 + smooth_noise(rng, w, h, w / 40, h / 2) * 0.5
    mottle = smooth_noise(rng, w, h, 6, 5)
    fine = rng.random((h, w)).astype(np.float32) - 0.5
    t = 0.62 + 0.05 * weave + 0.08 * threads + 0.10 * mottle + 0.06 * fine
    d = np.sqrt(((xx - w / 2) / (w / 2)) ** 2 + ((yy - h / 2) / (h / 2)) ** 2)
    t *= 1.0 - 0.45 * np.clip(d - 0.35, 0, 1) ** 1.5
    return to_image(lerp_colour(skin["cloth_dark"], skin["cloth"], t / 0.75))


def tile_texture(w, h, dark, light, seed, streak=True):
    """A seamless tile: noise made periodic by wrapping its cells, so copies line up in any direction."""
    rng = np.random.default_rng(seed)

    def periodic(cx, cy):
        cells = rng.random((cy, cx)).astype(np.float32)
        big = np.tile(cells, (3, 3))
        img = Image.fromarray((big * 255).astype(np.uint8), "L").resize((w * 3, h * 3), Image.BICUBIC)
        arr = np.asarray(img, np.float32)[h:2 * h, w:2 * w]
        return arr / 127.5 - 1

    if streak:
        t = 0.5 + 0.22 * periodic(4, max(2, h // 3)) + 0.12 * periodic(16, max(2, h // 2)) + 0.08 * periodic(2, 4)
    else:
        t = 0.5 + 0.2 * periodic(max(2, w // 8), max(2, h // 8)) + 0.1 * periodic(max(2, w // 2), max(2, h // 2))
    return to_image(lerp_colour(dark, light, t))


def wait_window_background(skin):
    """The wait window (about 310 x 68 at 96 dpi), stretched by the client: a light panel (its text is written in
    the window's dark text colour) with a thin frame."""
    w, h = 310, 68
    light = tuple(min(255, v + 8) for v in skin["card"])
    img = vertical_gradient((w, h), light, skin["well_top"])
    d = ImageDraw.Draw(img)
    d.rectangle((0, 0, w - 1, h - 1), outline=skin["panel_edge"])
    d.rectangle((1, 1, w - 2, h - 2), outline=(255, 255, 255))
    return img


def advert_background(skin, seed):
    """The advert pane's picture before a page has loaded: cloth with the game's name."""
    w, h = 300, 160
    img = cloth(w, h, skin, seed)
    layer = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    text_centred(d, (w / 2, h / 2 - 8), "中国象棋", font(KAI, 40), skin["panel_edge"] + (230,))
    text_centred(d, (w / 2, h / 2 + 30), "楚河汉界  棋逢对手", font(HEI, 13), skin["panel_text"] + (170,))
    img.paste(layer, (0, 0), layer)
    return img


def tool_strip_background(skin, seed):
    """The tool strip behind its four buttons (stretched over a strip about 50 high)."""
    w, h = 320, 50
    img = tile_texture(w, h, skin["operate"], skin["operate_light"], seed)
    d = ImageDraw.Draw(img)
    d.line([(0, 0), (w, 0)], fill=skin["frame_light"])
    d.line([(0, h - 1), (w, h - 1)], fill=skin["panel"])
    return img


def splitter_tiles(skin, seed):
    """Bar tiles; they vary only along the bar, because the bar's own position shifts the tile across it."""
    rng = np.random.default_rng(seed)
    along = smooth_noise(rng, 1, 64, 2, 12)[:, 0]
    col = lerp_colour(skin["splitter"], skin["splitter_light"], 0.45 + 0.2 * along)
    ver = Image.fromarray(np.clip(np.repeat(col[:, None, :], 5, 1) + 0.5, 0, 255).astype(np.uint8), "RGB")
    hor = ver.transpose(Image.TRANSPOSE)
    return ver, hor


def waiting_strip(skin):
    """"Waiting for a table", 274 x 28; the client reveals it up to x 245, 255, 265, 275 in turn, so the three dots
    appear one after the other."""
    w, h = 274, 28
    layer = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    d.rounded_rectangle((0, 0, 236 * SS, (h - 1) * SS), 13 * SS, fill=(0, 0, 0, 150))
    text_centred(d, (118 * SS, 14 * SS), "正在为您安排座位", font(HEI, 15 * SS), (255, 255, 255, 255))
    for i in range(3):
        x = 248 + i * 10
        d.ellipse(((x - 2.5) * SS, 16 * SS, (x + 2.5) * SS, 21 * SS), fill=(255, 255, 255, 255))
    return down(layer, (w, h))


def qr_card(skin):
    """The picture of the QR place (drawn into 193 x 263): a card for the operator's code, with an alpha plane
    that the client toggles to show and hide it."""
    w, h = 193, 263
    layer = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    d.rounded_rectangle((0, 0, (w - 1) * SS, (h - 1) * SS), 12 * SS, fill=(250, 246, 236, 250),
                        outline=skin["panel_edge"] + (255,), width=2 * SS)
    # a placeholder field where an operator's code goes
    m = 22
    d.rounded_rectangle((m * SS, m * SS, (w - m) * SS, (w - m) * SS), 6 * SS, outline=skin["panel"] + (255,),
                        width=2 * SS)
    text_centred(d, (w / 2 * SS, w / 2 * SS), "帅", font(KAI, 86 * SS), skin["red"] + (255,))
    text_centred(d, (w / 2 * SS, (w + 22) * SS), "扫码关注", font(HEI, 18 * SS), skin["panel"] + (255,))
    text_centred(d, (w / 2 * SS, (w + 48) * SS), "对弈消息 随时掌握", font(HEI, 12 * SS), skin["panel_light"] + (255,))
    return down(layer, (w, h))


def clouds(skin):
    """"fuyun": auspicious clouds, drawn into 121 x 75 places of the control pane."""
    w, h = 121, 75
    layer = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    colour = skin["panel_edge"] + (120,)
    for (cx, cy, r) in ((40, 44, 16), (62, 36, 20), (86, 44, 15), (28, 52, 10), (100, 52, 9)):
        d.ellipse(((cx - r) * SS, (cy - r) * SS, (cx + r) * SS, (cy + r) * SS), outline=colour, width=2 * SS)
        d.arc(((cx - r * 0.55) * SS, (cy - r * 0.55) * SS, (cx + r * 0.55) * SS, (cy + r * 0.55) * SS), 180, 360,
              fill=colour, width=2 * SS)
    d.line([(14 * SS, 62 * SS), (108 * SS, 62 * SS)], fill=colour, width=2 * SS)
    return down(layer, (w, h))


def ranked_logo(skin):
    """Ranked rooms: the emblem above the player column (drawn at its own size)."""
    w, h = 210, 150
    layer = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    gold, dark = (232, 190, 92), (120, 70, 20)
    d.ellipse((55 * SS, 10 * SS, 155 * SS, 110 * SS), fill=(150, 30, 24, 255), outline=gold + (255,), width=4 * SS)
    d.ellipse((65 * SS, 20 * SS, 145 * SS, 100 * SS), outline=gold + (200,), width=2 * SS)
    text_centred(d, (105 * SS, 60 * SS), "弈", font(KAI, 58 * SS), gold + (255,))
    d.rounded_rectangle((20 * SS, 104 * SS, 190 * SS, 140 * SS), 10 * SS, fill=dark + (240,), outline=gold + (255,),
                        width=2 * SS)
    text_centred(d, (105 * SS, 122 * SS), "排 位 赛", font(HEI, 20 * SS), gold + (255,))
    return down(layer, (w, h))


def level_ribbon():
    """Ranked rooms: the ribbon left of the portrait behind the vertical rank title (22 x 110)."""
    w, h = 22, 110
    layer = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    d.polygon([(0, 0), (w * SS, 0), (w * SS, h * SS), (w / 2 * SS, (h - 9) * SS), (0, h * SS)], fill=(168, 34, 28, 245))
    d.line([(2 * SS, 0), (2 * SS, (h - 2) * SS)], fill=(232, 190, 92, 255), width=SS)
    d.line([((w - 2) * SS, 0), ((w - 2) * SS, (h - 2) * SS)], fill=(232, 190, 92, 255), width=SS)
    return down(layer, (w, h))


# ---------------------------------------------------------------------------------------------------------------
# buttons of the control pane, the research dialog and the tool strip

# name, size, caption (text, or a drawn symbol: "first", "back", "forward", "last")
BUTTONS = [
    ("BtnReady", (89, 41), "开 始"),
    ("BtnUndo", (89, 41), "悔 棋"),
    ("BtnResearch", (89, 41), "研 究"),
    ("BtnDraw", (89, 41), "求 和"),
    ("BtnResign", (89, 41), "认 输"),
    ("BtnFirst", (37, 33), "first"),
    ("BtnBack", (37, 33), "back"),
    ("BtnForward", (37, 33), "forward"),
    ("BtnLast", (37, 33), "last"),
    ("BtnAutoPlay", (73, 33), "自动打谱"),
    ("BtnStopAuto", (73, 33), "停止打谱"),
    ("BtnTryPlay", (73, 33), "对局试下"),
    ("BtnEndTry", (73, 33), "结束试下"),
    ("BtnSync", (73, 33), "同步棋局"),
    ("BtnExitResearch", (73, 33), "退出研究"),
    ("BtnSettings", (55, 42), "设置"),
    ("BtnSave", (55, 42), "保存"),
    ("BtnOpen", (55, 42), "读谱"),
    ("BtnLeave", (55, 42), "退出"),
]


def button_cell(skin, size, caption, state):
    """One state of a button: 0 normal, 1 hover, 2 pressed, 3 disabled (PNG with alpha)."""
    w, h = size
    layer = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    top, bottom, text, edge = skin["button_top"], skin["button_bottom"], skin["button_text"], skin["button_edge"]
    if state == 1:
        top = tuple(min(255, int(v * 1.18 + 12)) for v in top)
        bottom = tuple(min(255, int(v * 1.18 + 12)) for v in bottom)
    elif state == 2:
        top, bottom = bottom, top
    elif state == 3:
        grey = lambda c: tuple(int(0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2]) for _ in range(3))  # noqa: E731
        top, bottom = [tuple(int(0.45 * v + 0.55 * 168) for v in grey(c)) for c in (top, bottom)]
        text, edge = (232, 232, 232), (150, 150, 150)
    radius = min(8, h // 4) * SS
    grad = vertical_gradient((w * SS, h * SS), top, bottom).convert("RGBA")
    mask = Image.new("L", (w * SS, h * SS), 0)
    ImageDraw.Draw(mask).rounded_rectangle((SS, SS, (w - 1) * SS - 1, (h - 1) * SS - 1), radius, fill=255)
    layer.paste(grad, (0, 0), mask)
    d.rounded_rectangle((SS, SS, (w - 1) * SS - 1, (h - 1) * SS - 1), radius, outline=edge + (255,), width=SS)
    if state != 2:
        d.line([(radius, 2.5 * SS), ((w - 1) * SS - radius, 2.5 * SS)], fill=(255, 255, 255, 70), width=SS)
    shift = SS if state == 2 else 0
    cx, cy = w / 2 * SS + shift, h / 2 * SS + shift
    if caption in ("first", "back", "forward", "last"):
        s = 6 * SS
        tri = lambda x, sign: [(x - sign * s, cy - s), (x - sign * s, cy + s), (x + sign * s * 0.7, cy)]  # noqa: E731
        if caption == "back":
            d.polygon(tri(cx + 1 * SS, -1), fill=text + (255,))
        elif caption == "forward":
            d.polygon(tri(cx - 1 * SS, 1), fill=text + (255,))
        elif caption == "first":
            d.polygon(tri(cx + 3 * SS, -1), fill=text + (255,))
            d.rectangle((cx - 8 * SS, cy - s, cx - 6 * SS, cy + s), fill=text + (255,))
        else:
            d.polygon(tri(cx - 3 * SS, 1), fill=text + (255,))
            d.rectangle((cx + 6 * SS, cy - s, cx + 8 * SS, cy + s), fill=text + (255,))
        return down(layer, size)
    out = down(layer, size)
    od = ImageDraw.Draw(out)
    fsize = 16 if h >= 40 and len(caption) <= 3 else 13
    fnt = font(HEI, fsize)
    tx, ty = w / 2 + (1 if state == 2 else 0), h / 2 + (1 if state == 2 else 0)
    text_centred(od, (tx, ty + 1), caption, fnt, (0, 0, 0, 90))
    text_centred(od, (tx, ty), caption, fnt, text + (255,))
    return out


def button_strip(skin, size, caption):
    w, h = size
    strip = Image.new("RGBA", (w * 4, h), (0, 0, 0, 0))
    for state in range(4):
        strip.paste(button_cell(skin, size, caption, state), (state * w, 0))
    return strip


# ---------------------------------------------------------------------------------------------------------------
# figures and icons


def figure(female):
    """A default full figure (135 x 270, alpha): a player in a robe, the head near the top so that the 120 rows the
    portrait shows hold head and shoulders."""
    w, h = 135, 270
    layer = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    S = lambda pts: [(x * SS, y * SS) for x, y in pts]  # noqa: E731
    skin_c, hair = (240, 204, 170), (40, 28, 24)
    robe, robe_dark = ((192, 64, 82), (140, 36, 56)) if female else ((52, 92, 140), (30, 58, 96))
    trim = (238, 214, 150)
    # robe: shoulders down to the hem
    d.polygon(S([(67, 70), (112, 92), (122, 150), (118, 262), (16, 262), (12, 150), (22, 92)]), fill=robe + (255,))
    d.polygon(S([(67, 74), (84, 92), (76, 262), (58, 262), (50, 92)]), fill=robe_dark + (255,))
    d.line(S([(52, 80), (67, 112), (82, 80)]), fill=trim + (255,), width=4 * SS, joint="curve")
    d.rectangle(S([(22, 150), (112, 160)]), fill=trim + (255,))
    # sleeves and hands
    d.polygon(S([(22, 92), (6, 170), (24, 176), (34, 112)]), fill=robe_dark + (255,))
    d.polygon(S([(112, 92), (128, 170), (110, 176), (100, 112)]), fill=robe_dark + (255,))
    d.ellipse(S([(8, 166), (26, 184)]), fill=skin_c + (255,))
    d.ellipse(S([(108, 166), (126, 184)]), fill=skin_c + (255,))
    # neck and head
    d.rectangle(S([(60, 56), (74, 76)]), fill=skin_c + (255,))
    if female:
        d.ellipse(S([(36, 6), (98, 74)]), fill=hair + (255,))
        d.polygon(S([(38, 40), (30, 96), (46, 92), (48, 50)]), fill=hair + (255,))
        d.polygon(S([(96, 40), (104, 96), (88, 92), (86, 50)]), fill=hair + (255,))
        d.ellipse(S([(44, 16), (90, 66)]), fill=skin_c + (255,))
        d.pieslice(S([(42, 10), (92, 52)]), 180, 360, fill=hair + (255,))
        d.ellipse(S([(54, 0), (80, 20)]), fill=hair + (255,))
        d.ellipse(S([(80, 8), (88, 16)]), fill=(214, 60, 70, 255))
    else:
        d.ellipse(S([(44, 14), (90, 66)]), fill=skin_c + (255,))
        d.pieslice(S([(42, 10), (92, 50)]), 180, 360, fill=hair + (255,))
        d.rounded_rectangle(S([(54, 0), (80, 18)]), 4 * SS, fill=hair + (255,))
    # face
    for ex in (58, 76):
        d.ellipse(S([(ex - 2.5, 38), (ex + 2.5, 44)]), fill=(40, 30, 30, 255))
    d.arc(S([(60, 46), (74, 56)]), 20, 160, fill=(170, 80, 70, 255), width=2 * SS)
    return down(layer, (w, h))


def face_button_icon():
    """Icon of the chat pane's face button: a smiling face, 20 x 20."""
    n = 20
    layer = Image.new("RGBA", (n * SS, n * SS), (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    d.ellipse((1 * SS, 1 * SS, 19 * SS, 19 * SS), fill=(252, 206, 64, 255), outline=(180, 120, 20, 255), width=SS)
    for ex in (7, 13):
        d.ellipse(((ex - 1.4) * SS, 6.5 * SS, (ex + 1.4) * SS, 9.5 * SS), fill=(70, 40, 10, 255))
    d.arc((5 * SS, 7 * SS, 15 * SS, 15.5 * SS), 25, 155, fill=(70, 40, 10, 255), width=int(1.4 * SS))
    return down(layer, (n, n))


def portrait_icon():
    """Fallback portrait of the player list, 32 x 32."""
    n = 32
    layer = Image.new("RGBA", (n * SS, n * SS), (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    d.rounded_rectangle((0, 0, n * SS - 1, n * SS - 1), 6 * SS, fill=(210, 198, 176, 255))
    d.ellipse((10 * SS, 5 * SS, 22 * SS, 17 * SS), fill=(120, 96, 70, 255))
    d.pieslice((4 * SS, 18 * SS, 28 * SS, 42 * SS), 180, 360, fill=(120, 96, 70, 255))
    return down(layer, (n, n))


def app_icon(skin, size):
    """The game's icon: a red general piece."""
    return down(piece_layer(size, skin, True, "帅"), (size, size))


# ---------------------------------------------------------------------------------------------------------------
# main


def rgb_text(c):
    return "%d %d %d" % c


def write_skin(key, skin):
    """Writes one skin folder; returns {file name: (width, height)} of its images."""
    folder = os.path.join(OUT, key)
    os.makedirs(folder, exist_ok=True)
    seed = skin["seed"]
    files = {}
    library = {}  # [SkinLib] name -> file

    def put(name, img, kind="png", bitmap=None):
        path = os.path.join(folder, name)
        if kind == "png":
            save_png(img, path)
        elif kind == "bmp":
            save_bmp(img, path)
        elif kind == "jpg":
            img.save(path, "JPEG", quality=90, optimize=True)
        files[name] = img.size
        if bitmap:
            library[bitmap] = name

    # Named bitmaps of the skin library.
    put("qplarge.png", draw_board("large", skin, seed), bitmap="QPLarge")
    put("qpsmall.png", draw_board("small", skin, seed + 1), bitmap="QPSmall")
    put("xqlarge.png", piece_sheet("large", skin), bitmap="XqLarge")
    put("xqsmall.png", piece_sheet("small", skin), bitmap="XqSmall")
    put("digit.png", digits(skin), bitmap="digit")
    put("shuai.png", turn_marks(skin), bitmap="Shuai")
    put("ready.png", ribbon(skin, (52, 150, 72), "准备"), bitmap="Ready")
    put("setting.png", ribbon(skin, (44, 104, 176), "设置"), bitmap="Setting")
    ver, hor = splitter_tiles(skin, seed + 5)
    put("splitterverbk.png", ver, bitmap="SplitterVerBK")
    put("splitterhorbk.png", hor, bitmap="SplitterHorBK")
    # One seamless texture serves as the control pane's tile ("OperateBK") and the tool strip's picture.
    put("operatebk.bmp", tile_texture(160, 160, skin["operate"], skin["operate_light"], seed + 6), "bmp",
        bitmap="OperateBK")
    for name, size, caption in BUTTONS:
        put(name.lower() + ".png", button_strip(skin, size, caption), bitmap=name)

    # Files the client opens by their fixed names.
    put("border1.png", move_mark(55, skin["mark_dest"], False))
    put("border2.png", move_mark(41, skin["mark_dest"], False))
    put("border3.png", move_mark(55, skin["mark_orig"], True))
    put("border4.png", move_mark(41, skin["mark_orig"], True))
    put("playerbk.png", player_background(skin, False))
    put("lt_playerbk.png", player_background(skin, True))
    put("lt_game_logo.png", ranked_logo(skin))
    put("lt_level_bk.png", level_ribbon())
    put("qrcode.png", qr_card(skin))
    put("fuyun.png", clouds(skin))
    put("WaitArrangeTable.png", waiting_strip(skin))
    put("AdvertBk.bmp", advert_background(skin, seed + 7), "bmp")
    # Pictures named by skin.ini.
    put("tablecloth.jpg", cloth(1280, 800, skin, seed + 8), "jpg")
    put("commdlgbk.bmp", wait_window_background(skin), "bmp")
    icon = app_icon(skin, 48)
    icon.save(os.path.join(folder, "skin.ico"), sizes=[(16, 16), (32, 32), (48, 48)])

    lines = [
        "[SKIN]", "Name=" + skin["name"], "",
        "[JPGResource]", "TableCloth=tablecloth.jpg", "",
        "[BitmapResource]", "CommDlgBK=commdlgbk.bmp", "DlgBarBKLeftWidth=0", "",
        "[DLGBAR]", "AdvertLeft=3", "AdvertTop=3", "BTNWidth=89", "BTNHeight=41", "",
        "[SPLITTER]", "VerWidth=5", "HorHeight=5", "",
        "[FRAMECOLOR]"] + ["%s=%s" % (k, rgb_text(v)) for k, v in skin["frame"].items()] + ["",
        "[CommColors]", "WaitBarfg=" + rgb_text(skin["wait_fg"]), "WaitBarbg=" + rgb_text(skin["wait_bg"]),
        "TableColor=" + rgb_text(skin["table_color"]), "",
        "[Palette]"] + ["%s=%s" % (k, rgb_text(v)) for k, v in skin["palette"].items()] + ["",
        "[SkinLib]"] + ["%s=%s" % (k, v) for k, v in library.items()] + [""]
    with open(os.path.join(folder, "skin.ini"), "wb") as f:
        f.write("\r\n".join(lines).encode("gbk"))
    return files


def main():
    os.makedirs(OUT, exist_ok=True)
    for key, skin in SKINS.items():
        write_skin(key, skin)
    image = os.path.join(OUT, "image")
    os.makedirs(image, exist_ok=True)
    save_png(figure(False), os.path.join(image, "male.png"))
    save_png(figure(True), os.path.join(image, "female.png"))
    os.makedirs(ICONS, exist_ok=True)
    save_png(app_icon(SKINS["skin1"], 48), os.path.join(ICONS, "128.png"))
    save_png(portrait_icon(), os.path.join(ICONS, "151.png"))
    save_png(face_button_icon(), os.path.join(ICONS, "152.png"))
    with open(os.path.join(ROOT, "resources", "icons.qrc"), "w", encoding="utf-8") as f:
        f.write("<!DOCTYPE RCC>\n<!-- Made by tools/make_skins.py. -->\n<RCC version=\"1.0\">\n")
        f.write("<qresource prefix=\"/icons\">\n")
        for n in ("128", "151", "152"):
            f.write("  <file alias=\"%s.png\">icons/%s.png</file>\n" % (n, n))
        f.write("</qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
