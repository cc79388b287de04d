#!/usr/bin/python3
"""Stand-ins for the desktop's file manager and portal on a private session bus. Each call is
written as one JSON line to the log file named on the command line.

    fake_desktop_services.py LOG filemanager|portal|both
"""

import json
import os
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

log_path, which = sys.argv[1], sys.argv[2]


def record(entry):
    with open(log_path, "a") as log:
        log.write(json.dumps(entry) + "\n")


class FileManager(dbus.service.Object):
    @dbus.service.method("org.freedesktop.FileManager1", in_signature="ass", out_signature="")
    def ShowItems(self, uris, startup_id):
        record({"method": "ShowItems", "uris": [str(u) for u in uris],
                "startup_id": str(startup_id)})


class Portal(dbus.service.Object):
    @dbus.service.method("org.freedesktop.portal.OpenURI", in_signature="sha{sv}",
                         out_signature="o")
    def OpenDirectory(self, parent_window, fd, options):
        target = os.readlink(f"/proc/self/fd/{fd.take()}")
        record({"method": "OpenDirectory", "parent": str(parent_window), "fd_target": target,
                "options": dict(options)})
        return dbus.ObjectPath("/org/freedesktop/portal/desktop/request/1_1/t")


dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
keep = []
if which in ("filemanager", "both"):
    keep.append(dbus.service.BusName("org.freedesktop.FileManager1", bus))
    keep.append(FileManager(bus, "/org/freedesktop/FileManager1"))
if which in ("portal", "both"):
    keep.append(dbus.service.BusName("org.freedesktop.portal.Desktop", bus))
    keep.append(Portal(bus, "/org/freedesktop/portal/desktop"))
print("ready", flush=True)
GLib.MainLoop().run()
