"""The check that a command number has one name in the code: what it
reports on a small tree of its own, and what it leaves alone.

Run as: python3 -m unittest discover -s scripts/tests (from the repository's
root) or through CTest."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

import check_command_names  # noqa: E402

TABLE = """// commands
TALVORN_COMMAND(ID_CLOSE, 2) // closes the dialog
TALVORN_COMMAND(ID_FILTER, 32885)
TALVORN_COMMAND(ID_SELECT_ALL_ITEMS, 1266)
TALVORN_COMMAND(kHintCommand, 252)
TALVORN_COMMAND(ID_ENGINE_FIRST, 2000)
"""

SOURCES = {
    # Second names by their style: an enumerator, a constexpr, a macro.
    "dialogs/Named.h": "enum Ids : int {\n    kFilterCommand = 32885,\n    kTemplate = 158,\n};\n"
                       "inline constexpr int IDCANCEL = 2;\n#define ID_HINT 252\n",
    # Second names by their use, in another file than the definition.
    "dialogs/Used.h": "enum MoveIds : int {\n    kSelectAll = 1266,\n    kListCount = 2,\n};\n",
    "dialogs/Used.cpp": "void F(CCmdTarget& t) {\n    t.OnCommand(kSelectAll, [](unsigned) {});\n}\n",
    # Same numbers, not commands: a string number, a margin, a delay; and the
    # table's own name.
    "views/Other.h": "inline constexpr unsigned kStringHint = 252;\nconstexpr int kMargin = 2;\n"
                     "inline constexpr int kStartupDelayMs = 2000;\nconstexpr unsigned ID_FILTER_COPY = ID_FILTER;\n",
    "views/Other.cpp": "bool G(unsigned id) { return id == kStringHint; }\n",
    # Folders of builds are not sources.
    "build/test/Generated.h": "constexpr int kGeneratedCommand = 2;\n",
}


class CommandNamesTest(unittest.TestCase):
    def test_reports_second_names_by_style_and_by_use_only(self):
        with tempfile.TemporaryDirectory() as root:
            table = os.path.join(root, "CommandTable.def")
            with open(table, "w", encoding="utf-8") as handle:
                handle.write(TABLE)
            for name, text in SOURCES.items():
                path = os.path.join(root, name)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as handle:
                    handle.write(text)
            found = sorted((path, name, number, table_name) for path, _, name, number, table_name
                           in check_command_names.second_names(root, check_command_names.read_table(table)))
            self.assertEqual(found, [
                (os.path.join("dialogs", "Named.h"), "IDCANCEL", 2, "ID_CLOSE"),
                (os.path.join("dialogs", "Named.h"), "ID_HINT", 252, "kHintCommand"),
                (os.path.join("dialogs", "Named.h"), "kFilterCommand", 32885, "ID_FILTER"),
                (os.path.join("dialogs", "Used.h"), "kSelectAll", 1266, "ID_SELECT_ALL_ITEMS"),
            ])
            self.assertEqual(check_command_names.main(["check", root, table]), 1)


if __name__ == "__main__":
    unittest.main()
