# server: --delay-ms 8000
"""A server that answers slowly (the demo server delays every call by 8 s), as a screen reader
user meets it: the busy blocker announces, as an alert, which server it waits for, and offers a
Cancel button; pressing it ends the wait, and the failed logon's message is announced in turn."""

from screenreader import Announcements, check, do_action, run


def test(app, args):
    heard = Announcements()
    host = args.base.split("/")[2]
    app.type_into(app.find("text", "Server"), args.base)
    heard.clear()
    do_action(app.find("push button", "Log on"), "Press")
    heard.wait_for("alert", f"Waiting for {host}", timeout=10)
    cancel = app.find("push button", "Cancel", timeout=5)
    heard.clear()
    do_action(cancel, "Press")
    heard.wait_for("alert", f"You stopped waiting for {host}", timeout=5)
    app.absent("push button", "Cancel", timeout=5)
    check(app.find_all("push button", "Log on"), "the login form is not back")


run(test)
