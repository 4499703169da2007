#!/usr/bin/env python3
"""Draws the toolbars, toolbar pictures, small pictures and icons of the
resource extension library for one screen resolution and writes the resource
script that embeds them.

Each toolbar button gets a picture drawn from what its command does (an arrow
for "Back", a funnel for the filter, a cross for closing ...). Strips hold one
cell per button, left to right, as an 8-bit bitmap on silver (0xC0C0C0) and as
an RGBA PNG. The further strips are the toolbars' disabled pictures: the same
drawings greyed (light grey, no colour, faded). Cells are 21 x 20 pixels at 96 dpi, scaled for other
resolutions. Icons are multi-size icon files.

Usage: make_resext.py --dpi 96 --out DIR --rc OUT.rc
"""

import argparse
import os
import sys

from PIL import Image, ImageDraw, ImageFont

CELL = (21, 20)
OVERSAMPLE = 4
SILVER = (192, 192, 192)
# The darkest grey of a disabled picture.
DISABLED_DARKEST = 128
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

# Toolbar id -> commands in order (names of the command table,
# platform/CommandTable.def), 0 for a separator.
TOOLBARS = {
    128: ["ID_BACK", "ID_FORWARD", 0, "ID_MOVE_NOW", "ID_ANALYSE", "ID_GIVE_HINT", 0, "ID_SWAP_WINDOW",
          "ID_CHANGE_SIDE"],
    134: ["ID_CLOSE", 0, "ID_SEARCH_BY_NAME", "ID_FILTER", "ID_FILTER_OFF", 0, "ID_RESET", "ID_BACK", "ID_FORWARD",
          0, "ID_CHANGE_SIDE"],
    137: ["ID_CLOSE", 0, "ID_REMOVE_MOVE_ANNOTATION"],
    150: ["ID_CLOSE", 0, "ID_EMPTY_BOARD", "ID_RESET", "ID_ERASE_PIECE", 0, "ID_SWAP_COLOURS", "ID_SWAP_KING_QUEEN",
          0, "ID_COPY_POSITION", "ID_PASTE_POSITION"],
    172: ["ID_MOVE_VARIATION_UP", "ID_MOVE_VARIATION_DOWN", 0, "ID_PROMOTE_LINE", 0, "ID_DELETE_LINE",
          "ID_DELETE_PREVIOUS_MOVES", "ID_DELETE_REMAINING_MOVES", 0, "ID_REMOVE_ANNOTATIONS"],
    174: ["ID_CLOSE", 0, "ID_OPEN_DATABASE", 0, "ID_FILTER", "ID_FILTER_OFF", 0, "ID_QUICK_FILTER_WHITE",
          "ID_QUICK_FILTER_BLACK", "ID_QUICK_FILTER_EVENT", 0, "ID_DELETE_GAME"],
    175: ["ID_CLOSE", 0, "ID_CLEAR_SEARCH_MASK"],
    204: ["ID_CHESS_MEDIA", 0, "ID_MEDIA_PLAY", "ID_MEDIA_PAUSE", "ID_MEDIA_STOP"],
    221: ["ID_CLOSE"],
    298: ["ID_CLOSE", 0, "ID_DARK_SQUARE_COLOUR", "ID_LIGHT_SQUARE_COLOUR"],
    305: ["ID_CLOSE", 0, "ID_DOCUMENT_OPEN", "ID_DOCUMENT_BACK", "ID_DOCUMENT_STOP", "ID_DOCUMENT_HOME", 0,
          "ID_DOCUMENT_FULLSCREEN", "ID_ZOOM_IN", "ID_ZOOM_OUT"],
    384: ["ID_CLOSE", 0, "ID_SET_DEFAULTS"],
    392: ["ID_CLOSE", 0, "ID_DELETE_STATISTICS"],
    1220: ["ID_CLOSE", 0, "ID_EDIT_HOTKEYS", "ID_REMOVE_HOTKEYS"],
    1230: ["ID_CLOSE", 0, "ID_ADD_HOTKEY", "ID_REMOVE_HOTKEY"],
    1264: ["ID_CLOSE", 0, "ID_SELECT_ALL_ITEMS", "ID_SELECT_NO_ITEMS", "ID_INVERT_SELECTION"],
    8004: ["ID_CLOSE", 0, "ID_FOLDER_UP", "ID_NEW_FOLDER"],
}
# Toolbars whose pictures come only from the further strips.
WITHOUT_BITMAP = {134, 172}
# Further strips: id -> the toolbar whose disabled buttons they show.
DISABLED_STRIPS = {
    440: 128, 441: 150, 442: 384, 443: 174, 444: 175, 445: 204, 446: 137, 447: 298, 448: 305, 449: 392,
    450: 8004, 1221: 1220, 1231: 1230, 1265: 1264,
}

# What each command does, as a drawing: (shape, colour, extra).
BLUE, GREEN, RED, DARK, GOLD = (30, 80, 200), (20, 140, 40), (200, 30, 30), (40, 40, 40), (220, 170, 20)
MEANINGS = {
    "ID_CLOSE": ("cross", RED, None),             # close the dialog
    "ID_BACK": ("arrow", BLUE, "left"),           # Back
    "ID_FORWARD": ("arrow", BLUE, "right"),       # Forward
    "ID_MOVE_NOW": ("play", GREEN, None),         # Move!
    "ID_ANALYSE": ("magnifier", DARK, None),      # Analyse
    "ID_GIVE_HINT": ("bulb", GOLD, None),         # Give Hint
    "ID_SWAP_WINDOW": ("swap", BLUE, None),       # Swap Window
    "ID_CHANGE_SIDE": ("sides", DARK, None),      # Change Side
    "ID_SEARCH_BY_NAME": ("text", DARK, "Ab"),    # search by name
    "ID_FILTER": ("funnel", BLUE, None),          # filter
    "ID_FILTER_OFF": ("funnel", RED, "off"),      # filter off
    "ID_RESET": ("reset", GREEN, None),           # Reset
    "ID_REMOVE_MOVE_ANNOTATION": ("eraser", RED, None), # remove the move's annotation
    "ID_EMPTY_BOARD": ("board", DARK, "empty"),   # Empty board
    "ID_ERASE_PIECE": ("eraser", RED, None),      # Erase a piece
    "ID_SWAP_COLOURS": ("sides", DARK, None),     # White<->Black
    "ID_SWAP_KING_QUEEN": ("text", DARK, "KQ"),   # King<->Queen
    "ID_COPY_POSITION": ("copy", BLUE, None),     # copy position
    "ID_PASTE_POSITION": ("paste", BLUE, None),   # paste position
    "ID_MOVE_VARIATION_UP": ("arrow", GREEN, "up"), # Move Up (variation)
    "ID_MOVE_VARIATION_DOWN": ("arrow", GREEN, "down"), # Move Down (variation)
    "ID_PROMOTE_LINE": ("promote", GREEN, None),  # Promote Line
    "ID_DELETE_LINE": ("cross", DARK, "line"),    # Delete Line
    "ID_DELETE_PREVIOUS_MOVES": ("cut", RED, "left"), # Delete Previous Moves
    "ID_DELETE_REMAINING_MOVES": ("cut", RED, "right"), # Delete Remaining Moves
    "ID_REMOVE_ANNOTATIONS": ("eraser", DARK, None), # Remove Annotations
    "ID_OPEN_DATABASE": ("folder", GOLD, None),   # open a database
    "ID_QUICK_FILTER_WHITE": ("text", DARK, "W"), # quick filter on the White player
    "ID_QUICK_FILTER_BLACK": ("text", DARK, "E"), # on the Black player (the letter as it was drawn)
    "ID_QUICK_FILTER_EVENT": ("text", DARK, "P"), # on the event (the letter as it was drawn)
    "ID_DELETE_GAME": ("trash", RED, None),       # Delete Game
    "ID_CLEAR_SEARCH_MASK": ("eraser", BLUE, None), # clear the search mask
    "ID_CHESS_MEDIA": ("play", BLUE, "media"),    # Chess Media
    "ID_MEDIA_PLAY": ("play", GREEN, None),       # play
    "ID_MEDIA_PAUSE": ("pause", DARK, None),      # pause
    "ID_MEDIA_STOP": ("stop", RED, None),         # stop
    "ID_DARK_SQUARE_COLOUR": ("square", (110, 70, 40), None), # Colour of Dark Squares
    "ID_LIGHT_SQUARE_COLOUR": ("square", (240, 220, 170), None), # Colour of Light Squares
    "ID_DOCUMENT_OPEN": ("folder", GOLD, None),   # Open
    "ID_DOCUMENT_BACK": ("arrow", BLUE, "left"),  # Back
    "ID_DOCUMENT_STOP": ("stop", RED, None),      # Stop
    "ID_DOCUMENT_HOME": ("home", BLUE, None),     # Home
    "ID_DOCUMENT_FULLSCREEN": ("fullscreen", DARK, None), # Fullscreen
    "ID_ZOOM_IN": ("zoom", DARK, "+"),            # Zoom In
    "ID_ZOOM_OUT": ("zoom", DARK, "-"),           # Zoom Out
    "ID_SET_DEFAULTS": ("reset", BLUE, None),     # Set Defaults
    "ID_DELETE_STATISTICS": ("trash", RED, None), # Delete Statistics
    "ID_EDIT_HOTKEYS": ("key", GOLD, "edit"),     # Edit hotkeys
    "ID_REMOVE_HOTKEYS": ("key", RED, "remove"),  # Remove hotkeys
    "ID_ADD_HOTKEY": ("key", GREEN, "add"),       # Add hotkey
    "ID_REMOVE_HOTKEY": ("key", RED, "remove"),   # Remove hotkey
    "ID_SELECT_ALL_ITEMS": ("checks", GREEN, "all"), # Select all
    "ID_SELECT_NO_ITEMS": ("checks", DARK, "none"), # Select none
    "ID_INVERT_SELECTION": ("checks", BLUE, "invert"), # Invert selection
    "ID_FOLDER_UP": ("arrow", GOLD, "up"),        # Up one folder
    "ID_NEW_FOLDER": ("folder", GOLD, "new"),     # New folder
}

# Small pictures: id -> (size at 96 dpi, shape, colour, extra).
SMALL = {
    167: (14, 14, "zoom", DARK, "+"), 168: (14, 14, "zoom", DARK, "-"),
    326: (14, 14, "arrow", BLUE, "down"), 327: (14, 14, "arrow", BLUE, "up"),
    230: (16, 16, "medal", GOLD, None), 193: (116, 105, "coach", BLUE, None),
}
# Icon groups: id -> (shape, colour, extra, further sizes besides 16 ... 64).
ICON_SIZES = [16, 32, 48, 64]
ICONS = {
    179: ("program", DARK, None, []),
    180: ("database", BLUE, None, []), 182: ("book", GREEN, None, []), 184: ("index", DARK, None, []),
    186: ("archive", GOLD, None, [21, 23]), 187: ("archive", RED, "lock", [21, 23]),
    414: ("medal", (205, 127, 50), None, [43]), 415: ("medal", (192, 192, 200), None, [43]),
    416: ("medal", GOLD, None, [43]), 417: ("medal", (150, 40, 180), "star", [43]),
    418: ("medal", (150, 150, 150), "none", [43]),
}


def scale(n, dpi):
    return (n * dpi + 48) // 96


def arrow(d, s, colour, direction):
    u = s / 16.0
    points = {"left": [(2, 8), (8, 2), (8, 5.5), (14, 5.5), (14, 10.5), (8, 10.5), (8, 14)],
              "right": [(14, 8), (8, 2), (8, 5.5), (2, 5.5), (2, 10.5), (8, 10.5), (8, 14)],
              "up": [(8, 2), (14, 8), (10.5, 8), (10.5, 14), (5.5, 14), (5.5, 8), (2, 8)],
              "down": [(8, 14), (14, 8), (10.5, 8), (10.5, 2), (5.5, 2), (5.5, 8), (2, 8)]}[direction]
    d.polygon([(x * u, y * u) for x, y in points], fill=colour, outline=DARK)


def text(d, s, colour, label):
    size = int(s * (0.75 if len(label) == 1 else 0.5))
    font = ImageFont.truetype(FONT, size)
    box = d.textbbox((0, 0), label, font=font)
    d.text(((s - (box[2] - box[0])) / 2 - box[0], (s - (box[3] - box[1])) / 2 - box[1]), label, font=font,
           fill=colour)


def draw_shape(d, s, shape, colour, extra):
    """Draws one meaning into an s x s square of the drawing."""
    u = s / 16.0
    w = max(1, int(u * 1.5))

    def box(x0, y0, x1, y1):
        return [x0 * u, y0 * u, x1 * u, y1 * u]

    if shape == "cross":
        d.line(box(3, 3, 13, 13), fill=colour, width=2 * w)
        d.line(box(13, 3, 3, 13), fill=colour, width=2 * w)
        if extra == "line":
            d.line(box(1, 15, 15, 15), fill=DARK, width=w)
    elif shape == "arrow":
        arrow(d, s, colour, extra)
    elif shape == "play":
        d.polygon([(4 * u, 2 * u), (13 * u, 8 * u), (4 * u, 14 * u)], fill=colour, outline=DARK)
        if extra == "media":
            d.rectangle(box(1, 1, 15, 15), outline=DARK, width=w)
    elif shape == "pause":
        d.rectangle(box(4, 3, 7, 13), fill=colour)
        d.rectangle(box(9, 3, 12, 13), fill=colour)
    elif shape == "stop":
        d.rectangle(box(3, 3, 13, 13), fill=colour, outline=DARK)
    elif shape in ("magnifier", "zoom"):
        d.ellipse(box(2, 2, 11, 11), fill=(220, 235, 255), outline=colour, width=w)
        d.line(box(10, 10, 14.5, 14.5), fill=colour, width=2 * w)
        if extra in ("+", "-"):
            d.line(box(4, 6.5, 9, 6.5), fill=colour, width=w)
            if extra == "+":
                d.line(box(6.5, 4, 6.5, 9), fill=colour, width=w)
    elif shape == "bulb":
        d.ellipse(box(4, 1, 12, 9), fill=colour, outline=DARK, width=max(1, w // 2))
        d.rectangle(box(6, 9, 10, 13), fill=(150, 150, 150), outline=DARK)
        d.line(box(7, 15, 9, 15), fill=DARK, width=w)
    elif shape == "swap":
        d.rectangle(box(1, 2, 7, 14), outline=DARK, width=w)
        d.rectangle(box(9, 2, 15, 14), outline=DARK, width=w)
        arrow(d, s // 2, colour, "right")
    elif shape == "sides":
        d.pieslice(box(2, 2, 14, 14), 90, 270, fill=(255, 255, 255), outline=DARK)
        d.pieslice(box(2, 2, 14, 14), 270, 90, fill=DARK, outline=DARK)
    elif shape == "text":
        text(d, s, colour, extra)
    elif shape == "funnel":
        d.polygon([(1 * u, 2 * u), (15 * u, 2 * u), (9.5 * u, 8 * u), (9.5 * u, 14 * u), (6.5 * u, 12 * u),
                   (6.5 * u, 8 * u)], fill=colour, outline=DARK)
        if extra == "off":
            d.line(box(1, 15, 15, 1), fill=RED, width=w)
    elif shape == "reset":
        d.arc(box(2, 2, 14, 14), 40, 330, fill=colour, width=2 * w)
        d.polygon([(10 * u, 1 * u), (15 * u, 4 * u), (10 * u, 7 * u)], fill=colour)
    elif shape == "eraser":
        d.polygon([(2 * u, 10 * u), (9 * u, 3 * u), (14 * u, 8 * u), (7 * u, 15 * u)], fill=(255, 180, 190),
                  outline=colour)
        d.line(box(5.5, 6.5, 10.5, 11.5), fill=colour, width=w)
    elif shape == "board":
        for i in range(4):
            for j in range(4):
                fill = (240, 220, 170) if (i + j) % 2 == 0 else (110, 70, 40)
                d.rectangle(box(2 + 3 * i, 2 + 3 * j, 5 + 3 * i, 5 + 3 * j), fill=fill)
        d.rectangle(box(2, 2, 14, 14), outline=DARK)
    elif shape == "program":
        # The program's icon: a knight on a corner of the board.
        draw_shape(d, s, "board", colour, None)
        knight = [(5, 14.5), (12, 14.5), (12, 12.5), (11, 9), (12, 5.5), (10.5, 2.5), (8, 1.5), (7, 2.5),
                  (3.5, 6), (3.5, 8.5), (5.5, 8), (7.5, 7.5), (5, 11), (5, 14.5)]
        d.polygon([(x * u, y * u) for x, y in knight], fill=colour, outline=(255, 255, 255))
    elif shape in ("copy", "paste"):
        d.rectangle(box(2, 2, 10, 12), fill=(255, 255, 255), outline=DARK)
        d.rectangle(box(6, 5, 14, 15), fill=(255, 255, 255) if shape == "copy" else (255, 240, 200), outline=colour)
        if shape == "paste":
            d.rectangle(box(4, 1, 8, 3), fill=DARK)
    elif shape == "promote":
        arrow(d, s, colour, "up")
        d.line(box(1, 15, 15, 15), fill=DARK, width=w)
    elif shape == "cut":
        d.line(box(8, 1, 8, 15), fill=DARK, width=w)
        arrow(d, s, colour, extra)
    elif shape == "folder":
        d.polygon([(1 * u, 4 * u), (6 * u, 4 * u), (7.5 * u, 6 * u), (15 * u, 6 * u), (15 * u, 14 * u),
                   (1 * u, 14 * u)], fill=colour, outline=DARK)
        if extra == "new":
            d.line(box(8, 8, 8, 13), fill=GREEN, width=w)
            d.line(box(5.5, 10.5, 10.5, 10.5), fill=GREEN, width=w)
    elif shape == "trash":
        d.rectangle(box(4, 4, 12, 15), fill=(200, 200, 200), outline=DARK)
        d.line(box(2, 3, 14, 3), fill=colour, width=w)
        for x in (6, 8, 10):
            d.line(box(x, 6, x, 13), fill=DARK, width=max(1, w // 2))
    elif shape == "square":
        d.rectangle(box(2, 2, 14, 14), fill=colour, outline=DARK, width=w)
    elif shape == "home":
        d.polygon([(8 * u, 1 * u), (15 * u, 8 * u), (1 * u, 8 * u)], fill=RED, outline=DARK)
        d.rectangle(box(3, 8, 13, 15), fill=colour, outline=DARK)
    elif shape == "fullscreen":
        d.rectangle(box(1, 2, 15, 14), outline=colour, width=w)
        for x0, y0, x1, y1 in ((3, 4, 6, 4), (3, 4, 3, 7), (13, 12, 10, 12), (13, 12, 13, 9)):
            d.line(box(x0, y0, x1, y1), fill=colour, width=w)
    elif shape == "key":
        d.ellipse(box(1, 4, 8, 11), outline=colour, width=2 * w)
        d.line(box(8, 7.5, 15, 7.5), fill=colour, width=2 * w)
        d.line(box(13, 7.5, 13, 11), fill=colour, width=w)
        if extra == "add":
            d.line(box(11, 12, 11, 16), fill=GREEN, width=w)
            d.line(box(9, 14, 13, 14), fill=GREEN, width=w)
        elif extra == "remove":
            d.line(box(9, 14, 15, 14), fill=RED, width=w)
    elif shape == "checks":
        for row in range(3):
            y = 2 + 5 * row
            d.rectangle(box(2, y, 6, y + 4), fill=(255, 255, 255), outline=DARK)
            checked = extra == "all" or (extra == "invert" and row != 1)
            if checked:
                d.line(box(2.5, y + 2, 4, y + 3.5), fill=colour, width=w)
                d.line(box(4, y + 3.5, 6, y), fill=colour, width=w)
            d.line(box(8, y + 2, 15, y + 2), fill=DARK, width=w)
    elif shape == "medal":
        d.polygon([(5 * u, 0), (8 * u, 6 * u), (11 * u, 0)], fill=BLUE)
        d.ellipse(box(3, 5, 13, 15), fill=colour, outline=DARK, width=max(1, w // 2))
        if extra == "star":
            text(d, s, (255, 255, 255), "\u2605")
        elif extra == "none":
            d.line(box(4, 14, 12, 6), fill=RED, width=w)
    elif shape == "coach":
        d.ellipse(box(5, 1, 11, 7), fill=(240, 200, 160), outline=DARK)
        d.pieslice(box(2, 7, 14, 19), 180, 360, fill=colour, outline=DARK)
        d.rectangle(box(9, 10, 15, 15), fill=(240, 220, 170), outline=DARK)
    elif shape == "database":
        for y in (11, 7, 3):
            d.rectangle(box(2, y, 14, y + 3), fill=colour, outline=DARK)
            d.ellipse(box(2, y - 1.5, 14, y + 1.5), fill=(150, 180, 240), outline=DARK)
    elif shape == "book":
        d.rectangle(box(2, 2, 14, 14), fill=colour, outline=DARK, width=w)
        d.line(box(8, 2, 8, 14), fill=(255, 255, 255), width=w)
    elif shape == "index":
        for row in range(4):
            d.line(box(3, 3 + 3 * row, 13, 3 + 3 * row), fill=colour, width=w)
    elif shape == "archive":
        d.rectangle(box(2, 5, 14, 15), fill=colour, outline=DARK)
        d.rectangle(box(1, 2, 15, 5), fill=colour, outline=DARK)
        d.rectangle(box(6, 7, 10, 9), fill=DARK)
        if extra == "lock":
            d.rectangle(box(9, 10, 15, 15), fill=(120, 120, 120), outline=DARK)
            d.arc(box(10, 7, 14, 12), 180, 360, fill=DARK, width=w)
    else:
        raise ValueError("no drawing for %r" % shape)


def picture(width, height, meaning, disabled=False):
    """One picture of the meaning, drawn large and reduced, with alpha."""
    shape, colour, extra = meaning
    big = Image.new("RGBA", (width * OVERSAMPLE, height * OVERSAMPLE), (0, 0, 0, 0))
    side = min(big.size)
    square = Image.new("RGBA", (side, side), (0, 0, 0, 0))
    draw_shape(ImageDraw.Draw(square), side, shape, colour, extra)
    big.paste(square, ((big.width - side) // 2, (big.height - side) // 2))
    small = big.resize((width, height), Image.LANCZOS)
    return greyed(small) if disabled else small


def greyed(image):
    """The disabled look: the drawing's brightness lifted into light greys,
    so no colour is left and dark lines stay visible but soft, and faded."""
    grey = image.convert("L").point(lambda v: DISABLED_DARKEST + v * (255 - DISABLED_DARKEST) // 255)
    faded = image.getchannel("A").point(lambda a: a * 7 // 10)
    return Image.merge("RGBA", (grey, grey, grey, faded))


def strip(commands, cell, disabled=False):
    buttons = [c for c in commands if c != 0]
    image = Image.new("RGBA", (cell[0] * len(buttons), cell[1]), (0, 0, 0, 0))
    for index, command in enumerate(buttons):
        image.paste(picture(cell[0], cell[1], MEANINGS[command], disabled), (index * cell[0], 0))
    return image


def plain_bitmap(image):
    """8 bits per pixel on silver, as the plain toolbar bitmaps are."""
    flat = Image.new("RGB", image.size, SILVER)
    flat.paste(image.convert("RGB"), mask=image.getchannel("A").point(lambda a: 255 if a >= 128 else 0))
    return flat.quantize(256)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dpi", type=int, required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--rc", required=True)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    cell = (scale(CELL[0], args.dpi), scale(CELL[1], args.dpi))
    lines = ["# Made by tools/resextgen for %d dpi; do not edit." % args.dpi]

    def add_strip(id_, commands, disabled=False):
        image = strip(commands, cell, disabled)
        png = os.path.join(args.out, "strip%d.png" % id_)
        bmp = os.path.join(args.out, "strip%d.bmp" % id_)
        image.save(png)
        plain_bitmap(image).save(bmp)
        lines.append('bitmap %d "%s"' % (id_, bmp))
        lines.append('image PNG %d "%s"' % (id_, png))

    for id_, commands in TOOLBARS.items():
        lines.append("toolbar %d %d %d" % (id_, cell[0], cell[1]))
        lines.append(" ".join(str(c) for c in commands))
        lines.append("end")
        if id_ not in WITHOUT_BITMAP:
            add_strip(id_, commands)
    for id_, toolbar in DISABLED_STRIPS.items():
        add_strip(id_, TOOLBARS[toolbar], disabled=True)
    for id_, (width, height, shape, colour, extra) in SMALL.items():
        image = picture(scale(width, args.dpi), scale(height, args.dpi), (shape, colour, extra))
        bmp = os.path.join(args.out, "small%d.bmp" % id_)
        plain_bitmap(image).save(bmp)
        lines.append('bitmap %d "%s"' % (id_, bmp))
    for id_, (shape, colour, extra, further) in ICONS.items():
        sizes = sorted(ICON_SIZES + further)
        largest = picture(sizes[-1], sizes[-1], (shape, colour, extra))
        ico = os.path.join(args.out, "icon%d.ico" % id_)
        # Each size is drawn on its own, so small sizes stay sharp.
        frames = [picture(n, n, (shape, colour, extra)) for n in sizes[:-1]]
        largest.save(ico, format="ICO", sizes=[(n, n) for n in sizes], append_images=frames)
        lines.append('icon %d "%s"' % (id_, ico))
    with open(args.rc, "w", encoding="utf-8") as handle:
        handle.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
