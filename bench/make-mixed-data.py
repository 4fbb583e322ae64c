#!/usr/bin/env python3
"""Writes the mixed test data of the speed comparison: about three quarters
text-like 64 KiB blocks and one quarter random ones (gzip -6 about 2.2:1).
usage: make-mixed-data.py OUTPUT [MiB]"""
import os
import random
import sys

out = sys.argv[1]
mib = int(sys.argv[2]) if len(sys.argv) > 2 else 512
rng = random.Random(20240601)
syll = ["ka", "re", "mo", "lin", "dus", "ter", "an", "ol", "vi", "sen", "pra", "tum", "e", "i", "ro"]
words = ["".join(rng.choice(syll) for _ in range(rng.randint(1, 4))) for _ in range(800)]
weights = [1.0 / (i + 1) ** 1.3 for i in range(len(words))]  # Zipf-like, as real text
block = 65536
with open(out, "wb") as f:
    for i in range(mib * 1024 * 1024 // block):
        if i % 4 == 3:
            f.write(rng.randbytes(block))
            continue
        text = " ".join(rng.choices(words, weights, k=block // 5))
        lines = []
        pos = 0
        while pos < len(text):
            n = rng.randint(40, 100)
            lines.append(text[pos:pos + n])
            pos += n
        data = "\n".join(lines).encode()
        f.write(data[:block].ljust(block, b"\n"))
