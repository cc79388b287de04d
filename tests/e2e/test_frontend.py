"""The built-in loading page and the private scheme, as the window shows them."""

import math
import threading
import time

import pytest

from harness import Picture, wait_until


def held_back(seconds):
    def answer(handler):
        time.sleep(seconds)
        handler._send(200, {"Content-Type": "text/html"}, "<!doctype html><title>late</title>")
    return answer


def ring_samples(picture, cx, cy, radius, count=24):
    return [picture.pixel(round(cx + radius * math.cos(2 * math.pi * i / count)),
                          round(cy + radius * math.sin(2 * math.pi * i / count)))
            for i in range(count)]


def solid_marks(picture):
    return [min(p) >= 245 for p in ring_samples(picture, 300, 350, 22.5)]


def test_loading_page_shows_a_white_ring_on_mid_grey(launch, server, tmp_path):
    server.routes["/slow"] = held_back(8)
    app = launch(env={"STARTUP_URL": server.origin + "/slow"})
    window = app.window()
    server.wait_request("/slow")

    def drawn():
        picture = Picture(app.screenshot(window, tmp_path / "loading.png"))
        return picture if picture.pixel(5, 5) == (128, 128, 128) else None

    # The loading page stays on screen while the start-up page is on its way.
    picture = wait_until(drawn, timeout=6, interval=0.3, what="the loading page")
    assert (picture.width, picture.height) == (600, 700)
    for corner in [(0, 0), (599, 0), (0, 699), (599, 699), (300, 350)]:
        assert picture.pixel(*corner) == (128, 128, 128), corner
    ring = ring_samples(picture, 300, 350, 22.5)
    solid = [p for p in ring if min(p) >= 245]
    faint = [p for p in ring if all(155 <= c <= 180 for c in p)]
    # One quarter of the ring is solid white, the rest 30 % white over the grey.
    assert 3 <= len(solid) <= 9, ring
    assert len(faint) >= 12, ring
    assert picture.pixel(300, 350 - 35) == (128, 128, 128)  # 50 pixels across, no more


@pytest.mark.parametrize("compositing", ["composited", "not composited"])
def test_loading_ring_turns_while_the_start_up_page_is_held_back(launch, server, tmp_path,
                                                                 compositing):
    server.routes["/slow"] = held_back(8)
    env = {"STARTUP_URL": server.origin + "/slow"}
    if compositing == "composited":
        env.update(WEBKIT_DISABLE_COMPOSITING_MODE=None, WEBKIT_FORCE_COMPOSITING_MODE="1")
    app = launch(env=env)
    window = app.window()
    server.wait_request("/slow")
    first = wait_until(lambda: (lambda p: p if p.pixel(5, 5) == (128, 128, 128) else None)(
        Picture(app.screenshot(window, tmp_path / "a.png"))), timeout=6, what="the ring")
    time.sleep(0.5)
    second = Picture(app.screenshot(window, tmp_path / "b.png"))
    assert second.pixel(5, 5) == (128, 128, 128)
    assert solid_marks(first) != solid_marks(second)


@pytest.mark.slow
def test_a_start_up_page_long_in_coming_gets_a_hint_and_still_comes(launch, server, tmp_path):
    release = threading.Event()

    def withheld(handler):
        release.wait(40)
        handler._send(200, {"Content-Type": "text/html"}, "<!doctype html><p>late page</p>")

    server.routes["/slow"] = withheld
    app = launch(env={"STARTUP_URL": server.origin + "/slow"})
    window = app.window()
    server.wait_request("/slow")

    def hint_drawn():
        picture = Picture(app.screenshot(window, tmp_path / "hint.png"))
        # A line of text under the ring: bright pixels in a band that is plain grey before.
        band = [picture.pixel(x, y) for y in range(385, 420) for x in range(100, 500, 2)]
        return picture if picture.pixel(5, 5) == (128, 128, 128) and any(
            min(p) >= 220 for p in band) else None

    try:
        picture = wait_until(hint_drawn, timeout=30, interval=0.5, what="the hint")
        assert min(picture.pixel(300, 350 - 22)) >= 150  # the ring still turns above it
    finally:
        release.set()
    wait_until(lambda: "late page" in app.page_text(window), timeout=20, what="the late page")
    assert server.paths().count("/slow") == 1  # the hint cancelled nothing


def test_relative_startup_url_lands_on_the_built_in_file(launch, tmp_path):
    # The loading page's address is the base, so "assets/javascript.svg" names our own logo.
    app = launch(env={"STARTUP_URL": "assets/javascript.svg"})
    window = app.window()

    def logo_shown():
        picture = Picture(app.screenshot(window, tmp_path / "logo.png"))
        return picture if picture.pixel(2, 2) == (0xF7, 0xDF, 0x1E) else None

    picture = wait_until(logo_shown, timeout=15, interval=0.3, what="the built-in logo")
    assert picture.pixel(40, 40) != (128, 128, 128)
