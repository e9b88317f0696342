"""What a screen reader finds on every screen, walked at a phone's size: every focusable object
has a name, no object lists an action twice or is read twice (its text again below it), no name carries a sign that is only drawn (the
bullet's, the drop-down's, the path's), text that opens nothing offers no Press, the titles of
pages, search, favourites and recent pages are headings, and messages are announced (an alert
shows on the bus) the moment they appear."""

import re

from screenreader import Announcements, Atspi, actions_of, check, children, describe, do_action, has_state, name_of, role_name, run

DRAWN_ONLY = re.compile("[\u25e6\u25be\u203a\u2039\u2022]")
TEXT_ROLES = {"label", "static", "heading", "alert", "paragraph"}


def check_screen(app, where):
    problems = []
    for acc in app.find_all():
        name, role, actions = name_of(acc), role_name(acc), actions_of(acc)
        if has_state(acc, Atspi.StateType.FOCUSABLE) and not name.strip():
            problems.append(f"{describe(acc)} can take the focus but has no name")
        if len(actions) != len(set(actions)):
            problems.append(f"{describe(acc)} lists an action twice: {actions}")
        if DRAWN_ONLY.search(name):
            problems.append(f"{describe(acc)} has a drawn sign in its name")
        if role in TEXT_ROLES and "Press" in actions:
            problems.append(f"{describe(acc)} opens nothing but offers Press")
        # A control's own text listed again below it is read twice.
        if "Press" in actions and name.strip():
            for child in children(acc):
                if role_name(child) in TEXT_ROLES and name_of(child) == name:
                    problems.append(f"{describe(acc)} is read twice: its text is a {role_name(child)} of its own")
    check(not problems, f"{where}:\n  " + "\n  ".join(problems))


def test(app, args):
    app.fill_screen(720, 1280)
    heard = Announcements()
    check_screen(app, "the login screen")
    app.find("heading", "Log on")
    app.type_into(app.find("text", "Server"), args.base)
    do_action(app.find("push button", "Log on"), "Press")
    app.find("heading", "Nordhavn Components Process map")
    check_screen(app, "a main page")
    # A button's Press does what a tap does (Qt 6.4's buttons need it given).
    heard.clear()
    do_action(app.find("push button", "Share"), "Press")
    heard.wait_for("tool tip", "")
    do_action(app.find("push button", "Production"), "Press")
    do_action(app.find("push button", "Machining"), "Press")
    app.find("heading", "Machining")
    check_screen(app, "a process page")
    # A bullet line is read without its sign.
    lines = [name_of(a) for a in app.find_all() if role_name(a) in ("label", "link")]
    check(any(n.startswith("First part approved") for n in lines), f"no bullet line read as its text: {lines}")

    do_action(app.find("page tab", "Favourites"), "Press")
    app.find("heading", "Favourites")
    app.find("heading", "Recent")
    row = app.find_starting("list item", "Machining")
    description = row.get_description() or ""
    check(description and not DRAWN_ONLY.search(description), f"the recent row describes itself as {description!r}")
    check_screen(app, "the favourites screen")

    # A search without a session says so, and the bus hears it.
    do_action(app.find("page tab", "Log on"), "Press")
    do_action(app.find("push button", "Log off"), "Press")
    do_action(app.find("page tab", "Search"), "Press")
    app.find("heading", "Search")
    heard.clear()
    do_action(app.find("push button", "Search"), "Press")
    heard.wait_for("alert", "Nobody is logged on")
    check_screen(app, "the search screen")


run(test)
