"""Menus a built-in page builds through the menu module: the round trips and error texts it
sees, and a real menu bar at the top of the window that sends its clicks and shortcuts back
to the page as "shell://menu" events."""

import subprocess
import time

from conftest import SHELL_TEST_APP
from harness import fails, ok


def click(app, window, left, top):
    subprocess.run(["xdotool", "mousemove", "--window", window, str(left), str(top),
                    "sleep", "0.3", "click", "1"], env=app.env, check=True, timeout=20)
    time.sleep(0.5)


def test_a_window_menu_answers_clicks_and_shortcuts(launch, server):
    app = launch(SHELL_TEST_APP, ["pages", f"menu.html?report={server.origin}/report"])
    r = server.report()

    hello, wrap = r["listed"][0], r["listed"][1]
    assert hello == {"rid": r["hello"], "kind": "item", "id": "hello", "text": "Hello"}
    assert wrap["kind"] == "check" and wrap["text"] == "Wrap Lines"
    assert r["listed"][2]["kind"] == "separator"
    assert ok(r["found"]) == wrap
    assert ok(r["notFound"]) is None
    assert ok(r["text"]) == "Hello"
    assert ok(r["renamed"]) == "File…"
    assert (ok(r["checked"]), ok(r["unchecked"])) == (True, False)
    assert r["grown"] == ["first", "hello", "mid", "wrap", "", "spare"]
    assert ok(r["spareEnabled"]) is False
    assert r["shrunk"] == ["hello", "wrap", ""]
    assert ok(r["noIcon"]) is None
    assert ok(r["elsewhere"]) is None

    e = {name: fails(record) for name, record in r["errors"].items()}
    assert e["checkedOfItem"] == e["setCheckedOfItem"] == \
        "an item has no checked state; only check items do"
    assert e["badAccelerator"] == ("invalid args `accelerator` for command `set_accelerator`: "
                                   'unknown key "Banana" in shortcut "Ctrl+Banana"')
    assert e["noKey"].endswith('shortcut "Ctrl+Shift" has modifiers but no key')
    assert e["badKind"] == ("invalid menu entry for command `new`: `kind` must be one of menu, "
                            'submenu, item, check, separator, not "button"')
    assert e["badNested"] == ("invalid menu entry for command `new`: item 0: `text` must be a "
                              "string, not integer `5`")
    assert e["menuInMenu"] == "a menu cannot sit inside another; put its entries in a submenu"
    assert e["selfInside"] == "a submenu cannot be put inside itself"
    assert e["pastEnd"] == "position 9 is past the end of a menu of 3 entries"
    assert e["unknownRid"] == "no menu entry is open under resource id 999999"
    assert e["itemsOfItem"] == f"resource id {r['hello']} is an item, not a menu or submenu"
    assert e["separatorText"] == "a separator has no text"
    assert e["missingIcon"].endswith("no image is open under resource id 999999")
    assert e["noWindow"] == 'no window is labelled "nowhere"'

    # The bar sits above the web view, which keeps the rest of the window and its page.
    assert r["before"] == {"x": 0, "y": 0}
    assert ok(r["shown"]) is None
    bar = r["top"]
    assert 10 < bar < 60
    assert r["size"] == {"width": 640, "height": 480 - bar}

    window = app.window()
    click(app, window, 20, bar // 2)         # opens "File…"
    click(app, window, 40, bar + 14)         # its first entry, "Hello"
    heard = server.report()
    assert heard["event"] == {"id": "hello", "rid": r["hello"]}

    subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+shift+w"], env=app.env,
                   check=True, timeout=20)
    heard = server.report()
    assert heard["event"] == {"id": "wrap", "rid": wrap["rid"], "checked": False}
    assert ok(heard["wrapChecked"]) is False


def test_a_menu_for_the_application_tops_every_window(launch, server):
    launch(SHELL_TEST_APP, ["options", f"menu.html?app=1&report={server.origin}/report", "child"])
    r = server.report()
    assert r["main"] > 0 and r["child"] == r["main"]


def test_a_menu_leaves_the_windows_with_its_document(launch, server):
    launch(SHELL_TEST_APP, ["pages", f"menu.html?leave=1&report={server.origin}/report"])
    made = server.report()
    assert made["phase"] == "made" and made["top"] > 0
    after = server.report()
    assert after == {"phase": "after", "top": 0}


def test_the_default_menu_edits_the_page_and_a_popup_menu_answers(launch, server):
    app = launch(SHELL_TEST_APP, ["pages", f"menu.html?default=1&report={server.origin}/report"])
    r = server.report()
    assert r["ids"] == {"bar": ["edit", "window"],
                        "edit": ["undo", "redo", "", "cut", "copy", "paste", "", "select_all"]}
    bar = r["top"]
    assert bar > 0
    window = app.window()
    subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+a"], env=app.env, check=True,
                   timeout=20)
    heard = server.report()
    assert heard == {"event": "select_all", "selection": [0, 11], "popped": {"ok": True,
                                                                              "value": None}}
    # The page asked for its menu at (100, 100) of the web view.
    time.sleep(0.5)
    click(app, window, 120, bar + 100 + 14)
    assert server.report() == {"event": "popped", "selection": [0, 11],
                               "popped": {"ok": True, "value": None}}
    # The second time it opens under the pointer, which the click left there.
    time.sleep(0.5)
    click(app, window, 120 + 20, bar + 100 + 14 + 14)
    assert server.report() == {"event": "popped", "selection": [0, 11], "popped": None}
