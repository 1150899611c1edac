#!/usr/bin/env python3
"""Writes the default notification sounds of resources/Sound/ (named by Data/SoundInfo.ini).

Each sound is a short original chime: a few sine tones with a soft attack and an exponential
decay, 16-bit mono PCM at 22050 Hz. The output is deterministic, so running the script again
gives the same files.

    python3 resources/tools/make_sounds.py
"""

import math
import os
import struct
import wave

RATE = 22050

# file name -> list of (frequency in Hz, start in seconds, length in seconds)
SOUNDS = {
    "NewOrder.wav": [(880.0, 0.00, 0.18), (1174.7, 0.10, 0.22)],
    "ChangeOrder.wav": [(987.8, 0.00, 0.14), (987.8, 0.16, 0.16)],
    "CancelOrder.wav": [(1174.7, 0.00, 0.16), (880.0, 0.10, 0.22)],
    "Execution.wav": [(1046.5, 0.00, 0.14), (1318.5, 0.08, 0.14), (1568.0, 0.16, 0.26)],
    "Rejected.wav": [(392.0, 0.00, 0.20), (370.0, 0.20, 0.28)],
}


def render(tones):
    length = max(start + duration for _, start, duration in tones)
    samples = [0.0] * int(length * RATE + 1)
    for frequency, start, duration in tones:
        first = int(start * RATE)
        count = int(duration * RATE)
        for n in range(count):
            t = n / RATE
            attack = min(1.0, t / 0.005)
            decay = math.exp(-4.0 * t / duration)
            samples[first + n] += 0.35 * attack * decay * math.sin(2 * math.pi * frequency * t)
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = min(1.0, 0.9 / peak) * 32767
    return b"".join(struct.pack("<h", int(round(s * scale))) for s in samples)


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Sound")
    os.makedirs(folder, exist_ok=True)
    for name, tones in SOUNDS.items():
        with wave.open(os.path.join(folder, name), "wb") as out:
            out.setnchannels(1)
            out.setsampwidth(2)
            out.setframerate(RATE)
            out.writeframes(render(tones))


if __name__ == "__main__":
    main()
