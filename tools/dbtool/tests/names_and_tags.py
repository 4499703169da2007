#!/usr/bin/env python3
"""Names in other scripts and an online game's tags through dbtool: import
into a native database and into a PGN file, export, and find by the name as
typed. Checks that no name becomes "?", that each typed name finds its own
game and no stranger's, that a lower-case name comes back as typed, that no
event date is invented, and that the import's report names the names written
in Latin letters and the tags the native form cannot keep.

usage: names_and_tags.py DBTOOL
"""

import os
import re
import sys
import tempfile

from dbtool_run import Checks, run

# (name as given, name the native database stores, a search for it alone)
NAMES = [
    ("Непомнящий, Ян", "Nepomnyashchiy, Yan", "Непомнящий"),
    ("Грищук, Александр", "Grishchuk, Aleksandr", "Грищук"),
    ("丁立人", "ding li ren", "丁立人"),
    ("Nguyễn Ngọc Trường Sơn", "Nguyen Ngoc Truong Son", "Nguyễn"),
    ("Şahin, Özgür", "Sahin, Özgür", "Şahin"),
    ("Müller, Jürgen", "Müller, Jürgen", "Müller"),
    ("عمر, علي", "'mr, 'ly", "عمر"),
    ("clubplayer", "clubplayer", "clubplayer"),
]

ONLINE_TAGS = ('[UTCDate "2026.12.01"]\n[UTCTime "18:04:11"]\n[WhiteRatingDiff "+7"]\n'
               '[BlackRatingDiff "-7"]\n[WhiteTitle "FM"]\n[Variant "Standard"]\n'
               '[Opening "King\'s Pawn Game"]\n[Termination "Normal"]\n[Annotator "games.example"]\n')
NOT_KEPT = ("tags not kept 9: Annotator (1), BlackRatingDiff (1), Opening (1), Termination (1), "
            "UTCDate (1), UTCTime (1), Variant (1), WhiteRatingDiff (1), WhiteTitle (1)")


def game(white, extra=""):
    return (f'[Event "Online"]\n[Site "?"]\n[Date "2026.12.01"]\n[Round "1"]\n[White "{white}"]\n'
            f'[Black "Opponent"]\n[Result "1-0"]\n{extra}\n1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0\n\n')


def main():
    dbtool = sys.argv[1]
    check = Checks()

    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "names.pgn")
        with open(source, "w", encoding="utf-8") as out:
            out.write("".join(game(given, ONLINE_TAGS if given == "clubplayer" else "")
                              for given, _, _ in NAMES))
        for target, native in (("names.krh", True), ("copy.pgn", False)):
            path = os.path.join(folder, target)
            report = run(dbtool, "import", source, path).stdout
            if native:
                check(f"names in Latin letters 6, {NOT_KEPT}" in report, f"{target}: report {report!r}")
                for given, stored, _ in NAMES:
                    line = f'name "{given}" stored as "{stored}"'
                    check((line in report) == (given != stored), f"{target}: report line {line!r}")
            exported = os.path.join(folder, target + ".out.pgn")
            run(dbtool, "export", path, exported)
            with open(exported, encoding="utf-8") as text:
                written = text.read()
            whites = re.findall(r'\[White "([^"]*)"\]', written)
            check(whites == [stored if native else given for given, stored, _ in NAMES],
                  f"{target}: exported names {whites}")
            check("EventDate" not in written, f"{target}: an event date was invented")
            for number, (_, _, typed) in enumerate(NAMES, start=1):
                found = run(dbtool, "find", path, "--player", typed).stdout
                check(found == f"{number}\nfound 1\n", f"{target}: find {typed!r} gave {found!r}")

    return check.report()


if __name__ == "__main__":
    sys.exit(main())
