"""Find on a process page as a screen reader user drives it: the page header's Find button pressed
through its action, the find field found by its name and told the count with it, the next and
previous matches and the way out pressed as buttons; then Ctrl+F, Enter and Escape from the
keyboard."""

from screenreader import Atspi, check, do_action, has_state, run, text_of, wait_until


def description(acc):
    return acc.get_description() or ""


def test(app, args):
    app.type_into(app.find("text", "Server"), args.base)
    do_action(app.find("push button", "Log on"), "Press")
    app.find("heading", "Nordhavn Components Process map")
    do_action(app.find("push button", "Sales &\nCustomer Service"), "Press")
    app.find("heading", "Sales & Customer Service")

    # "order": the headline and info line of "Order", its three bullet lines, one of "Delivery".
    do_action(app.find("push button", "Find on this page"), "Press")
    field = app.find("text", "Find on this page")
    app.type_into(field, "order")
    check(text_of(field) == "order", f"the find field reads {text_of(field)!r}")
    wait_until(lambda: description(field) == "1 of 6", 10, "the field to say 1 of 6")
    do_action(app.find("push button", "Next match"), "Press")
    wait_until(lambda: description(field) == "2 of 6", 10, "the field to say 2 of 6")
    app.find("label", "2 of 6")
    do_action(app.find("push button", "Previous match"), "Press")
    do_action(app.find("push button", "Previous match"), "Press")
    wait_until(lambda: description(field) == "6 of 6", 10, "the previous match of the first to be the last")
    do_action(app.find("push button", "Close find"), "Press")
    app.absent("text", "Find on this page")

    # The keyboard alone: Ctrl+F, Enter, Shift+Enter, Escape.
    app.key("ctrl+f")
    field = app.find("text", "Find on this page")
    wait_until(lambda: has_state(field, Atspi.StateType.FOCUSED), 10, "the find field to have the keyboard")
    app.type_into(field, "crm")
    wait_until(lambda: description(field) == "1 of 2", 10, "the field to say 1 of 2")
    app.key("Return")
    wait_until(lambda: description(field) == "2 of 2", 10, "Enter to go on to 2 of 2")
    app.key("shift+Return")
    wait_until(lambda: description(field) == "1 of 2", 10, "Shift+Enter to go back to 1 of 2")
    app.key("Escape")
    app.absent("text", "Find on this page")


run(test)
