"""A client of the desktop's menu protocol for status icons (com.canonical.dbusmenu), as a
status icon host uses it: reads an icon's menu, hears its updates, sends the user's choices."""

import time

from gi.repository import Gio, GLib

MENU = "com.canonical.dbusmenu"


class MenuClient:
    def __init__(self, address, name, path):
        self.bus = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        self.name, self.path = name, path
        self.signals = []  # (signal name, its arguments), in the order they came
        self._subscription = self.bus.signal_subscribe(
            name, MENU, None, path, None, Gio.DBusSignalFlags.NONE,
            lambda _bus, _sender, _path, _iface, signal, args: self.signals.append(
                (signal, args.unpack())))

    def close(self):
        self.bus.signal_unsubscribe(self._subscription)
        self.bus.close_sync(None)

    def call(self, method, signature=None, *args):
        parameters = GLib.Variant(f"({signature})", args) if signature else None
        return self.bus.call_sync(self.name, self.path, MENU, method, parameters, None,
                                  Gio.DBusCallFlags.NONE, 10000, None).unpack()

    def layout(self, parent=0, depth=-1, names=()):
        """(revision, the tree as nested dicts: id, props, children)."""
        revision, (node_id, props, children) = self.call("GetLayout", "iias", parent, depth,
                                                         list(names))

        def tree(node):
            node_id, props, children = node
            return {"id": node_id, "props": props, "children": [tree(c) for c in children]}

        return revision, tree((node_id, props, children))

    def group_properties(self, ids, names=()):
        return {node_id: props for node_id, props in
                self.call("GetGroupProperties", "aias", list(ids), list(names))[0]}

    def click(self, node_id):
        self.call("Event", "isvu", node_id, "clicked", GLib.Variant("s", ""), 0)

    def about_to_show(self, node_id):
        return self.call("AboutToShow", "i", node_id)[0]

    def wait_for_signal(self, wanted, timeout=20.0):
        """Takes the first signal heard for which `wanted(name, args)` holds, waiting for
        one if need be; the others stay."""
        context = GLib.MainContext.default()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            while context.iteration(False):
                pass
            for at, (name, args) in enumerate(self.signals):
                if wanted(name, args):
                    del self.signals[at]
                    return args
            time.sleep(0.05)
        raise AssertionError(f"the menu sent no such signal; heard {self.signals}")


def by_label(tree):
    """Every node below the root by its label (separators under "-N" with their id)."""
    found = {}

    def walk(node):
        for child in node["children"]:
            label = child["props"].get("label", f"-{child['id']}")
            found[label] = child
            walk(child)

    walk(tree)
    return found
