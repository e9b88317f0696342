"""Search and favourites as a screen reader user drives them: the search field found by its name,
the search-type box by its label, each button and row pressed through its action, and each press
moving the app on: hits listed, a hit's page shown, a favourite's page shown, the page reloaded;
then, with the demo server's network switched off, the pages read are searched: each hit says
when its page was saved, names and descriptions carry none of the marks the screen draws, and a
hit opens its stored page; with the network on again Retry asks the server."""

import os
import signal

from screenreader import Atspi, check, do_action, has_state, run, text_of, wait_until


def description(acc):
    return acc.get_description() or ""


def check_unmarked(acc):
    for text in (acc.get_name() or "", description(acc)):
        check("<" not in text and "&amp;" not in text, f"a hit says its markup: {text!r}")


def log_on(app, base):
    app.type_into(app.find("text", "Server"), base)
    do_action(app.find("push button", "Log on"), "Press")
    app.find("heading", "Nordhavn Components Process map")


def test(app, args):
    log_on(app, args.base)
    do_action(app.find("page tab", "Search"), "Press")
    field = app.find("text", "Search text")
    app.find("push button", "Search in: Titles")
    app.type_into(field, "order")
    check(text_of(field) == "order", f"the search field reads {text_of(field)!r}")
    do_action(app.find("push button", "Search"), "Press")
    hit = app.find("list item", "Create the sales order")
    check(len(app.find_all("list item")) >= 3, "fewer hits than the demo content holds")

    # The hit opens its page on the page tab.
    do_action(hit, "Press")
    processes = app.find("page tab", "Processes")
    app.find("label", "Order")
    check(has_state(processes, Atspi.StateType.SELECTED), "the page tab is not selected after opening a hit")

    # A favourite opens its page too.
    do_action(app.find("page tab", "Favourites"), "Press")
    do_action(app.find("list item", "Offer"), "Press")
    app.find("heading", "Sales & Customer Service")
    check(has_state(processes, Atspi.StateType.SELECTED), "the page tab is not selected after opening a favourite")

    # Reload shows the same page again.
    do_action(app.find("push button", "Reload page"), "Press")
    app.find("heading", "Sales & Customer Service")

    server = int(os.environ["SKARNEL_ATSPI_SERVER_PID"])
    os.kill(server, signal.SIGUSR1)
    try:
        do_action(app.find("page tab", "Search"), "Press")
        do_action(app.find("push button", "Search"), "Press")
        app.find_starting("alert", "The server cannot be reached: these hits are from pages saved on this device")
        # "order" marked in the title of a bullet line of the stored page.
        hit = app.find("list item", "Create the sales order")
        check_unmarked(hit)
        check("Saved on this device on " in description(hit), f"the hit does not say when: {description(hit)!r}")
        # An info hit says the piece of its info text, unmarked, first.
        do_action(app.find("push button", "Search in: Titles"), "Press")
        do_action(app.find("radio button", "Titles and info"), "Press")
        app.find("push button", "Search in: Titles and info")
        field = app.find("text", "Search text")
        app.type_into(field, "checked against")
        do_action(app.find("push button", "Search"), "Press")
        hit = app.find("list item", "Order")
        check_unmarked(hit)
        check(description(hit).startswith("The customer's order is checked against the offer"),
              f"the info hit says {description(hit)!r}")
        do_action(hit, "Press")
        app.find("heading", "Sales & Customer Service")
        check(has_state(processes, Atspi.StateType.SELECTED), "the page tab is not selected after opening a saved hit")
    finally:
        os.kill(server, signal.SIGUSR2)

    # The server answers again: Retry asks it, and its hits say nothing of a saved page.
    do_action(app.find("page tab", "Search"), "Press")
    do_action(app.find("push button", "Retry"), "Press")
    app.absent("alert", "The server cannot be reached: these hits are from pages saved on this device.")
    hit = app.find("list item", "Order")
    wait_until(lambda: "Saved on this device" not in description(hit), 10, "the server's hits")


run(test)
