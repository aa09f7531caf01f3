#!/usr/bin/env python3
"""Synthesises the client's own sounds: one short WAV (22050 Hz, mono, 16-bit) for every sound resource id.

Run from anywhere: python3 tools/make_sounds.py. It rewrites resources/sounds/<id>.wav and resources/sounds.qrc.
The output is deterministic (fixed noise seed), so a run without changes leaves the files byte for byte alike.
"""
import math
import os
import random
import struct
import wave

RATE = 22050
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "resources", "sounds")


def silence(seconds):
    return [0.0] * int(RATE * seconds)


def tone(freq, seconds, decay=6.0, volume=0.5, harmonics=(1.0,)):
    """A sine (with optional overtones) that starts at once and fades exponentially."""
    n = int(RATE * seconds)
    out = []
    for i in range(n):
        t = i / RATE
        env = math.exp(-decay * t) * min(1.0, i / 40.0)  # 2 ms attack avoids a click
        v = sum(h * math.sin(2 * math.pi * freq * (k + 1) * t) for k, h in enumerate(harmonics))
        out.append(volume * env * v / sum(harmonics))
    return out


def sweep(f0, f1, seconds, volume=0.45):
    n = int(RATE * seconds)
    out, phase = [], 0.0
    for i in range(n):
        f = f0 + (f1 - f0) * i / n
        phase += 2 * math.pi * f / RATE
        env = math.sin(math.pi * i / n)
        out.append(volume * env * math.sin(phase))
    return out


def knock(seconds, pitch, seed, volume=0.7, decay=40.0):
    """A wooden knock: a burst of filtered noise over a low, quickly damped tone."""
    rnd = random.Random(seed)
    n = int(RATE * seconds)
    out, low = [], 0.0
    for i in range(n):
        t = i / RATE
        low = 0.8 * low + 0.2 * rnd.uniform(-1, 1)
        body = math.sin(2 * math.pi * pitch * t) * math.exp(-decay * 0.5 * t)
        out.append(volume * (0.6 * low * math.exp(-decay * t) + 0.5 * body))
    return out


def mix(*parts):
    n = max(len(p) for p in parts)
    return [sum(p[i] for p in parts if i < len(p)) for i in range(n)]


def seq(*parts):
    out = []
    for p in parts:
        out.extend(p)
    return out


def beeps(freq, count, length=0.06, gap=0.04, volume=0.4):
    out = []
    for _ in range(count):
        out += tone(freq, length, decay=10, volume=volume) + silence(gap)
    return out


SOUNDS = {
    2000: lambda: knock(0.16, 180, 1),                                   # a move
    2001: lambda: tone(1046, 0.25, decay=12, harmonics=(1, 0.3)),       # (not played)
    2002: lambda: seq(tone(523, 0.11, 8), tone(659, 0.11, 8), tone(784, 0.2, 6)),  # a game starts
    2003: lambda: seq(tone(784, 0.12, 8), tone(523, 0.2, 8)),           # moves taken back
    2004: lambda: seq(tone(660, 0.1, 10, 0.35), tone(880, 0.16, 10, 0.35)),  # game settings open
    2005: lambda: sweep(400, 300, 0.15),                                # (not played)
    2006: lambda: mix(knock(0.3, 120, 2, volume=0.9, decay=20), knock(0.3, 240, 3, volume=0.3)),  # capture
    2007: lambda: seq(tone(880, 0.14, 3), tone(660, 0.14, 3), tone(880, 0.14, 3)),  # check
    2008: lambda: sweep(300, 500, 0.15),                                # (not played)
    2009: lambda: beeps(1200, 3),                                       # own countdown begins
    2010: lambda: knock(0.07, 600, 4, volume=0.4, decay=80),            # a piece picked up
    29010: lambda: tone(1500, 0.06, decay=40, volume=0.35),             # a button
    29011: lambda: tone(1320, 0.1, decay=25, volume=0.3),               # (not played)
    29012: lambda: seq(tone(988, 0.18, 5, harmonics=(1, 0.5, 0.2)), tone(784, 0.24, 4, harmonics=(1, 0.5, 0.2))),
    29013: lambda: sweep(500, 1400, 0.2),                               # calling a player
    29014: lambda: seq(tone(1175, 0.1, 10, 0.3), tone(1568, 0.2, 8, 0.3)),  # a notice box
    29015: lambda: sweep(1400, 500, 0.2),                               # (not played)
}
# 29000 + n: n seconds left on the running clock; higher and shorter as time runs out.
for n in range(10):
    SOUNDS[29000 + n] = (lambda n=n: tone(700 + 90 * (9 - n), 0.09, decay=18, volume=0.45, harmonics=(1, 0.25)))


def write(path, samples):
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 32767)))) for s in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def main():
    os.makedirs(OUT, exist_ok=True)
    for sid in sorted(SOUNDS):
        write(os.path.join(OUT, "%d.wav" % sid), SOUNDS[sid]())
    with open(os.path.join(ROOT, "resources", "sounds.qrc"), "w") as qrc:
        qrc.write("<!DOCTYPE RCC>\n<!-- Made by tools/make_sounds.py. -->\n<RCC version=\"1.0\">\n")
        qrc.write("<qresource prefix=\"/sounds\">\n")
        for sid in sorted(SOUNDS):
            qrc.write("  <file alias=\"%d.wav\">sounds/%d.wav</file>\n" % (sid, sid))
        qrc.write("</qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
