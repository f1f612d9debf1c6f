#!/usr/bin/env python3
"""Writes the game's sound clips to content/audio/ as 16-bit mono WAV files.

Every clip is synthesised (tones, noise, simple envelopes) so the tree carries no recorded audio.
Run from anywhere: python3 tools/make_sounds.py [output folder]. Same output on every run."""

import math
import os
import random
import struct
import sys
import wave

RATE = 22050  # Hz; plenty for cues and keeps the files small


def write(folder, name, samples):
    path = os.path.join(folder, name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 32767)))) for s in samples))


def tone(freq, seconds, volume=0.5, attack=0.005, release=0.03, shape="sine"):
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        ph = (freq * t) % 1.0
        if shape == "square":
            v = 1.0 if ph < 0.5 else -1.0
        elif shape == "saw":
            v = 2.0 * ph - 1.0
        else:
            v = math.sin(2 * math.pi * ph)
        env = min(1.0, t / attack if attack else 1.0, (seconds - t) / release if release else 1.0)
        out.append(v * volume * max(0.0, env))
    return out


def noise_burst(seconds, volume, decay, rng, lowpass=0.2):
    out, y = [], 0.0
    n = int(seconds * RATE)
    for i in range(n):
        t = i / RATE
        y += lowpass * (rng.uniform(-1, 1) - y)
        out.append(y * volume * math.exp(-t / decay))
    return out


def mix(*tracks):
    n = max(len(t) for t in tracks)
    return [sum(t[i] for t in tracks if i < len(t)) for i in range(n)]


def engine_loop():
    # A whole number of firing cycles so the loop point does not click.
    base, seconds = 55.0, 1.0
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        v = 0.45 * math.sin(2 * math.pi * base * t) + 0.25 * math.sin(2 * math.pi * 2 * base * t)
        v += 0.12 * (1.0 if (base * 3 * t) % 1.0 < 0.3 else -0.3)
        out.append(v * 0.6)
    return out


def music_loop(notes, seconds_per_note, bass):
    out = []
    for k, f in enumerate(notes):
        lead = tone(f, seconds_per_note, 0.18, 0.01, 0.08, "square")
        low = tone(bass[k % len(bass)], seconds_per_note, 0.22, 0.01, 0.05, "saw")
        out += mix(lead, low)
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "content", "audio")
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(7)
    clips = {
        "Engine_Loop": engine_loop(),
        # Three low lights then the high start tone, one second apart: matches the 3 s counter.
        "Start_Counter": sum([tone(440, 0.25, 0.5) + [0.0] * int(0.75 * RATE) for _ in range(3)], [])
        + tone(880, 0.6, 0.5),
        "Last_Seconds_Beep": tone(1000, 0.15, 0.5, 0.002, 0.02, "square"),
        "Time_Out": tone(660, 0.25, 0.5) + tone(440, 0.25, 0.5) + tone(330, 0.5, 0.5),
        "Crash": noise_burst(0.6, 0.9, 0.12, rng, 0.35),
        "Cone_Hit": mix(noise_burst(0.25, 0.5, 0.05, rng, 0.6), tone(320, 0.12, 0.3, 0.001, 0.1)),
        "Click_1": tone(1500, 0.04, 0.4, 0.001, 0.03),
        "Click_2": tone(1100, 0.05, 0.4, 0.001, 0.03),
        "Click_3": tone(800, 0.06, 0.4, 0.001, 0.04),
        "Install_Wheel": mix(noise_burst(0.3, 0.4, 0.08, rng, 0.5), tone(180, 0.3, 0.3, 0.001, 0.2)),
        "Paint": noise_burst(0.5, 0.35, 0.3, rng, 0.9),
        "Win": tone(523, 0.15, 0.4) + tone(659, 0.15, 0.4) + tone(784, 0.4, 0.4),
        "Lose": tone(392, 0.2, 0.4) + tone(330, 0.2, 0.4) + tone(262, 0.45, 0.4),
        "Menu_Music": music_loop([262, 330, 392, 330, 294, 349, 440, 349], 0.25, [131, 147]),
        "Race_Music": music_loop([330, 392, 494, 392, 370, 440, 554, 440], 0.18, [82, 98, 110, 98]),
    }
    for name, samples in clips.items():
        write(folder, name, samples)


if __name__ == "__main__":
    main()
