"""Runs a tool three ways and checks what it does with its standard output.

    check_standard_output.py [--input TEXT] COMMAND [ARG ...]

Into /dev/full the tool must end with a non-zero exit (not a signal) and say
"cannot write the output" on its error output. Into a pipe whose reader has
gone it must end as other Unix tools do: killed by SIGPIPE, with no more on
its error output than the start of what a run into /dev/null writes there
(figures aside, as times differ from run to run). TEXT is the tool's standard
input, "\\n" a line break.
"""

import os
import re
import signal
import subprocess
import sys


def run(command, stdout, text):
    # The child gets the default SIGPIPE action back (restore_signals).
    done = subprocess.run(command, stdout=stdout, stderr=subprocess.PIPE,
                          input=text.encode() if text is not None else None,
                          stdin=None if text is not None else subprocess.DEVNULL,
                          timeout=60)
    return done.returncode, done.stderr.decode(errors="replace")


def without_figures(errors):
    return re.sub(r"[0-9.]+", "#", errors)


def main(arguments):
    text = None
    if arguments[:1] == ["--input"]:
        text = arguments[1].replace("\\n", "\n")
        arguments = arguments[2:]
    command = arguments
    failures = []

    with open("/dev/null", "wb") as null:
        _, quiet_errors = run(command, null, text)

    with open("/dev/full", "wb") as full:
        code, errors = run(command, full, text)
    if code <= 0 or "cannot write the output" not in errors:
        failures.append(f"into /dev/full: exit {code}, errors {errors!r}")

    reader, writer = os.pipe()
    os.close(reader)
    try:
        code, errors = run(command, writer, text)
    finally:
        os.close(writer)
    if code != -signal.SIGPIPE or not without_figures(quiet_errors).startswith(without_figures(errors)):
        failures.append(f"into a closed pipe: exit {code}, errors {errors!r} (into /dev/null: {quiet_errors!r})")

    for failure in failures:
        print(f"{' '.join(command)}: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
