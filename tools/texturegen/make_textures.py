#!/usr/bin/env python3
"""Draws the pictures of the textures library for one screen resolution and
writes the resource script that embeds them.

Piece sheets are 6 x 2 cells (king, queen, knight, bishop, rook, pawn; white
on top), written as GIF on magenta 0xFF00FF and as RGBA PNG (set 8: GIF only).
Boards are 8 x 8 squares of three materials drawn from fixed seeds.

Usage: make_textures.py --dpi 96 --pieces-svg DIR --out DIR --rc OUT.rc
"""

import argparse
import os
import random
import subprocess
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont, ImageOps

SIZES = [20, 23, 25, 30, 40, 47, 60]
DESIGN_SIZES = [25, 40]
KINDS = ["King", "Queen", "Knight", "Bishop", "Rook", "Pawn"]
# White glyphs U+2654.. in the order king, queen, rook, bishop, knight, pawn.
GLYPH_OFFSET = {"King": 0, "Queen": 1, "Rook": 2, "Bishop": 3, "Knight": 4, "Pawn": 5}
FONTS = "/usr/share/fonts/truetype/dejavu/"
MAGENTA = (255, 0, 255)
OVERSAMPLE = 4

# (name string id, base resource id, name, drawing)
BOARDS = [
    (2077, 1070, "Walnut", "wood"),
    (2075, 1050, "Marble", "marble"),
    (2074, 1040, "Slate", "slate"),
]
PIECE_SETS = [
    (2080, 1100, "Talvorn", {"source": "svg"}),
    (2083, 1300, "Bold outline", {"source": "svg", "outline": 1}),
    (2086, 1700, "Ivory and ebony", {"source": "svg", "white": (240, 222, 170), "black": (70, 40, 20)}),
    (2085, 1600, "Glyphs", {"source": "glyph", "font": "DejaVuSans.ttf"}),
    (2087, 1800, "Glyphs bold", {"source": "glyph", "font": "DejaVuSans-Bold.ttf"}),
    (2079, 1090, "Glyphs outlined", {"source": "glyph", "font": "DejaVuSans.ttf", "outline": 2}),
    (2073, 1030, "Glyphs coloured", {"source": "glyph", "font": "DejaVuSans.ttf",
                                     "white": (250, 240, 200), "black": (30, 60, 120)}),
    (2071, 1010, "Condensed", {"source": "glyph", "font": "DejaVuSansCondensed-Bold.ttf",
                               "white": (255, 255, 255), "black": (120, 20, 20)}),
    (2070, 1000, "Classic", {"source": "glyph", "font": "DejaVuSansMono-Bold.ttf", "gif_only": True}),
]


def scale(n, dpi):
    return (n * dpi + 48) // 96


def variant_sizes(dpi):
    """For each design size, the listed size nearest its scaled size (the
    smaller on a tie)."""
    return sorted({min(SIZES, key=lambda s: (abs(s - scale(d, dpi)), s)) for d in DESIGN_SIZES})


def render_svg(path, pixels, cache):
    key = (path, pixels)
    if key not in cache:
        out = subprocess.run(["rsvg-convert", "-w", str(pixels), "-h", str(pixels), "-f", "png", path],
                             check=True, capture_output=True).stdout
        from io import BytesIO
        cache[key] = Image.open(BytesIO(out)).convert("RGBA")
    return cache[key].copy()


def recolour(picture, white, black):
    """Maps grey levels of the opaque drawing onto the range black..white."""
    rgb = picture.convert("RGB")
    grey = ImageOps.grayscale(rgb)
    coloured = ImageOps.colorize(grey, black, white).convert("RGBA")
    coloured.putalpha(picture.getchannel("A"))
    return coloured


def add_outline(picture, width, colour=(0, 0, 0)):
    alpha = picture.getchannel("A")
    grown = alpha.filter(ImageFilter.MaxFilter(2 * width + 1))
    base = Image.new("RGBA", picture.size, colour + (0,))
    base.putalpha(grown)
    base.alpha_composite(picture)
    return base


def svg_piece(style, colour, kind, cell, svg_dir, cache):
    big = cell * OVERSAMPLE
    picture = render_svg(os.path.join(svg_dir, "%s%s.svg" % (colour, kind)), big, cache)
    if "outline" in style:
        picture = add_outline(picture, style["outline"] * OVERSAMPLE * cell // 40 + OVERSAMPLE)
    if "white" in style:
        picture = recolour(picture, style["white"] if colour == "white" else (200, 200, 200),
                           style["black"] if colour == "black" else (40, 40, 40))
    return picture


def glyph_font(name, big):
    """The font size at which the king fills 86 % of the cell's height."""
    path = os.path.join(FONTS, name)
    probe = ImageFont.truetype(path, big)
    top, bottom = probe.getbbox(chr(0x265A))[1], probe.getbbox(chr(0x265A))[3]
    return ImageFont.truetype(path, max(1, int(big * big * 0.86 / (bottom - top))))


def glyph_piece(style, colour, kind, cell):
    big = cell * OVERSAMPLE
    font = glyph_font(style["font"], big)
    outline_char = chr(0x2654 + GLYPH_OFFSET[kind])
    solid_char = chr(0x265A + GLYPH_OFFSET[kind])
    fill = style.get(colour, (255, 255, 255) if colour == "white" else (0, 0, 0))
    picture = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    draw = ImageDraw.Draw(picture)
    centre = (big / 2, big / 2)
    line = (0, 0, 0) if colour == "white" else (255, 255, 255) if "black" not in style else (0, 0, 0)
    draw.text(centre, solid_char, font=font, anchor="mm", fill=fill + (255,))
    if colour == "white":
        draw.text(centre, outline_char, font=font, anchor="mm", fill=line + (255,))
    if "outline" in style:
        picture = add_outline(picture, style["outline"] * OVERSAMPLE,
                              (255, 255, 255) if colour == "black" else (0, 0, 0))
    return picture


def piece_sheet(style, cell, svg_dir, cache):
    sheet = Image.new("RGBA", (6 * cell, 2 * cell), (0, 0, 0, 0))
    for row, colour in enumerate(["white", "black"]):
        for column, kind in enumerate(KINDS):
            if style["source"] == "svg":
                big = svg_piece(style, colour, kind, cell, svg_dir, cache)
            else:
                big = glyph_piece(style, colour, kind, cell)
            sheet.paste(big.resize((cell, cell), Image.LANCZOS), (column * cell, row * cell))
    return sheet


def keyed_gif(sheet):
    """Magenta where the sheet is mostly transparent, the drawing elsewhere."""
    transparent = sheet.getchannel("A").point(lambda a: 255 if a < 128 else 0)
    rgb = Image.new("RGB", sheet.size, (0, 0, 0))
    rgb.paste(sheet.convert("RGB"), mask=sheet.getchannel("A").point(lambda a: 255 if a >= 128 else 0))
    indexed = rgb.quantize(255)
    palette = indexed.getpalette()[:255 * 3]
    palette += [0] * (255 * 3 - len(palette)) + list(MAGENTA)
    indexed.putpalette(palette)
    indexed.paste(255, mask=transparent)
    return indexed


def smooth_noise(rng, width, height, cells_x, cells_y):
    small = Image.new("L", (cells_x, cells_y))
    small.putdata([rng.randrange(256) for _ in range(cells_x * cells_y)])
    return small.resize((width, height), Image.BICUBIC)


def material(kind, light, size, seed):
    rng = random.Random(seed)
    if kind == "wood":
        grain = smooth_noise(rng, size, size, 3, 40)
        fine = smooth_noise(rng, size, size, 6, 160)
        grey = Image.blend(grain, fine, 0.4).point(lambda v: 90 + (v * 7 % 256) * 165 // 255)
        colours = ((190, 140, 80), (240, 210, 160)) if light else ((90, 50, 25), (140, 85, 45))
    elif kind == "marble":
        a = smooth_noise(rng, size, size, 12, 12)
        b = smooth_noise(rng, size, size, 5, 5)
        mixed = Image.blend(a, b, 0.5)
        grey = mixed.point(lambda v: 255 - min(255, abs((v * 9) % 256 - 128) * 2 // 3))
        colours = ((170, 170, 165), (250, 250, 245)) if light else ((40, 80, 70), (110, 150, 135))
    else:
        grey = smooth_noise(rng, size, size, 60, 60).point(lambda v: 110 + v * 145 // 255)
        colours = ((170, 180, 190), (215, 222, 230)) if light else ((50, 60, 75), (95, 105, 120))
    return ImageOps.colorize(grey, colours[0], colours[1])


def board_picture(kind, square, seed):
    size = 8 * square
    light = material(kind, True, size, seed)
    dark = material(kind, False, size, seed + 1)
    mask = Image.new("L", (size, size), 0)
    draw = ImageDraw.Draw(mask)
    for row in range(8):
        for column in range(8):
            if (row + column) % 2 == 1:
                draw.rectangle([column * square, row * square, (column + 1) * square - 1,
                                (row + 1) * square - 1], fill=255)
    light.paste(dark, mask=mask)
    return light.quantize(256)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dpi", type=int, required=True)
    parser.add_argument("--pieces-svg", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--rc", required=True)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    carried = variant_sizes(args.dpi)
    cache = {}
    lines = ["# Made by tools/texturegen for %d dpi; do not edit." % args.dpi, "strings"]
    for name_id, _, name, _ in BOARDS + PIECE_SETS:
        lines.append('%d "%s"' % (name_id, name))
    lines.append("end")
    for board_index, (_, base, _, kind) in enumerate(BOARDS):
        for size_index, square in enumerate(SIZES):
            if square not in carried:
                continue
            path = os.path.join(args.out, "board%d_%d.gif" % (board_index, square))
            board_picture(kind, square, 1000 + 10 * board_index).save(path)
            lines.append('image GIF %d "%s"' % (base + size_index, path))
    for set_index, (_, base, _, style) in enumerate(PIECE_SETS):
        for size_index, square in enumerate(SIZES):
            if square not in carried:
                continue
            sheet = piece_sheet(style, square, args.pieces_svg, cache)
            gif = os.path.join(args.out, "pieces%d_%d.gif" % (set_index, square))
            keyed_gif(sheet).save(gif, transparency=255)
            lines.append('image GIF %d "%s"' % (base + size_index, gif))
            if not style.get("gif_only"):
                png = os.path.join(args.out, "pieces%d_%d.png" % (set_index, square))
                sheet.save(png)
                lines.append('image PNG %d "%s"' % (base + size_index, png))
    with open(args.rc, "w", encoding="utf-8") as handle:
        handle.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
