#!/usr/bin/env python3
"""Builds the figurine font KRArialLink.ttf: the chess symbols the program
draws from the private-use characters U+E000-U+E02F, made of glyphs of
DejaVu Sans (as composite glyphs, some scaled or stacked). The font is
renamed, as the DejaVu/Bitstream Vera licence asks of changed fonts, and the
licence is written beside it.

Usage: make_figurine_font.py DEJAVU_SANS.ttf OUT.ttf [--licence SOURCE OUT.txt]
"""

import argparse
import shutil
import sys

from fontTools import subset
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

FAMILY = "KRArialLink"

# Each private-use character and what it shows: a row of characters drawn
# side by side, or ("stack", upper, lower) for two characters one above the
# other. None leaves the character blank (no meaning assigned).
SYMBOLS = {
    0xE000: "=\u221E",          # compensation
    0xE001: "\u2657\u2657",     # bishop pair
    0xE002: "\u2657\u265D",     # bishops of opposite colours
    0xE003: "\u265D\u265D",     # bishops of the same colour
    0xE004: "\u2212",           # without (insufficient compensation: with U+E000)
    0xE005: None,
    0xE006: None,
    0xE007: ("stack", "\u2659", "\u2659"),  # doubled pawns
    0xE008: "\u2659\u2191",     # passed pawn
    0xE009: "\u00F7",
    0xE00A: "\u00B1",
    0xE00B: "\u2039",
    0xE00C: "\u203A",
    0xE00D: "\u2026",
    0xE00E: "\u226A",           # queenside
    0xE00F: "\u226B",           # kingside
    0xE010: "\u2A2F",           # weak point
    0xE011: None,
    0xE012: "\u2191",           # initiative
    0xE013: "\u2192",           # with attack
    0xE014: None,
    0xE015: None,
    0xE016: None,
    0xE017: "\u21C6",           # counterplay
    0xE018: "\u21D4",           # file
    0xE019: "\u21D7",           # diagonal
    0xE01A: "\u2213",           # -/+
    0xE01B: "\u2212",
    0xE01C: "\u2295",           # time pressure
    0xE01D: "\u2A00",           # zugzwang
    0xE01E: "\u229E",           # centre
    0xE01F: "\u22A5",           # endgame
    0xE020: ("stack", "\u25E0", "\u2212"),  # better is
    0xE021: "\u25A1",           # only move
    0xE022: "\u21D2",           # aimed at
    0xE023: "\u25CB",           # space advantage
    0xE024: "\u2654",           # king
    0xE025: "\u2655",           # queen
    0xE026: "\u2656",           # rook
    0xE027: "\u2657",           # bishop
    0xE028: "\u2658",           # knight
    0xE029: "\u2659",           # pawn
    0xE02A: None,
    0xE02B: "\u2659\u2659",     # connected pawns
    0xE02C: "\u2659 \u2659",    # isolated pawns
    0xE02D: "\u21BB",           # development advantage
    0xE02E: ("stack", "=", "+"),  # =+
    0xE02F: ("stack", "+", "="),  # +=
}


def build(source, target):
    font = TTFont(source)
    cmap = font.getBestCmap()
    glyf = font["glyf"]
    hmtx = font["hmtx"]
    em = font["head"].unitsPerEm
    glyph_set = font.getGlyphSet()
    space = cmap[0x20]

    def source_glyph(char):
        name = cmap.get(ord(char))
        if name is None:
            raise SystemExit("DejaVu Sans lacks U+%04X" % ord(char))
        return name

    new_cmap = {}
    for code, recipe in SYMBOLS.items():
        name = "fig%04X" % code
        pen = TTGlyphPen(glyph_set)
        if recipe is None:
            advance = hmtx[space][0]
        elif isinstance(recipe, tuple):
            _, upper, lower = recipe
            scale = 0.62
            names = [source_glyph(upper), source_glyph(lower)]
            advance = int(max(hmtx[n][0] for n in names) * scale)
            pen.addComponent(names[0], (scale, 0, 0, scale, 0, int(em * 0.38)))
            pen.addComponent(names[1], (scale, 0, 0, scale, 0, int(-em * 0.02)))
        else:
            advance = 0
            for char in recipe:
                glyph_name = source_glyph(char)
                pen.addComponent(glyph_name, (1, 0, 0, 1, advance, 0))
                advance += hmtx[glyph_name][0]
        glyph = pen.glyph()
        glyf[name] = glyph
        glyph.recalcBounds(glyf)
        hmtx[name] = (advance, getattr(glyph, "xMin", 0))
        new_cmap[code] = name
    for table in font["cmap"].tables:
        if table.isUnicode():
            table.cmap.update(new_cmap)

    options = subset.Options()
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.layout_features = []
    options.hinting = False
    options.drop_tables += ["FFTM"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=list(SYMBOLS))
    subsetter.subset(font)

    name_table = font["name"]
    for record in list(name_table.names):
        if record.nameID in (1, 3, 4, 6, 16, 17, 18, 21, 22):
            name_table.removeNames(nameID=record.nameID)
    name_table.setName(FAMILY, 1, 3, 1, 0x409)
    name_table.setName(FAMILY, 1, 1, 0, 0)
    name_table.setName("Regular", 2, 3, 1, 0x409)
    name_table.setName(FAMILY + " Regular", 3, 3, 1, 0x409)
    name_table.setName(FAMILY, 4, 3, 1, 0x409)
    name_table.setName(FAMILY, 4, 1, 0, 0)
    name_table.setName(FAMILY, 6, 3, 1, 0x409)
    name_table.setName("Chess figurines made of DejaVu Sans glyphs (renamed as their licence asks).", 10, 3, 1, 0x409)
    if "CFF " in font:
        raise SystemExit("expected a TrueType outline font")
    font.save(target)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("source")
    parser.add_argument("target")
    parser.add_argument("--licence", nargs=2, metavar=("SOURCE", "TARGET"))
    args = parser.parse_args()
    build(args.source, args.target)
    if args.licence:
        with open(args.licence[1], "w", encoding="utf-8") as out:
            out.write("KRArialLink.ttf is made of glyphs of DejaVu Sans and renamed, as the licence below\n"
                      "asks of changed fonts. The licence of DejaVu Sans follows.\n\n")
            with open(args.licence[0], encoding="utf-8") as source:
                shutil.copyfileobj(source, out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
