#!/usr/bin/python3
"""Answers the save dialog of the application whose process id is the first argument, as a
person would: waits for its file chooser, types the second argument (a whole path) into its
name field and presses its Save button; with "--cancel" instead of a path, presses Cancel.

  /usr/bin/python3 tests/e2e/lib/atspi_save_as.py PID /tmp/out.csv   (DISPLAY and the bus set)

Prints the dialog's title. Exits 1 when no dialog shows within 60 s.
"""
import sys
import time

import pyatspi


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


def button(dialog, name):
    for acc in walk(dialog):
        if acc.getRole() == pyatspi.ROLE_PUSH_BUTTON and acc.name.replace("_", "") == name:
            return acc
    raise SystemExit(f"the dialog has no {name} button")


def main():
    pid, answer = int(sys.argv[1]), sys.argv[2]
    deadline = time.time() + 60
    dialog = find_dialog(pid)
    while dialog is None:
        if time.time() > deadline:
            print("no save dialog showed", file=sys.stderr)
            return 1
        time.sleep(0.2)
        dialog = find_dialog(pid)
    print(dialog.name)
    if answer == "--cancel":
        button(dialog, "Cancel").queryAction().doAction(0)
        return 0
    # The name field: the dialog's first editable text (the focused one, where the window
    # manager gives the dialog the focus; under a bare X server none has it).
    fields = [acc for acc in walk(dialog)
              if acc.getRole() == pyatspi.ROLE_TEXT and acc.getState().contains(pyatspi.STATE_EDITABLE)]
    focused = [acc for acc in fields if acc.getState().contains(pyatspi.STATE_FOCUSED)]
    if not fields:
        raise SystemExit("the dialog has no name field")
    (focused or fields)[0].queryEditableText().setTextContents(answer)
    button(dialog, "Save").queryAction().doAction(0)
    return 0


if __name__ == "__main__":
    sys.exit(main())
