#!/usr/bin/python3
"""Prints the label texts (and the status line's) of the program's visible
window with the given title, read from the accessibility tree, one per line; exits 1 when none
shows within SECONDS. The main window (a frame) is passed over, as a notice
shares its caption, unless a third argument "frame" asks for it alone;
"alert" asks for a message box alone (the progress window shares the
caption too).

  window-texts.py TITLE SECONDS [frame|alert]
"""
import sys
import time

import pyatspi

title, seconds = sys.argv[1], float(sys.argv[2])
want = sys.argv[3] if len(sys.argv) > 3 else ""


def wanted(role):
    if want == "frame":
        return role == pyatspi.ROLE_FRAME
    if want == "alert":
        return role == pyatspi.ROLE_ALERT
    return role != pyatspi.ROLE_FRAME


def label_texts(node):
    for child in node:
        if child is None:
            continue
        if child.getRole() in (pyatspi.ROLE_LABEL, pyatspi.ROLE_STATUS_BAR):
            yield child.name
        yield from label_texts(child)


deadline = time.monotonic() + seconds
while True:
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != "file-date-changer":
            continue
        for window in app:
            if (
                window is not None
                and window.name == title
                and wanted(window.getRole())
                and window.getState().contains(pyatspi.STATE_SHOWING)
            ):
                texts = list(label_texts(window))
                if texts:
                    print("\n".join(texts))
                    sys.exit(0)
    if time.monotonic() > deadline:
        sys.exit(1)
    time.sleep(0.2)
