"""The shell's own loads of built-in pages, which pages cannot borrow or use up."""

from harness import free_port, wait_until


def test_the_error_page_shows_while_a_frame_keeps_asking_for_a_built_in_page(launch, server):
    # The page's frames ask again and again to go to a built-in page, so that such requests
    # come between the shell's load of its error page and that load's decision.
    server.page("/asker", """<!doctype html><script>
        setInterval(() => { location = "app://localhost/index.html"; }, 1);
    </script>""")
    dead = f"http://127.0.0.1:{free_port()}/gone"
    start = server.page("/start", f"""<!doctype html><title>start</title>
        {'<iframe src="/asker"></iframe>' * 2}<script>
        setTimeout(() => {{ location = "{dead}"; }}, 500);
    </script>""")
    app = launch(args=["pages", start])
    window = app.window()
    wait_until(lambda: "This page could not be loaded" in app.page_text(window), interval=0.5,
               what="the error page")
    assert dead in app.page_text(window)
    assert app.process.poll() is None
