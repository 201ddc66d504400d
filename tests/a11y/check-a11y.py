"""What a screen reader sees of the real program, over AT-SPI.

Started by run-a11y.sh inside a private D-Bus session under Xvfb. Starts the
program in WORKDIR/files with accessibility on, then checks the main window
and the date dialog as Orca would read them: roles, names that say what a
control is (never just what it holds), the folder tree's levels and open
folders, and the labels' texts.

    usage: check-a11y.py PROGRAM WORKDIR
"""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

PROGRAM, WORKDIR = sys.argv[1], sys.argv[2]
FILES = os.path.join(WORKDIR, "files")
LONG_NAME = "a" * 90 + "MIDDLE" + "z" * 100 + ".txt"
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


def wait_for(find, what, seconds=20.0):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = find()
        if found:
            return found
        time.sleep(0.1)
    raise SystemExit(f"FAIL: {what} never appeared")


def descendants(acc):
    for child in acc:
        if child is not None:
            yield child
            yield from descendants(child)


def states(acc):
    return set(acc.getState().getStates())


def text_of(acc):
    try:
        text = acc.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, -1)


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "file-date-changer":
            return app
    return None


def window(app, role, name):
    """The application's window with this role and name that is on screen."""
    for child in app:
        if child is not None and child.getRole() == role and child.name == name \
                and pyatspi.STATE_SHOWING in states(child):
            return child
    return None


def by_role(root, role):
    return [acc for acc in descendants(root) if acc.getRole() == role]


def check_named_controls(root, where):
    """Every text field, list, tree and combo box has a name of its own."""
    for acc in descendants(root):
        role = acc.getRole()
        if role not in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_LIST, pyatspi.ROLE_TREE,
                        pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TABLE, pyatspi.ROLE_COMBO_BOX):
            continue
        items = (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_TREE_ITEM)
        held = {text_of(acc)} | {item.name for item in descendants(acc) if item.getRole() in items}
        check(acc.name and acc.name not in held,
              f"{where}: {acc.getRoleName()} has no name of its own (name {acc.name!r}, holds {sorted(map(str, held))})")


def check_main_window(app):
    main = window(app, pyatspi.ROLE_FRAME, "日付の変更")
    if not check(main is not None, "the main window is not a frame named 日付の変更"):
        return
    # Listing runs in the background: wait for the folder's entries.
    tree = wait_for(lambda: next((t for t in by_role(main, pyatspi.ROLE_TREE) if t.childCount > 3), None),
                    "the folder tree's rows")
    # The file list is a table of one column: Orca tells its size without
    # walking its rows.
    files = wait_for(lambda: next((l for l in by_role(main, pyatspi.ROLE_TABLE) if l.name == "ファイル" and l.childCount), None),
                     "the file list's rows")
    table = files.queryTable()
    check((table.nRows, table.nColumns) == (3, 1), f"the file list is a table of {table.nRows} x {table.nColumns}")
    check_named_controls(main, "main window")
    check([acc.getRoleName() for acc in descendants(main) if acc.getRole() == pyatspi.ROLE_FRAME] == [],
          "a panel inside the main window is announced as a frame")

    combos = by_role(main, pyatspi.ROLE_COMBO_BOX)
    check([c.name for c in combos] == ["ドライブ"], f"drive box names: {[c.name for c in combos]}")
    check(tree.name == "フォルダ", f"folder tree named {tree.name!r}")
    masks = by_role(main, pyatspi.ROLE_TEXT)
    check([m.name for m in masks] == ["表示したいﾌｧｲﾙの種類:"], f"mask field names: {[m.name for m in masks]}")
    labelled_by = [r for r in masks[0].getRelationSet() if r.getRelationType() == pyatspi.RELATION_LABELLED_BY]
    check(labelled_by and labelled_by[0].getTarget(0).name == "表示したいﾌｧｲﾙの種類:",
          "the mask field is not labelled by its label")
    labels = [acc.name for acc in by_role(main, pyatspi.ROLE_LABEL)]
    check("日付を変更したいﾌｧｲﾙを選択して変更ﾎﾞﾀﾝを押してください。" in labels, f"header label missing: {labels}")

    # The folder tree: each folder on the way down one level deeper and open,
    # the current folder's subfolders one level below it and closed.
    rows = [row for row in tree if row is not None and row.getRole() != pyatspi.ROLE_TABLE_COLUMN_HEADER]
    path = [part for part in FILES.split("/") if part]
    expected_names = ["/"] + path + ["sub_a", "日本語"]
    check([row.name for row in rows] == expected_names, f"tree rows {[row.name for row in rows]}")
    for level, row in enumerate(rows, start=1):
        on_path = level <= len(path) + 1
        check(row.description == f"階層 {min(level, len(path) + 2)}", f"tree row {row.name!r}: {row.description!r}")
        row_states = states(row)
        check(pyatspi.STATE_EXPANDABLE in row_states, f"tree row {row.name!r} is not expandable")
        check((pyatspi.STATE_EXPANDED in row_states) == on_path,
              f"tree row {row.name!r}: open {pyatspi.STATE_EXPANDED in row_states}, expected {on_path}")

    # Each row is read as its name and its date (run-a11y.sh dates every
    # file so); dates come in as the rows are shown.
    date = " 2001/02/03 04:05:06"
    expected = ["a.txt" + date, LONG_NAME + date, "b.doc" + date]
    try:
        wait_for(lambda: [item.name for item in files] == expected, "the file list's dates", seconds=10.0)
    except SystemExit:
        pass
    names = [item.name for item in files]
    check(names == expected, f"file list reads {names}")


def pump_events(seconds):
    """Lets accessibility events arrive for a while."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not context.iteration(False):
            time.sleep(0.02)


def check_drive_list_says_its_drive(app):
    """The drive list's text is the entry it shows, which Orca reads after its name."""
    main = window(app, pyatspi.ROLE_FRAME, "日付の変更")
    combo = by_role(main, pyatspi.ROLE_COMBO_BOX)[0]
    entries = [item.name for item in descendants(combo) if item.getRole() == pyatspi.ROLE_LIST_ITEM]
    shown = text_of(combo)
    check(shown is not None and shown in entries and shown.endswith(")"),
          f"the drive list's text is {shown!r}, its entries {entries}")


def check_focus_stays_in_the_file_list(app, main_window_id):
    """A folder read (F5 in the file list) leaves the screen reader where the keyboard is."""
    focused = []

    def on_focus(event):
        if event.detail1 == 1:
            focused.append(event.source)

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    try:
        main = window(app, pyatspi.ROLE_FRAME, "日付の変更")
        files = next(l for l in by_role(main, pyatspi.ROLE_TABLE) if l.name == "ファイル")
        # From the drive list, which has the focus at start-up.
        subprocess.run(["xdotool", "windowfocus", "--sync", main_window_id], check=True)
        pump_events(0.5)
        focused.clear()
        subprocess.run(["xdotool", "key", "Tab"], check=True)
        # Each view tells the row the keys act on as the focus arrives.
        tree = next(t for t in by_role(main, pyatspi.ROLE_TREE) if t.name == "フォルダ")
        wait_for(lambda: pyatspi.STATE_FOCUSED in states(tree), "the folder tree taking the focus")
        pump_events(1.0)
        rows = [acc.name for acc in focused if acc.getRole() != pyatspi.ROLE_TREE]
        check(rows and set(rows) == {"files"}, f"as the focus arrived in the folder tree, it told {rows}")
        focused.clear()
        subprocess.run(["xdotool", "key", "--delay", "100", "Tab", "Tab"], check=True)
        wait_for(lambda: pyatspi.STATE_FOCUSED in states(files), "the file list taking the focus")
        pump_events(1.0)
        rows = [acc.name for acc in focused if acc.getRole() == pyatspi.ROLE_TABLE_CELL]
        check(rows and set(rows) == {"a.txt 2001/02/03 04:05:06"},
              f"as the focus arrived in the file list, it told {rows}")
        focused.clear()
        subprocess.run(["xdotool", "key", "F5"], check=True)
        pump_events(3.0)
        roles = [(acc.getRoleName(), acc.name) for acc in focused]
        check(all(acc.getRole() in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TABLE_CELL) for acc in focused),
              f"after F5 in the file list the focus went to {roles}")
        check(pyatspi.STATE_FOCUSED in states(files), "after F5 the file list no longer has the focus")
    finally:
        pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")


def check_text_menu_in_japanese(app, main_window_id):
    """The mask field's context menu (Qt's own) reads Japanese."""
    main = window(app, pyatspi.ROLE_FRAME, "日付の変更")
    mask = by_role(main, pyatspi.ROLE_TEXT)[0]
    # From the file list.
    subprocess.run(["xdotool", "windowfocus", "--sync", main_window_id], check=True)
    subprocess.run(["xdotool", "key", "shift+Tab"], check=True)
    wait_for(lambda: pyatspi.STATE_FOCUSED in states(mask), "the mask field taking the focus")
    # A right click inside the field opens its menu; Down moves into it, and
    # the item that takes the focus leads to the menu (Qt lists no pop-up
    # among the application's windows).
    focused = []

    def on_focus(event):
        if event.detail1 == 1 and event.source.getRole() == pyatspi.ROLE_MENU_ITEM:
            focused.append(event.source)

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    try:
        box = mask.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", "--sync", str(box.x + box.width // 2), str(box.y + box.height // 2),
                        "click", "3"], check=True)
        pump_events(1.0)
        subprocess.run(["xdotool", "key", "Down"], check=True)
        deadline = time.monotonic() + 10
        while not focused and time.monotonic() < deadline:
            pump_events(0.2)
        if check(focused, "no item of the mask field's context menu took the focus"):
            menu = focused[0].parent
            items = [item.name.split("\t")[0] for item in menu
                     if item is not None and item.getRole() == pyatspi.ROLE_MENU_ITEM]
            check(items == ["元に戻す(U)", "やり直す(R)", "切り取り(T)", "コピー(C)", "貼り付け(P)", "削除", "すべてを選択"],
                  f"the mask field's menu reads {items}")
    finally:
        pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")
    subprocess.run(["xdotool", "key", "Escape"], check=True)
    wait_for(lambda: pyatspi.STATE_FOCUSED in states(mask), "the focus back in the mask field after the menu")


def check_date_dialog(app, main_window_id):
    # Keyboard: into the file list, select all, Enter runs 変更.
    main = window(app, pyatspi.ROLE_FRAME, "日付の変更")
    files = next(l for l in by_role(main, pyatspi.ROLE_TABLE) if l.name == "ファイル")
    # From the mask field.
    subprocess.run(["xdotool", "windowfocus", "--sync", main_window_id], check=True)
    subprocess.run(["xdotool", "key", "Tab"], check=True)
    wait_for(lambda: pyatspi.STATE_FOCUSED in states(files), "the file list taking the focus")
    subprocess.run(["xdotool", "key", "--delay", "100", "ctrl+a", "Return"], check=True)
    dialog = wait_for(lambda: window(app, pyatspi.ROLE_DIALOG, "日付の設定"), "the date dialog")
    check_named_controls(dialog, "date dialog")
    fields = by_role(dialog, pyatspi.ROLE_TEXT)
    check([f.name for f in fields] == ["年", "月", "日", "時", "分", "秒"], f"date fields named {[f.name for f in fields]}")
    check(all(text_of(f).isdigit() for f in fields), f"date fields hold {[text_of(f) for f in fields]}")
    labels = [acc.name for acc in by_role(dialog, pyatspi.ROLE_LABEL) if pyatspi.STATE_SHOWING in states(acc)]
    check("これは現在の日付と時間です。" in labels, f"the dialog's header reads {labels}")
    buttons = [b.name for b in by_role(dialog, pyatspi.ROLE_PUSH_BUTTON)]
    check(buttons == ["OK", "ｷｬﾝｾﾙ"], f"dialog buttons {buttons}")
    subprocess.run(["xdotool", "key", "Escape"], check=True)
    wait_for(lambda: window(app, pyatspi.ROLE_DIALOG, "日付の設定") is None, "the dialog closing")


def main():
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    program = subprocess.Popen([PROGRAM], cwd=FILES, env=env)
    try:
        app = wait_for(application, "the program on the accessibility bus")
        main_window_id = wait_for(
            lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^日付の変更$"],
                                   capture_output=True, text=True).stdout.split(),
            "the main window")[0]
        passed = 0
        tests = (lambda: check_main_window(app), lambda: check_drive_list_says_its_drive(app),
                 lambda: check_focus_stays_in_the_file_list(app, main_window_id),
                 lambda: check_text_menu_in_japanese(app, main_window_id),
                 lambda: check_date_dialog(app, main_window_id))
        for test in tests:
            before = len(failures)
            test()
            passed += len(failures) == before
        subprocess.run(["xdotool", "windowfocus", "--sync", main_window_id], check=True)
        subprocess.run(["xdotool", "key", "ctrl+q"], check=True)
        try:
            check(program.wait(timeout=10) == 0, "the program did not end cleanly on Ctrl+Q")
        except subprocess.TimeoutExpired:
            check(False, "the program did not end on Ctrl+Q")
    finally:
        if program.poll() is None:
            program.kill()
    for failure in failures:
        print("FAIL:", failure)
    print(f"{passed} passed, {len(tests) - passed} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
