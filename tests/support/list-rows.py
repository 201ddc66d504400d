#!/usr/bin/python3
"""Prints the rows of the program's file list (the list named ファイル in its
main window), as the accessibility tree gives them ("NAME DATE"), one per
line; exits 1 when the list shows no row within SECONDS.

  list-rows.py SECONDS
"""
import sys
import time

import pyatspi


def file_list(node):
    for child in node:
        if child is None:
            continue
        # A one-column table to assistive technology (a list of thousands
        # of items would be walked whole by a screen reader).
        if child.getRole() in (pyatspi.ROLE_TABLE, pyatspi.ROLE_LIST) and child.name == "ファイル":
            return child
        found = file_list(child)
        if found is not None:
            return found
    return None


deadline = time.monotonic() + float(sys.argv[1])
while True:
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != "file-date-changer":
            continue
        for window in app:
            if window is None or window.getRole() != pyatspi.ROLE_FRAME:
                continue
            rows = file_list(window)
            names = [row.name for row in rows if row is not None] if rows is not None else []
            if names:
                print("\n".join(names))
                sys.exit(0)
    if time.monotonic() > deadline:
        sys.exit(1)
    time.sleep(0.2)
