"""A screen reader's hold on the running app: find controls by role and name in the tree that
the app publishes on the accessibility bus, invoke their actions, read their text, type as a user
does. Every wait is bounded, so a control that never shows fails the test instead of hanging it."""

import argparse
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

DEFAULT_TIMEOUT = 20.0


class Failure(Exception):
    pass


def arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("--base", required=True, help="base URL of the demo server")
    parser.add_argument("--pid", required=True, type=int, help="process id of the app")
    return parser.parse_args()


def role_name(acc):
    try:
        return acc.get_role_name()
    except Exception:
        return ""


def name_of(acc):
    try:
        return acc.get_name() or ""
    except Exception:
        return ""


def has_state(acc, state):
    try:
        return acc.get_state_set().contains(state)
    except Exception:
        return False


def showing(acc):
    return has_state(acc, Atspi.StateType.SHOWING) and has_state(acc, Atspi.StateType.VISIBLE)


def children(acc):
    try:
        count = acc.get_child_count()
    except Exception:
        return []
    result = []
    for i in range(count):
        try:
            child = acc.get_child_at_index(i)
        except Exception:
            child = None
        if child is not None:
            result.append(child)
    return result


def text_of(acc):
    text = acc.get_text_iface()
    if text is None:
        raise Failure(f"{describe(acc)} has no text")
    return text.get_text(0, text.get_character_count())


def describe(acc):
    return f"{role_name(acc)} '{name_of(acc)}'"


def actions_of(acc):
    action = acc.get_action_iface()
    if action is None:
        return []
    return [action.get_action_name(i) for i in range(action.get_n_actions())]


class App:
    def __init__(self, pid, timeout=DEFAULT_TIMEOUT):
        self.pid = pid
        self.root = wait_until(self._find_root, timeout, f"the app (pid {pid}) on the accessibility bus")

    def _find_root(self):
        desktop = Atspi.get_desktop(0)
        for app in children(desktop):
            try:
                if app.get_process_id() == self.pid:
                    return app
            except Exception:
                continue
        return None

    def walk(self, only_showing=True):
        """Every object of the app's tree, depth first; below an object that is not showing
        nothing is on the screen either."""
        stack = [self.root]
        while stack:
            acc = stack.pop()
            if acc is not self.root and only_showing and not showing(acc):
                continue
            yield acc
            stack.extend(reversed(children(acc)))

    def find_all(self, role=None, name=None, only_showing=True):
        return [acc for acc in self.walk(only_showing)
                if (role is None or role_name(acc) == role) and (name is None or name_of(acc) == name)]

    def find_starting(self, role, prefix, timeout=DEFAULT_TIMEOUT):
        """The first showing object of that role whose name begins with prefix."""
        def one():
            found = [acc for acc in self.find_all(role) if name_of(acc).startswith(prefix)]
            return found[0] if found else None
        return wait_until(one, timeout, f"a showing {role} '{prefix}...'")

    def find(self, role, name, timeout=DEFAULT_TIMEOUT):
        def one():
            found = self.find_all(role, name)
            return found[0] if found else None
        return wait_until(one, timeout, f"a showing {role} '{name}'")

    def absent(self, role, name, timeout=DEFAULT_TIMEOUT):
        wait_until(lambda: not self.find_all(role, name), timeout, f"no showing {role} '{name}'")

    def dump(self):
        lines = []
        def visit(acc, depth):
            if depth and not showing(acc):
                return
            lines.append("  " * depth + f"{describe(acc)} {actions_of(acc)}")
            for child in children(acc):
                visit(child, depth + 1)
        visit(self.root, 0)
        return "\n".join(lines)

    def type_into(self, acc, text):
        """Focuses an input through its SetFocus action, then types on the keyboard of the X
        display, replacing what the input held."""
        # The action is a D-Bus call that returns once the app has moved the focus.
        do_action(acc, "SetFocus")
        window = self._window()
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True, timeout=10)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+a", "BackSpace"], check=True, timeout=10)
        subprocess.run(["xdotool", "type", "--delay", "2", text], check=True, timeout=60)

    def key(self, *keys):
        subprocess.run(["xdotool", "windowfocus", "--sync", self._window()], check=True, timeout=10)
        subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True, timeout=10)

    def click(self, acc):
        """Taps the middle of an object on the screen, as a finger would."""
        box = acc.get_extents(Atspi.CoordType.SCREEN)
        if box.width <= 0 or box.height <= 0:
            raise Failure(f"{describe(acc)} has no place on the screen")
        # Qt 6.4 tells the bus where things are in its own units, before QT_SCALE_FACTOR.
        scale = float(os.environ.get("QT_SCALE_FACTOR") or 1)
        x, y = int((box.x + box.width / 2) * scale), int((box.y + box.height / 2) * scale)
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], check=True, timeout=10)

    def fill_screen(self, width, height):
        """Gives the window the whole screen, as a phone or tablet does."""
        window = self._window()
        subprocess.run(["xdotool", "windowmove", "--sync", window, "0", "0"], check=True, timeout=10)
        subprocess.run(["xdotool", "windowsize", "--sync", window, str(width), str(height)], check=True, timeout=10)

    def _window(self):
        # The app is on the bus from its start, a little before its window is on the screen.
        def visible():
            return subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.pid)],
                                  capture_output=True, text=True, timeout=10).stdout.split()
        return wait_until(visible, DEFAULT_TIMEOUT, "a visible window of the app")[-1]


class Announcements:
    """What the app tells the bus the moment it happens, as a screen reader hears it: every object
    that starts showing (object:state-changed:showing), kept with its role and name. A screen
    reader speaks an alert that shows; this is how a test knows one reached the bus."""

    def __init__(self):
        from gi.repository import GLib
        self._context = GLib.MainContext.default()
        self.shown = []
        self._listener = Atspi.EventListener.new(self._heard)
        self._listener.register("object:state-changed:showing")

    def _heard(self, event):
        if event.detail1:
            self.shown.append((role_name(event.source), name_of(event.source)))

    def pump(self):
        while self._context.iteration(False):
            pass

    def clear(self):
        self.pump()
        self.shown.clear()

    def wait_for(self, role, prefix, timeout=DEFAULT_TIMEOUT):
        """The (role, name) of the first object of that role, its name beginning with prefix,
        that showed since the last clear()."""
        def heard():
            self.pump()
            found = [s for s in self.shown if s[0] == role and s[1].startswith(prefix)]
            return found[0] if found else None
        return wait_until(heard, timeout, f"an {role} '{prefix}...' announced on the bus")


def do_action(acc, action_name):
    action = acc.get_action_iface()
    names = actions_of(acc)
    if action is None or action_name not in names:
        raise Failure(f"{describe(acc)} offers no {action_name} action (it offers {names})")
    # The first action of that name: Qt 6.4 lists Press twice on items that set their own.
    if not action.do_action(names.index(action_name)):
        raise Failure(f"{describe(acc)} refused its {action_name} action")


def wait_until(predicate, timeout, what):
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(0.1)


def check(condition, message):
    if not condition:
        raise Failure(message)


def run(test):
    """Runs test(app, args) and turns a failure into a message and exit status 1."""
    args = arguments()
    app = None
    try:
        app = App(args.pid)
        test(app, args)
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        if app is not None:
            print("What the accessibility bus shows:\n" + app.dump(), file=sys.stderr)
        sys.exit(1)
    print("PASS")
