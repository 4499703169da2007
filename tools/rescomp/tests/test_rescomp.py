"""The command table and the resource scripts that name commands from it.

Run as: python3 -m unittest discover -s tools/rescomp/tests (from the
repository's root) or through CTest (label tools)."""

import os
import runpy
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "rescomp"))

import rescomp  # noqa: E402

TABLE = os.path.join(ROOT, "platform", "CommandTable.def")
SCRIPTS = [os.path.join(ROOT, "app", "shell", "resources", "talvorn.rc"),
           os.path.join(ROOT, "platform", "tests", "data", "readers.rc")]


def toolbars_of_the_resource_extension_library():
    """The generator's toolbars as a script, or None without its picture library."""
    path = os.path.join(ROOT, "tools", "resextgen", "make_resext.py")
    try:
        generator = runpy.run_path(path, run_name="make_resext")
    except ImportError:
        return None
    lines = []
    for id_, commands in generator["TOOLBARS"].items():
        lines += ["toolbar %d 21 20" % id_, " ".join(str(c) for c in commands), "end"]
        for command in commands:
            if command != 0 and command not in generator["MEANINGS"]:
                raise AssertionError("toolbar %d: %s has no picture" % (id_, command))
    return "\n".join(lines) + "\n"


class Scripts:
    def __init__(self):
        self.folder = tempfile.TemporaryDirectory()

    def write(self, text, name="script.rc"):
        path = os.path.join(self.folder.name, name)
        with open(path, "w", encoding="utf-8") as handle:
            handle.write(text)
        return path

    def compile(self, text, commands):
        compiler = rescomp.Compiler(self.write(text), commands)
        compiler.run()
        return compiler


class CommandTableTest(unittest.TestCase):
    def setUp(self):
        self.scripts = Scripts()
        self.commands = rescomp.read_command_table(TABLE)

    def tearDown(self):
        self.scripts.folder.cleanup()

    def test_every_command_of_the_scripts_has_one_name_and_one_number(self):
        texts = []
        for path in SCRIPTS:
            compiler = rescomp.Compiler(path, self.commands)
            compiler.run()
            texts.append((path, compiler))
        toolbars = toolbars_of_the_resource_extension_library()
        if toolbars is None:
            print("the resource extension library's toolbars are left out: python3-pil is missing")
        else:
            texts.append(("make_resext.py", self.scripts.compile(toolbars, self.commands)))
        names_of = {}
        for path, compiler in texts:
            self.assertTrue(compiler.used_commands, path)
            for _, _, name in compiler.used_commands:
                names_of.setdefault(self.commands[name], set()).add(name)
        # Each number the menus, accelerators and toolbars use is one name.
        self.assertEqual({n: len(names) for n, names in names_of.items() if len(names) != 1}, {})
        # The table gives each number once (read_command_table refuses
        # otherwise); the program's known commands are where they were.
        self.assertEqual(len(set(self.commands.values())), len(self.commands))
        for name, number in [("ID_NEW_GAME", 32777), ("ID_NULL_MOVE", 109), ("ID_APP_EXIT", 57665),
                             ("ID_SWITCH_OFF_ENGINE", 373), ("kShowTrainingResultCommand", 129)]:
            self.assertEqual(self.commands[name], number)

    def test_a_script_naming_a_command_missing_from_the_table_is_refused(self):
        cases = [
            ("menu 1\n  popup \"File\"\n    item \"New\" ID_NEW_GAMES\n  end\nend\n",
             r"script\.rc:3: unknown command 'ID_NEW_GAMES'"),
            ("accelerators 1\n  virtkey N ID_NOPE ctrl\nend\n", r"script\.rc:2: unknown command 'ID_NOPE'"),
            ("toolbar 1 21 20\n  ID_CLOSE 0\n  ID_NOPE\nend\n", r"script\.rc:3: unknown command 'ID_NOPE'"),
            ("menu 1\n  item \"New\" 32777\nend\n", "given by number"),
            ("toolbar 1 21 20\n  2 0\nend\n", "given by number"),
        ]
        for text, message in cases:
            with self.subTest(text=text):
                with self.assertRaisesRegex(rescomp.ScriptError, message):
                    self.scripts.compile(text, self.commands)

    def test_names_compile_to_the_numbers_of_the_table(self):
        compiler = self.scripts.compile("menu 1\n  item \"New\" ID_NEW_GAME\nend\n"
                                        "toolbar 2 21 20\n  ID_CLOSE 0 ID_BACK\nend\n"
                                        "stringlist 3 ID_BACK 119\n", self.commands)
        data = {(type_, id_): bytes_ for type_, id_, _, bytes_ in compiler.entries}
        self.assertIn((32777).to_bytes(2, "little") + "New".encode("utf-16-le"), data[("#4", 1)])
        self.assertTrue(data[("#241", 2)].endswith(bytes([2, 0, 0, 0, 0x1A, 0x80])))
        self.assertEqual(data[("#10", 3)], bytes([0x1A, 0x80, 0, 0, 119, 0, 0, 0, 0, 0, 0, 0]))

    def test_a_table_giving_a_name_or_a_number_twice_is_refused(self):
        cases = [
            ("TALVORN_COMMAND(ID_A, 5)\nTALVORN_COMMAND(ID_B, 5)\n", "number 5 given twice"),
            ("TALVORN_COMMAND(ID_A, 5)\nTALVORN_COMMAND(ID_A, 6)\n", "ID_A given twice"),
            ("TALVORN_COMMAND(ID_A, 0)\n", "out of range"),
            ("TALVORN_COMMAND(ID_A, 65536)\n", "out of range"),
            ("#define ID_A 5\n", "not a command line"),
        ]
        for text, message in cases:
            with self.subTest(text=text):
                with self.assertRaisesRegex(rescomp.ScriptError, message):
                    rescomp.read_command_table(self.scripts.write(text, "table.def"))
        table = self.scripts.write("// one\nTALVORN_COMMAND(ID_A, 5) // the first\n\nTALVORN_COMMAND( ID_B , 0x10 )\n",
                                   "table.def")
        self.assertEqual(rescomp.read_command_table(table), {"ID_A": 5, "ID_B": 16})


class DialogAndIconTest(unittest.TestCase):
    def setUp(self):
        self.scripts = Scripts()

    def tearDown(self):
        self.scripts.folder.cleanup()

    def test_malformed_dialogs_and_icons_are_refused(self):
        cases = [
            ('dialog 1 0 0 10 10 "D"\n  control "x" 5 EDIT 0 0 10\nend\n', "expected control"),
            ('dialog 1 0 0 10 10 "D"\n  control "x" 70000 EDIT 0 0 10 10\nend\n', "control id out of range"),
            ('dialog 1 0 0 10 40000 "D"\nend\n', "four numbers"),
            ('dialog 1 0 0 10 10 "D" colour 5\nend\n', "unknown dialog option"),
            ('icon 1 "plain.ico"\n', "not an icon file"),
            ('icon 1 "cut.ico"\n', "cut short"),
        ]
        with open(os.path.join(self.scripts.folder.name, "plain.ico"), "wb") as handle:
            handle.write(b"\x89PNG....")
        with open(os.path.join(self.scripts.folder.name, "cut.ico"), "wb") as handle:
            handle.write(bytes([0, 0, 1, 0, 2, 0]) + bytes(16))
        for text, message in cases:
            with self.subTest(text=text):
                with self.assertRaisesRegex(rescomp.ScriptError, message):
                    self.scripts.compile(text, {})

    def test_styles_join_with_bars(self):
        compiler = self.scripts.compile('dialog 7 0 0 8 8 "" style 0x40000000|0x10000000\nend\n', {})
        data = compiler.entries[0][3]
        self.assertEqual(compiler.entries[0][:2], ("#5", 7))
        self.assertEqual(data[:6], bytes([1, 0, 0, 0, 0, 0x50]))


if __name__ == "__main__":
    unittest.main()
