"""Text set through the accessibility bus (AT-SPI EditableText, as screen readers and automation
tools set it) is what the login form shows and what its logon sends: server, user name and
password set that way, and Log on pressed through its action, log on as that user. The password
reads as bullets on the bus, also after it was set through it."""

from screenreader import Atspi, Failure, check, do_action, has_state, run, text_of, wait_until


def set_text(acc, text):
    if not Atspi.EditableText.set_text_contents(acc, text):
        raise Failure(f"the bus refused to set the text of {acc.get_role_name()} '{acc.get_name()}'")


def test(app, args):
    server = app.find("text", "Server")
    user = app.find("text", "User name")
    password = app.find("password text", "Password")

    set_text(server, args.base)
    set_text(user, "jmueller")
    set_text(password, "Nordhavn-2026")
    wait_until(lambda: text_of(server) == args.base, 5, "the server field to show what was set")
    check(text_of(user) == "jmueller", f"the user name reads {text_of(user)!r}")
    wait_until(lambda: text_of(password) == "\u25cf" * len("Nordhavn-2026"), 5,
               f"the password field to read as bullets (it reads {text_of(password)!r})")

    do_action(app.find("push button", "Log on"), "Press")
    # jmueller's start page, on the page tab.
    processes = app.find("page tab", "Processes")
    app.find("heading", "Production")
    # The tab's state reaches the bus as its own event, which may come after the page's heading.
    wait_until(lambda: has_state(processes, Atspi.StateType.SELECTED), 10, "the page tab to be selected after the logon")


run(test)
