#!/usr/bin/python3
"""Waits until the control named NAME in the program's visible dialog titled
TITLE is enabled (the preview's OK once every file is read) or has the
keyboard (a dialog's first field, ready for typing), then prints the
dialog's label texts on screen, one per line, as window-texts.py does; exits
1 when that does not happen within SECONDS.

  wait-for-control.py TITLE NAME (enabled|focused) SECONDS
"""
import sys
import time

import pyatspi

title, name, want, seconds = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
wanted = (
    [pyatspi.STATE_ENABLED, pyatspi.STATE_SENSITIVE] if want == "enabled" else [pyatspi.STATE_FOCUSED]
)


def walk(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from walk(child)


def ready(window):
    for node in walk(window):
        if node.name == name and node.getRole() != pyatspi.ROLE_LABEL:
            state = node.getState()
            return all(state.contains(s) for s in wanted)
    return False


deadline = time.monotonic() + seconds
while True:
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != "file-date-changer":
            continue
        for window in app:
            if (
                window is not None
                and window.name == title
                and window.getRole() != pyatspi.ROLE_FRAME
                and window.getState().contains(pyatspi.STATE_SHOWING)
                and ready(window)
            ):
                texts = [
                    node.name
                    for node in walk(window)
                    if node.getRole() in (pyatspi.ROLE_LABEL, pyatspi.ROLE_STATUS_BAR)
                    and node.getState().contains(pyatspi.STATE_SHOWING)
                ]
                print("\n".join(texts))
                sys.exit(0)
    if time.monotonic() > deadline:
        sys.exit(1)
    time.sleep(0.2)
