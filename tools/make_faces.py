#!/usr/bin/python3
"""Draws the client's own chat faces (emoticons) into resources/platform/Share/Image/face/: "<n>.bmp" for the
faces the picker offers (1..32), "0.bmp" for the system notice mark, and face.ini (section "Remark", the face
number as key, the tooltip in GBK as value).

Run from anywhere with Debian's Python (python3-pil): /usr/bin/python3 tools/make_faces.py
Every face is 24 x 24 pixels, a 24-bit BMP on white: the chat shows faces opaque at their natural size and the
picker takes white as the transparent colour. Drawing is supersampled and deterministic, so a run without changes
leaves the files as they were.
"""
import math
import os

from PIL import Image, ImageDraw

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "resources", "platform", "Share", "Image", "face")

SIZE = 24
SS = 8  # supersampling factor
S = SIZE * SS
WHITE = (255, 255, 255)
INK = (74, 44, 16)
YELLOW_LIGHT = (255, 226, 92)
YELLOW_DARK = (242, 168, 32)


def px(v):
    """Face pixels (0..24) to canvas pixels."""
    return v * SS


def face_base(draw, light=YELLOW_LIGHT, dark=YELLOW_DARK):
    # A radial gradient from the upper left, then a dark rim.
    cx, cy, r = px(12), px(12), px(11)
    for i in range(r, 0, -SS // 2):
        t = i / r
        col = tuple(int(light[k] * (1 - t) + dark[k] * t) for k in range(3))
        off = (r - i) * 0.25
        draw.ellipse([cx - i - off, cy - i - off, cx + i - off, cy + i - off], fill=col)
    draw.ellipse([cx - r, cy - r, cx + r, cy + r], outline=(176, 104, 16), width=int(SS * 1.1))


def dot_eyes(draw, y=9.5, r=1.6, dx=4.2, color=INK, only=None):
    for x in (12 - dx, 12 + dx) if only is None else (only,):
        draw.ellipse([px(x - r), px(y - r * 1.25), px(x + r), px(y + r * 1.25)], fill=color)
        draw.ellipse([px(x - r * 0.2), px(y - r * 0.9), px(x + r * 0.45), px(y - r * 0.25)], fill=WHITE)


def arc(draw, cx, cy, rx, ry, start, end, width=1.4, color=INK):
    draw.arc([px(cx - rx), px(cy - ry), px(cx + rx), px(cy + ry)], start, end, fill=color, width=int(SS * width))


def happy_eyes(draw, y=10.5, dx=4.2):
    for x in (12 - dx, 12 + dx):
        arc(draw, x, y, 2.2, 2.0, 200, 340)


def closed_eyes(draw, y=10, dx=4.2):
    for x in (12 - dx, 12 + dx):
        arc(draw, x, y - 1.2, 2.2, 1.8, 20, 160)


def line(draw, pts, width=1.4, color=INK):
    draw.line([(px(x), px(y)) for x, y in pts], fill=color, width=int(SS * width), joint="curve")


def smile(draw, y=14, w=5.2, h=3.6):
    arc(draw, 12, y, w, h, 20, 160)


def open_mouth(draw, y=15.5, w=5.2, h=3.8, tongue=False, teeth=False):
    box = [px(12 - w), px(y - h), px(12 + w), px(y + h)]
    draw.chord(box, 0, 180, fill=(120, 30, 20), outline=INK, width=int(SS * 1.0))
    if teeth:
        draw.rectangle([px(12 - w + 1.2), px(y), px(12 + w - 1.2), px(y + 1.4)], fill=WHITE)
    if tongue:
        draw.ellipse([px(12 - 2.2), px(y + 0.6), px(12 + 2.2), px(y + h - 0.2)], fill=(240, 96, 96))


def o_mouth(draw, y=16, r=2.0):
    draw.ellipse([px(12 - r), px(y - r * 1.2), px(12 + r), px(y + r * 1.2)], fill=(120, 30, 20), outline=INK,
                 width=int(SS * 0.9))


def frown(draw, y=18, w=4.2, h=2.6):
    arc(draw, 12, y, w, h, 200, 340)


def flat_mouth(draw, y=16.5, w=3.6):
    line(draw, [(12 - w, y), (12 + w, y)])


def blush(draw, y=13.5, dx=6.6):
    for x in (12 - dx, 12 + dx):
        draw.ellipse([px(x - 2), px(y - 1.1), px(x + 2), px(y + 1.1)], fill=(246, 130, 110))


def tear(draw, x, y, big=False):
    r = 1.5 if big else 1.1
    draw.polygon([(px(x), px(y - r * 2.2)), (px(x - r), px(y)), (px(x + r), px(y))], fill=(70, 160, 240))
    draw.ellipse([px(x - r), px(y - r), px(x + r), px(y + r)], fill=(70, 160, 240))


def heart(draw, x, y, s=2.2, color=(230, 30, 60)):
    draw.ellipse([px(x - s), px(y - s), px(x), px(y)], fill=color)
    draw.ellipse([px(x), px(y - s), px(x + s), px(y)], fill=color)
    draw.polygon([(px(x - s), px(y - s * 0.45)), (px(x + s), px(y - s * 0.45)), (px(x), px(y + s * 1.15))],
                 fill=color)


def star(draw, x, y, r=2.4, color=(255, 250, 240), outline=(200, 60, 20)):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r * 0.45
        pts.append((px(x + rr * math.cos(a)), px(y + rr * math.sin(a))))
    draw.polygon(pts, fill=outline)


def brows(draw, angry=True, y=6.6):
    d = 1.3 if angry else -1.3
    line(draw, [(6.2, y - d), (10.2, y + d)], width=1.3)
    line(draw, [(13.8, y + d), (17.8, y - d)], width=1.3)


def sweat(draw):
    tear(draw, 19.2, 6.5, big=True)


def text_mark(draw, ch, x, y, color=INK):
    # Small marks drawn with strokes, so no font is needed.
    if ch == "z":
        line(draw, [(x, y), (x + 2.4, y), (x, y + 2.4), (x + 2.4, y + 2.4)], width=0.9, color=color)
    elif ch == "?":
        arc(draw, x + 1.4, y + 1.4, 1.5, 1.4, 180, 30, width=1.1, color=color)
        line(draw, [(x + 2.5, y + 2.3), (x + 1.4, y + 3.3), (x + 1.4, y + 4.2)], width=1.1, color=color)
        draw.ellipse([px(x + 0.9), px(y + 5.0), px(x + 1.9), px(y + 6.0)], fill=color)


def x_eyes(draw, y=9.5, dx=4.2):
    for x in (12 - dx, 12 + dx):
        line(draw, [(x - 1.6, y - 1.6), (x + 1.6, y + 1.6)], width=1.2)
        line(draw, [(x - 1.6, y + 1.6), (x + 1.6, y - 1.6)], width=1.2)


def sunglasses(draw):
    for x in (7.6, 16.4):
        draw.rounded_rectangle([px(x - 3.6), px(7.4), px(x + 3.6), px(12.0)], radius=px(1.6), fill=(30, 30, 40))
        draw.line([(px(x - 2.4), px(8.4)), (px(x - 0.6), px(8.4))], fill=(140, 140, 170), width=SS)
    line(draw, [(11.2, 8.6), (12.8, 8.6)], width=1.2, color=(30, 30, 40))


def big_eyes(draw):
    for x in (7.8, 16.2):
        draw.ellipse([px(x - 2.6), px(6.6), px(x + 2.6), px(12.8)], fill=INK)
        draw.ellipse([px(x - 1.4), px(7.4), px(x + 0.4), px(9.4)], fill=WHITE)
        draw.ellipse([px(x + 0.4), px(10.4), px(x + 1.4), px(11.4)], fill=WHITE)


# Each face: number, tooltip, drawing steps.
def f_smile(d):
    dot_eyes(d); smile(d)


def f_laugh(d):
    happy_eyes(d); open_mouth(d, teeth=True)


def f_giggle(d):
    closed_eyes(d); smile(d, y=14.2, w=3.6, h=2.6); blush(d)


def f_wink(d):
    dot_eyes(d, only=7.8)
    arc(d, 16.2, 9.8, 2.2, 1.6, 200, 340)
    smile(d)


def f_tongue(d):
    dot_eyes(d); open_mouth(d, y=15, w=4.4, h=3.2, tongue=True)


def f_shy(d):
    happy_eyes(d, y=10.2); smile(d, y=14.6, w=3.0, h=2.2); blush(d, y=13.2)


def f_love(d):
    heart(d, 7.8, 9.4); heart(d, 16.2, 9.4); smile(d)


def f_cool(d):
    sunglasses(d); arc(d, 12, 14.4, 4.4, 3.0, 20, 140)


def f_surprised(d):
    dot_eyes(d, r=1.9); brows(d, angry=False, y=5.6); o_mouth(d)


def f_sad(d):
    dot_eyes(d, y=10.2); brows(d, angry=False); frown(d)


def f_cry(d):
    closed_eyes(d, y=10.4); tear(d, 7.2, 14.2, big=True); tear(d, 16.8, 14.2, big=True)
    open_mouth(d, y=17.2, w=3.2, h=2.6)


def f_angry(d):
    dot_eyes(d, y=10.4); brows(d); frown(d, y=18.6, w=3.6, h=2.0)


def f_awkward(d):
    dot_eyes(d); flat_mouth(d); sweat(d)


def f_sweat(d):
    happy_eyes(d); smile(d, w=4.0, h=2.6); sweat(d)


def f_sleepy(d):
    for x in (7.8, 16.2):
        line(d, [(x - 2.2, 10.2), (x + 2.2, 10.2)], width=1.3)
    o_mouth(d, y=16.4, r=1.4)
    text_mark(d, "z", 17.4, 2.2)


def f_asleep(d):
    closed_eyes(d); flat_mouth(d, w=2.4)
    text_mark(d, "z", 15.6, 3.6); text_mark(d, "z", 18.6, 1.0)


def f_puzzled(d):
    dot_eyes(d); line(d, [(8.4, 16.8), (12.0, 15.8), (15.6, 16.8)]); text_mark(d, "?", 18.0, 0.8, (40, 90, 200))


def f_dizzy(d):
    x_eyes(d); o_mouth(d, y=16.6, r=1.6)


def f_kiss(d):
    closed_eyes(d)
    arc(d, 12.4, 15.0, 1.2, 1.0, 270, 90, width=1.2); arc(d, 12.4, 17.0, 1.2, 1.0, 270, 90, width=1.2)
    heart(d, 18.2, 16.0, s=1.8)


def f_pout(d):
    dot_eyes(d); line(d, [(9.0, 17.2), (12.0, 15.8), (15.0, 17.2)])


def f_grin(d):
    dot_eyes(d); open_mouth(d, y=14.8, w=5.8, h=3.6, teeth=True)


def f_smug(d):
    for x in (7.8, 16.2):
        line(d, [(x - 2.2, 9.6), (x + 2.2, 9.6)], width=1.4)
    arc(d, 13.4, 13.4, 4.0, 3.2, 20, 120)


def f_toothy(d):
    happy_eyes(d)
    d.rounded_rectangle([px(6.6), px(13.4), px(17.4), px(18.4)], radius=px(1.6), fill=WHITE, outline=INK,
                        width=int(SS * 1.0))
    line(d, [(6.8, 15.9), (17.2, 15.9)], width=0.7)


def f_scared(d):
    dot_eyes(d, r=1.7); brows(d, angry=False, y=5.6); open_mouth(d, y=16.6, w=3.8, h=3.0, teeth=True)
    tear(d, 4.4, 6.2)


def f_speechless(d):
    dot_eyes(d, r=1.2); flat_mouth(d, w=2.6)
    for i in range(3):
        x = 15.0 + i * 2.0
        d.ellipse([px(x), px(19.4), px(x + 1.0), px(20.4)], fill=INK)


def f_zip(d):
    dot_eyes(d)
    line(d, [(7.6, 16.0), (16.4, 16.0)], width=1.2)
    for x in (9.0, 11.0, 13.0, 15.0):
        line(d, [(x, 14.8), (x, 17.2)], width=0.8)


def f_cute(d):
    big_eyes(d); smile(d, y=15.0, w=2.4, h=1.8); blush(d, y=14.2, dx=7.0)


def f_stars(d):
    star(d, 7.8, 9.6, r=3.0); star(d, 16.2, 9.6, r=3.0); open_mouth(d, y=15.2, w=4.2, h=3.0)


def f_down(d):
    dot_eyes(d, y=10.8, r=1.2); frown(d, y=18.8, w=3.2, h=1.8)
    for x in (8.0, 11.0, 14.0):
        line(d, [(x, 2.6), (x, 5.4)], width=0.9, color=(90, 70, 160))


def f_joy_tears(d):
    happy_eyes(d); open_mouth(d, y=15.0, teeth=True); tear(d, 4.6, 12.8, big=True); tear(d, 19.4, 12.8, big=True)


def f_think(d):
    for x in (7.8, 16.2):
        d.ellipse([px(x - 1.5), px(7.2), px(x + 1.5), px(10.8)], fill=INK)
    line(d, [(10.0, 16.6), (15.0, 15.6)])
    d.ellipse([px(3.0), px(14.4), px(8.4), px(19.4)], fill=(250, 200, 80), outline=(176, 104, 16), width=SS)


FACES = [
    (1, "微笑", f_smile),
    (2, "大笑", f_laugh),
    (3, "偷笑", f_giggle),
    (4, "眨眼", f_wink),
    (5, "调皮", f_tongue),
    (6, "害羞", f_shy),
    (7, "喜欢", f_love),
    (8, "酷", f_cool),
    (9, "惊讶", f_surprised),
    (10, "难过", f_sad),
    (11, "大哭", f_cry),
    (12, "生气", f_angry),
    (13, "尴尬", f_awkward),
    (14, "流汗", f_sweat),
    (15, "困", f_sleepy),
    (16, "睡觉", f_asleep),
    (17, "疑问", f_puzzled),
    (18, "晕", f_dizzy),
    (19, "亲亲", f_kiss),
    (20, "撇嘴", f_pout),
    (21, "憨笑", f_grin),
    (22, "得意", f_smug),
    (23, "呲牙", f_toothy),
    (24, "惊恐", f_scared),
    (25, "无语", f_speechless),
    (26, "闭嘴", f_zip),
    (27, "可爱", f_cute),
    (28, "崇拜", f_stars),
    (29, "衰", f_down),
    (30, "笑哭", f_joy_tears),
    (31, "思考", f_think),
]

# Colour variants of the base for a few faces.
BASES = {
    12: ((255, 150, 110), (226, 70, 40)),   # angry: red
    24: ((210, 230, 255), (120, 160, 230)),  # scared: pale blue
    29: ((220, 214, 200), (160, 150, 130)),  # down: grey
}


def draw_face(steps, number):
    img = Image.new("RGB", (S, S), WHITE)
    d = ImageDraw.Draw(img)
    light, dark = BASES.get(number, (YELLOW_LIGHT, YELLOW_DARK))
    face_base(d, light, dark)
    steps(d)
    return img.resize((SIZE, SIZE), Image.LANCZOS)


def draw_notice():
    # The system notice mark: a red round badge with a white "!".
    img = Image.new("RGB", (S, S), WHITE)
    d = ImageDraw.Draw(img)
    d.ellipse([px(1), px(1), px(23), px(23)], fill=(214, 40, 40), outline=(150, 20, 20), width=SS)
    d.rounded_rectangle([px(10.4), px(4.6), px(13.6), px(14.6)], radius=px(1.6), fill=WHITE)
    d.ellipse([px(10.3), px(16.4), px(13.7), px(19.8)], fill=WHITE)
    return img.resize((SIZE, SIZE), Image.LANCZOS)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name in os.listdir(OUT):
        if name.lower().endswith(".bmp"):
            os.remove(os.path.join(OUT, name))
    draw_notice().save(os.path.join(OUT, "0.bmp"), "BMP")
    lines = ["[Remark]"]
    for number, tip, steps in FACES:
        draw_face(steps, number).save(os.path.join(OUT, "%d.bmp" % number), "BMP")
        lines.append("%d=%s" % (number, tip))
    with open(os.path.join(OUT, "face.ini"), "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("gbk"))


if __name__ == "__main__":
    main()
