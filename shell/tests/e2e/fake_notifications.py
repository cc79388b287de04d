#!/usr/bin/python3
"""A stand-in for the desktop's notification service on a private session bus. Each
notification shown is written as one JSON line to the log file named on the command line.

    fake_notifications.py LOG
"""

import itertools
import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

log_path = sys.argv[1]
numbers = itertools.count(1)


class Notifications(dbus.service.Object):
    @dbus.service.method("org.freedesktop.Notifications", in_signature="susssasa{sv}i",
                         out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        number = int(replaces) or next(numbers)
        with open(log_path, "a") as log:
            log.write(json.dumps({"id": number, "replaces": int(replaces), "app": str(app),
                                  "icon": str(icon), "summary": str(summary), "body": str(body),
                                  "category": str(hints.get("category", "")),
                                  "desktop_entry": str(hints.get("desktop-entry", "")),
                                  "value": int(hints["value"]) if "value" in hints else None})
                      + "\n")
        return number

    @dbus.service.method("org.freedesktop.Notifications", out_signature="as")
    def GetCapabilities(self):
        return ["body"]

    @dbus.service.method("org.freedesktop.Notifications", out_signature="ssss")
    def GetServerInformation(self):
        return ["fake", "tests", "1", "1.2"]

    @dbus.service.method("org.freedesktop.Notifications", in_signature="u")
    def CloseNotification(self, number):
        pass


dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
name = dbus.service.BusName("org.freedesktop.Notifications", bus)
service = Notifications(bus, "/org/freedesktop/Notifications")
print("ready", flush=True)
GLib.MainLoop().run()
