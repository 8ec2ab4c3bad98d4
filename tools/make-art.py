#!/usr/bin/python3
"""Draws the editor's twenty pictures into resources/.

Everything is procedural (numpy noise, analytic shading), seeded, so a run
always gives the same files. Run it with Debian's python3 (python3-numpy and
python3-pil):

    /usr/bin/python3 tools/make-art.py [OUT_DIR]

The pictures are made for double-density screens. What the painters rely on:
rack_knob.png has its knob at radius 100 of 320 px, centred; the lamps are
0.468 of their width across, centred; bezel, keys and recess keep their frames
inside nine-patch borders of 40, 22 and 28 px; plates tile edge to edge.
"""

import os
import sys

import numpy as np
from PIL import Image

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources")
RNG = np.random.default_rng(1969)


# ---------------------------------------------------------------- helpers

def periodic_noise(h, w, sx, sy, rng=RNG):
    """White noise low-passed with a Gaussian of widths (sx, sy) px, through the
    FFT, so the result tiles seamlessly. Normalised to unit deviation."""
    n = rng.standard_normal((h, w))
    fy = np.fft.fftfreq(h)[:, None]
    fx = np.fft.fftfreq(w)[None, :]
    kernel = np.exp(-2 * (np.pi ** 2) * ((fx * sx) ** 2 + (fy * sy) ** 2))
    out = np.real(np.fft.ifft2(np.fft.fft2(n) * kernel))
    return out / (out.std() + 1e-12)


def rgb(hex_colour):
    return np.array([(hex_colour >> 16) & 255, (hex_colour >> 8) & 255, hex_colour & 255], dtype=float)


def save_rgb(name, img):
    Image.fromarray(np.clip(np.rint(img), 0, 255).astype(np.uint8), "RGB").save(os.path.join(OUT, name), optimize=True)


def save_rgba(name, img):
    Image.fromarray(np.clip(np.rint(img), 0, 255).astype(np.uint8), "RGBA").save(os.path.join(OUT, name), optimize=True)


def grid(h, w, cx=None, cy=None):
    cy = (h - 1) / 2 if cy is None else cy
    cx = (w - 1) / 2 if cx is None else cx
    y, x = np.mgrid[0:h, 0:w].astype(float)
    return x - cx, y - cy


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0, 1)
    return t * t * (3 - 2 * t)


def rounded_rect_sdf(x, y, half_w, half_h, radius):
    """Signed distance to a rounded rectangle centred at the origin (negative inside)."""
    qx = np.abs(x) - (half_w - radius)
    qy = np.abs(y) - (half_h - radius)
    outside = np.hypot(np.maximum(qx, 0), np.maximum(qy, 0))
    inside = np.minimum(np.maximum(qx, qy), 0)
    return outside + inside - radius


def compose(rgb_img, alpha):
    return np.dstack([rgb_img, np.clip(alpha, 0, 255)])


# ---------------------------------------------------------------- plates

def brushed_plate(w, h, base, grain=9.0, streak=0.0, mottle=4.0, seed=0):
    """Brushed or powder-coated metal that tiles: horizontal grain plus a soft mottle."""
    rng = np.random.default_rng(seed)
    img = np.zeros((h, w, 3)) + base
    fine = periodic_noise(h, w, 0.6, 0.6, rng)
    brush = periodic_noise(h, w, 40.0, 0.5, rng) if streak > 0 else 0
    soft = periodic_noise(h, w, 60.0, 60.0, rng)
    light = grain * 0.35 * fine + streak * brush + mottle * soft
    return img + light[..., None]


def hammertone(w, h, base, seed=0):
    """A hammered finish: soft cells with bright rims."""
    rng = np.random.default_rng(seed)
    cells = periodic_noise(h, w, 5.0, 5.0, rng)
    rims = np.abs(periodic_noise(h, w, 3.0, 3.0, rng))
    light = 7.0 * cells - 5.0 * smoothstep(0.0, 0.6, rims) + 3.0 * periodic_noise(h, w, 0.6, 0.6, rng)
    return np.zeros((h, w, 3)) + base + light[..., None]


def make_plates():
    save_rgb("console_plate_0.png", brushed_plate(512, 256, rgb(0x3a4654), grain=7, streak=5, mottle=3, seed=10))
    save_rgb("console_plate_1.png", brushed_plate(512, 256, rgb(0x5f768c), grain=10, streak=0, mottle=4, seed=11))
    # "AutoPro 550": a deep, nearly smooth black satin, at twice the pixel size.
    save_rgb("console_plate_2.png", brushed_plate(1024, 512, rgb(0x141416), grain=2.5, streak=1.5, mottle=1.5, seed=12))
    save_rgb("console_plate_3.png", brushed_plate(512, 256, rgb(0xc9b48f), grain=8, streak=0, mottle=5, seed=13))
    save_rgb("console_plate_4.png", brushed_plate(512, 256, rgb(0x1e2c45), grain=6, streak=4, mottle=3, seed=14))
    save_rgb("console_plate_5.png", hammertone(512, 256, rgb(0x66705f), seed=15))
    save_rgb("rack_plate.png", brushed_plate(512, 256, rgb(0x2a2a2d), grain=8, streak=0, mottle=3, seed=16))
    save_rgb("powder.png", brushed_plate(1024, 1024, rgb(0x303033), grain=6, streak=0, mottle=2, seed=17))


def make_wood():
    w, h = 96, 1600
    rng = np.random.default_rng(18)
    x, y = np.mgrid[0:h, 0:w].astype(float)[::-1]
    warp = 6.0 * periodic_noise(h, w, 30.0, 200.0, rng)
    rings = np.sin((y + warp) * 2 * np.pi / 9.0 + 1.5 * periodic_noise(h, w, 4.0, 60.0, rng))
    fibre = periodic_noise(h, w, 0.5, 25.0, rng)
    tone = 0.5 + 0.5 * rings
    light = np.array([150.0, 96.0, 58.0])
    dark = np.array([92.0, 52.0, 28.0])
    img = dark + (light - dark) * tone[..., None] + 6.0 * fibre[..., None]
    save_rgb("wood2.png", img)


# ---------------------------------------------------------------- knobs

def knob_body(size, radius, seed, skirt_colour, face_colour, knurl=True, shadow=True):
    """A metal knob seen from above under a soft key light from the upper left."""
    rng = np.random.default_rng(seed)
    x, y = grid(size, size)
    r = np.hypot(x, y)
    a = np.arctan2(y, x)

    alpha = 255 * smoothstep(radius + 0.7, radius - 0.7, r)
    # Knurled skirt: fine radial ridges lit from the upper left.
    ridges = np.cos(a * 72) if knurl else 0 * a
    side = np.clip(-(x + y) / (np.sqrt(2) * radius + 1e-9), -1, 1)
    skirt = skirt_colour + (38 * side + 22 * ridges * smoothstep(0.72 * radius, 0.9 * radius, r))[..., None]
    # Face: concentric spun finish, a broad highlight and a darker rim bevel.
    spun = periodic_noise(size, size, 0.5, 0.5, rng) * 0.0 + np.sin(r * 2.2 + 0.8 * rng.standard_normal()) * 2.5
    face_light = 26 * np.exp(-(((x + 0.3 * radius) ** 2 + (y + 0.35 * radius) ** 2) / (0.5 * radius) ** 2))
    face = face_colour + (spun + face_light - 10 * smoothstep(0.55 * radius, 0.75 * radius, r))[..., None]
    blend = smoothstep(0.76 * radius, 0.72 * radius, r)[..., None]
    img = skirt * (1 - blend) + face * blend
    # A thin bright rim where the skirt meets the top.
    rim = np.exp(-((r - 0.74 * radius) / 1.2) ** 2) * np.clip(side + 0.3, 0, 1)
    img = img + (40 * rim)[..., None]

    if shadow:
        sx, sy = x - 0.04 * radius, y - 0.10 * radius
        sh = np.exp(-np.maximum(np.hypot(sx, sy) - radius, 0) ** 2 / (2 * (0.06 * radius) ** 2))
        shadow_alpha = 150 * sh * (r > radius - 1)
        out_alpha = np.maximum(alpha, shadow_alpha)
        inside = (alpha / 255.0)[..., None]
        img = img * inside  # shadow is black
        return compose(img, out_alpha)
    return compose(img, alpha)


def make_knobs():
    save_rgba("rack_knob.png", knob_body(320, 100.0, 20, rgb(0x26262a), rgb(0x3a3b40)))
    save_rgba("knob3d.png", knob_body(400, 150.0, 21, rgb(0x2c2c30), rgb(0x8a8c92)))


# ---------------------------------------------------------------- keys, lamps

def key(w, h, down):
    x, y = grid(h, w)
    d = rounded_rect_sdf(x, y, w / 2 - 3, h / 2 - 3, 11)
    alpha = 255 * smoothstep(0.7, -0.7, d)
    # Soft shadow around a raised key; a pressed key sits lower and casts almost none.
    shadow = np.exp(-np.maximum(rounded_rect_sdf(x, y - (1 if down else 3), w / 2 - 3, h / 2 - 3, 11), 0) ** 2 / 6.0)
    shadow_alpha = (60 if down else 140) * shadow * (d > -1)
    t = (y + h / 2) / h  # 0 at the top, 1 at the bottom
    if down:
        base = 34 - 8 * (1 - t)  # lit from above but sunk: the top edge is in shade
        edge_light = -14 * smoothstep(-4, 0, d) * (t < 0.5)
    else:
        base = 52 - 20 * t
        edge_light = 26 * smoothstep(-3, 0, d) * (t < 0.35) - 18 * smoothstep(-3, 0, d) * (t > 0.65)
    grain = 1.5 * periodic_noise(h, w, 0.6, 0.6)
    # The middle of the key is flat across, so the nine-patch can stretch it.
    grain = np.tile(grain[:, :1], (1, w))
    value = base + edge_light + grain
    img = np.dstack([value, value, value * 1.04])
    out_alpha = np.maximum(alpha, shadow_alpha)
    img = img * (alpha / 255.0)[..., None]
    return compose(img, out_alpha)


def lamps():
    size = 48
    x, y = grid(size, size)
    r = np.hypot(x, y)
    radius = 0.468 * size / 2
    alpha = 255 * smoothstep(radius + 0.7, radius - 0.7, r)
    # Unlit: dark glass with a metal rim and a small reflection.
    rim = smoothstep(radius - 3.0, radius - 1.5, r)
    glass = 30 + 18 * np.exp(-(((x + 3) ** 2 + (y + 4) ** 2) / 18.0))
    value = glass * (1 - rim) + (70 - 30 * (y / radius)) * rim
    spark = 160 * np.exp(-(((x + 3.5) ** 2 + (y + 4.5) ** 2) / 2.0))
    off = np.dstack([value + spark * 0.6, value * 0.97 + spark * 0.6, value * 0.92 + spark * 0.6])
    save_rgba("lamp_off.png", compose(off, alpha))

    # Lit: a white mask, solid in the lens and soft at its edge, for the painter to colour.
    glow = 255 * np.clip(1.15 - (r / radius) ** 2, 0, 1) ** 0.8 * smoothstep(radius + 2.0, radius - 1.0, r)
    white = np.full((size, size, 3), 255.0)
    save_rgba("lamp_glow.png", compose(white, glow))


def screw():
    size = 56
    x, y = grid(size, size)
    r = np.hypot(x, y)
    radius = 0.33 * size / 2
    alpha = 255 * smoothstep(radius + 0.7, radius - 0.7, r)
    dome = np.clip(1 - (r / radius) ** 2, 0, 1)
    light = 110 + 70 * np.clip(-(x + y) / (radius * 1.4), -1, 1) * np.sqrt(dome) + 40 * dome
    # A cross-head recess, in shade.
    cross = ((np.abs(x) < 1.3) | (np.abs(y) < 1.3)) & (r < 0.62 * radius)
    light = np.where(cross, 40 + 20 * np.clip(x + y, -1, 1), light)
    img = np.dstack([light, light, light * 1.03])
    return compose(img, alpha)


# ---------------------------------------------------------------- meter, glass, frames

def bezel():
    w, h = 240, 180
    x, y = grid(h, w)
    outer = rounded_rect_sdf(x, y, w / 2, h / 2, 16)
    inner = rounded_rect_sdf(x, y, w / 2 - 18, h / 2 - 18, 4)
    frame = smoothstep(0.7, -0.7, outer) * smoothstep(-0.7, 0.7, inner)
    # Black anodised frame: lit top-left bevel, shaded bottom-right, a dark lip at the window.
    side = np.clip(-(x / (w / 2) + y / (h / 2)) * 0.5, -1, 1)
    bevel = smoothstep(-10, -1, outer)
    lip = smoothstep(-0.5, 6.0, inner)
    value = 28 + 30 * side * bevel + 10 * lip - 16 * (1 - lip)
    img = np.dstack([value, value, value * 1.05])
    alpha = 255 * frame
    # Inner shadow cast onto the face below the top edge of the window.
    shade = (inner < 0) * (inner > -10) * smoothstep(-10, 0, inner) * (y < 0) * 0
    return compose(img, alpha + shade)


def recess():
    size = 320
    x, y = grid(size, size)
    outer = rounded_rect_sdf(x, y, size / 2 - 2, size / 2 - 2, 14)
    alpha_shape = smoothstep(0.7, -0.7, outer)
    # Distances in from each edge, so that every shade lies along one edge and
    # the middle of the nine-patch stays flat.
    from_top, from_left = y + size / 2 - 2, x + size / 2 - 2
    from_bottom, from_right = size / 2 - 2 - y, size / 2 - 2 - x
    # A well cut into the plate: dark floor, shadow under the top and left edges, light on the lower lip.
    shadow = np.maximum(np.exp(-from_top / 4.0), 0.7 * np.exp(-from_left / 4.0))
    lip = np.maximum(np.exp(-np.abs(from_bottom - 1.0) / 1.2), 0.6 * np.exp(-np.abs(from_right - 1.0) / 1.2))
    value = 10.0 + 45 * lip
    img = np.dstack([value, value, value * 1.05])
    alpha = 255 * alpha_shape * np.clip(0.82 + 0.18 * shadow + 0.1 * lip, 0, 1)
    return compose(img, alpha)


def glass(w=512, h=320):
    x, y = np.mgrid[0:h, 0:w].astype(float)
    u = x / w
    v = y / h
    # A broad diagonal reflection of a softbox, and a faint brightening at the top.
    band = np.exp(-((u + 0.9 * v - 0.55) / 0.12) ** 2) * np.clip(1.1 - v, 0, 1)
    top = 0.35 * np.clip(1 - v / 0.35, 0, 1) ** 2
    alpha = 255 * np.clip(0.28 * band + 0.18 * top + 0.03, 0, 1)
    img = np.full((h, w, 3), 255.0)
    return compose(img, alpha)


def meterglow(w=512, h=320):
    x, y = np.mgrid[0:h, 0:w].astype(float)
    u = (x - w / 2) / (w / 2)
    v = (y - h * 0.95) / h
    # Warm light from lamps below the face; the corners fall into shadow.
    warm = np.exp(-(u ** 2 / 0.9 + v ** 2 / 0.5))
    vignette = np.clip((np.abs(u) - 0.55) / 0.45, 0, 1) ** 2 + np.clip((y / h - 0.0) * -1 + 0.12, 0, 1) * 2
    glow_rgb = np.dstack([np.full_like(u, 255.0), np.full_like(u, 176.0), np.full_like(u, 64.0)])
    glow_alpha = 255 * np.clip(0.30 * warm, 0, 1)
    dark_alpha = 255 * np.clip(0.55 * vignette, 0, 1)
    a_glow = glow_alpha / 255.0
    a_dark = dark_alpha / 255.0
    out_a = a_glow + a_dark * (1 - a_glow)
    colour = (glow_rgb * a_glow[..., None] + np.dstack([np.full_like(u, 20.0)] * 3) * (a_dark * (1 - a_glow))[..., None])
    colour = colour / np.maximum(out_a, 1e-6)[..., None]
    return compose(colour, 255 * out_a)


def main():
    os.makedirs(OUT, exist_ok=True)
    make_plates()
    make_wood()
    make_knobs()
    save_rgba("button_up.png", key(200, 64, down=False))
    save_rgba("button_down.png", key(200, 64, down=True))
    lamps()
    save_rgba("screw.png", screw())
    save_rgba("bezel.png", bezel())
    save_rgba("recess2.png", recess())
    save_rgba("glass.png", glass())
    save_rgba("meterglow.png", meterglow())


if __name__ == "__main__":
    main()
