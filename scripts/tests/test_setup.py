"""scripts/setup.sh on a simulated machine: a dpkg-query that knows some
packages and has never heard of others (as on a fresh machine, where it exits
1), and an apt-get that only records what it was asked.

Run as: python3 -m unittest discover -s scripts/tests -p test_setup.py (from
the repository's root) or through CTest."""

import os
import re
import subprocess
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SETUP = os.path.join(ROOT, "scripts", "setup.sh")

# Installed packages are listed in KNOWN; a package of the query that is not
# there was never seen: dpkg-query names it on stderr and exits 1.
FAKE_DPKG_QUERY = r"""#!/usr/bin/env bash
known=" $(tr '\n' ' ' < "$FAKE_DIR/known") "
removed=" $(tr '\n' ' ' < "$FAKE_DIR/removed") "
status=0
for p in "$@"; do
  case "$p" in -*) continue ;; esac
  if [[ "$known" == *" $p "* ]]; then
    echo "$p install ok installed"
  elif [[ "$removed" == *" $p "* ]]; then
    echo "$p deinstall ok config-files"
  else
    echo "dpkg-query: no packages found matching $p" >&2
    status=1
  fi
done
exit $status
"""

FAKE_APT_GET = r"""#!/usr/bin/env bash
echo "$*" >> "$FAKE_DIR/apt-get.log"
if [ "$1" = install ] && [ -e "$FAKE_DIR/install-fails" ]; then exit 100; fi
exit 0
"""

FAKE_SUDO = '#!/usr/bin/env bash\nexec "$@"\n'


def listed_packages():
    with open(SETUP, encoding="utf-8") as f:
        text = f.read()
    block = re.search(r"packages=\((.*?)\n\)", text, re.S).group(1)
    words = []
    for line in block.splitlines():
        words += line.split("#", 1)[0].split()
    return list(dict.fromkeys(words))


class SetupOnAFreshMachine(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.dir = self.folder.name
        for name, text in (("dpkg-query", FAKE_DPKG_QUERY), ("apt-get", FAKE_APT_GET), ("sudo", FAKE_SUDO)):
            path = os.path.join(self.dir, name)
            with open(path, "w") as f:
                f.write(text)
            os.chmod(path, 0o755)
        self.packages = listed_packages()
        self.assertGreater(len(self.packages), 5)

    def tearDown(self):
        self.folder.cleanup()

    def run_setup(self, known, removed=()):
        for name, names in (("known", known), ("removed", removed)):
            with open(os.path.join(self.dir, name), "w") as f:
                f.write("".join(p + "\n" for p in names))
        env = dict(os.environ, PATH=self.dir + os.pathsep + os.environ["PATH"], FAKE_DIR=self.dir)
        result = subprocess.run(["bash", SETUP], env=env, capture_output=True, text=True, timeout=60)
        log = os.path.join(self.dir, "apt-get.log")
        calls = open(log).read().splitlines() if os.path.exists(log) else []
        return result, calls

    def test_installs_what_dpkg_never_heard_of(self):
        never_seen, removed = self.packages[0], self.packages[1]
        result, calls = self.run_setup(self.packages[2:], removed=[removed])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn(never_seen, result.stdout)
        self.assertEqual(calls[0], "update -q")
        self.assertEqual(calls[1].split(), ["install", "-y", "-q", "--no-install-recommends", never_seen, removed])

    def test_nothing_to_do_when_everything_is_installed(self):
        result, calls = self.run_setup(self.packages)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(calls, [])

    def test_a_failed_install_says_what_failed(self):
        open(os.path.join(self.dir, "install-fails"), "w").close()
        result, _ = self.run_setup(self.packages[1:])
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("apt-get install", result.stderr)
        self.assertIn(self.packages[0], result.stderr)


if __name__ == "__main__":
    unittest.main()
