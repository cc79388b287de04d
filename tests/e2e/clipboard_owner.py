#!/usr/bin/python3
"""Another program's copy: owns the X clipboard and offers TEXT under the given target names
only, as terminals and xclip do, until another program takes the clipboard over.

    clipboard_owner.py TEXT TARGET[,TARGET...]
"""

import sys

from Xlib import X, Xatom, display
from Xlib.protocol import event

text, names = sys.argv[1].encode(), sys.argv[2].split(",")
screen = display.Display()
window = screen.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
clipboard = screen.intern_atom("CLIPBOARD")
targets = screen.intern_atom("TARGETS")
offered = [screen.intern_atom(name) for name in names]
window.set_selection_owner(clipboard, X.CurrentTime)
screen.sync()
print("ready", flush=True)
while True:
    asked = screen.next_event()
    if asked.type == X.SelectionClear:
        break
    if asked.type != X.SelectionRequest:
        continue
    into = asked.property if asked.property != X.NONE else asked.target
    if asked.target == targets:
        asked.requestor.change_property(into, Xatom.ATOM, 32, [targets, *offered])
    elif asked.target in offered:
        asked.requestor.change_property(into, asked.target, 8, text)
    else:
        into = X.NONE
    asked.requestor.send_event(event.SelectionNotify(
        time=asked.time, requestor=asked.requestor, selection=asked.selection,
        target=asked.target, property=into))
    screen.flush()
