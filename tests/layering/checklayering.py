#!/usr/bin/env python3
"""Checks that every include of the production folders points down the layering.

Usage: checklayering.py <source root> <QtWidgets header folder>

Prints one line for each include a folder may not name, as "file:line: rule", and exits 1 if
there is any. The QtWidgets header folder gives the names of the widget headers, so that a new
widget class cannot slip past a hand-written list.
"""

import os
import re
import sys
from pathlib import Path

# Which folders the sources of each folder may include. The layering and the reasons for it are
# described in docs/architecture.md; change both together. A sub-folder without its own entry
# belongs to its parent (detect/alignment is detect, camera/replay is camera). "QtWidgets" stands
# for every header of that module: everything below ui runs headless.
BELOW_UI = {"monitor", "cycle", "remote", "records", "camera", "detect", "params", "base"}
ALLOWED = {
    "base": {"base"},
    "params": {"params", "base"},
    "records": {"records", "params", "base"},
    "camera": {"camera", "params", "base"},
    "detect": {"detect", "params", "base"},
    "cycle": {"cycle", "records", "camera", "detect", "params", "base"},
    "remote": {"remote", "records", "params", "base"},
    "monitor": BELOW_UI,
    "ui": BELOW_UI | {"ui", "ui/toolkit", "QtWidgets"},
    # The toolkit is generic: it knows widgets and the base library, nothing of the monitor.
    "ui/toolkit": {"ui/toolkit", "base", "QtWidgets"},
    "app": BELOW_UI | {"ui", "ui/toolkit", "app", "QtWidgets"},
}

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".inc"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def folder_of(path):
    """The entry of ALLOWED a path from the root belongs to, or None outside the production."""
    parts = Path(path).parts
    for depth in range(len(parts) - 1, 0, -1):
        folder = "/".join(parts[:depth])
        if folder in ALLOWED:
            return folder
    return None


def widget_headers(folder):
    names = {entry.name for entry in Path(folder).iterdir()}
    if "QWidget" not in names:
        sys.exit(f"{folder} holds no QtWidgets headers")
    return names


def included_target(source, delimiter, name, widgets):
    """What an include names: a folder from the root, "QtWidgets", or None for what is not
    checked (other libraries, and names beside the including file such as moc_ files)."""
    if delimiter == "<":
        if name in widgets or name.startswith("QtWidgets/"):
            return "QtWidgets"
        return None
    if "/" not in name:
        return None
    if name.startswith("."):
        name = os.path.normpath(Path(source).parent / name)
    return folder_of(name) or Path(name).parts[0]


def production_sources(root):
    """Paths from the root of the sources of the production folders, in a stable order."""
    tops = sorted({folder.split("/")[0] for folder in ALLOWED})
    for top in tops:
        for path in sorted((Path(root) / top).rglob("*")):
            if path.suffix in SOURCE_SUFFIXES and path.is_file():
                yield path.relative_to(root).as_posix(), path


def violations(root, widgets):
    for source, path in production_sources(root):
        folder = folder_of(source)
        lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
        for number, line in enumerate(lines, start=1):
            match = INCLUDE.match(line)
            if not match:
                continue
            delimiter, name = match.groups()
            target = included_target(source, delimiter, name, widgets)
            if target is None or target in ALLOWED[folder]:
                continue
            if target == "QtWidgets":
                rule = f"{folder} runs headless and may not include the widget header <{name}>"
            else:
                allowed = ", ".join(sorted(ALLOWED[folder] - {"QtWidgets"}))
                rule = f"{folder} may include only {allowed}, not {target} (\"{name}\")"
            yield f"{source}:{number}: {rule}"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    root, widgets = sys.argv[1:]
    # A wrong root would hold no sources and pass unchecked.
    if not (Path(root) / "base").is_dir():
        sys.exit(f"{root} holds no base folder: not a source tree")
    found = list(violations(root, widget_headers(widgets)))
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) break the layering of docs/architecture.md")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
