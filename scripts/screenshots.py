#!/usr/bin/python3
"""Walks the app's screens against the demo server and photographs each one, and the notices the
app shows on the way: a launch link that waits, a document that cannot be opened, the session's
end, search and pages without a logon, a server that cannot be reached (a stored page's banner, a
page not stored, a search of the pages saved on the device); find on a process page. Run by scripts/screenshots inside
tests/a11y/run-atspi (a real X window under Xvfb, the accessibility bus): controls are found by
role and name as a screen reader finds them, tapped where they are."""

import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "a11y"))
from screenreader import App, Failure, arguments, do_action, wait_until  # noqa: E402

OUT = os.environ["SKARNEL_SHOTS_OUT"]
PREFIX = os.environ["SKARNEL_SHOTS_PREFIX"]
WIDTH, HEIGHT = (int(v) for v in os.environ["SKARNEL_ATSPI_SCREEN"].split("x"))


def shot(name):
    # Let transitions and the first frames after them settle.
    time.sleep(1.2)
    path = os.path.join(OUT, f"{PREFIX}-{name}.png")
    subprocess.run(["import", "-window", "root", path], check=True, timeout=30)
    print(f"screenshots: {path}")


def first(app, role, name=None, timeout=20):
    return wait_until(lambda: (app.find_all(role, name) or [None])[0], timeout, f"a showing {role} {name or ''}")


def demo_server():
    """The demo server run-atspi started beside the app: a child of the same shell."""
    parent = os.getppid()
    with open(f"/proc/{parent}/task/{parent}/children") as f:
        for pid in f.read().split():
            with open(f"/proc/{pid}/comm") as comm:
                if comm.read().startswith("skarnel-demo-se"):
                    return int(pid)
    raise Failure("the demo server is not among run-atspi's children")


def main():
    args = arguments()
    app = App(args.pid)
    app.fill_screen(WIDTH, HEIGHT)
    server = app.find("text", "Server")
    shot("1-login")

    app.type_into(server, args.base)
    do_action(app.find("push button", "Log on"), "Press")
    app.find("heading", "Nordhavn Components Process map")
    shot("2-main-page")

    app.click(app.find("push button", "Production"))
    app.find("heading", "Production")
    shot("3-main-page-deeper")

    app.click(app.find("push button", "Machining"))
    app.find("heading", "Machining")
    shot("4-process-page")

    # Find on the page: the bar, the count, the pager at the column of the third match, its line
    # marked.
    do_action(app.find("push button", "Find on this page"), "Press")
    field = app.find("text", "Find on this page")
    app.type_into(field, "the")
    wait_until(lambda: field.get_description() == "1 of 6", 10, "the find field to say 1 of 6")
    app.key("Return")
    app.key("Return")
    wait_until(lambda: field.get_description() == "3 of 6", 10, "the find field to say 3 of 6")
    shot("4b-find-on-page")
    app.key("Escape")

    # A document the desktop has no viewer for.
    app.click(first(app, "link"))
    app.find("alert", "The document could not be opened.", timeout=30)
    shot("notice-1-document-failure")
    do_action(app.find("push button", "Close"), "Press")

    do_action(app.find("page tab", "Search"), "Press")
    field = first(app, "text")
    app.type_into(field, "order")
    app.key("Return")
    wait_until(lambda: app.find_all("list item"), 20, "search hits")
    shot("5-search")

    do_action(app.find("page tab", "Favourites"), "Press")
    time.sleep(1)
    shot("6-favourites")

    do_action(app.find("page tab", "Log on"), "Press")
    password = app.find("password text", "Password")
    shot("7-login-logged-on")

    app.type_into(password, "wrong")
    do_action(app.find("push button", "Log on"), "Press")
    app.find_starting("alert", "Log-on failed")
    shot("8-login-refused")

    # Nobody is logged on: the page tab keeps its page and says so; search and other pages too.
    do_action(app.find("page tab", "Processes"), "Press")
    app.find_starting("alert", "Nobody is logged on. The pages shown stay")
    shot("notice-2-session-ended")
    do_action(app.find("page tab", "Search"), "Press")
    do_action(app.find("push button", "Search"), "Press")
    app.find("alert", "Nobody is logged on. Log on to search.")
    shot("notice-3-search-not-logged-on")
    do_action(app.find("page tab", "Processes"), "Press")
    do_action(app.find("push button", "Production"), "Press")
    app.find("alert", "Nobody is logged on. Log on to see this page.")
    shot("notice-4-page-not-logged-on")

    # Logged on again, then the server cannot be reached: a page read before shows as stored,
    # one never read says it is not stored, search looks through the pages saved on the device.
    do_action(app.find("page tab", "Log on"), "Press")
    password = app.find("password text", "Password")
    app.type_into(password, "demo")
    do_action(app.find("push button", "Log on"), "Press")
    app.find("heading", "Nordhavn Components Process map")
    server = demo_server()
    os.kill(server, signal.SIGUSR1)
    try:
        do_action(app.find("push button", "Production"), "Press")
        app.find_starting("alert", "Offline, as saved on", timeout=30)
        shot("notice-5-offline-banner")
        do_action(app.find("push button", "Production planning"), "Press")
        app.find_starting("alert", "This page is not stored for reading offline", timeout=30)
        shot("notice-6-page-not-stored")
        do_action(app.find("page tab", "Search"), "Press")
        app.type_into(first(app, "text"), "the")
        do_action(app.find("push button", "Search"), "Press")
        app.find_starting("alert", "The server cannot be reached: these hits are from pages saved", timeout=30)
        shot("notice-7-search-offline")
    finally:
        os.kill(server, signal.SIGUSR2)

    # A launch link for another server, from a second start: it waits for the session's end
    # (the last step: the next logon would go there).
    link = args.base.replace("127.0.0.1", "127.0.0.2") + "flex/Skarnel.php?domain=DEMO&login=demo&start=1100"
    subprocess.run([os.readlink(f"/proc/{args.pid}/exe"), link], timeout=30, capture_output=True)
    app.find_starting("alert", "A link for demo on")
    shot("notice-8-staged-link")


def main_large():
    """Large text (QT_FONT_DPI): the login form, a main page, a process page, search and the
    favourites, each reached by its Press as a screen reader does (taps would miss: the bus gives
    places before the font's scale)."""
    args = arguments()
    app = App(args.pid)
    app.fill_screen(WIDTH, HEIGHT)
    app.type_into(app.find_all("text")[0], args.base)
    shot("1-login")
    logon = wait_until(lambda: (app.find_all("push button", "Log on", only_showing=False) or [None])[0], 20,
                       "the Log on button")
    do_action(logon, "Press")
    app.find("heading", "Nordhavn Components Process map")
    shot("2-main-page")
    do_action(app.find_all("push button", "Production", only_showing=False)[0], "Press")
    app.find("heading", "Production")
    do_action(app.find_all("push button", "Machining", only_showing=False)[0], "Press")
    app.find("heading", "Machining")
    shot("4-process-page")
    do_action(app.find("page tab", "Search"), "Press")
    app.type_into(first(app, "text"), "order")
    app.key("Return")
    wait_until(lambda: app.find_all("list item"), 20, "search hits")
    shot("5-search")
    do_action(app.find("page tab", "Favourites"), "Press")
    time.sleep(1)
    shot("6-favourites")


try:
    main_large() if os.environ.get("QT_FONT_DPI") else main()
except Failure as failure:
    print(f"screenshots: {failure}", file=sys.stderr)
    sys.exit(1)
