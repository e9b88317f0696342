#!/usr/bin/python3
"""What a user sees of each hostile server in the app's real window: for every case the app runs
under Xvfb (tests/a11y/run-atspi) against skarnel-hostile-server, is driven as a user drives it
(typing, taps, a press and hold, the back key, through xdotool), and must show a clear message
and stay usable. A screenshot of each case goes to OUT for a person to look at; a table of the
seconds until the message and the app's resident peak is printed at the end.

    window_check.py --build BUILD_DIR [--out DIR] [--only CASE...]

Run by run-atspi (with --base and --pid) it plays the one case named by $WINDOW_CASE."""

import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
DATA = os.path.join(ROOT, "tests", "data", "soap")
WIDTH, HEIGHT = 720, 1280
# Far above what the app takes (some 2.5 GB of address space, 0.2 GB resident), far below a leak.
APP_ADDRESS_SPACE = 6 * 1024 ** 3
# How long to wait for what the app is to show. An idle machine shows everything within a second or
# two; a machine running the whole suite in parallel may take many times that, so every wait is on
# a condition and this is only the bound past which the app is taken to be stuck.
WAIT = float(os.environ.get("SKARNEL_WINDOW_WAIT", 90))
# One case's run, app start and end included, and a case's deadline check: a deadline the app
# did not apply shows as the default one (120 s for a call, 600 s for a document).
CASE_SECONDS = 4 * WAIT
TREE_FAILED = "This page could not be loaded.\n"
SERVER_ERROR = "The server answered with an error: "
PROCESS = os.path.join(DATA, "php", "getTree-process.xml")
# A bullet line is named without its sign.
BULLET = "Use the current price list"
MARKER_COLOUR = "#00FF00"

# name: hostile server arguments, settings file, the page the server gives, what to do, what must show.
# "expect" is a regular expression that a label (or tool tip) of the app must match.
CASES = {
    "redirect of logon": dict(
        server=["--mode", "redirect:307", "--on", "logon"],
        expect=r"The server answered with an error: 127\.0\.0\.1:\d+ redirected to 127\.0\.0\.1:\d+; not followed",
        nothing_elsewhere=True),
    "redirect of getTree": dict(
        server=["--mode", "redirect:302", "--on", "getTree"],
        expect=re.escape(TREE_FAILED + SERVER_ERROR) + r"127\.0\.0\.1:\d+ redirected to 127\.0\.0\.1:\d+; not followed",
        retry=True, nothing_elsewhere=True),
    "endless reply": dict(
        server=["--mode", "endless", "--on", "getTree"],
        expect=re.escape(TREE_FAILED + SERVER_ERROR) + r"The reply from 127\.0\.0\.1:\d+ is larger than 32 MiB; refused",
        retry=True),
    "trickle, 1 byte per second (deadline 2 s)": dict(
        server=["--mode", "trickle:1000", "--on", "getTree"], ini="[network]\ndeadline=2\n",
        expect=re.escape("This page is not stored for reading offline. It needs the server, which cannot be reached."),
        retry=True, within=30),
    "not XML": dict(
        server=["--mode", "type:text/html", "--on", "getTree"],
        expect=re.escape(TREE_FAILED + SERVER_ERROR + "The reply is text/html, not XML"), retry=True),
    # 41 nodes that references share, 2^40 paths: the page shows, and the app goes on answering.
    "records shared 2^40 times over": dict(
        tree=os.path.join(DATA, "hostile-tree-diamond.xml"), server=["--mode", "good"],
        expect=re.escape("Level 1")),
    "records that hold each other": dict(
        server=["--mode", "canned:" + os.path.join(DATA, "hostile-tree-cycle.xml"), "--on", "getTree"],
        expect=re.escape(TREE_FAILED + SERVER_ERROR) + r"Reply value of Treenode\.node refers to itself \(a reference cycle\)",
        retry=True),
    "Tree without its node": dict(
        server=["--mode", "canned:" + os.path.join(DATA, "hostile-tree-no-node.xml"), "--on", "getTree"],
        expect=re.escape("The server sent this page without its content.")),
    # One good reply (the start page; a page view replaced before its request went out sends
    # none), then the tile's page fails.
    "fault mid-reply, after its styles": dict(
        server=["--good-first", "1", "--mode", "canned:" + os.path.join(DATA, "hostile-tree-fault-after-style.xml"),
                "--on", "getTree"],
        tree="deep", steps="open-and-back",
        expect=re.escape(TREE_FAILED + SERVER_ERROR + 'Reply value of Treenode.id is not a 32-bit integer: "one hundred"')),
    "<img> in a node's info": dict(
        tree=os.path.join(DATA, "hostile-tree-img-info.xml"), server=["--mode", "good"],
        expect=r'Info: Find leads <img src="http://127\.0\.0\.1:\d+/info\.png"> and qualify them\.',
        nothing_elsewhere=True),
    "<img src=file:> in a logon fault": dict(
        server=["--mode", "canned:@IMG_FAULT@", "--on", "logon"],
        expect=re.escape(SERVER_ERROR) + r'<img src="file://[^"]+/marker\.png"> Not today', no_marker=True),
    "endless document, kept offline (cap 20 MB)": dict(
        tree=PROCESS, server=["--mode", "endless", "--on", "document"], ini="[documents]\nmaxMegabytes=20\n",
        steps="keep-offline", expect=re.escape("The document is larger than 20 MB; it was not kept.")),
    "trickling document, kept offline (deadline 3 s)": dict(
        tree=PROCESS, server=["--mode", "trickle:200", "--on", "document"], ini="[documents]\ndeadline=3\n",
        steps="keep-offline", expect=re.escape("The document did not arrive within 3 s; it was not kept."),
        within=30),
}


def slug(name):
    return re.sub(r"[^a-z0-9]+", "-", name.lower()).strip("-")


# --- one case, in the window -------------------------------------------------------------------

def hwm_mb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            return int(re.search(r"VmHWM:\s*(\d+)", f.read()).group(1)) / 1000
    except (OSError, AttributeError):
        return 0


def play():
    sys.path.insert(0, os.path.join(ROOT, "tests", "a11y"))
    import screenreader
    from screenreader import App, Atspi, Failure, arguments, do_action, name_of, wait_until

    # The screen reader's own waits (the app's window among them) take the same bound.
    screenreader.DEFAULT_TIMEOUT = WAIT
    args = arguments()
    name = os.environ["WINDOW_CASE"]
    case = CASES[name]
    out = os.environ["WINDOW_OUT"]
    app = App(args.pid, timeout=WAIT)

    def shot(label):
        path = os.path.join(out, f"{slug(name)}{label}.png")
        subprocess.run(["import", "-window", "root", path], check=True, timeout=30)
        return path

    def texts():
        return [name_of(a) for a in app.walk() if name_of(a)]

    def showing(pattern):
        return next((t for t in texts() if re.fullmatch(pattern, t)), None)

    def centre(acc):
        box = acc.get_extents(Atspi.CoordType.SCREEN)
        scale = float(os.environ.get("QT_SCALE_FACTOR") or 1)
        return int((box.x + box.width / 2) * scale), int((box.y + box.height / 2) * scale)

    def named(text):
        return wait_until(lambda: (app.find_all(None, text) or [None])[0], WAIT, repr(text))

    def pixel(path, x, y):
        return subprocess.run(["convert", path, "-format", f"%[pixel:p{{{x},{y}}}]", "info:"],
                              capture_output=True, text=True, check=True, timeout=30).stdout.strip()

    def steady_pixel(label, x, y, like=None):
        """The colour at (x, y) once two screenshots a moment apart agree (and, given `like`, match
        it): what is drawn after a page's first frame and a hover's fade."""
        last = None

        def settled():
            nonlocal last
            colour = pixel(shot(label), x, y)
            agreed = colour == last and (like is None or colour == like)
            last = colour
            return colour if agreed else None

        try:
            return wait_until(settled, WAIT, f"a steady colour at {x},{y}")
        except Failure:
            if like is not None:
                raise Failure(f"the first page's tile was {like} and is {last} after the broken reply")
            raise

    app.fill_screen(WIDTH, HEIGHT)
    app.type_into(app.find("text", "Server", timeout=WAIT), args.base)
    started = time.monotonic()
    do_action(app.find("push button", "Log on", timeout=WAIT), "Press")

    steps = case.get("steps")
    if steps == "open-and-back":
        # A page with its styles in the registry, then a page whose reply brings style 2 in red and
        # then fails to decode: back on the first page, its tiles keep their colours.
        tile = named("Sales\nEurope")
        x, y = centre(tile)
        before = steady_pixel("-first", x + 60, y)
        app.click(tile)
        started = time.monotonic()
    elif steps == "keep-offline":
        # Pressed and held until the menu shows: a loaded machine may take the press late, and the
        # line may still move into place, so a hold that showed nothing is let go and tried again.
        end = time.monotonic() + WAIT
        item = None
        while item is None:
            x, y = centre(named(BULLET))
            # No --sync: it waits for the pointer to move, and on a second try it is already there.
            subprocess.run(["xdotool", "mousemove", str(x), str(y)], check=True, timeout=10)
            time.sleep(0.1)
            subprocess.run(["xdotool", "mousedown", "1"], check=True, timeout=10)
            try:
                item = wait_until(lambda: (app.find_all(None, "Keep offline") or [None])[0],
                                  min(10, max(0, end - time.monotonic())), "'Keep offline'")
            except Failure:
                if time.monotonic() > end:
                    raise
            finally:
                subprocess.run(["xdotool", "mouseup", "1"], check=True, timeout=10)
        started = time.monotonic()
        app.click(item)

    message = wait_until(lambda: showing(case["expect"]), case.get("within", WAIT), f"a text matching {case['expect']!r}")
    seconds = time.monotonic() - started
    time.sleep(0.5)
    screen = shot("")
    if case.get("no_marker"):
        # The marker image is pure green, a colour no screen of the app has.
        share = subprocess.run(["convert", screen, "-fill", "black", "+opaque", MARKER_COLOUR, "-fill", "white",
                                "-opaque", MARKER_COLOUR, "-format", "%[fx:mean]", "info:"],
                               capture_output=True, text=True, check=True, timeout=30).stdout.strip()
        if float(share) > 0:
            raise Failure(f"the image a text named was drawn ({float(share):.4f} of the screen)")
    if case.get("within") and seconds > case["within"]:
        raise Failure(f"the message came after {seconds:.1f} s")
    if case.get("retry"):
        app.find("push button", "Retry", timeout=WAIT)
    if steps == "open-and-back":
        app.key("Escape")
        wait_until(lambda: showing("Process Map"), WAIT, "the first page again")
        # Made anew from the page cache, its tiles look their styles up again: through the recent
        # pages of the favourites tab.
        do_action(app.find("page tab", "Favourites", timeout=WAIT), "Press")
        recent = wait_until(lambda: next((a for a in app.find_all("list item") if "Process Map" in name_of(a)), None),
                            WAIT, "Process Map among the recent pages")
        app.click(recent)
        wait_until(lambda: showing("Process Map"), WAIT, "the first page from the cache")
        # The pointer off the tiles, so that no hover tints the one looked at.
        subprocess.run(["xdotool", "mousemove", str(WIDTH // 2), str(HEIGHT - 200)], check=True, timeout=10)
        time.sleep(0.2)
        steady_pixel("-back", x + 60, y, like=before)
    if case.get("nothing_elsewhere"):
        time.sleep(0.5)
        with open(os.environ["HOSTILE_SERVER_LOG"]) as f:
            elsewhere = [line for line in f if line.startswith("ELSEWHERE ")]
        if elsewhere:
            raise Failure(f"requests reached the other host: {elsewhere}")
    # Still usable: another tab opens (while logged on), and the login tab offers its buttons.
    if app.find_all("page tab", "Search"):
        do_action(app.find("page tab", "Search", timeout=WAIT), "Press")
        do_action(app.find("page tab", "Log on", timeout=WAIT), "Press")
    app.find("push button", "Log on", timeout=WAIT)
    one_line = message.replace("\n", " ")
    print(f"RESULT\t{seconds:.1f}\t{hwm_mb(args.pid):.0f}\t{one_line}", flush=True)


# --- every case, each in a fresh app -----------------------------------------------------------

def deep_tree(folder):
    """The main page with one child under each tile, so that the tiles open their pages."""
    with open(os.path.join(DATA, "php", "getTree-main.xml")) as f:
        text = f.read()
    child = ('<node SOAP-ENC:arrayType="xsd:ur-type[1]" xsi:type="ns1:resargs"><item xsi:type="ns1:Treenode">'
             '<label xsi:type="xsd:string">Step</label><id xsi:type="xsd:int">999</id>'
             '<type xsi:type="xsd:string">process</type></item></node>')
    path = os.path.join(folder, "main-deep.xml")
    with open(path, "w") as f:
        f.write(text.replace('<node SOAP-ENC:arrayType="xsd:ur-type[0]" xsi:type="ns1:resargs"/>', child))
    return path


def png(width, height, rgb):
    """A PNG of one colour."""
    raw = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def img_fault(folder):
    """A SOAP fault whose text names a local image, the marker, in an <img>."""
    marker = os.path.join(folder, "marker.png")
    with open(marker, "wb") as f:
        f.write(png(400, 120, (0, 255, 0)))
    path = os.path.join(folder, "img-fault.xml")
    with open(path, "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<SOAP-ENV:Envelope '
                'xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/"><SOAP-ENV:Body><SOAP-ENV:Fault>'
                '<faultcode>SOAP-ENV:Client</faultcode><faultstring>&lt;img src="file://' + marker
                + '"&gt; Not today</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>')
    return path


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--out")
    parser.add_argument("--only", nargs="*")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    out = os.path.abspath(args.out or os.path.join(build, "hostile-window"))
    os.makedirs(out, exist_ok=True)
    app = os.path.join(build, "src", "skarnel")
    server = os.path.join(build, "tests", "hostile", "skarnel-hostile-server")
    failed = []
    rows = []
    with tempfile.TemporaryDirectory(prefix="skarnel-window.") as tmp:
        deep = deep_tree(tmp)
        fault = img_fault(tmp)
        # The app under an address-space limit: a regression that lets memory grow fails the case
        # instead of taking the machine.
        limited = os.path.join(tmp, "skarnel")
        with open(limited, "w") as f:
            f.write(f'#!/bin/sh\nexec prlimit --as={APP_ADDRESS_SPACE} -- "{app}" "$@"\n')
        os.chmod(limited, 0o755)
        for name, case in CASES.items():
            if args.only and name not in args.only:
                continue
            tree = {"deep": deep}.get(case.get("tree"), case.get("tree") or os.path.join(DATA, "php", "getTree-main.xml"))
            log = os.path.join(tmp, slug(name) + ".log")
            env = dict(os.environ, WINDOW_CASE=name, WINDOW_OUT=out, HOSTILE_SERVER_LOG=log,
                       HOSTILE_NETWORK_INI=case.get("ini", ""), SKARNEL_ATSPI_SCREEN=f"{WIDTH}x{HEIGHT}",
                       QT_SCALE_FACTOR="1.5")
            command = [os.path.join(ROOT, "tests", "a11y", "run-atspi"), limited, os.path.join(HERE, "window-server"),
                       os.path.abspath(__file__), server, "--wsdl", os.path.join(ROOT, "contract", "sk.wsdl"),
                       "--canned", "logon=" + os.path.join(DATA, "php", "logon.xml"),
                       "--canned", "getTree=" + tree] + [a.replace("@IMG_FAULT@", fault) for a in case["server"]]
            try:
                run = subprocess.run(command, env=env, capture_output=True, text=True, timeout=CASE_SECONDS)
                output, status = run.stdout + run.stderr, run.returncode
            except subprocess.TimeoutExpired as e:
                output, status = f"timed out: {e}", 1
            result = next((line.split("\t") for line in output.splitlines() if line.startswith("RESULT\t")), None)
            if status != 0 or not result:
                failed.append(name)
                print(f"FAIL: {name}\n" + "\n".join(l for l in output.splitlines() if "dbus-daemon" not in l),
                      file=sys.stderr)
                continue
            rows.append((name, result[1], result[2], result[3].replace("|", "\\|")))
            print(f"ok: {name}", flush=True)
    print("\n| case | seconds to the message | app's resident peak (MB) | what it says |\n|---|---|---|---|")
    for row in rows:
        print("| " + " | ".join(row) + " |")
    print(f"\nscreenshots in {out}")
    return 1 if failed else 0


if __name__ == "__main__":
    if "--pid" in sys.argv:
        try:
            play()
        except Exception as failure:  # a Failure of the screen reader, or anything unforeseen
            print(f"FAIL: {failure}", file=sys.stderr)
            # What the screen showed then, for a person to look at.
            subprocess.run(["import", "-window", "root",
                            os.path.join(os.environ["WINDOW_OUT"], slug(os.environ["WINDOW_CASE"]) + "-failed.png")],
                           timeout=30)
            sys.exit(1)
    else:
        sys.exit(main())
