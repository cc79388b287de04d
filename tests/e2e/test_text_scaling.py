"""Pages follow the desktop's text scaling, which is how a user enlarges them: pages cannot be
zoomed by key."""

import pytest


@pytest.fixture
def text_resolution(user_env):
    """Sets the X server's Xft.dpi, as a desktop's text-scaling setting does, until the test
    ends."""
    from Xlib import Xatom, display as x_display

    connection = x_display.Display(user_env["DISPLAY"])
    resources = connection.intern_atom("RESOURCE_MANAGER")
    root = connection.screen().root

    def set_dpi(dpi):
        root.change_property(resources, Xatom.STRING, 8, f"Xft.dpi:\t{dpi}\n".encode())
        connection.sync()

    yield set_dpi
    root.delete_property(resources)
    connection.sync()
    connection.close()


# Xft.dpi (None: not set), GDK_DPI_SCALE, the page's width in CSS pixels in a 600 px window
TEXT_SCALING = [(None, None, 600), (144, None, 400), (192, None, 300), (None, "2", 300)]



@pytest.mark.parametrize("dpi,dpi_scale,width", TEXT_SCALING,
                         ids=[f"dpi{c[0]}-scale{c[1]}" for c in TEXT_SCALING])
def test_pages_follow_the_desktops_text_scaling(launch, server, text_resolution, dpi, dpi_scale,
                                                width):
    if dpi:
        text_resolution(dpi)
    reporting = """<script>
        window.onload = () => fetch("/report", { method: "POST", body: innerWidth });</script>"""
    server.page("/child", "<!doctype html><title>child</title>" + reporting)
    url = server.page("/start", f"""<!doctype html><title>text</title>{reporting}
        <button style="width: 100%; height: 100%" onclick="window.open('/child')">open</button>
        <style>html, body {{ margin: 0; height: 100% }}</style>""")
    app = launch(env={"STARTUP_URL": url, "GDK_DPI_SCALE": dpi_scale})
    window = app.window()
    assert server.report() == width
    # A window made later, when the desktop's setting has long been read, follows it too.
    app.click(window, 100, 100)
    assert server.report() == width

