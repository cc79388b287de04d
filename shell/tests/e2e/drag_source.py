"""A small window to drag files from, as a file manager offers them (text/uri-list):
    drag_source.py TITLE PATH...
Prints "ready" once shown, then a line for what the drop target does: "asked" when it asks
for the files, and at the end of the drag "taken" or "refused"."""

import sys
import urllib.parse

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402


def say(line):
    print(line, flush=True)


title, paths = sys.argv[1], sys.argv[2:]
window = Gtk.Window(title=title)
window.set_default_size(160, 120)
handle = Gtk.EventBox()
handle.add(Gtk.Label(label="drag me"))
window.add(handle)
handle.drag_source_set(Gdk.ModifierType.BUTTON1_MASK,
                       [Gtk.TargetEntry.new("text/uri-list", 0, 0)], Gdk.DragAction.COPY)


def give(widget, context, data, info, time):
    say("asked")
    data.set_uris(["file://" + urllib.parse.quote(path) for path in paths])


def ended(widget, context):
    # A drop on no target fails the drag; a target's refusal comes with the drop's end.
    say("taken" if Gdk.drag_drop_succeeded(context) else "refused")


handle.connect("drag-data-get", give)
handle.connect("drag-end", ended)
window.connect("map-event", lambda *_: say("ready"))
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
