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

import pyatspi

from program_windows import label_texts, showing_windows, wait_for

title, seconds = sys.argv[1], float(sys.argv[2])
want = sys.argv[3] if len(sys.argv) > 3 else ""


def wanted(role):
    if want == "frame":
        return role == pyatspi.ROLE_FRAME
    if want == "alert":
        return role == pyatspi.ROLE_ALERT
    return role != pyatspi.ROLE_FRAME


def texts():
    for window in showing_windows(title, wanted):
        found = label_texts(window)
        if found:
            return found
    return None


found = wait_for(texts, seconds)
if found is None:
    sys.exit(1)
print("\n".join(found))
