#!/usr/bin/python3
"""Prints, as JSON, what a screen reader finds in the accessibility tree (AT-SPI) of the
application whose process id is the first argument: each object down to the rows of tables,
with its role, name, object attributes, states and, for a table, its row and column counts.
Table cells are left out (the headers are kept), so the output stays small, unless --cells
follows the process id.

  /usr/bin/python3 tests/e2e/lib/atspi_tree.py PID [--cells]   (DISPLAY and the session bus set)

Exits 2 when no application with that process id is on the bus.
"""
import json
import sys

import pyatspi

SKIPPED_ROLES = {"table cell"}
STATES = ("selected", "focused", "focusable", "showing", "modal", "expandable", "expanded")


def describe(acc, depth, out, skipped):
    role = acc.getRoleName()
    try:
        attrs = dict(a.split(":", 1) for a in acc.getAttributes())
    except Exception:
        attrs = {}
    states = acc.getState()
    node = {
        "depth": depth,
        "role": role,
        "name": acc.name,
        "attributes": attrs,
        "states": [s for s in STATES if states.contains(getattr(pyatspi, "STATE_" + s.upper()))],
    }
    if role in ("table", "tree table"):
        try:
            table = acc.queryTable()
            node["rows"] = table.nRows
            node["columns"] = table.nColumns
        except NotImplementedError:
            pass
    out.append(node)
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is None or child.getRoleName() in skipped:
            continue
        describe(child, depth + 1, out, skipped)


def main():
    pid = int(sys.argv[1])
    skipped = set() if "--cells" in sys.argv[2:] else SKIPPED_ROLES
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.get_process_id() == pid:
            out = []
            describe(app, 0, out, skipped)
            json.dump(out, sys.stdout)
            return 0
    print(f"no application with process id {pid} on the accessibility bus", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
