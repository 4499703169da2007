"""What the dbtool test scripts share: running dbtool and gathering the
checks that failed.
"""

import subprocess
import sys


def run(dbtool, *args, fails=False):
    """Runs dbtool, ending the script when it fails (or succeeds where it should fail)."""
    done = subprocess.run([dbtool, *args], capture_output=True, text=True, encoding="utf-8")
    if (done.returncode != 0) != fails:
        sys.exit(f"dbtool {' '.join(args)} exited {done.returncode}: {done.stdout} {done.stderr}")
    return done


class Checks:
    def __init__(self):
        self.failures = []

    def __call__(self, condition, what):
        if not condition:
            self.failures.append(what)

    def report(self):
        """Prints each failure; the script's exit status."""
        for failure in self.failures:
            print(failure)
        return 1 if self.failures else 0
