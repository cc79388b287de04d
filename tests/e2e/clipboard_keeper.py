#!/usr/bin/python3
"""The desktop's clipboard keeper: takes over the text of a program that asks it to before
exiting (the SAVE_TARGETS request to the CLIPBOARD_MANAGER selection), and offers it from then
on, as desktops' clipboard managers do.

    clipboard_keeper.py
"""

from Xlib import X, Xatom, display
from Xlib.protocol import event

screen = display.Display()
window = screen.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
atom = screen.intern_atom
manager, clipboard = atom("CLIPBOARD_MANAGER"), atom("CLIPBOARD")
targets, save_targets, utf8 = atom("TARGETS"), atom("SAVE_TARGETS"), atom("UTF8_STRING")
offered = [utf8, Xatom.STRING, atom("text/plain"), atom("text/plain;charset=utf-8")]
into = atom("KEPT")
window.set_selection_owner(manager, X.CurrentTime)
screen.sync()
print("ready", flush=True)
kept = None


def answer(asked, property):
    asked.requestor.send_event(event.SelectionNotify(
        time=asked.time, requestor=asked.requestor, selection=asked.selection,
        target=asked.target, property=property))
    screen.flush()


def fetch_text():
    window.convert_selection(clipboard, utf8, into, X.CurrentTime)
    screen.flush()
    while True:
        told = screen.next_event()
        if told.type == X.SelectionNotify and told.requestor == window:
            if told.property == X.NONE:
                return None
            return window.get_full_property(into, X.AnyPropertyType).value


while True:
    asked = screen.next_event()
    if asked.type != X.SelectionRequest:
        continue
    property = asked.property if asked.property != X.NONE else asked.target
    if asked.selection == manager and asked.target == save_targets:
        kept = fetch_text()
        if kept is not None:
            window.set_selection_owner(clipboard, X.CurrentTime)
        answer(asked, property)
    elif asked.selection == manager and asked.target == targets:
        asked.requestor.change_property(property, Xatom.ATOM, 32, [targets, save_targets])
        answer(asked, property)
    elif asked.selection == clipboard and kept is not None and asked.target == targets:
        asked.requestor.change_property(property, Xatom.ATOM, 32, [targets, *offered])
        answer(asked, property)
    elif asked.selection == clipboard and kept is not None and asked.target in offered:
        asked.requestor.change_property(property, asked.target, 8, kept)
        answer(asked, property)
    else:
        answer(asked, X.NONE)
