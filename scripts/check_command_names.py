#!/usr/bin/env python3
"""Fails when a constant in the sources gives a number of the command table
(platform/CommandTable.def) a second name. A command has one name, the
table's: code names it through platform/CommandTable.h, so a search for the
name finds every menu item, button and handler of the command.

A constant counts as a command when its name says so (ID_X, IDX, kXCommand)
or when the sources use it as one: handed to OnCommand, OnUpdate,
ExecuteCommand and the like, compared with a `command` or an `m_nID`, or
listed in a loop over commands. Other constants may hold the same numbers
(a string number, a size, a page index): commands and they live apart.

Usage: check_command_names.py ROOT [TABLE]
"""
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".cpp")
SKIPPED_FOLDERS = {"build", ".git", "fuzz-corpus"}
NUMBER = r"(0[xX][0-9a-fA-F]+|[0-9]+)[uU]?"
CONSTANT_NAME = r"(ID[A-Z_]\w*|k[A-Z]\w*)"
# A constant defined with a plain number: an enumerator, a constexpr or const
# variable, or a macro.
DEFINITIONS = [
    re.compile(r"^\s*" + CONSTANT_NAME + r"\s*=\s*" + NUMBER + r"\s*,?\s*(?://.*)?$", re.M),
    re.compile(r"\b(?:constexpr|const)\s+[\w:]+\s+" + CONSTANT_NAME + r"\s*(?:=\s*|\{\s*)" + NUMBER + r"\s*\}?\s*;"),
    re.compile(r"^\s*#\s*define\s+" + CONSTANT_NAME + r"\s+" + NUMBER + r"\s*$", re.M),
]
COMMAND_STYLE_NAME = re.compile(r"^(ID[A-Z_]\w*|k\w*Command)$")
# Where the sources use a name as a command.
COMMAND_USES = [
    re.compile(r"\b(?:OnCommand|OnUpdate|OnCommandRange|OnUpdateRange|ExecuteCommand|HasCommandHandler|CCmdUIProbe)"
               r"\s*\(\s*(?:\w+::)*" + CONSTANT_NAME + r"\b"),
    re.compile(r"\bIsCommandEnabled\s*\([^,()]*,\s*(?:\w+::)*" + CONSTANT_NAME + r"\b"),
    re.compile(r"\b(?:command|m_nID)\s*==\s*(?:\w+::)*" + CONSTANT_NAME + r"\b"),
    re.compile(r"\b" + CONSTANT_NAME + r"\s*==\s*(?:command|m_nID)\b"),
]
COMMAND_LOOP = re.compile(r"\bfor\s*\(\s*[\w:]+\s+command\s*:\s*\{([^}]*)\}")
TABLE_LINE = re.compile(r"^TALVORN_COMMAND\(\s*(\w+)\s*,\s*([0-9]+|0[xX][0-9a-fA-F]+)\s*\)")


def read_table(path):
    """{number: name} of the table's lines."""
    names = {}
    with open(path, encoding="utf-8") as handle:
        for line in handle:
            match = TABLE_LINE.match(line.strip())
            if match:
                names[int(match.group(2), 0)] = match.group(1)
    return names


def source_files(root):
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(d for d in subfolders
                               if d not in SKIPPED_FOLDERS and not d.startswith(("build", ".")))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(folder, name)


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def second_names(root, table):
    """(file, line, name, number, table name) of each constant that names a
    table number under another name and is a command."""
    definitions, used_as_command = [], set()
    for path in source_files(root):
        with open(path, encoding="utf-8", errors="replace") as handle:
            text = handle.read()
        for pattern in DEFINITIONS:
            for match in pattern.finditer(text):
                definitions.append((path, line_of(text, match.start(1)), match.group(1), int(match.group(2), 0)))
        for pattern in COMMAND_USES:
            used_as_command.update(match.group(1) for match in pattern.finditer(text))
        for match in COMMAND_LOOP.finditer(text):
            used_as_command.update(re.findall(r"\b" + CONSTANT_NAME + r"\b", match.group(1)))
    for path, line, name, number in definitions:
        table_name = table.get(number)
        if table_name is None or table_name == name:
            continue
        if COMMAND_STYLE_NAME.match(name) or name in used_as_command:
            yield os.path.relpath(path, root), line, name, number, table_name


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    root = os.path.abspath(argv[1])
    table_path = argv[2] if len(argv) == 3 else os.path.join(root, "platform", "CommandTable.def")
    table = read_table(table_path)
    found = sorted(second_names(root, table))
    for path, line, name, number, table_name in found:
        print("%s:%d: %s = %d is the command %s of the table: use that name" % (path, line, name, number, table_name))
    if found:
        print("%d second names of commands" % len(found))
        return 1
    print("every command number of the code has the table's name")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
