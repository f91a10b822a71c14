#!/usr/bin/python3
"""Answers the save dialog of the application whose process id is the first argument, as a
person would: waits for its file chooser, types the second argument (a whole path) into its
name field and presses its Save button; with "--cancel" instead of a path, presses Cancel.

  /usr/bin/python3 tests/e2e/lib/atspi_save_as.py PID /tmp/out.csv   (DISPLAY and the bus set)
  /usr/bin/python3 tests/e2e/lib/atspi_save_as.py PID /tmp/out.csv Speichern   (its button's name)

Prints the dialog's title, then (unless cancelling) the name it suggested. Exits 1 when no
dialog shows within 60 s.
"""
import sys
import time

import pyatspi
from gi.repository import GLib


def walk(acc):
    yield acc
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def find_dialog(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is None:
            continue
        try:
            if app.get_process_id() != pid:
                continue
        except Exception:
            continue
        for window in app:
            if window is not None and window.getRole() == pyatspi.ROLE_FILE_CHOOSER:
                return window
    return None


def settled(deadline, read):
    """read(), again until it finds something: the dialog may not be shown yet, and while it is
    still building its widgets a part may be missing (None), or an object met in the walk may
    be gone by the time it is asked for its children (an AT-SPI error). At the deadline: None,
    or the last error."""
    while True:
        try:
            found = read()
            if found is not None:
                return found
            error = None
        except GLib.GError as e:
            error = e
        if time.time() > deadline:
            if error is not None:
                raise error
            return None
        time.sleep(0.2)


def button(dialog, name, deadline):
    def find():
        for acc in walk(dialog):
            if acc.getRole() == pyatspi.ROLE_PUSH_BUTTON and acc.name.replace("_", "") == name:
                return acc
        return None
    found = settled(deadline, find)
    if found is None:
        raise SystemExit(f"the dialog has no {name} button")
    return found


def main():
    pid, answer = int(sys.argv[1]), sys.argv[2]
    label = sys.argv[3] if len(sys.argv) > 3 else ("Cancel" if answer == "--cancel" else "Save")
    deadline = time.time() + 60
    dialog = settled(deadline, lambda: find_dialog(pid))
    if dialog is None:
        print("no save dialog showed", file=sys.stderr)
        return 1
    print(dialog.name)
    if answer == "--cancel":
        button(dialog, label, deadline).queryAction().doAction(0)
        return 0
    # The name field: the dialog's first editable text (the focused one, where the window
    # manager gives the dialog the focus; under a bare X server none has it).
    def name_field():
        fields = [acc for acc in walk(dialog)
                  if acc.getRole() == pyatspi.ROLE_TEXT and acc.getState().contains(pyatspi.STATE_EDITABLE)]
        focused = [acc for acc in fields if acc.getState().contains(pyatspi.STATE_FOCUSED)]
        return (focused or fields or [None])[0]
    field = settled(deadline, name_field)
    if field is None:
        raise SystemExit("the dialog has no name field")
    print(field.queryText().getText(0, -1))
    field.queryEditableText().setTextContents(answer)
    button(dialog, label, deadline).queryAction().doAction(0)
    return 0


if __name__ == "__main__":
    sys.exit(main())
