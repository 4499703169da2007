#!/usr/bin/env python3
"""Fails when a static library defines a global symbol outside the project's
namespaces (talvorn, quendra, skarrow, engine_common). Two libraries linked
into one executable must never meet on a name, so only extern "C" exports
may stand at global scope, and they are listed here.

Usage: check_global_symbols.py LIB.a...
"""
import re
import subprocess
import sys

OUR_NAMESPACES = {"talvorn", "quendra", "skarrow", "engine_common"}
SYSTEM_NAMESPACES = {"__gnu_cxx", "__cxxabiv1", "testing", "benchmark"}
# Inline members of libraries' own classes, emitted where our code uses them.
SYSTEM_PREFIXES = ("wx",)
EXTERN_C_EXPORTS = re.compile(r"^(LLVMFuzzerTestOneInput|Eng\w*|Dll\w+|Install_\w+|Uninstall_\w+)$")
TOOL_SYMBOLS = re.compile(r"^(DW\.ref\.|__odr_asan|__asan|__ubsan|__sancov|__llvm|_GLOBAL__)")
# Inline operators those libraries declare beside their classes (operator==
# of two wxRect), emitted as weak symbols where the compiler does not inline
# them: an operator whose first parameter is one of their classes.
SYSTEM_OPERATOR = re.compile(r"^_Z[a-z][a-zA-Z](?:[RPO]?K?)(\d+)(wx\w*)")


def first_scope(mangled):
    """The outermost scope of a mangled name: 'std', a namespace or class name,
    or for an unscoped name the name itself; None when the form is not
    understood."""
    s = mangled[2:]
    s = re.sub(r"^(Th n?\d+_|Tv n?\d+_n?\d+_|Tc)".replace(" ", ""), "", s)  # thunks to a function
    if re.match(r"^T[IS][FPRA]", s) or re.match(r"^T[IS][a-z]", s):
        return "std"  # typeinfo of a function, pointer, array or built-in type
    s = re.sub(r"^(T[VISTHW]|GV|GR|TH|TW)", "", s)  # vtable, typeinfo, guard, thread-local
    while s.startswith("Z"):  # local entity: look at the enclosing function
        s = s[1:]
    if s.startswith("N"):
        s = re.sub(r"^N[rVKRO]*", "", s)
        if s.startswith("St") or re.match(r"^S[absiod]", s):
            return "std"
        m = re.match(r"^(\d+)", s)
        return s[len(m.group(1)):len(m.group(1)) + int(m.group(1))] if m else None
    if s.startswith("St") or re.match(r"^S[absiod]", s):
        return "std"
    if re.match(r"^(nw|na|dl|da)", s):
        return "std"  # the library's operator new and delete
    m = re.match(r"^(\d+)", s)
    if m:
        return s[len(m.group(1)):len(m.group(1)) + int(m.group(1))]  # an unscoped name: the name itself
    return None


def is_system_operator(mangled):
    m = SYSTEM_OPERATOR.match(mangled)
    return bool(m) and len(m.group(2)) >= int(m.group(1)) and m.group(2)[:int(m.group(1))].startswith(SYSTEM_PREFIXES)


def offenders(library):
    out = subprocess.run(["nm", "--defined-only", "-g", library], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        parts = line.split()
        if len(parts) != 3 or parts[1] not in "TDBRVWui":
            continue
        name = parts[2]
        if TOOL_SYMBOLS.match(name):
            continue
        if not name.startswith("_Z"):
            if not EXTERN_C_EXPORTS.match(name):
                yield name
            continue
        if parts[1] in "Wu" and is_system_operator(name):
            continue
        scope = first_scope(name)
        if scope in OUR_NAMESPACES or scope == "std" or scope in SYSTEM_NAMESPACES:
            continue
        if scope and scope.startswith(SYSTEM_PREFIXES):
            continue
        yield name


def main(libraries):
    found = sorted({(lib, name) for lib in libraries for name in offenders(lib)})
    for lib, name in found:
        demangled = subprocess.run(["c++filt", name], capture_output=True, text=True).stdout.strip()
        print(f"{lib}: global symbol {demangled}")
    print(f"{len(found)} global symbols outside the project's namespaces in {len(libraries)} libraries")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
