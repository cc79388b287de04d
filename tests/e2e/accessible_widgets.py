"""Prints, as JSON, the widgets a program shows to assistive technology (its accessibility
tree on the session's AT-SPI bus): role, name, whether each is on screen and where
(x, y, width, height on the screen).
    accessible_widgets.py PID"""

import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def widgets(node, depth=0):
    if node is None or depth > 60:
        return
    box = node.get_extents(Atspi.CoordType.SCREEN) if node.get_component_iface() else None
    yield {"role": node.get_role_name(), "name": node.get_name() or "",
           "showing": node.get_state_set().contains(Atspi.StateType.SHOWING),
           "box": [box.x, box.y, box.width, box.height] if box else None}
    for i in range(node.get_child_count()):
        yield from widgets(node.get_child_at_index(i), depth + 1)


desktop = Atspi.get_desktop(0)
programs = (desktop.get_child_at_index(i) for i in range(desktop.get_child_count()))
print(json.dumps([w for p in programs if p and p.get_process_id() == int(sys.argv[1])
                  for w in widgets(p)]))
