"""An import whose position index another program is writing: it says so
within seconds, stores its games once, exits 0, and its message says the
games are imported; a database named by a link to a terminal is refused as
no regular file.

usage: index_lock_told.py DBTOOL
"""

import fcntl
import os
import sys
import tempfile
import time

from dbtool_run import Checks, run

GAME = '[Event "E"]\n[White "A, B"]\n[Black "C, D"]\n[Result "*"]\n\n1. e4 e5 *\n\n'


def main():
    dbtool = sys.argv[1]
    check = Checks()
    with tempfile.TemporaryDirectory() as folder:
        pgn = os.path.join(folder, "week.pgn")
        with open(pgn, "w") as out:
            out.write(GAME * 3)
        db = os.path.join(folder, "club.krh")
        run(dbtool, "import", pgn, db)
        # Another writer holds the index's lock for as long as it likes.
        lock = open(os.path.join(folder, "club.rb0.lock"), "w")
        fcntl.flock(lock, fcntl.LOCK_EX)
        started = time.monotonic()
        done = run(dbtool, "import", pgn, db)
        waited = time.monotonic() - started
        fcntl.flock(lock, fcntl.LOCK_UN)
        lock.close()
        check(waited < 30, f"the import waited {waited:.0f} s for the index")
        check("the games are imported" in done.stderr and "being written by another program" in done.stderr,
              f"the wait is not told: {done.stderr!r}")
        check("games 3," in done.stdout, f"the games are not counted: {done.stdout!r}")
        count = run(dbtool, "count", db).stdout
        check("games 6" in count, f"the games are not stored once: {count!r}")

        tty = os.path.join(folder, "t.krh")
        os.symlink("/dev/tty", tty)
        refused = run(dbtool, "count", tty, fails=True)
        check("is not a regular file" in refused.stderr, f"a terminal is opened: {refused.stderr!r}")
    return check.report()


sys.exit(main())
