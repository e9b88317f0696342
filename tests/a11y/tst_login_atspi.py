"""The login form as a screen reader user meets it: every control found by its role and name,
the password kept off the bus, the server typed in, Log on pressed through its action, and the
app moving on to the page tab."""

from screenreader import Atspi, check, do_action, has_state, run, text_of, wait_until


def test(app, args):
    controls = {
        "server": ("text", "Server"),
        "domain": ("text", "Domain"),
        "user": ("text", "User name"),
        "password": ("password text", "Password"),
        "remember": ("check box", "Remember me"),
        "logon": ("push button", "Log on"),
        "logoff": ("push button", "Log off"),
    }
    found = {key: app.find(role, name) for key, (role, name) in controls.items()}

    check(text_of(found["domain"]) == "DEMO", f"the domain reads {text_of(found['domain'])!r}")
    check(text_of(found["user"]) == "demo", f"the user name reads {text_of(found['user'])!r}")
    # The provisioning file's password is "demo": the bus may tell how long it is, never what it is.
    password = text_of(found["password"])
    check("demo" not in password and len(password) == 4, f"the password field tells the bus {password!r}")

    # The appearance is chosen through the bus too.
    dark = app.find("radio button", "Appearance: Dark")
    system = app.find("radio button", "Appearance: As the system")
    check(has_state(system, Atspi.StateType.CHECKED), "the appearance does not start as the system's")
    do_action(dark, "Toggle")
    check(has_state(dark, Atspi.StateType.CHECKED), "Dark is not checked after its Toggle action")
    check(not has_state(system, Atspi.StateType.CHECKED), "As the system is still checked")
    do_action(system, "Press")
    check(has_state(system, Atspi.StateType.CHECKED), "As the system is not checked after its Press action")

    app.type_into(found["server"], args.base)
    check(text_of(found["server"]) == args.base, f"the server reads {text_of(found['server'])!r}")

    do_action(found["logon"], "Press")
    # The page tab comes to the front with the start page.
    processes = app.find("page tab", "Processes")
    app.find("heading", "Nordhavn Components Process map")
    # The tab's state reaches the bus as its own event, which may come after the page's heading.
    wait_until(lambda: has_state(processes, Atspi.StateType.SELECTED), 10, "the page tab to be selected after the logon")
    login_tab = app.find("page tab", "Log on")
    check(not has_state(login_tab, Atspi.StateType.SELECTED), "the login tab is still selected")

    # Back to the login tab through the tab's own action: the form shows again.
    do_action(login_tab, "Press")
    app.find("push button", "Log on")
    check(has_state(login_tab, Atspi.StateType.SELECTED), "the login tab is not selected after pressing it")


run(test)
