#!/usr/bin/env python3
"""Writes the nation strings of the team records (string ids 10000 to 10255)
as a resource script block, from Debian's iso-codes (package iso-codes).

Team records store a nation as its index, so the table is part of the stored
format: it was made once and committed into app/shell/resources/talvorn.rc.
Run this only to check it; a new iso-codes release must not renumber it.

Codes 1 to 246: the ISO 3166-1 alpha-3 codes sorted by their English names
(by code points), without GBR, ATA and BVT (ATA and BVT have no people);
code 247: GBR; ids 10247 to 10255 (codes 248 to 256) hold a single blank.
Code n is string 9999 + n.

Usage: make_nation_strings.py [path of iso_3166-1.json] > block.rc
"""

import json
import sys

DEFAULT_SOURCE = "/usr/share/iso-codes/json/iso_3166-1.json"
LEFT_OUT = ("GBR", "ATA", "BVT")
FIRST_ID = 10000
LAST_ID = 10255


def nation_codes(source):
    with open(source, encoding="utf-8") as handle:
        countries = json.load(handle)["3166-1"]
    kept = sorted((c for c in countries if c["alpha_3"] not in LEFT_OUT), key=lambda c: c["name"])
    return [c["alpha_3"] for c in kept] + ["GBR"]


def main():
    codes = nation_codes(sys.argv[1] if len(sys.argv) > 1 else DEFAULT_SOURCE)
    if len(codes) != 247:
        sys.stderr.write("expected 247 nations, found %d\n" % len(codes))
        return 1
    lines = ["strings"]
    for index, code in enumerate(codes):
        lines.append('  %d "%s"' % (FIRST_ID + index, code))
    for string_id in range(FIRST_ID + len(codes), LAST_ID + 1):
        lines.append('  %d " "' % string_id)
    lines.append("end")
    sys.stdout.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
