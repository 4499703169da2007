#!/usr/bin/env python3
"""Kills dbtool at every write and truncate of an append, replaces (in
place, and growing the game, its annotations or both) and a delete on a small
native family (strace fault injection), and checks after each kill that the
family's count, its export and its player searches agree, before and after a
further append, and that every game is as it was before the operation or as
the operation leaves it. Prints the kill points tried and the ones that
disagree; exits 1 when any disagrees.

usage: kill-writes.py [DBTOOL [OPERATION...]] (default build/bin/dbtool, all)
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

PLAYERS = ["Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Newman", "Oscar"]
SYSCALLS = ["write", "ftruncate"]


def game_pgn(white, black, event, moves):
    return (f'[Event "{event}"]\n[Site "?"]\n[Date "2020.01.01"]\n[Round "1"]\n'
            f'[White "{white}, X"]\n[Black "{black}, Y"]\n[Result "*"]\n\n{moves} *\n\n')


# Odd games carry a comment: their annotation blocks fill their slots.
BASE = "".join(game_pgn(PLAYERS[i % 6], PLAYERS[(i + 1) % 6], f"Event {i % 3}",
                        "1. e4 {seen} e5 2. Nf3" if i % 2 else "1. d4 d5")
               for i in range(8))
# New names (tree inserts), an annotation and a long line.
NEW = game_pgn("Newman", "Alpha", "New event", "1. c4 {a comment} e5 2. Nc3 Nf6 3. g3 d5")
OTHER = game_pgn("Oscar", "Bravo", "Other event", "1. e4 c5")
# As long as game 3 of BASE: it is rewritten in its own slot.
SAME = game_pgn("Oscar", "Newman", "Same event", "1. c4 c5")
# Longer moves than game 2 of BASE, no annotations: the game data grows.
LONGER = game_pgn("Oscar", "Newman", "Longer event", "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7")
# Moves that fit game 3's slot, a comment that outgrows its annotation slot.
NOTED = game_pgn("Oscar", "Newman", "Noted event", "1. c4 {" + "a long note " * 300 + "} c5")


def run(dbtool, *args, inject=None, check=True):
    command = [dbtool, *args]
    if inject is not None:
        syscall, when = inject
        command = ["strace", "-f", "-qq", "-o", "/dev/null", "-e", f"trace={syscall}",
                   "-e", f"inject={syscall}:signal=KILL:when={when}", *command]
    result = subprocess.run(command, capture_output=True, text=True)
    if check and result.returncode != 0:
        raise RuntimeError(f"{' '.join(args)}: exit {result.returncode}: {result.stderr.strip()}")
    return result


def count_syscalls(dbtool, args):
    with tempfile.NamedTemporaryFile() as log:
        subprocess.run(["strace", "-f", "-qq", "-o", log.name, "-e", "trace=" + ",".join(SYSCALLS),
                        dbtool, *args], capture_output=True, check=True)
        text = open(log.name).read()
    return {s: len(re.findall(rf"\b{s}\(", text)) for s in SYSCALLS}


def disagreement(dbtool, family, work):
    """None when count, export and player searches agree, else what differs."""
    count = run(dbtool, "count", family, check=False)
    if count.returncode != 0:
        return f"count refused: {count.stderr.strip()}"
    games = int(re.search(r"games (\d+)", count.stdout).group(1))
    out = os.path.join(work, "export.pgn")
    export = run(dbtool, "export", family, out, check=False)
    if export.returncode != 0:
        return f"export refused: {export.stderr.strip()}"
    text = open(out).read()
    tags = re.findall(r'\[(White|Black) "([^",]*)', text)
    exported = len(re.findall(r"\[Event ", text))
    if exported != games:
        return f"count {games}, export {exported}"
    for player in PLAYERS:
        # A game of one player on both sides is one game.
        pairs = list(zip(tags[0::2], tags[1::2]))
        expected = sum(1 for (_, w), (_, b) in pairs if player in (w, b))
        found = run(dbtool, "find", family, "--player", player, check=False)
        if found.returncode != 0:
            return f"find --player {player} refused: {found.stderr.strip()}"
        got = int(re.search(r"found (\d+)", found.stdout).group(1))
        if got != expected:
            return f"find --player {player}: {got}, export {expected}"
    return None


def exported_games(dbtool, family, work):
    out = os.path.join(work, "games.pgn")
    run(dbtool, "export", family, out)
    return ["[Event " + game for game in open(out).read().split("[Event ")[1:]]


def changed_game(games, before, after):
    """None when every game is as it was before the operation or after it."""
    if len(games) not in (len(before), len(after)):
        return f"{len(games)} games, {len(before)} before and {len(after)} after"
    for i, game in enumerate(games):
        if game not in (before[i] if i < len(before) else None, after[i] if i < len(after) else None):
            return f"game {i} is neither the old nor the new one"
    return None


def main():
    # LeakSanitizer cannot run under ptrace: a sanitized build skips it.
    os.environ["ASAN_OPTIONS"] = os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    dbtool = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/bin/dbtool")
    root = tempfile.mkdtemp(prefix="kill-writes-")
    try:
        sources = {}
        for name, text in (("base", BASE), ("new", NEW), ("other", OTHER), ("same", SAME), ("longer", LONGER),
                           ("noted", NOTED)):
            sources[name] = os.path.join(root, name + ".pgn")
            with open(sources[name], "w") as f:
                f.write(text)
        base = os.path.join(root, "base")
        os.mkdir(base)
        run(dbtool, "import", sources["base"], os.path.join(base, "f.krh"))
        work = os.path.join(root, "work")
        family = os.path.join(work, "f.krh")
        operations = {
            "append": ["import", sources["new"], family],
            "replace-in-place": ["replace", family, "3", sources["same"]],
            "replace-grows-game": ["replace", family, "2", sources["longer"]],
            "replace-grows-annotations": ["replace", family, "3", sources["noted"]],
            "replace-grows-both": ["replace", family, "3", sources["new"]],
            "delete": ["delete", family, "4"],
        }
        chosen = sys.argv[2:] or list(operations)
        shutil.rmtree(work, ignore_errors=True)
        shutil.copytree(base, work)
        before = exported_games(dbtool, family, work)
        tried = 0
        failures = []
        for operation in chosen:
            args = operations[operation]
            shutil.rmtree(work, ignore_errors=True)
            shutil.copytree(base, work)
            counts = count_syscalls(dbtool, args)
            after = exported_games(dbtool, family, work)
            for syscall in SYSCALLS:
                for when in range(1, counts[syscall] + 1):
                    shutil.rmtree(work, ignore_errors=True)
                    shutil.copytree(base, work)
                    run(dbtool, *args, inject=(syscall, when), check=False)
                    tried += 1
                    problem = disagreement(dbtool, family, work)
                    if problem is None:
                        problem = changed_game(exported_games(dbtool, family, work), before, after)
                    if problem is None:
                        # The next writer must not inherit what the kill left.
                        run(dbtool, "import", sources["other"], family, check=False)
                        problem = disagreement(dbtool, family, work)
                        if problem is not None:
                            problem = "after a further append: " + problem
                    status = "ok" if problem is None else problem
                    print(f"{operation} {syscall} {when}/{counts[syscall]}: {status}", flush=True)
                    if problem is not None:
                        failures.append((operation, syscall, when, problem))
        print(f"kill points {tried}, agreeing {tried - len(failures)}")
        return 1 if failures else 0
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
