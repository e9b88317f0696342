"""Search and favourites as a screen reader user drives them: the search field found by its name,
the search-type box by its label, each button and row pressed through its action, and each press
moving the app on: hits listed, a hit's page shown, a favourite's page shown, the page reloaded."""

from screenreader import Atspi, check, do_action, has_state, run, text_of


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


run(test)
