#!/usr/bin/env python3
"""program_folder_registry.py FOLDER ENGINE-UCI

Checks the registry of a program folder (FOLDER/registry.txt) as a moved or
copied folder would need it: no value names a path outside the folder (no
absolute path, no way up), every path it names exists in the folder, each
installed engine's library reports the name of its key, and the default
engine is one of them.
"""
import os
import re
import subprocess
import sys

ENGINES_KEY = "hkey_local_machine\\software\\corvane\\engines4"


def unquote(text):
    """The registry's quoted text at the start of `text` and the rest after
    it, or (None, text)."""
    if not text.startswith('"'):
        return None, text
    out, i = [], 1
    while i < len(text):
        c = text[i]
        if c == '"':
            return "".join(out), text[i + 1:]
        if c == "\\" and i + 1 < len(text):
            i += 1
            c = {"n": "\n", "r": "\r", "t": "\t"}.get(text[i], text[i])
        out.append(c)
        i += 1
    return None, text


def read_registry(path):
    """{folded key: (key, {folded name: value})} of the string values."""
    keys, current = {}, None
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            line = line.strip()
            if not line or line[0] in ";#":
                continue
            if line.startswith("["):
                name = line[1:-1]
                current = keys.setdefault(name.lower(), (name, {}))[1]
                continue
            if current is None:
                continue
            if line.startswith("@"):
                name, rest = "", line[1:]
            else:
                name, rest = unquote(line)
                if name is None:
                    continue
            rest = rest.strip()
            if rest.startswith("="):
                value, _ = unquote(rest[1:].strip())
                if value is not None:
                    current[name.lower()] = value
    return keys


def looks_like_path(value):
    return value.startswith("/") or ("/" in value and "://" not in value) or re.match(r"^[A-Za-z]:\\", value)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: program_folder_registry.py FOLDER ENGINE-UCI\n")
        return 2
    folder, engine_uci = os.path.realpath(argv[1]), argv[2]
    keys = read_registry(os.path.join(folder, "registry.txt"))
    faults = []
    for key, values in keys.values():
        for name, value in values.items():
            if not looks_like_path(value):
                continue
            where = f"{key} {name or '@'}={value}"
            if value.startswith("/") or re.match(r"^[A-Za-z]:\\", value):
                faults.append(f"absolute path: {where}")
                continue
            resolved = os.path.realpath(os.path.join(folder, value))
            if os.path.commonpath([folder, resolved]) != folder:
                faults.append(f"path outside the folder: {where}")
            elif not os.path.exists(resolved):
                faults.append(f"missing file: {where}")

    engines = [(key.rsplit("\\", 1)[1], values.get("", ""))
               for folded, (key, values) in keys.items() if folded.startswith(ENGINES_KEY + "\\")]
    if not engines:
        faults.append("no engine installed")
    for name, library in engines:
        if not library or library.startswith("/"):
            continue  # reported above (or no path at all)
        session = subprocess.run([engine_uci, os.path.join(folder, library)], input="uci\nquit\n",
                                 capture_output=True, text=True, timeout=60)
        reported = re.search(r"^id name (.*)$", session.stdout, re.M)
        if not reported or reported.group(1) != name:
            faults.append(f"engine key {name!r}: the library reports {reported.group(1) if reported else None!r}")
    default = keys.get(ENGINES_KEY, ("", {}))[1].get("", "")
    if default not in [name for name, _ in engines]:
        faults.append(f"default engine {default!r} is not installed")

    for fault in faults:
        print(fault)
    print(f"engines {len(engines)}, faults {len(faults)}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
