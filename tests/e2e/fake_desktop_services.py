#!/usr/bin/python3
"""Stand-ins for the desktop's file manager, portal and notification service on a private
session bus. Each call is written as one JSON line to the log file named on the command line.

    fake_desktop_services.py LOG filemanager|portal|both|notifications

The notification service also answers `test.Control.Click(id)` and `test.Control.Dismiss(id)`, which do what
a user's click on a notification and its close button do.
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


class Notifications(dbus.service.Object):
    INTERFACE = "org.freedesktop.Notifications"
    last_id = 0

    @dbus.service.method(INTERFACE, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["actions", "body", "body-markup"]

    @dbus.service.method(INTERFACE, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ["stand-in", "tests", "0", "1.2"]

    @dbus.service.method(INTERFACE, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, timeout):
        self.last_id += 1
        record({"method": "Notify", "id": self.last_id, "app_name": str(app_name),
                "app_icon": str(app_icon), "summary": str(summary), "body": str(body),
                "actions": [str(a) for a in actions],
                "hints": {str(k): str(v) for k, v in hints.items()}})
        return self.last_id

    @dbus.service.method(INTERFACE, in_signature="u", out_signature="")
    def CloseNotification(self, id):
        record({"method": "CloseNotification", "id": int(id)})
        self.NotificationClosed(id, 3)

    @dbus.service.signal(INTERFACE, signature="uu")
    def NotificationClosed(self, id, reason):
        pass

    @dbus.service.signal(INTERFACE, signature="us")
    def ActionInvoked(self, id, action_key):
        pass

    @dbus.service.method("test.Control", in_signature="u", out_signature="")
    def Click(self, id):
        self.ActionInvoked(id, "default")
        self.NotificationClosed(id, 2)

    @dbus.service.method("test.Control", in_signature="u", out_signature="")
    def Dismiss(self, id):
        self.NotificationClosed(id, 2)


dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
keep = []
if which in ("filemanager", "both"):
    keep.append(dbus.service.BusName("org.freedesktop.FileManager1", bus))
    keep.append(FileManager(bus, "/org/freedesktop/FileManager1"))
if which in ("portal", "both"):
    keep.append(dbus.service.BusName("org.freedesktop.portal.Desktop", bus))
    keep.append(Portal(bus, "/org/freedesktop/portal/desktop"))
if which == "notifications":
    keep.append(dbus.service.BusName("org.freedesktop.Notifications", bus))
    keep.append(Notifications(bus, "/org/freedesktop/Notifications"))
print("ready", flush=True)
GLib.MainLoop().run()
