#!/usr/bin/env python3
"""eco_lines_pgn.py OUT.pgn TABLE.tsv...

Writes every line of the ECO opening tables ("eco<TAB>name<TAB>pgn", a title
line first) as one game of a PGN file: the input of the opening books the
build makes for the program folder. Each line is recorded as a draw: the
books then weigh a move by the number of lines through it (a game without a
result would weigh every move alike, the rarest gambit as the main line).
"""
import os
import sys


def main(argv):
    if len(argv) < 3:
        sys.stderr.write("usage: eco_lines_pgn.py OUT.pgn TABLE.tsv...\n")
        return 2
    out = []
    for table in argv[2:]:
        with open(table, encoding="utf-8") as lines:
            next(lines, None)  # the column titles
            for number, line in enumerate(lines, 2):
                line = line.rstrip("\r\n")
                if not line:
                    continue
                fields = line.split("\t")
                if len(fields) != 3:
                    sys.stderr.write(f"{table}:{number}: a line without three fields\n")
                    return 1
                eco, name, moves = fields
                name = name.replace("\\", "\\\\").replace('"', '\\"')
                out.append(f'[Event "ECO opening lines"]\n[Result "1/2-1/2"]\n[ECO "{eco}"]\n'
                           f'[Opening "{name}"]\n\n{moves} 1/2-1/2\n\n')
    part = argv[1] + ".part"
    with open(part, "w", encoding="utf-8", newline="\n") as pgn:
        pgn.write("".join(out))
    os.replace(part, argv[1])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
