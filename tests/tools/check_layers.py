#!/usr/bin/env python3
"""The include rules of the source tree: each folder of the class library
includes only from the layers below it, the calculation and the class library
know nothing of the layers above them, and toolkit and display headers appear
in no public header. Prints each include that breaks a rule; exits 1 if any."""
import pathlib
import re
import sys

# Lowest first: a folder may include from its own layer and those before it.
FORMS_LAYERS = ["rules", "toolkit", "x11", "controls", "app"]
TOOLKIT_HEADER = re.compile(r"#include\s*<(FL/|X11/|fontconfig/|atk|glib|gio|dbus)")
INCLUDE = re.compile(r'#include\s*"([^"]+)"')


def allowed(source, target):
    """Whether the file at source (a path under the tree) may include target."""
    part, target_part = source.parts, pathlib.PurePath(target).parts
    if len(target_part) == 1:  # beside the file itself
        return True
    if part[0] == "calc":
        return target_part[0] == "calc"
    if part[0] == "forms":
        if target_part[0] in ("calc", "ui"):
            return False
        if part[1] == "access":  # the module: the whole library's API is its to use
            return True
        if target_part[0] != "forms" or len(target_part) < 3:
            return True
        if target_part[1] == "access":
            return part[1] == "app" and target == "forms/access/module.h"
        return FORMS_LAYERS.index(target_part[1]) <= FORMS_LAYERS.index(part[1])
    return True


def faults(root):
    found = []
    for path in sorted(root.glob("calc/**/*")) + sorted(root.glob("forms/**/*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        relative = path.relative_to(root)
        text = path.read_text(encoding="utf-8")
        for number, line in enumerate(text.splitlines(), 1):
            match = INCLUDE.match(line.strip())
            if match and not allowed(relative, match.group(1)):
                found.append(f"{relative}:{number}: includes {match.group(1)}, a layer above it")
            if path.suffix == ".h" and relative.parts[1:2] != ("access",) and TOOLKIT_HEADER.match(line.strip()):
                # x11's headers may name Xlib's types; no other header names the toolkit's.
                if not (relative.parts[1:2] == ("x11",) and "X11/" in line):
                    found.append(f"{relative}:{number}: a header that includes the toolkit")
    if not any((root / "forms" / layer).is_dir() for layer in FORMS_LAYERS):
        found.append("forms/: no layer folders found")
    return found


if __name__ == "__main__":
    problems = faults(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "."))
    print("\n".join(problems) if problems else "every include keeps to the layers")
    sys.exit(1 if problems else 0)
