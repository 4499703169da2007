#!/usr/bin/env python3
"""Resource compiler: turns one resource script into a C++ source file that
embeds the binary's resource table (see platform/Resource.h and
platform/ResourceReaders.h for the binary forms).

Script (one statement a line, '#' starts a comment, texts in double quotes
with \\t, \\n, \\" and \\\\ escapes; numbers decimal or 0x hex):

  language 0x0409                      language of what follows
  strings ... end                      lines: ID "text"
  menu ID ... end                      popup "text" ... end / item "text" CMD [grayed] [check] [checked] / separator
  accelerators ID ... end              lines: virtkey KEY CMD [shift] [ctrl] [alt] [noinvert]
                                              char "c" CMD
  toolbar ID WIDTH HEIGHT ... end      commands, 0 for a separator
  stringlist ID ID1 ID2 ...            RCDATA of u32 string ids ending with 0
  rcdata ID "file"                     any file's bytes
  image TYPE ID "file"                 TYPE: PNG, GIF, TIFF, JPG, BMP
  bitmap ID "file"                     a plain bitmap (type 2)
  icon ID "file.ico"                   an icon file: its images become icons (type 3, numbered
                                       from 1 in script order), their directory the group (type 14)
  dialog ID X Y CX CY "caption" [style STYLE] [font POINTS "face"] ... end
                                       a dialog template (type 5); lines:
                                       control "text" ID CLASS X Y CX CY [STYLE]
  version ... end                      lines: Key "value"

Dialog coordinates are dialog units; STYLE is a number or numbers joined by
"|". The template's binary form is described in platform/DialogTemplate.h.

CMD is a command's name from the command table (platform/CommandTable.def,
lines TALVORN_COMMAND(NAME, NUMBER)); a number or an unknown name there is
an error, and so is a table that gives a name or a number twice. A string id
(ID of strings and stringlist) is a number or a command's name.

Usage: rescomp.py SCRIPT --cpp OUT.cpp --header OUT.h --symbol NAME [--export] [--depfile OUT.d]
                  [--commands TABLE]
"""

import argparse
import os
import re
import shlex
import struct
import sys

RT_BITMAP, RT_ICON, RT_MENU, RT_DIALOG, RT_STRING, RT_ACCELERATOR, RT_RCDATA, RT_GROUP_ICON, RT_VERSION, RT_TOOLBAR = \
    2, 3, 4, 5, 6, 9, 10, 14, 16, 241
MF_GRAYED, MF_CHECKED, MF_POPUP, MF_END, MF_CHECKABLE = 0x01, 0x08, 0x10, 0x80, 0x200
VIRTUAL_KEYS = {"LEFT": 0x25, "UP": 0x26, "RIGHT": 0x27, "DOWN": 0x28, "SPACE": 0x20, "RETURN": 0x0D,
                "ESCAPE": 0x1B, "DELETE": 0x2E, "INSERT": 0x2D, "HOME": 0x24, "END": 0x23, "PRIOR": 0x21,
                "NEXT": 0x22, "TAB": 0x09, "BACK": 0x08}
for n in range(1, 13):
    VIRTUAL_KEYS["F%d" % n] = 0x6F + n


DEFAULT_COMMAND_TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "platform",
                                     "CommandTable.def")
COMMAND_LINE = re.compile(r"^TALVORN_COMMAND\(\s*([A-Za-z_][A-Za-z0-9_]*)\s*,\s*([0-9]+|0[xX][0-9a-fA-F]+)\s*\)$")


class ScriptError(Exception):
    pass


def read_command_table(path):
    """The command table as {name: number}; refuses a name or number given twice."""
    commands, names = {}, {}
    with open(path, encoding="utf-8") as handle:
        for line_no, line in enumerate(handle, 1):
            text = line.split("//", 1)[0].strip()
            if not text:
                continue
            match = COMMAND_LINE.match(text)
            if not match:
                raise ScriptError("%s:%d: not a command line: %r" % (path, line_no, text))
            name, value = match.group(1), int(match.group(2), 0)
            if not 0 < value <= 0xFFFF:
                raise ScriptError("%s:%d: command number %d out of range 1..65535" % (path, line_no, value))
            if name in commands:
                raise ScriptError("%s:%d: command %s given twice" % (path, line_no, name))
            if value in names:
                raise ScriptError("%s:%d: number %d given twice (%s and %s)"
                                  % (path, line_no, value, names[value], name))
            commands[name] = value
            names[value] = name
    return commands


def number(token):
    try:
        return int(token, 0)
    except ValueError:
        raise ScriptError("not a number: %r" % token)


def style_number(token):
    value = 0
    for part in token.split("|"):
        value |= number(part)
    if not 0 <= value <= 0xFFFFFFFF:
        raise ScriptError("style out of range: %r" % token)
    return value


def dialog_units(tokens):
    values = [number(t) for t in tokens]
    if len(values) != 4 or any(not -32768 <= v <= 32767 for v in values):
        raise ScriptError("a rectangle needs four numbers in -32768..32767: %r" % tokens)
    return struct.pack("<hhhh", *values)


def utf16(text):
    return text.encode("utf-16-le")


def counted(text):
    data = utf16(text)
    return struct.pack("<H", len(data) // 2) + data


class Compiler:
    def __init__(self, path, commands=None):
        self.path = path
        self.commands = commands or {}
        self.used_commands = []    # (statement, resource id, command name) in script order
        self.folder = os.path.dirname(os.path.abspath(path))
        self.language = 0x0409
        self.entries = []          # (type text, id, language, bytes)
        self.strings = {}          # language -> {id: text}
        self.files = []
        self.icon_count = 0
        with open(path, encoding="utf-8") as handle:
            self.lines = []
            for number_, line in enumerate(handle, 1):
                lexer = shlex.shlex(line, posix=True)
                lexer.whitespace_split = True
                lexer.commenters = "#"
                lexer.escapedquotes = '"'
                try:
                    tokens = [self.unescape(t) for t in lexer]
                except ValueError as error:
                    raise ScriptError("%s:%d: %s" % (path, number_, error))
                if tokens:
                    self.lines.append((number_, tokens))
        self.pos = 0

    @staticmethod
    def unescape(token):
        return token.replace("\\t", "\t").replace("\\n", "\n")

    def next_line(self):
        if self.pos >= len(self.lines):
            raise ScriptError("%s: unexpected end of script" % self.path)
        line = self.lines[self.pos]
        self.pos += 1
        return line

    def command(self, token, where, line_no):
        """A command named from the table."""
        if token in self.commands:
            self.used_commands.append(where + (token,))
            return self.commands[token]
        try:
            int(token, 0)
        except ValueError:
            raise ScriptError("%s:%d: unknown command %r (not in the command table)" % (self.path, line_no, token))
        raise ScriptError("%s:%d: command %s given by number: name it from the command table"
                          % (self.path, line_no, token))

    def string_id(self, token):
        return self.commands[token] if token in self.commands else number(token)

    def add(self, type_, id_, data):
        key = (type_, id_, self.language)
        if any(e[:3] == key for e in self.entries):
            raise ScriptError("resource %s %d defined twice" % key[:2])
        self.entries.append((type_, id_, self.language, bytes(data)))

    def read_file(self, name):
        path = os.path.join(self.folder, name)
        self.files.append(path)
        with open(path, "rb") as handle:
            return handle.read()

    def run(self):
        while self.pos < len(self.lines):
            line_no, tokens = self.next_line()
            keyword, args = tokens[0].lower(), tokens[1:]
            try:
                getattr(self, "do_" + keyword)(args)
            except AttributeError:
                raise ScriptError("%s:%d: unknown statement %r" % (self.path, line_no, keyword))
            except (IndexError, ScriptError) as error:
                if str(error).startswith(self.path + ":"):
                    raise
                raise ScriptError("%s:%d: %s" % (self.path, line_no, error))
        for language, table in self.strings.items():
            blocks = {}
            for id_, text in table.items():
                blocks.setdefault(id_ // 16 + 1, {})[id_ % 16] = text
            for block_id, texts in sorted(blocks.items()):
                data = b"".join(counted(texts.get(i, "")) for i in range(16))
                self.entries.append(("#%d" % RT_STRING, block_id, language, data))

    def block(self):
        """Lines up to the matching 'end'."""
        lines = []
        while True:
            line_no, tokens = self.next_line()
            if tokens[0].lower() == "end":
                return lines
            lines.append((line_no, tokens))

    def do_language(self, args):
        self.language = number(args[0])

    def do_strings(self, args):
        table = self.strings.setdefault(self.language, {})
        for _, tokens in self.block():
            table[self.string_id(tokens[0])] = tokens[1]

    def do_menu(self, args):
        id_ = number(args[0])
        data = struct.pack("<HH", 0, 0) + self.menu_level(("menu", id_))
        self.add("#%d" % RT_MENU, id_, data)

    def menu_level(self, where):
        items = []
        while True:
            line_no, tokens = self.next_line()
            kind = tokens[0].lower()
            if kind == "end":
                break
            if kind == "popup":
                items.append(("popup", MF_POPUP, None, tokens[1], self.menu_level(where)))
            elif kind == "separator":
                items.append(("item", 0, 0, "", None))
            elif kind == "item":
                flags = 0
                for option in tokens[3:]:
                    flags |= {"grayed": MF_GRAYED, "checked": MF_CHECKED | MF_CHECKABLE,
                              "check": MF_CHECKABLE}[option.lower()]
                items.append(("item", flags, self.command(tokens[2], where, line_no), tokens[1], None))
            else:
                raise ScriptError("unknown menu line %r" % kind)
        if not items:
            raise ScriptError("empty menu level")
        out = b""
        for index, (kind, flags, id_, text, children) in enumerate(items):
            if index == len(items) - 1:
                flags |= MF_END
            out += struct.pack("<H", flags)
            if kind == "item":
                out += struct.pack("<H", id_)
            out += utf16(text) + b"\0\0"
            if children is not None:
                out += children
        return out

    def do_accelerators(self, args):
        id_ = number(args[0])
        records = []
        for line_no, tokens in self.block():
            kind = tokens[0].lower()
            flags = 0
            if kind == "virtkey":
                key = tokens[1].upper()
                code = VIRTUAL_KEYS.get(key, ord(key[0]) if len(key) == 1 else None)
                if code is None:
                    code = number(key)
                flags |= 0x01
            elif kind == "char":
                code = ord(tokens[1])
            else:
                raise ScriptError("unknown accelerator kind %r" % kind)
            for option in tokens[3:]:
                flags |= {"noinvert": 0x02, "shift": 0x04, "ctrl": 0x08, "alt": 0x10}[option.lower()]
            records.append([flags, code, self.command(tokens[2], ("accelerators", id_), line_no)])
        if records:
            records[-1][0] |= 0x80
        self.add("#%d" % RT_ACCELERATOR, id_, b"".join(struct.pack("<BBHHH", f, 0, k, c, 0) for f, k, c in records))

    def do_toolbar(self, args):
        id_, width, height = (number(a) for a in args[:3])
        commands = [0 if t == "0" else self.command(t, ("toolbar", id_), line_no)
                    for line_no, tokens in self.block() for t in tokens]
        self.add("#%d" % RT_TOOLBAR, id_, struct.pack("<HHHH", 1, width, height, len(commands))
                 + b"".join(struct.pack("<H", c) for c in commands))

    def do_stringlist(self, args):
        ids = [self.string_id(a) for a in args[1:]] + [0]
        self.add("#%d" % RT_RCDATA, number(args[0]), b"".join(struct.pack("<I", i) for i in ids))

    def do_rcdata(self, args):
        self.add("#%d" % RT_RCDATA, number(args[0]), self.read_file(args[1]))

    def do_image(self, args):
        type_ = args[0].upper()
        if type_ not in ("PNG", "GIF", "TIFF", "JPG", "BMP"):
            raise ScriptError("unknown picture type %r" % type_)
        self.add(type_, number(args[1]), self.read_file(args[2]))

    def do_bitmap(self, args):
        self.add("#%d" % RT_BITMAP, number(args[0]), self.read_file(args[1]))

    def do_icon(self, args):
        """An icon file: a 6-byte directory (0, 1, count) and 16-byte entries
        (width, height, colours, 0, planes, bit count, u32 size, u32 offset).
        Each image becomes an icon; the group repeats the entries with the
        icon's id in place of the offset (14 bytes each)."""
        data = self.read_file(args[1])
        if len(data) < 6 or struct.unpack_from("<HH", data) != (0, 1):
            raise ScriptError("%s is not an icon file" % args[1])
        count = struct.unpack_from("<H", data, 4)[0]
        if not count or len(data) < 6 + 16 * count:
            raise ScriptError("%s: icon directory cut short" % args[1])
        group = struct.pack("<HHH", 0, 1, count)
        for index in range(count):
            head = data[6 + 16 * index:6 + 16 * index + 12]
            size, offset = struct.unpack_from("<II", data, 6 + 16 * index + 8)
            if offset + size > len(data):
                raise ScriptError("%s: image %d reaches past the file" % (args[1], index))
            self.icon_count += 1
            self.add("#%d" % RT_ICON, self.icon_count, data[offset:offset + size])
            group += head + struct.pack("<H", self.icon_count)
        self.add("#%d" % RT_GROUP_ICON, number(args[0]), group)

    def do_dialog(self, args):
        id_ = number(args[0])
        rect = dialog_units(args[1:5])
        caption = args[5]
        style, points, face = 0, 8, ""
        options = args[6:]
        while options:
            key = options[0].lower()
            if key == "style":
                style, options = style_number(options[1]), options[2:]
            elif key == "font":
                points, face, options = number(options[1]), options[2], options[3:]
            else:
                raise ScriptError("unknown dialog option %r" % options[0])
        items = []
        for line_no, tokens in self.block():
            if tokens[0].lower() != "control" or len(tokens) not in (8, 9):
                raise ScriptError("line %d: expected control \"text\" ID CLASS X Y CX CY [STYLE]" % line_no)
            control_id = self.string_id(tokens[2])
            if not 0 <= control_id <= 0xFFFF:
                raise ScriptError("line %d: control id out of range" % line_no)
            control_style = style_number(tokens[8]) if len(tokens) == 9 else 0x50000000
            items.append(struct.pack("<I", control_style) + dialog_units(tokens[4:8])
                         + struct.pack("<H", control_id) + counted(tokens[3]) + counted(tokens[1]))
        data = (struct.pack("<HI", 1, style) + rect + struct.pack("<H", points) + counted(face) + counted(caption)
                + struct.pack("<H", len(items)) + b"".join(items))
        self.add("#%d" % RT_DIALOG, id_, data)

    def do_version(self, args):
        data = b""
        for _, tokens in self.block():
            data += counted(tokens[0]) + counted(tokens[1])
        self.add("#%d" % RT_VERSION, 1, data)


def write_cpp(compiler, symbol, export, header_name):
    out = ['// Made by tools/rescomp from %s; do not edit.' % os.path.basename(compiler.path),
           '#include "%s"' % header_name, "", "namespace {", ""]
    for index, (_, _, _, data) in enumerate(compiler.entries):
        body = ",".join(str(b) for b in data) if data else "0"
        out.append("alignas(4) const unsigned char kData%d[] = {%s};" % (index, body))
    out.append("")
    out.append("const TalvornResourceEntry kEntries[] = {")
    for index, (type_, id_, language, data) in enumerate(compiler.entries):
        out.append('    {"%s", %du, %du, kData%d, %du},' % (type_, id_, language, index, len(data)))
    if not compiler.entries:
        out.append('    {"", 0u, 0u, nullptr, 0u},')
    out += ["};", "", "} // namespace", ""]
    count = len(compiler.entries)
    out += ["namespace talvorn::resources {", "",
            "const CResourceModule& %s()" % symbol, "{",
            '    static const CResourceModule module(L"%s", std::span<const TalvornResourceEntry>(kEntries, %d));'
            % (symbol, count),
            "    return module;", "}", "", "} // namespace talvorn::resources", ""]
    if export:
        out += ['extern "C" __attribute__((visibility("default"))) const TalvornResourceEntry* '
                'TalvornResourceTable(size_t* count)', "{", "    *count = %d;" % count,
                "    return kEntries;", "}", ""]
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("script")
    parser.add_argument("--cpp", required=True)
    parser.add_argument("--header", required=True)
    parser.add_argument("--symbol", required=True)
    parser.add_argument("--export", action="store_true")
    parser.add_argument("--depfile")
    parser.add_argument("--commands", default=DEFAULT_COMMAND_TABLE)
    args = parser.parse_args()
    try:
        compiler = Compiler(args.script, read_command_table(args.commands))
        compiler.run()
    except (OSError, ScriptError) as error:
        print("rescomp: %s" % error, file=sys.stderr)
        return 1
    header = ("// Made by tools/rescomp; do not edit.\n#pragma once\n#include \"platform/Resource.h\"\n\n"
              "namespace talvorn::resources {\nconst CResourceModule& %s();\n}\n" % args.symbol)
    for path, text in ((args.header, header),
                       (args.cpp, write_cpp(compiler, args.symbol, args.export, os.path.basename(args.header)))):
        old = None
        if os.path.exists(path):
            with open(path, encoding="utf-8") as handle:
                old = handle.read()
        if old != text:
            with open(path, "w", encoding="utf-8") as handle:
                handle.write(text)
    if args.depfile:
        with open(args.depfile, "w", encoding="utf-8") as handle:
            sources = [os.path.abspath(args.script), os.path.abspath(args.commands)] + compiler.files
            deps = " ".join(p.replace(" ", "\\ ") for p in sources)
            handle.write("%s: %s\n" % (args.cpp, deps))
    return 0


if __name__ == "__main__":
    sys.exit(main())
