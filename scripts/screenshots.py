#!/usr/bin/python3
"""Walks the app's screens against the demo server and photographs each one. Run by
scripts/screenshots inside tests/a11y/run-atspi (a real X window under Xvfb, the accessibility
bus): controls are found by role and name as a screen reader finds them, tapped where they are."""

import os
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


def main():
    args = arguments()
    app = App(args.pid)
    app.fill_screen(WIDTH, HEIGHT)
    server = app.find("text", "Server")
    shot("1-login")

    app.type_into(server, args.base)
    do_action(app.find("push button", "Log on"), "Press")
    app.find("label", "Nordhavn Components Process map")
    shot("2-main-page")

    app.click(app.find("push button", "Production"))
    app.find("label", "Production")
    shot("3-main-page-deeper")

    app.click(app.find("push button", "Machining"))
    app.find("label", "Machining")
    shot("4-process-page")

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
    app.find_starting("label", "Log-on failed")
    shot("8-login-refused")


try:
    main()
except Failure as failure:
    print(f"screenshots: {failure}", file=sys.stderr)
    sys.exit(1)
