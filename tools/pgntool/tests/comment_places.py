#!/usr/bin/env python3
"""Comments before moves after variations, at a variation's start, after the
last move and between two variations, in games as the program writes them:
pgntool --write and a dbtool import into a native database (exported again)
give back the same games, and pgn-extract reads every comment of what they
wrote where it read it in the source. Skipped without pgn-extract.

usage: comment_places.py PGNTOOL DBTOOL
"""

import os
import re
import subprocess
import sys
import tempfile

PGN_EXTRACT = "/usr/games/pgn-extract"


def game(round_, moves, result="*"):
    """A game whose movetext ends with its result, as `moves` has it."""
    return (f'[Event "Lesson"]\n[Site "?"]\n[Date "????.??.??"]\n[Round "{round_}"]\n[White "?"]\n'
            f'[Black "?"]\n[Result "{result}"]\n\n{moves}\n\n')


# The movetext as the program writes it.
GAMES = [
    game("1", "1.e4 e5 2.Nf3 (2.f4 exf4 3.Nf3 ){Now the knight:}2...Nc6 *"),
    game("2", "1.e4 e5 2.Nf3 ({The gambit:}2.f4 exf4 )2...Nc6 {End}*"),
    game("3", "1.e4 e5 2.Nf3 (2.f4 ){Black:}2...Nc6 (2...d6 ){White:}3.Bb5 *"),
    game("4", "1.e4 e5 2.Nf3 (2.f4 exf4 {Accepted})2...Nc6 (2...d6 3.d4 (3.Bc4 ){Sharp:}3...exd4 )*"),
    game("5", "1.e4 e5 2.Nf3 d6 3.Bc4 Bg4 4.Nc3 (4.h3 ){Black should develop first.}4...g6 (4...Nc6 )"
              "{Legal's trap:}5.Nxe5 Bxd1 6.Bxf7+ Ke7 7.Nd5# 1-0", "1-0"),
]


def movetexts(path):
    """pgn-extract's reading of a file: per game its movetext as tokens, each
    comment as its words; and what pgn-extract said on its error output."""
    done = subprocess.run([PGN_EXTRACT, "-s", "-w1000", path], capture_output=True, text=True, encoding="utf-8")
    games = []
    for block in re.split(r"\n\n(?=\[)", done.stdout.strip()):
        _, _, moves = block.partition("\n\n")
        games.append([("comment", comment.split()) if other == "" else other
                      for comment, other in re.findall(r"\{([^}]*)\}|([^{}\s]+)", moves)])
    return games, done.stderr.strip()


def ours(path):
    """The movetext of each game of a file the program wrote, blanks made one."""
    with open(path, encoding="utf-8") as text:
        blocks = re.split(r"\n\n(?=\[)", text.read().strip())
    return [" ".join(block.partition("\n\n")[2].split()) for block in blocks]


def main():
    pgntool, dbtool = sys.argv[1:3]
    if not os.access(PGN_EXTRACT, os.X_OK):
        print(f"skipped: {PGN_EXTRACT} is not installed (scripts/setup.sh installs it)")
        return 0
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "lesson.pgn")
        with open(source, "w", encoding="utf-8") as out:
            out.write("".join(GAMES))
        given, said = movetexts(source)
        if said or len(given) != len(GAMES):
            failures.append(f"pgn-extract on the source: {said!r}, {len(given)} games")

        written = os.path.join(folder, "written.pgn")
        native = os.path.join(folder, "lesson.krh")
        exported = os.path.join(folder, "exported.pgn")
        runs = {written: [[pgntool, source, "--write", written]],
                exported: [[dbtool, "import", source, native], [dbtool, "export", native, exported]]}
        for path, commands in runs.items():
            for command in commands:
                done = subprocess.run(command, capture_output=True, text=True, encoding="utf-8", timeout=60)
                if done.returncode != 0:
                    failures.append(f"{' '.join(command)} exited {done.returncode}: {done.stderr}")
            name = os.path.basename(path)
            if ours(path) != ours(source):
                failures.append(f"{name}: {ours(path)!r} for {ours(source)!r}")
            read, said = movetexts(path)
            if said or read != given:
                failures.append(f"pgn-extract on {name}: {said!r}, {read!r} for {given!r}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
