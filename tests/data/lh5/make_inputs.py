# Writes the five input files of jlha_samples.lzh into the current directory.
import random
r = random.Random(1996)
words = "the install drive file library window member copy disk config path driver program setup read write".split()
lines = []
while sum(len(l) for l in lines) < 30000:
    lines.append(" ".join(r.choice(words) for _ in range(r.randint(4, 12))) + "\r\n")
open("words.txt", "w", newline="").write("".join(lines))
b = bytearray()
while len(b) < 20000:
    k = r.randint(0, 3)
    if k == 0: b += bytes([0x55, 0x8B, 0xEC, r.randint(0, 255)])
    elif k == 1: b += bytes(r.randint(1, 20))
    elif k == 2: b += r.randint(0, 65535).to_bytes(2, "little")
    else: b += bytes([0xE8, r.randint(0, 255), r.randint(0, 255), 0xFF])
open("code.bin", "wb").write(bytes(b[:20000]))
open("noise.bin", "wb").write(bytes(r.randint(0, 255) for _ in range(3000)))
open("a.txt", "wb").write(b"A")
open("zeros.bin", "wb").write(bytes(70000))
