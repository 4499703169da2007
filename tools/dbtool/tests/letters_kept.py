#!/usr/bin/env python3
"""Every letter kept through dbtool: games with Cyrillic names and comments
imported into an old Latin-1 (code page 1252) PGN archive rewrite it in
UTF-8 and say so, and every game reads back as given; a hard-linked archive
is refused and left whole; an import into a native database names each game
whose comment letters it writes in Latin letters and keeps a comment of
100,020 characters whole.

usage: letters_kept.py DBTOOL
"""

import os
import re
import sys
import tempfile

from dbtool_run import Checks, run

OLD = [("Müller, Jürgen", "Lékó, Péter", "Très bien"), ("Ølsen, Ole", "Ibáñez, José", "Señor")]
NEW = [(f"Иванов {n}, Пётр", f"Сидоров {n}", f"Жук берёт пешку {n}") for n in range(1, 23)]
NEW.append(("Nguyễn Ngọc Trường Sơn", "Ayşe Işık", "Přehlédl jsem Kd8; Łódź"))
LONG = "".join(f"move {n} is good; " for n in range(10000))[:100020]


def game(white, black, comment):
    return (f'[Event "Download"]\n[Site "?"]\n[Date "2026.01.01"]\n[Round "1"]\n[White "{white}"]\n'
            f'[Black "{black}"]\n[Result "1-0"]\n\n1. e4 {{{comment}}} e5 2. Nf3 1-0\n\n')


def games_of(path):
    with open(path, encoding="utf-8-sig") as text:
        written = text.read()
    comments = [" ".join(c.split()) for c in re.findall(r"\{([^}]*)\}", written)]
    return list(zip(re.findall(r'\[White "([^"]*)"\]', written), re.findall(r'\[Black "([^"]*)"\]', written),
                    comments))


def main():
    dbtool = sys.argv[1]
    check = Checks()

    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "download.pgn")
        with open(source, "w", encoding="utf-8") as out:
            out.write("".join(game(*names) for names in NEW))
        archive = os.path.join(folder, "archive.pgn")
        old_bytes = "".join(game(*names) for names in OLD).encode("cp1252")
        linked = os.path.join(folder, "linked.pgn")
        for path in (archive, linked):
            with open(path, "wb") as out:
                out.write(old_bytes)

        report = run(dbtool, "import", source, archive).stdout
        check("games 23, errors 0" in report, f"archive: report {report!r}")
        check("archive.pgn was rewritten from the Western European code page (Windows-1252) in UTF-8" in report,
              f"archive: no word of the rewrite in {report!r}")
        exported = os.path.join(folder, "archive.out.pgn")
        run(dbtool, "export", archive, exported)
        check(games_of(exported) == OLD + NEW, f"archive: games read back {games_of(exported)[:3]}")
        with open(archive, "rb") as text:
            check(text.read(1) == b"[", "archive: the rewrite does not start with its first tag pair")

        os.link(linked, os.path.join(folder, "second-name.pgn"))
        refused = run(dbtool, "import", source, linked, fails=True).stderr
        check("hard link" in refused and "is unchanged" in refused, f"linked: message {refused!r}")
        with open(linked, "rb") as text:
            check(text.read() == old_bytes, "linked: the file changed")

        native = os.path.join(folder, "download.krh")
        done = run(dbtool, "import", source, native)
        check("games not kept as given 23" in done.stdout, f"krh: report {done.stdout!r}")
        named = re.findall(r"^game (\d+) \(([^)]*)\): comment letters .*$", done.stderr, re.M)
        check([int(number) for number, _ in named] == list(range(1, 24)), f"krh: games named {named[:3]}")
        check('"Жук" as "Zhuk"' in done.stderr and '"Łódź" as "Lódz"' in done.stderr,
              f"krh: words named in {done.stderr[:400]!r}")

        long_source = os.path.join(folder, "long.pgn")
        with open(long_source, "w", encoding="utf-8") as out:
            out.write(game("A", "B", LONG))
        long_native = os.path.join(folder, "long.krh")
        done = run(dbtool, "import", long_source, long_native)
        check("games not kept as given 0" in done.stdout and done.stderr == "", f"long: report {done!r}")
        long_out = os.path.join(folder, "long.out.pgn")
        run(dbtool, "export", long_native, long_out)
        check(games_of(long_out) == [("A", "B", LONG)], "long: the comment did not come back whole")

    return check.report()


if __name__ == "__main__":
    sys.exit(main())
