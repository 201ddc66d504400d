#!/usr/bin/python3
"""Waits until the control named NAME in the program's visible dialog titled
TITLE is enabled (the preview's OK once every file is read) or has the
keyboard (a dialog's first field, ready for typing), then prints the
dialog's label texts on screen, one per line, as window-texts.py does; exits
1 when that does not happen within SECONDS.

  wait-for-control.py TITLE NAME (enabled|focused) SECONDS
"""
import sys

import pyatspi

from program_windows import label_texts, showing_windows, walk, wait_for

title, name, want, seconds = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
wanted = (
    [pyatspi.STATE_ENABLED, pyatspi.STATE_SENSITIVE] if want == "enabled" else [pyatspi.STATE_FOCUSED]
)


def ready(window):
    for node in walk(window):
        if node.name == name and node.getRole() != pyatspi.ROLE_LABEL:
            state = node.getState()
            return all(state.contains(s) for s in wanted)
    return False


def texts():
    for window in showing_windows(title, lambda role: role != pyatspi.ROLE_FRAME):
        if ready(window):
            return label_texts(window, showing_only=True)
    return None


found = wait_for(texts, seconds)
if found is None:
    sys.exit(1)
print("\n".join(found))
