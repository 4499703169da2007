#!/usr/bin/env python3
"""Downloads in the forms online sites write, each imported by dbtool into a
new .pgn archive and a new native database (exported again), checked game by
game against pgn-extract's reading of the download: the archive keeps every
value (and starts with its first tag pair, without a byte-order mark); the
native database keeps them or its report names each change (clock readings
to hundredths, Round "-" as "?", TimeControl "300+0" as "300", the tags it
has no field for); a game cut off inside a comment is kept as read with the
result "*", named, and dbtool's exit status says so. pgn-extract reads every
file written without a word. Skipped without pgn-extract.

usage: sources_round_trip.py DBTOOL
"""

import os
import re
import subprocess
import sys
import tempfile

from dbtool_run import Checks

PGN_EXTRACT = "/usr/games/pgn-extract"
DAMAGED = 3  # dbtool's exit status for an import that met a damaged game


def game(tags, moves, result):
    head = "".join(f'[{name} "{value}"]\n' for name, value in tags)
    return f"{head}\n{moves} {result}\n\n"


def online(white, black, round_, control, moves, result, **more):
    tags = [("Event", "Rated Blitz game"), ("Site", "https://example.org/x1"), ("Date", "2026.11.02"),
            ("Round", round_), ("White", white), ("Black", black), ("Result", result)]
    tags += [("TimeControl", control)] + list(more.items())
    return game(tags, moves, result)


# Each source's convention, with what the native database changes of it.
SOURCES = {
    "tenths": (online("M\u00fcller, J\u00fcrgen", "Yilmaz, Ay\u015fe", "-", "300+0",
                      "1. e4 { [%clk 0:04:59.7] } 1... c5 { [%eval 0.17] [%clk 0:04:58.1] } "
                      "2. Nf3 { [%eval #-3] [%clk 0:02:41.7] }", "1-0",
                      Opening="?", Variant="Standard", UTCDate="2026.11.02")
               + online("Nov\u00e1k, Petr", "Smith, John", "-", "180+2",
                        "1. d4 { [%clk 0:03:00] } 1... d5 { [%clk 0:02:59.5] }", "1/2-1/2",
                        Termination="Normal")),
    "milliseconds": online("Smith, John", "Nov\u00e1k, Petr", "-", "600", "1. e4 { [%clk 0:10:02.084] "
                           "[%timestamp 12] } 1... e5 { [%clk 0:09:58.3] [%timestamp 31] }", "0-1",
                           Link="https://example.org/game/7"),
    "two lines": game([("Event", "Club"), ("Site", "?"), ("Date", "2026.11.03"), ("Round", "2"),
                       ("White", "Doe, Jane"), ("Black", "Roe, Rick"), ("Result", "1-0")],
                      "1. e4 {first line\n\nsecond line} 1... e5 {a wrapped\nline} 2. Nf3", "1-0"),
    "cut off": game([("Event", "Club"), ("Site", "?"), ("Date", "2026.11.03"), ("Round", "3"),
                     ("White", "Doe, Jane"), ("Black", "Roe, Rick"), ("Result", "1-0")], "1. d4 d5", "1-0")
               + '[Event "Club"]\n[Site "?"]\n[Date "2026.11.03"]\n[Round "4"]\n[White "Roe, Rick"]\n'
               '[Black "Doe, Jane"]\n[Result "1-0"]\n\n1. e4 e5 2. Nf3 {[%cl',
}

# The tags the native database has a field for.
NATIVE_TAGS = {"Event", "Site", "Date", "Round", "White", "Black", "Result", "TimeControl", "WhiteElo", "BlackElo",
               "ECO", "EventDate"}


def clock_ms(text):
    parts = text.split(":")
    seconds = 0
    for part in parts[:-1]:
        seconds = seconds * 60 + int(part)
    whole, _, fraction = parts[-1].partition(".")
    return (seconds * 60 + int(whole)) * 1000 + int((fraction + "000")[:3])


def comment_form(text, cut_clocks):
    """A comment's commands, values read as numbers, and its words."""
    commands = []
    for name, argument in re.findall(r"\[%(\w+)\s*([^\]]*)\]", text):
        argument = argument.strip()
        if name == "clk":
            value = clock_ms(argument)
            argument = value - value % 10 if cut_clocks else value
        elif name == "eval" and not argument.startswith("#"):
            argument = float(argument)
        commands.append((name, argument))
    words = re.sub(r"\[%[^\]]*\]", " ", text).split()
    # The order of a comment's commands says nothing.
    return sorted(commands, key=repr), words


def read_games(path, cut_clocks=False):
    """pgn-extract's reading of a file: per game its tags and its movetext,
    comments as comment_form; and what pgn-extract said on stderr."""
    done = subprocess.run([PGN_EXTRACT, "-s", "-w1000", path], capture_output=True, text=True, encoding="utf-8")
    games = []
    for block in re.split(r"\n\n(?=\[)", done.stdout.strip()):
        if not block:
            continue
        head, _, moves = block.partition("\n\n")
        tags = dict(re.findall(r'^\[(\w+) "(.*)"\]$', head, re.M))
        tokens = []
        for comment, other in re.findall(r"\{([^}]*)\}|([^{}\s]+)", moves):
            tokens.append(comment_form(comment, cut_clocks) if comment or not other else other)
        games.append((tags, tokens))
    return games, done.stderr.strip()


def run(dbtool, *args):
    return subprocess.run([dbtool, *args], capture_output=True, text=True, encoding="utf-8")


def main():
    dbtool = sys.argv[1]
    if not os.access(PGN_EXTRACT, os.X_OK):
        print(f"skipped: {PGN_EXTRACT} is not installed (scripts/setup.sh installs it)")
        return 0
    check = Checks()
    with tempfile.TemporaryDirectory() as folder:
        for name, text in SOURCES.items():
            stem = os.path.join(folder, name.replace(" ", "_"))
            source = stem + ".pgn"
            with open(source, "w", encoding="utf-8") as out:
                out.write(text)
            given, _ = read_games(source)
            cut = name == "cut off"

            archive = stem + ".archive.pgn"
            done = run(dbtool, "import", source, archive)
            check(done.returncode == (DAMAGED if cut else 0), f"{name}: pgn import exited {done.returncode}")
            with open(archive, "rb") as written:
                check(written.read(7) == b"[Event ", f"{name}: the archive does not start with its first tag pair")
            kept, said = read_games(archive)
            check(said == "", f"{name}: pgn-extract on the archive: {said!r}")
            check(kept[:len(given)] == given, f"{name}: archive {kept!r} for {given!r}")

            native = stem + ".krh"
            done = run(dbtool, "import", source, native)
            check(done.returncode == (DAMAGED if cut else 0), f"{name}: krh import exited {done.returncode}")
            report = done.stdout + done.stderr
            exported = stem + ".export.pgn"
            run(dbtool, "export", native, exported)
            stored, said = read_games(exported)
            check(said == "", f"{name}: pgn-extract on the export: {said!r}")
            expected, _ = read_games(source, cut_clocks=True)
            for number, (tags, tokens) in enumerate(expected, 1):
                for tag in [tag for tag in tags if tag not in NATIVE_TAGS]:
                    del tags[tag]
                    check(re.search(rf"tags not kept \d+:.*\b{tag} \(", report), f"{name}: {tag} not named")
                for side in ("White", "Black"):
                    latin = re.search(rf'^name "{re.escape(tags[side])}" stored as "(.*)"$', report, re.M)
                    if latin:
                        tags[side] = latin.group(1)
                for tag, given_form, stored_form in (("Round", "-", "?"), ("TimeControl", "300+0", "300")):
                    if tags.get(tag) == given_form:
                        tags[tag] = stored_form
                        check(f'tag {tag} "{given_form}" reads back as "{stored_form}"' in report,
                              f"{name}: {tag} {given_form} not named: {report!r}")
            check(stored[:len(expected)] == expected, f"{name}: native {stored!r} for {expected!r}")
            if name == "milliseconds":
                check("clock readings kept to hundredths 1," in report and
                      "game 1 (Smith, John - Nov\u00e1k, Petr): clock readings given to the millisecond are kept "
                      "to hundredths of a second: 00:10:02.084 as 00:10:02.08 at 1.e4" in report and
                      "games not kept as given 1," in report, f"{name}: clocks not named: {report!r}")
            if cut:
                # pgn-extract leaves the cut game out of the download; both
                # files hold it as read, with the result "*", named.
                check(len(kept) == len(given) + 1 and len(stored) == len(given) + 1, f"{name}: games {kept!r}")
                for games in (kept, stored):
                    tags, tokens = games[-1]
                    check(tags.get("Result") == "*" and tokens[:4] == ["1.", "e4", "e5", "2."] and tokens[-1] == "*",
                          f"{name}: cut game {games[-1]!r}")
                check("game 2 (Roe, Rick - Doe, Jane): its text is cut off inside a comment; kept as read, "
                      "with the result *" in report, f"{name}: cut game not named: {report!r}")
            if name == "two lines":
                with open(archive, encoding="utf-8") as written:
                    archived = written.read()
                check("{first line\n\nsecond line}" in archived and "{a wrapped line}" in archived,
                      f"{name}: line breaks {archived!r}")
    return check.report()


if __name__ == "__main__":
    sys.exit(main())
