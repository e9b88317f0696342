"""The page tab as a screen reader user meets it: the start page's tiles listed as buttons by their
labels, a tile opened, and the breadcrumb entry above it pressed through its action to go back up;
then a process page: its title a heading, its columns groups named after their headlines, and its
page dots buttons named "Column n of m" whose action brings that column into view."""

import re

from screenreader import Atspi, actions_of, check, do_action, has_state, name_of, run, wait_until


def test(app, args):
    app.type_into(app.find("text", "Server"), args.base)
    do_action(app.find("push button", "Log on"), "Press")
    app.find("heading", "Nordhavn Components Process map")
    for tile in ("Production", "R&D", "Finance"):
        app.find("push button", tile)

    app.click(app.find("push button", "Production"))
    app.find("heading", "Production")
    crumb = app.find("push button", "Nordhavn Components Process map")
    check("Press" in actions_of(crumb), "the breadcrumb entry offers no Press")
    do_action(crumb, "Press")
    app.find("heading", "Nordhavn Components Process map")
    app.absent("heading", "Production")

    do_action(app.find("push button", "Production"), "Press")
    app.find("heading", "Production")
    do_action(app.find("push button", "Machining"), "Press")
    # The title is a heading.
    app.find("heading", "Machining")
    dots = wait_until(lambda: [a for a in app.find_all("push button") if re.fullmatch(r"Column \d+ of \d+", name_of(a))],
                      10, "the page dots")
    count = int(name_of(dots[0]).split()[-1])
    check(len(dots) == count, f"{len(dots)} dots for {count} columns")
    groups = [name_of(a) for a in app.find_all("panel") if name_of(a)]
    check(groups, "no column is a named group")
    last = next(d for d in dots if name_of(d) == f"Column {count} of {count}")
    check(not has_state(last, Atspi.StateType.SELECTED), "the last column is in view already: nothing to show")
    do_action(last, "Press")
    wait_until(lambda: has_state(last, Atspi.StateType.SELECTED), 10, "the last column brought into view")


run(test)
