"""The program's windows as the accessibility tree shows them, for the
end-to-end scripts that read them (window-texts.py, wait-for-control.py)."""
import time

import pyatspi


def walk(node):
    """Every node below node, depth first."""
    for child in node:
        if child is None:
            continue
        yield child
        yield from walk(child)


def showing_windows(title, wanted_role):
    """The program's visible windows titled title whose role wanted_role takes."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != "file-date-changer":
            continue
        for window in app:
            if (
                window is not None
                and window.name == title
                and wanted_role(window.getRole())
                and window.getState().contains(pyatspi.STATE_SHOWING)
            ):
                yield window


def label_texts(window, showing_only=False):
    """The texts of a window's labels and status line, in tree order."""
    return [
        node.name
        for node in walk(window)
        if node.getRole() in (pyatspi.ROLE_LABEL, pyatspi.ROLE_STATUS_BAR)
        and (not showing_only or node.getState().contains(pyatspi.STATE_SHOWING))
    ]


def wait_for(find, seconds):
    """find()'s first answer that is not None, asked every 0.2 s; None once
    seconds have passed."""
    deadline = time.monotonic() + seconds
    while True:
        found = find()
        if found is not None:
            return found
        if time.monotonic() > deadline:
            return None
        time.sleep(0.2)
