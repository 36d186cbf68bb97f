#!/usr/bin/env python3
"""Synthesises the game's sound effects into content/sounds/ as small 16-bit mono .wav files.

Run from anywhere: python3 tools/gen_sounds.py. Only the standard library is used, and the output is
the same on every run (fixed noise seed), so the committed files only change when this script does.
"""
import math
import os
import random
import struct
import wave

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "sounds")


def envelope(t, attack, length):
    """Fast attack, exponential-ish decay to silence at `length`."""
    if t < attack:
        return t / attack
    x = (t - attack) / max(length - attack, 1e-6)
    return max(0.0, (1.0 - x)) ** 2


def write(name, samples, level=0.5):
    """Normalised to `level` of full scale: effects leave headroom for the mix, the music stays quiet."""
    peak = max(1e-6, max(abs(s) for s in samples))
    gain = level / peak
    os.makedirs(OUT, exist_ok=True)
    with wave.open(os.path.join(OUT, name + ".wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s * gain)) * 32767)) for s in samples))


def lowpass(samples, alpha):
    out, y = [], 0.0
    for s in samples:
        y += alpha * (s - y)
        out.append(y)
    return out


def bounce():
    # A springy "boing": a pitch that drops, then wobbles.
    n, length, phase, out = int(RATE * 0.45), 0.45, 0.0, []
    for i in range(n):
        t = i / RATE
        f = 180 + 260 * math.exp(-t * 14) + 25 * math.sin(2 * math.pi * 18 * t)
        phase += 2 * math.pi * f / RATE
        out.append(envelope(t, 0.004, length) * (math.sin(phase) + 0.3 * math.sin(2 * phase)))
    return out


def seesaw(rng):
    # A wooden thunk: a short low tone under a burst of dull noise.
    n, length, out = int(RATE * 0.35), 0.35, []
    noise = lowpass([rng.uniform(-1, 1) for _ in range(n)], 0.18)
    for i in range(n):
        t = i / RATE
        tone = math.sin(2 * math.pi * (95 + 60 * math.exp(-t * 30)) * t)
        out.append(envelope(t, 0.002, length) * (0.9 * tone) + envelope(t, 0.001, 0.08) * 1.6 * noise[i])
    return out


def whoosh(rng):
    # Air rushing past: noise swelling and fading, its brightness rising with the swell.
    n, length, out, y = int(RATE * 0.7), 0.7, [], 0.0
    for i in range(n):
        t = i / RATE
        swell = math.sin(math.pi * t / length) ** 2
        alpha = 0.03 + 0.25 * swell
        y += alpha * (rng.uniform(-1, 1) - y)
        out.append(swell * y)
    return out


def coin():
    # Two bright bell tones, the second a fourth higher.
    n, out = int(RATE * 0.4), []
    for i in range(n):
        t = i / RATE
        s = 0.0
        for start, f in ((0.0, 1318.5), (0.07, 1760.0)):
            if t >= start:
                u = t - start
                s += math.exp(-u * 11) * (math.sin(2 * math.pi * f * u) + 0.25 * math.sin(2 * math.pi * 2 * f * u))
        out.append(s * min(1.0, t / 0.002))
    return out


def parachute(rng):
    # Cloth catching air: a soft pop, then a few fading flaps.
    n, length, out = int(RATE * 0.6), 0.6, []
    noise = lowpass([rng.uniform(-1, 1) for _ in range(n)], 0.12)
    for i in range(n):
        t = i / RATE
        flap = 0.5 + 0.5 * math.sin(2 * math.pi * 14 * t)
        pop = math.exp(-t * 40) * math.sin(2 * math.pi * 140 * t)
        out.append(envelope(t, 0.01, length) * noise[i] * (0.4 + flap) + 0.8 * pop)
    return out


def shop_tap():
    # A short soft blip for user-interface taps.
    n, out = int(RATE * 0.09), []
    for i in range(n):
        t = i / RATE
        f = 900 - 2500 * t
        out.append(math.exp(-t * 45) * math.sin(2 * math.pi * f * t) * min(1.0, t / 0.001))
    return out


def tap():
    # The gauge's stop: a bright wooden tick with a little ring.
    n, out = int(RATE * 0.12), []
    for i in range(n):
        t = i / RATE
        out.append(math.exp(-t * 60) * (math.sin(2 * math.pi * 1400 * t) + 0.5 * math.sin(2 * math.pi * 2100 * t))
                   * min(1.0, t / 0.0008))
    return out


def buy():
    # A purchase: two rising bell notes.
    n, out = int(RATE * 0.45), []
    for i in range(n):
        t = i / RATE
        v = 0.0
        for start, f in ((0.0, 880.0), (0.09, 1320.0)):
            u = t - start
            if u >= 0:
                v += math.exp(-u * 9) * (math.sin(2 * math.pi * f * u) + 0.25 * math.sin(2 * math.pi * 2 * f * u)) \
                    * min(1.0, u / 0.002)
        out.append(v)
    return out


def rock_hit(rng):
    # A rock striking the flyer: a heavy low thud under a crunch of noise.
    n, length, out = int(RATE * 0.5), 0.5, []
    noise = lowpass([rng.uniform(-1, 1) for _ in range(n)], 0.35)
    phase = 0.0
    for i in range(n):
        t = i / RATE
        phase += 2 * math.pi * (70 + 90 * math.exp(-t * 20)) / RATE
        out.append(envelope(t, 0.003, length) * (0.9 * math.sin(phase) + 0.8 * noise[i] * math.exp(-t * 9)))
    return out


def music():
    # A calm loop: a soft pad under a slow pentatonic arpeggio, eight beats at 96 per minute. Each note
    # fades out within its beat and the pad runs a whole number of cycles, so the loop has no seam.
    beat = 60 / 96
    beats = 8
    n = int(RATE * beat * beats)
    length = n / RATE
    notes = [523.25, 659.25, 783.99, 659.25, 587.33, 698.46, 880.0, 698.46]
    chords = [(261.63, 329.63, 392.0), (293.66, 349.23, 440.0)]
    out = []
    for i in range(n):
        t = i / RATE
        k = int(t / beat)
        u = t - k * beat
        note = notes[k % len(notes)]
        v = 0.5 * math.exp(-u * 5) * min(1.0, u / 0.01) * (1 - u / beat) * math.sin(2 * math.pi * note * u)
        chord = chords[(k // 4) % 2]
        fade = min(1.0, (t % (beat * 4)) / 0.05, (beat * 4 - t % (beat * 4)) / 0.05)
        for f in chord:
            cycles = round(f * length)  # whole cycles over the loop
            v += 0.12 * fade * math.sin(2 * math.pi * cycles / length * t)
        out.append(v)
    return out


def main():
    rng = random.Random(7)
    write("bounce", bounce())
    write("seesaw", seesaw(rng))
    write("whoosh", whoosh(rng))
    write("coin", coin())
    write("parachute", parachute(rng))
    write("shop_tap", shop_tap())
    write("tap", tap())
    write("buy", buy())
    write("rock_hit", rock_hit(rng))
    write("music", music(), level=0.4)


if __name__ == "__main__":
    main()
