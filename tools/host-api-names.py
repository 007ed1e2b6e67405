#!/usr/bin/env python3
"""The host identifiers the add-on's sources use, against the list in docs/host-api.md.

Parses every source of Sources/AddOn with libclang, as the build compiles it (compile_commands.json), and
collects each name declared in host/ that the add-on refers to: types, functions, methods, constants, record
fields, macros. docs/host-api.md lists each in its first column, in backticks, qualified as here
(`DG::ListBox::AppendItem`, `API_AttrHeader::index`). Exits 1 when the add-on uses a name the list lacks, or
the list holds one the add-on no longer uses, so that the list stays the one a developer works through when
host/ gives way to the host's own headers.

    tools/host-api-names.py BUILD_DIR [--list]
      BUILD_DIR   a configured build (its compile_commands.json)
      --list      print the names the add-on uses, one a line, and exit
"""

import argparse
import json
import re
import shlex
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
ADDON = ROOT / "Sources" / "AddOn"
HOST = ROOT / "host"
LIST = ROOT / "docs" / "host-api.md"


def load_cindex():
    try:
        import clang.cindex as cindex
    except ImportError:
        # Debian's python3-clang-14 installs for the system's python; a python of another prefix finds it here.
        sys.path.append("/usr/lib/python3/dist-packages")
        try:
            import clang.cindex as cindex
        except ImportError:
            sys.exit("host-api-names: libclang's python module is missing (Debian: python3-clang-14)")
    for library in ("/usr/lib/llvm-14/lib/libclang-14.so.1", "/usr/lib/llvm-14/lib/libclang.so.1"):
        if Path(library).exists():
            cindex.Config.set_library_file(library)
            break
    return cindex


def names_a_scope(cursor, cindex):
    if not cursor.spelling or cursor.kind == cindex.CursorKind.LINKAGE_SPEC:
        return False
    # An unscoped enumeration's constants are named in the scope around it, as the code spells them.
    return cursor.kind != cindex.CursorKind.ENUM_DECL or cursor.is_scoped_enum()


def qualified_name(cursor, cindex):
    parts = [cursor.spelling]
    cursor = cursor.semantic_parent
    while cursor is not None and cursor.kind != cindex.CursorKind.TRANSLATION_UNIT:
        if names_a_scope(cursor, cindex):
            parts.append(cursor.spelling)
        cursor = cursor.semantic_parent
    return "::".join(reversed(parts))


def in_host(cursor):
    location = cursor.location
    if location.file is None:
        return False
    path = Path(location.file.name).resolve()
    return HOST in path.parents and "include" in path.parts


def compile_arguments(entry):
    arguments = entry.get("arguments") or shlex.split(entry["command"])
    kept = []
    skip = False
    for argument in arguments[1:]:
        if skip:
            skip = False
            continue
        if argument in ("-o", "-c", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if argument.startswith("-W") or argument == entry["file"]:
            continue
        kept.append(argument)
    return kept


def host_name_referred_to(cursor, cindex):
    referenced = cursor.referenced
    if referenced is None or referenced == cursor or not in_host(referenced):
        return None
    if referenced.kind in (cindex.CursorKind.NAMESPACE, cindex.CursorKind.PARM_DECL):
        return None
    # A constructor is its class.
    if referenced.kind == cindex.CursorKind.CONSTRUCTOR:
        referenced = referenced.semantic_parent
    return qualified_name(referenced, cindex)


def used_names(build, cindex):
    database = json.loads((Path(build) / "compile_commands.json").read_text())
    sources = {}
    for entry in database:
        path = Path(entry["directory"], entry["file"]).resolve()
        if path.parent == ADDON and path not in sources:
            sources[path] = compile_arguments(entry)
    if not sources:
        sys.exit(f"host-api-names: {build}/compile_commands.json compiles no source of Sources/AddOn")

    index = cindex.Index.create()
    names = set()
    for path, arguments in sorted(sources.items()):
        # The detailed record has the macros' uses, the host's macros among them.
        unit = index.parse(
            str(path), args=arguments, options=cindex.TranslationUnit.PARSE_DETAILED_PROCESSING_RECORD
        )
        errors = [d for d in unit.diagnostics if d.severity >= cindex.Diagnostic.Error]
        if errors:
            sys.exit(f"host-api-names: {path}: {errors[0]}")
        # Only the add-on's own declarations are walked: the headers they include are what is looked up.
        for top in unit.cursor.get_children():
            if top.location.file is None or Path(top.location.file.name).resolve().parent != ADDON:
                continue
            for cursor in top.walk_preorder():
                name = host_name_referred_to(cursor, cindex)
                if name:
                    names.add(name)
    return names


def listed_names():
    names = set()
    for line in LIST.read_text(encoding="utf-8").splitlines():
        match = re.match(r"\|\s*`([^`]+)`", line)
        if match:
            names.add(match.group(1))
    return names


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--list", action="store_true")
    options = parser.parse_args()

    used = used_names(options.build, load_cindex())
    if options.list:
        print("\n".join(sorted(used)))
        return 0
    listed = listed_names()
    missing = sorted(used - listed)
    stale = sorted(listed - used)
    for name in missing:
        print(f"{LIST.relative_to(ROOT)}: the add-on uses `{name}`, which the list lacks: add a row for it")
    for name in stale:
        print(f"{LIST.relative_to(ROOT)}: `{name}` is listed but the add-on no longer uses it: take its row out")
    if not missing and not stale:
        print(f"host-api-names: the add-on uses {len(used)} host names, every one listed")
    return 1 if missing or stale else 0


if __name__ == "__main__":
    sys.exit(main())
