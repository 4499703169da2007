#!/usr/bin/env python3
"""Glyphs through dbtool: a move with four glyphs ($1 $3 $14 $18) imported
into a native database, whose record keeps one glyph of each kind, is named
in the report by its game and the codes dropped; the glyphs the record holds
come back in the export, and a PGN target keeps all four.

usage: glyphs_named.py DBTOOL
"""

import os
import re
import sys
import tempfile

from dbtool_run import Checks, run


def game(white, moves):
    return (f'[Event "Glyphs"]\n[Site "?"]\n[Date "2026.01.01"]\n[Round "1"]\n[White "{white}"]\n'
            f'[Black "Black"]\n[Result "*"]\n\n{moves} *\n\n')


GAMES = [game("Plain", "1. e4 $1 e5 2. Nf3"), game("Many", "1. d4 d5 2. c4 $1 $3 $14 $18 e6")]


def main():
    dbtool = sys.argv[1]
    check = Checks()

    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "glyphs.pgn")
        with open(source, "w", encoding="utf-8") as out:
            out.write("".join(GAMES))

        native = os.path.join(folder, "glyphs.krh")
        done = run(dbtool, "import", source, native)
        check("games 2, errors 0" in done.stdout and "games not kept as given 1" in done.stdout,
              f"krh: report {done.stdout!r}")
        check(done.stderr.splitlines() == [
            "game 2 (Many - Black): symbols beyond the one of each kind a move keeps are not kept: "
            "$3 at 2.c4, $18 at 2.c4"], f"krh: lines {done.stderr!r}")
        exported = os.path.join(folder, "glyphs.out.pgn")
        run(dbtool, "export", native, exported)
        with open(exported, encoding="utf-8") as text:
            written = text.read()
        check(re.search(r"2\.c4 \$1 \$14 2\.\.\.e6", written) is not None, f"krh: exported {written!r}")

        copy = os.path.join(folder, "copy.pgn")
        done = run(dbtool, "import", source, copy)
        check(done.stderr == "" and "games 2, errors 0" in done.stdout, f"pgn: report {done!r}")
        with open(copy, encoding="utf-8") as text:
            check("2.c4 $1 $3 $14 $18 2...e6" in text.read(), "pgn: the glyphs were not kept")

    return check.report()


if __name__ == "__main__":
    sys.exit(main())
