#!/usr/bin/python3
"""Start-up: how long until the app's login form is on the screen, against a bare Qt Quick
window's first frame on the same display, in turn, several times. Each program prints the
wall-clock time of its first drawn screen; the time counts from just before the program is
started. Needs an X display; without one it runs itself under xvfb-run.

    bench/startup.py --app build-rel/src/skarnel --bare build-rel/bench/bench_bare_window [--runs 15]
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

LINE = re.compile(rb"first screen drawn at (\d+)")


def first_screen_ms(command, env, timeout=30):
    start = time.time() * 1000.0
    proc = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    try:
        deadline = time.monotonic() + timeout
        for line in proc.stdout:
            match = LINE.search(line)
            if match:
                return int(match.group(1)) - start
            if time.monotonic() > deadline:
                break
        raise RuntimeError(f"{command[0]} printed no first-screen line")
    finally:
        proc.kill()
        proc.wait()


def summary(values):
    return f"median {statistics.median(values):7.1f} ms   min {min(values):7.1f}   max {max(values):7.1f}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--bare", required=True)
    parser.add_argument("--runs", type=int, default=15)
    args = parser.parse_args()

    if not os.environ.get("DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x1280x24", sys.executable, *sys.argv])

    profile = tempfile.mkdtemp(prefix="skarnel-startup.")
    try:
        env = dict(os.environ)
        for var in ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
            path = os.path.join(profile, var.lower())
            os.makedirs(path, exist_ok=True)
            env[var] = path
        env["QT_QPA_PLATFORM"] = "xcb"
        env["QT_LOGGING_RULES"] = "skarnel.startup.info=true"
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)

        # One of each first, uncounted: caches warm, libraries in memory.
        first_screen_ms([args.bare], env)
        first_screen_ms([args.app], env)
        bare, app, ratios = [], [], []
        for _ in range(args.runs):
            b = first_screen_ms([args.bare], env)
            a = first_screen_ms([args.app], env)
            bare.append(b)
            app.append(a)
            ratios.append(a / b)
        print(f"runs: {args.runs} of each, in turn, after one warm-up")
        print(f"bare Qt Quick window, first frame: {summary(bare)}")
        print(f"app, login form drawn:             {summary(app)}")
        print(f"ratio app / bare, run by run:      median {statistics.median(ratios):.2f}   "
              f"min {min(ratios):.2f}   max {max(ratios):.2f}")
    finally:
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    main()
