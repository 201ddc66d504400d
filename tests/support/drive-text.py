#!/usr/bin/python3
"""Prints the entry the program's drive list shows, read from the
accessibility tree; exits 1 when it cannot be read within SECONDS.

  drive-text.py SECONDS
"""
import sys
import time

import pyatspi

seconds = float(sys.argv[1])


def drive_list(node):
    for child in node:
        if child is None:
            continue
        if child.getRole() == pyatspi.ROLE_COMBO_BOX and child.name == "ドライブ":
            return child
        found = drive_list(child)
        if found is not None:
            return found
    return None


deadline = time.monotonic() + seconds
while True:
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != "file-date-changer":
            continue
        combo = drive_list(app)
        if combo is not None:
            text = combo.queryText()
            print(text.getText(0, text.characterCount))
            sys.exit(0)
    if time.monotonic() > deadline:
        sys.exit(1)
    time.sleep(0.2)
