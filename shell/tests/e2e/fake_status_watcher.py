#!/usr/bin/python3
"""A stand-in for the desktop's status icon watcher on a private session bus. Each
registration is written as one JSON line to the log file named on the command line.

    fake_status_watcher.py LOG
"""

import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

log_path = sys.argv[1]
WATCHER = "org.kde.StatusNotifierWatcher"


class Watcher(dbus.service.Object):
    @dbus.service.method(WATCHER, in_signature="s", out_signature="", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        with open(log_path, "a") as log:
            log.write(json.dumps({"service": str(service), "sender": str(sender)}) + "\n")


dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
name = dbus.service.BusName(WATCHER, bus)
watcher = Watcher(bus, "/StatusNotifierWatcher")
print("ready", flush=True)
GLib.MainLoop().run()
