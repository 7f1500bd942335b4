#!/usr/bin/env python3
"""Reports every #include that runs up the layers, and exits 1 when there is one.

A folder may include its own files and those of any lower layer, never those of a higher layer nor of another
folder on its own layer. The tool sits beside the program's top: it may include the top's headless files (those
built into mirta_core), never its windows. tests/, bench/ and fuzz/ stand outside and may include anything.
"""
import pathlib
import re
import sys

# From the bottom up. A sub-folder named here is a unit of its own, apart from its parent.
LAYERS = [
    ["numtext"],
    ["common"],
    ["store", "exchange/dbf"],
    ["directories", "message/data", "dayselect/keywords"],
    ["control"],
    ["message"],
    ["exchange"],
    ["dayselect", "reports", "update"],
    ["app"],
    ["tools"],
]
LEVEL = {unit: level for level, units in enumerate(LAYERS) for unit in units}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def unit_of(path):
    parts = pathlib.PurePosixPath(path).parts
    if len(parts) > 2 and "/".join(parts[:2]) in LEVEL:
        return "/".join(parts[:2])
    return parts[0] if parts and parts[0] in LEVEL else None


def headless_app_headers(top):
    """The app/ headers whose code mirta_core builds, read from the core library's source list."""
    text = (top / "CMakeLists.txt").read_text(encoding="utf-8")
    block = re.search(r"add_library\(mirta_core STATIC(.*?)\n\)", text, re.S)
    if block is None:
        sys.exit("check-includes: mirta_core's source list was not found in CMakeLists.txt")
    return {f"app/{name}.h" for name in re.findall(r"^\s*app/(\w+)\.cpp\s*$", block.group(1), re.M)}


def main():
    top = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    headless = headless_app_headers(top)
    faults = []
    checked = 0
    for unit in sorted({u.split("/")[0] for u in LEVEL}):
        for source in sorted((top / unit).rglob("*")):
            if source.suffix not in (".cpp", ".h"):
                continue
            rel = source.relative_to(top).as_posix()
            own = unit_of(rel)
            checked += 1
            for number, line in enumerate(source.read_text(encoding="utf-8").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = unit_of(match.group(1))
                if target is None or target == own:
                    continue
                if own == "tools" and target == "app":
                    if match.group(1) in headless:
                        continue
                elif LEVEL[target] < LEVEL[own]:
                    continue
                faults.append(f"{rel}:{number}: {own} includes {match.group(1)}")
    if checked == 0:
        sys.exit(f"check-includes: no source files under {top}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
