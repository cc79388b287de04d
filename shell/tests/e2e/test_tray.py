"""Tray icons a built-in page makes through the tray module, seen from the session bus as the
desktop's status icon watcher and host see them: registration (also with a watcher that comes
later), the item's properties, and clicks and scrolls that reach the page as "shell://tray"
events."""


import dbus
import pytest

from conftest import SHELL_TEST_APP
from harness import fails, ok, wait_until

ITEM = "org.kde.StatusNotifierItem"


@pytest.fixture
def watcher(fake_service):
    """Starts a fake watcher when called; returns a reader of the registrations it took."""
    return lambda: fake_service("fake_status_watcher.py")


@pytest.fixture
def session(user_env):
    connection = dbus.bus.BusConnection(user_env["DBUS_SESSION_BUS_ADDRESS"])
    yield connection
    connection.close()


def test_a_tray_icon_registers_shows_its_look_and_reports_clicks(launch, server, watcher,
                                                                session):
    launch(SHELL_TEST_APP, ["pages", f"tray.html?report={server.origin}/report"])
    r = server.report()
    assert "crash" not in r, r
    assert r["found"] == r["rid"] and r["unnamedFound"] == r["unnamed"]
    assert r["missing"] is None
    assert r["registeredAtFirst"] is False  # no watcher on the bus yet
    assert ok(r["template"]) is None and ok(r["tempDir"]) is None

    e = {name: fails(record) for name, record in r["errors"].items()}
    assert e["duplicate"] == ("invalid args `id` for command `new`: a tray icon with id "
                              '"main-tray" is already open')
    assert e["emptyId"] == "invalid args `id` for command `new`: an id cannot be empty"
    assert e["withMenu"] == ("invalid args `menu` for command `new`: no menu entry is open under "
                             "resource id 1")  # the page's first resource is an image
    assert e["unknownRid"] == "no tray icon is open under resource id 999999"
    assert e["notATray"].startswith("no tray icon is open under resource id ")
    assert e["badVisible"] == ('invalid args `visible` for command `set_visible`: invalid type: '
                               'string "no", expected a boolean')
    assert e["badIcon"] == ("invalid args `icon` for command `set_icon`: no image is open under "
                            "resource id 999999")
    assert e["bigIcon"] == ("invalid args `icon` for command `set_icon`: a tray icon can be at "
                            "most 512x512 pixels, not 513x1")
    assert e["relativeTemp"] == ('invalid args `path` for command `set_temp_dir_path`: the folder '
                                 'must be an absolute path, not "tmp/icons"')
    assert e["removeMissing"] == 'no tray icon has id "nothing"'
    assert e["badTemplate"].startswith("invalid args `asTemplate` for command "
                                       "`set_icon_as_template`: invalid type: integer `1`")

    # A watcher that comes later still gets both icons.
    registrations = watcher()
    taken = wait_until(lambda: len(registrations()) >= 2 and registrations(),
                       what="both icons registered")
    names = [entry["service"] for entry in taken]
    assert all(name.startswith(f"{ITEM}-") for name in names) and len(set(names)) == 2

    def item_of(name):
        return session.get_object(name, "/StatusNotifierItem")

    by_id = {str(item_of(n).Get(ITEM, "Id", dbus_interface=dbus.PROPERTIES_IFACE)): n
             for n in names}
    main = item_of(by_id["main-tray"])
    props = main.GetAll(ITEM, dbus_interface=dbus.PROPERTIES_IFACE)
    assert props["Category"] == "ApplicationStatus"
    assert props["Title"] == "Assistant"
    assert props["Status"] == "Active"
    assert props["ItemIsMenu"] is False or props["ItemIsMenu"] == 0
    (width, height, pixels), = props["IconPixmap"]
    assert (width, height, len(pixels)) == (2, 1, 8)
    assert bytes(pixels) == bytes([255, 255, 0, 0, 128, 0, 255, 0])  # ARGB, network order
    icon_name, tip_pixmaps, tip_title, tip_text = props["ToolTip"]
    assert (icon_name, tip_title, tip_text) == ("", "Assistant", "Hello tray")
    assert len(tip_pixmaps) == 1
    assert props["Title"] == "Assistant"
    unnamed = item_of(by_id["tray-1"]).GetAll(ITEM, dbus_interface=dbus.PROPERTIES_IFACE)
    assert len(unnamed["IconPixmap"]) == 0 and unnamed["Title"] == ""

    main.Activate(10, 20, dbus_interface=ITEM)
    heard = server.report()
    assert heard["event"] == {"id": "main-tray", "rid": r["rid"], "kind": "click", "x": 10,
                              "y": 20}
    assert heard["registered"] is True
    assert ok(heard["hidden"]) is None
    assert main.Get(ITEM, "Status", dbus_interface=dbus.PROPERTIES_IFACE) == "Passive"

    main.SecondaryActivate(1, 2, dbus_interface=ITEM)
    heard = server.report()
    assert heard["event"] == {"id": "main-tray", "rid": r["rid"], "kind": "middle-click", "x": 1,
                              "y": 2}
    assert [ok(done) for done in heard["changed"]] == [None, None, None]
    props = main.GetAll(ITEM, dbus_interface=dbus.PROPERTIES_IFACE)
    assert props["Title"] == "Renamed" and len(props["IconPixmap"]) == 0
    assert tuple(props["ToolTip"])[1:] == ([], "Renamed", "")

    main.ContextMenu(5, 6, dbus_interface=ITEM)
    assert server.report()["event"] == {"id": "main-tray", "rid": r["rid"],
                                        "kind": "context-menu", "x": 5, "y": 6}

    main.Scroll(-3, "vertical", dbus_interface=ITEM)
    heard = server.report()
    assert heard["event"] == {"id": "main-tray", "rid": r["rid"], "kind": "scroll", "delta": -3,
                              "orientation": "vertical"}
    assert ok(heard["removed"]) is None
    assert ok(heard["after"]) is None
    assert fails(heard["again"]) == f"no tray icon is open under resource id {r['rid']}"
    wait_until(lambda: not session.name_has_owner(by_id["main-tray"]), what="the name released")
    assert session.name_has_owner(by_id["tray-1"])


def test_a_tray_icon_goes_with_its_document(launch, server, watcher, session):
    registrations = watcher()
    launch(SHELL_TEST_APP, ["pages", f"tray.html?leave=1&report={server.origin}/report"])
    assert server.report() == {"phase": "made"}
    after = server.report()
    assert after["phase"] == "after" and ok(after["found"]) is None
    name = wait_until(registrations, what="the icon registered")[0]["service"]
    wait_until(lambda: not session.name_has_owner(name), what="the name released")
