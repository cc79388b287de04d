"""What the X server shows: whether a top-level window of at least the start-up size shows
one of some colours at a point its pages paint but no spinner or title bar covers."""

from Xlib import X, display as xdisplay


class ScreenWatch:
    def __init__(self, name):
        self._display = xdisplay.Display(name)
        self._root = self._display.screen().root

    def close(self):
        self._display.close()

    def shows_any(self, colours):
        for window in self._root.query_tree().children:
            try:
                if window.get_attributes().map_state != X.IsViewable:
                    continue
                geometry = window.get_geometry()
            except Exception:  # the window went away meanwhile
                continue
            if geometry.width < 300 or geometry.height < 300:
                continue
            x = geometry.x + geometry.width // 4
            y = geometry.y + geometry.height * 3 // 4
            pixel = self._root.get_image(x, y, 1, 1, X.ZPixmap, 0xFFFFFFFF).data
            if (pixel[2], pixel[1], pixel[0]) in colours:
                return True
        return False
