"""A tray icon's menu as the desktop's status icon host sees it: the icon names its menu on
its own bus connection, a menu client reads the layout and properties, hears the updates the
page's changes make, and chooses entries, which reach the page as "shell://menu" events and
carry out predefined actions in the window; closing the menu's resource takes it off the
window and the icons. Last, a real status icon host from the desktop shows the menu."""

import subprocess
import tempfile

import dbus
import pytest

from conftest import SHELL_TEST_APP
from dbusmenu_client import MenuClient, by_label
from harness import Picture, fails, ok, wait_until

ITEM = "org.kde.StatusNotifierItem"


@pytest.fixture
def session(user_env):
    connection = dbus.bus.BusConnection(user_env["DBUS_SESSION_BUS_ADDRESS"])
    yield connection
    connection.close()


def updated_properties(args):
    updated, _removed = args
    return {node_id: props for node_id, props in updated}


def test_a_tray_menu_is_read_updated_and_chosen_from(launch, server, fake_service, user_env,
                                                      session):
    registrations = fake_service("fake_status_watcher.py")
    launch(SHELL_TEST_APP, ["pages", f"tray_menu.html?report={server.origin}/report"])
    r = server.report()
    assert "crash" not in r, r
    e = {name: fails(record) for name, record in r["errors"].items()}
    assert e["unknownMenu"] == ("invalid args `menu` for command `set_menu`: no menu entry is "
                                "open under resource id 999999")
    assert e["notAMenu"] == (f"invalid args `menu` for command `set_menu`: resource id "
                             f"{r['open']} is an item, not a menu or submenu")
    assert e["badLeftClick"].startswith("invalid args `onLeft` for command "
                                        "`set_show_menu_on_left_click`: invalid type: string")
    assert ok(r["given"]) is None and ok(r["taken"]) is None
    assert r["top"] > 0  # the same menu is the window's bar

    names = [entry["service"] for entry in
             wait_until(lambda: len(registrations()) >= 3 and registrations(),
                        what="three icons registered")]
    items = {}
    for name in names:
        props = session.get_object(name, "/StatusNotifierItem").GetAll(
            ITEM, dbus_interface=dbus.PROPERTIES_IFACE)
        items[str(props["Id"])] = (name, props)
    name, props = items["menu-tray"]
    assert (str(props["Menu"]), bool(props["ItemIsMenu"])) == ("/MenuBar", True)
    assert (str(items["quiet"][1]["Menu"]), bool(items["quiet"][1]["ItemIsMenu"])) == \
        ("/MenuBar", False)
    assert (str(items["spare"][1]["Menu"]), bool(items["spare"][1]["ItemIsMenu"])) == \
        ("/NO_DBUSMENU", False)

    client = MenuClient(user_env["DBUS_SESSION_BUS_ADDRESS"], name, "/MenuBar")
    revision, tree = client.layout()
    assert tree["id"] == 0 and tree["props"] == {"children-display": "submenu"}
    nodes = by_label(tree)
    assert [child["props"].get("label", "-") for child in tree["children"]] == \
        ["_Open", "Wrap", "-", "Edit", "Off"]
    opened, wrap, edit, off = nodes["_Open"], nodes["Wrap"], nodes["Edit"], nodes["Off"]
    assert opened["props"]["shortcut"] == [["Control", "o"]]
    assert bytes(opened["props"]["icon-data"]).startswith(b"\x89PNG")
    assert tree["children"][2]["props"] == {"type": "separator"}
    assert (wrap["props"]["toggle-type"], wrap["props"]["toggle-state"]) == ("checkmark", 1)
    assert edit["props"]["children-display"] == "submenu"
    assert [c["props"]["label"] for c in edit["children"]] == ["Copy", "Paste"]
    assert off["props"]["enabled"] is False
    assert client.group_properties([opened["id"], wrap["id"], 999], ["label"]) == \
        {opened["id"]: {"label": "_Open"}, wrap["id"]: {"label": "Wrap"}}
    assert client.about_to_show(0) is False

    # A disabled entry does nothing; the page hears the next choice first.
    client.click(off["id"])
    client.click(opened["id"])
    assert server.report()["event"] == {"id": "open", "rid": r["open"]}
    # Two calls of the page: one update each, or both in one.
    heard_props = {}
    while heard_props != {"label": "Opened", "enabled": False}:
        args = client.wait_for_signal(lambda signal, _: signal == "ItemsPropertiesUpdated")
        heard_props.update(updated_properties(args).get(opened["id"], {}))
    assert client.layout()[0] == revision  # nothing came or went

    client.click(wrap["id"])
    assert server.report()["event"] == {"id": "wrap", "rid": r["wrap"], "checked": False}
    client.wait_for_signal(
        lambda signal, args: signal == "ItemsPropertiesUpdated" and
        updated_properties(args).get(wrap["id"]) == {"toggle-state": 0})
    new_revision, _parent = client.wait_for_signal(lambda signal, _: signal == "LayoutUpdated")
    assert new_revision > revision
    revision, tree = client.layout()
    assert new_revision == revision and "Added" in by_label(tree)

    # Predefined entries act on the page: copy the selected text, paste it in the other field.
    copy, paste = edit["children"]
    client.click(copy["id"])
    assert server.report()["event"]["id"] == "copy"
    client.click(paste["id"])
    heard = server.report()
    assert heard["event"]["id"] == "paste" and heard["pasted"] == "hello world"
    assert ok(heard["leftClick"]) is None
    item = session.get_object(name, "/StatusNotifierItem")
    assert bool(item.Get(ITEM, "ItemIsMenu", dbus_interface=dbus.PROPERTIES_IFACE)) is False

    client.click(by_label(tree)["Added"]["id"])
    heard = server.report()
    assert ok(heard["closed"]) is None and heard["top"] == 0
    for icon in ("menu-tray", "quiet"):
        wait_until(lambda: str(session.get_object(items[icon][0], "/StatusNotifierItem").Get(
            ITEM, "Menu", dbus_interface=dbus.PROPERTIES_IFACE)) == "/NO_DBUSMENU",
            what=f"the menu off {icon}")
    with pytest.raises(Exception, match="UnknownMethod|UnknownObject"):
        client.layout()
    client.close()


def screen_pixel(env, x, y):
    with tempfile.NamedTemporaryFile(suffix=".png") as shot:
        subprocess.run(["import", "-window", "root", shot.name], env=env, check=True, timeout=30,
                       capture_output=True)
        return Picture(shot.name).pixel(x, y)


def test_a_real_status_icon_host_shows_the_menu_and_its_mnemonic_works(launch, server,
                                                                        user_env):
    # A bar along the top of the screen that hosts the icons, with a watcher of its own.
    host = subprocess.Popen(["gtk-sni-tray-standalone", "--watcher", "--top"], env=user_env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        app = launch(SHELL_TEST_APP, ["pages", f"tray_menu.html?host=1&report={server.origin}/report"])
        first = server.report()["first"]
        # No window manager: the window would cover the bar.
        subprocess.run(["xdotool", "windowmove", app.window(), "0", "300"], env=user_env,
                       check=True, timeout=20)
        wait_until(lambda: screen_pixel(user_env, 12, 15) == (220, 0, 0),
                   what="the host showing the red icon")
        # A left click opens the menu (ItemIsMenu); "f", the mnemonic of "&First", picks it.
        subprocess.run(["xdotool", "mousemove", "12", "15", "click", "1"], env=user_env,
                       check=True, timeout=20)
        wait_until(lambda: screen_pixel(user_env, 60, 50) != (0, 0, 0), what="the menu shown")
        subprocess.run(["xdotool", "key", "f"], env=user_env, check=True, timeout=20)
        assert server.report() == {"event": {"id": "first", "rid": first}}
    finally:
        host.terminate()
        host.wait(timeout=10)
