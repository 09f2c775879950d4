# The sample's sprites and sounds, drawn at build time: python3 samples/tools/art.py OUT_DIR
# writes OUT_DIR/Sprites/*.png and OUT_DIR/Audio/*.wav. Standard library only; the same bytes every run.
import math, os, random, struct, sys, wave, zlib

def png(path, w, h, pixel):
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            rows.extend(bytes(max(0, min(255, int(c))) for c in pixel(x, y)))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))

def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))

# Coverage of a disc at a pixel (a 4x4 supersample), for soft edges.
def disc(px, py, cx, cy, r):
    n = 0
    for i in range(4):
        for j in range(4):
            dx, dy = px + (i + 0.5) / 4 - cx, py + (j + 0.5) / 4 - cy
            n += dx * dx + dy * dy <= r * r
    return n / 16

def over(dst, src, a):
    if a <= 0:
        return dst
    out_a = a + dst[3] / 255 * (1 - a)
    if out_a <= 0:
        return (0, 0, 0, 0)
    rgb = [(src[i] * a + dst[i] * dst[3] / 255 * (1 - a)) / out_a for i in range(3)]
    return (rgb[0], rgb[1], rgb[2], out_a * 255)

def coin(x, y):
    p = (0, 0, 0, 0)
    p = over(p, (150, 95, 10), disc(x, y, 32, 32, 29))
    p = over(p, (255, 200, 40), disc(x, y, 31, 31, 25))
    p = over(p, (255, 230, 120), disc(x, y, 27, 25, 9))
    # the embossed square hole of an old coin
    if 25 <= x < 39 and 25 <= y < 39 and not (28 <= x < 36 and 28 <= y < 36):
        p = over(p, (200, 140, 20), 1)
    return p

def bomb(x, y):
    p = (0, 0, 0, 0)
    p = over(p, (30, 30, 40), disc(x, y, 30, 36, 24))
    p = over(p, (90, 90, 110), disc(x, y, 22, 28, 6))
    if 38 <= x < 48 and 8 <= y < 16:
        p = over(p, (120, 90, 60), 1)
    p = over(p, (255, 90, 30), disc(x, y, 50, 9, 6))
    p = over(p, (255, 230, 80), disc(x, y, 50, 9, 3))
    return p

def gem(x, y):
    # a diamond: |dx| + |dy| <= r, with a lighter upper facet
    dx, dy = abs(x + 0.5 - 32), y + 0.5 - 32
    if dx + abs(dy) > 28:
        return (0, 0, 0, 0)
    base = (40, 200, 255) if dy > 0 else (150, 240, 255)
    if dx + abs(dy) > 24:
        base = (20, 110, 200)
    if dy < 0 and x < 32 and dx + abs(dy) < 14:
        base = (230, 255, 255)
    return base + (255,)

# The player: a round basket creature with feet; frame f of four moves the feet and bobs the body.
def player(frame):
    bob = [0, 2, 0, -2][frame]
    step = [0, 5, 0, -5][frame]
    def pixel(x, y):
        p = (0, 0, 0, 0)
        p = over(p, (60, 40, 30), disc(x, y, 30 + step, 86, 9))
        p = over(p, (60, 40, 30), disc(x, y, 66 - step, 86, 9))
        p = over(p, (20, 90, 170), disc(x, y, 48, 52 + bob, 37))
        p = over(p, (60, 150, 240), disc(x, y, 48, 50 + bob, 33))
        p = over(p, (255, 255, 255), disc(x, y, 36, 42 + bob, 9))
        p = over(p, (255, 255, 255), disc(x, y, 60, 42 + bob, 9))
        p = over(p, (20, 20, 30), disc(x, y, 38, 43 + bob, 4))
        p = over(p, (20, 20, 30), disc(x, y, 62, 43 + bob, 4))
        if 36 <= x < 60 and 62 + bob <= y < 66 + bob:
            p = over(p, (250, 120, 120), 1)
        return p
    return pixel

def cloud(x, y):
    x, y = x / 1.8, y / 1.8
    a = max(disc(x, y, 40, 40, 22), disc(x, y, 70, 34, 26), disc(x, y, 100, 42, 20), disc(x, y, 70, 48, 20))
    return (255, 255, 255, 230 * a)

def heart(x, y):
    a = max(disc(x, y, 14, 14, 10), disc(x, y, 30, 14, 10))
    u, v = x + 0.5 - 22, y + 0.5 - 16
    if v >= 0 and abs(u) + v <= 19:
        a = 1
    return (235, 60, 80, 255 * a)

def hill(x, y):
    top = 60 + 28 * math.sin(x / 1280 * math.pi * 6) + 12 * math.sin(x / 1280 * math.pi * 14)
    if y < top:
        return (0, 0, 0, 0)
    grass = (70, 160, 70) if y < top + 14 else (50, 125, 55)
    return grass + (255,)

# Draws `design` (made for a size-by-size square) at `pixels` by sampling it.
def scaled(design, size, pixels):
    k = size / pixels
    return lambda x, y: design(x * k, y * k)

def wav(path, seconds, sample, rate=22050):
    n = int(seconds * rate)
    frames = bytearray()
    for i in range(n):
        t = i / rate
        v = sample(t, seconds)
        frames.extend(struct.pack("<h", int(max(-1, min(1, v)) * 24000)))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))

def envelope(t, length):
    return min(1, t / 0.005) * max(0, 1 - t / length)

def chime(base):
    return lambda t, length: envelope(t, length) * math.sin(2 * math.pi * (base if t < length / 3 else base * 1.5) * t)

noise = random.Random(7)
def boom(t, length):
    return envelope(t, length) * (noise.uniform(-1, 1) * 0.7 + 0.3 * math.sin(2 * math.pi * 70 * t))

def step(t, length):
    return envelope(t, length) * math.sin(2 * math.pi * 180 * t) * 0.5

def main(out):
    sprites = os.path.join(out, "Sprites")
    audio = os.path.join(out, "Audio")
    os.makedirs(sprites, exist_ok=True)
    os.makedirs(audio, exist_ok=True)
    # Sizes are what the screen shows (72 pixels a world unit), so nothing is scaled when drawn.
    png(os.path.join(sprites, "coin.png"), 58, 58, scaled(coin, 64, 58))
    png(os.path.join(sprites, "bomb.png"), 58, 58, scaled(bomb, 64, 58))
    png(os.path.join(sprites, "gem.png"), 58, 58, scaled(gem, 64, 58))
    frames = [player(f) for f in range(4)]
    png(os.path.join(sprites, "player.png"), 96 * 4, 96, lambda x, y: frames[x // 96](x % 96, y))
    png(os.path.join(sprites, "cloud.png"), 230, 144, cloud)
    png(os.path.join(sprites, "heart.png"), 44, 40, heart)
    png(os.path.join(sprites, "hill.png"), 1280, 170, hill)
    wav(os.path.join(audio, "coin.wav"), 0.18, chime(880))
    wav(os.path.join(audio, "gem.wav"), 0.3, chime(1320))
    wav(os.path.join(audio, "bomb.wav"), 0.4, boom)
    wav(os.path.join(audio, "step.wav"), 0.06, step)

if __name__ == "__main__":
    main(sys.argv[1])
