#!/usr/bin/env python3
"""Time to the error and peak memory of skarnel-cli and of the app against each hostile server.

    bench/hostile_cases.py BUILD_DIR [--only NAME...] [--no-app]

Runs tests/hostile's skarnel-hostile-server in each mode, points skarnel-cli (and, with a launch
link, the app, headless) at it with the default limits, and prints a Markdown table: the seconds
until the client reported the fault, its resident peak (VmHWM) by then, and what it said. The app
retries a failed page three times on its own; its figures are those of the first fault. Last, the
demo server's answer to an announced 99,999,999,999-byte body and to a 20 MB header.
"""

import argparse
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PASSWORD = "Tulip-42"

CASES = [
    # name, mode, on, cli command
    ("307 redirect of logon", "redirect:307", "logon", ["logon"]),
    ("302 redirect of getTree", "redirect:302", "getTree", ["tree", "100"]),
    ("endless chunked getTree", "endless", "getTree", ["tree", "100"]),
    ("endless getTree, no length", "endless-close", "getTree", ["tree", "100"]),
    ("99,999,999,999 bytes announced", "huge-length", "getTree", ["tree", "100"]),
    ("1 byte per second", "trickle:1000", "getTree", ["tree", "100"]),
    ("no answer at all", "stall", "getTree", ["tree", "100"]),
    ("headers, then silence", "stall-headers", "getTree", ["tree", "100"]),
    ("HTML under status 200", "type:text/html", "getTree", ["tree", "100"]),
    ("cut off halfway", "cut", "getTree", ["tree", "100"]),
]


def hwm_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            return int(re.search(r"VmHWM:\s*(\d+)", f.read()).group(1))
    except (OSError, AttributeError):
        return 0


class HostileServer:
    def __init__(self, build, mode, on):
        data = os.path.join(ROOT, "tests/data/soap/php")
        self.proc = subprocess.Popen(
            [os.path.join(build, "tests/hostile/skarnel-hostile-server"), "--wsdl",
             os.path.join(ROOT, "contract/sk.wsdl"), "--canned", f"logon={data}/logon.xml",
             "--canned", f"getTree={data}/getTree-main.xml", "--mode", mode, "--on", on],
            stdout=subprocess.PIPE, text=True)
        m = re.match(r"PORT (\d+) ELSEWHERE (\d+)", self.proc.stdout.readline())
        self.port, self.elsewhere = int(m.group(1)), int(m.group(2))
        self.lines = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.append(line)

    def base(self):
        return f"http://127.0.0.1:{self.port}/sk2/"

    def leaked(self):
        return sum(1 for l in self.lines if l.startswith("ELSEWHERE "))

    def stop(self):
        self.proc.kill()
        self.proc.wait()


def run_cli(build, server, command):
    env = dict(os.environ, SK_PW=PASSWORD)
    with tempfile.NamedTemporaryFile("r", prefix="skarnel-cli-time.") as measured:
        start = time.monotonic()
        proc = subprocess.Popen(
            ["/usr/bin/time", "-f", "%M", "-o", measured.name, os.path.join(build, "cli/skarnel-cli"), "--url",
             server.base(), "--domain", "SKDOM", "--user", "anna", "--password-env", "SK_PW"] + command,
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env=env)
        _, err = proc.communicate(timeout=600)
        seconds = time.monotonic() - start
        kb = int(re.findall(r"\d+", measured.read())[-1])
    lines = [l for l in err.strip().splitlines() if not l.startswith("Command ")]
    return seconds, kb, proc.returncode, lines[-1] if lines else ""


def run_app(build, server, timeout=400):
    home = tempfile.mkdtemp(prefix="skarnel-hostile-app.")
    try:
        for d in ("config", "data", "cache", "runtime"):
            os.makedirs(os.path.join(home, d), mode=0o700)
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=f"{home}/config", XDG_DATA_HOME=f"{home}/data",
                   XDG_CACHE_HOME=f"{home}/cache", XDG_RUNTIME_DIR=f"{home}/runtime", QT_QPA_PLATFORM="offscreen",
                   QT_LOGGING_RULES="skarnel.soap.debug=true")
        env.pop("DISPLAY", None)
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        link = server.base() + "flex/Skarnel.php?domain=SKDOM&login=anna&start=100"
        start = time.monotonic()
        proc = subprocess.Popen([os.path.join(build, "src/skarnel"), link], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True)
        result = {}

        def watch():
            for line in proc.stderr:
                if " fault:" in line and "result" not in result:
                    result["seconds"] = time.monotonic() - start
                    result["kb"] = hwm_kb(proc.pid)
                    result["line"] = line.strip()
                    proc.kill()
                    return

        reader = threading.Thread(target=watch, daemon=True)
        reader.start()
        peak = 0
        while reader.is_alive() and time.monotonic() - start < timeout and proc.poll() is None:
            peak = max(peak, hwm_kb(proc.pid))
            time.sleep(0.05)
        if proc.poll() is None:
            proc.kill()
        proc.wait()
        reader.join(1)
        if "seconds" not in result:
            return None, peak, "no fault within %d s" % timeout
        return result["seconds"], max(peak, result["kb"]), result["line"]
    finally:
        shutil.rmtree(home, ignore_errors=True)


def demo_server_cases(build):
    proc = subprocess.Popen([os.path.join(build, "server/skarnel-demo-server"), "--port", "0"],
                            stdout=subprocess.PIPE, text=True)
    port = int(re.search(r":(\d+)/", proc.stdout.readline()).group(1))
    rows = []
    head = (b"POST /sk2/classes/Soap/FrontEnd.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            b"Content-Type: text/xml; charset=utf-8\r\n")
    for name, request in (("body of 99,999,999,999 bytes announced, none sent",
                           head + b"Content-Length: 99999999999\r\n\r\n"),
                          ("20 MB header", head + b"X-Padding: " + b"a" * 20_000_000)):
        s = socket.create_connection(("127.0.0.1", port))
        start = time.monotonic()
        def send(sock=s, data=request):
            try:
                sock.sendall(data)
            except OSError:
                pass  # the server answered and closed before taking it all

        threading.Thread(target=send, daemon=True).start()
        s.settimeout(70)
        answer = b""
        try:
            while b"\r\n" not in answer:
                chunk = s.recv(4096)
                if not chunk:
                    break
                answer += chunk
        except OSError:
            pass
        rows.append((name, time.monotonic() - start, answer.split(b"\r\n")[0].decode() or "(no answer)"))
        s.close()
    proc.kill()
    proc.wait()
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--only", nargs="*")
    parser.add_argument("--no-app", action="store_true")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    print("| case | skarnel-cli: s to error | peak MB | app: s to error | peak MB | fault | sent elsewhere |")
    print("|---|---|---|---|---|---|---|")
    for name, mode, on, command in CASES:
        if args.only and name not in args.only and mode not in args.only:
            continue
        server = HostileServer(build, mode, on)
        results = {}
        def cli():
            results["cli"] = run_cli(build, server, command)
        def app():
            results["app"] = run_app(build, server)
        threads = [threading.Thread(target=cli)] + ([] if args.no_app else [threading.Thread(target=app)])
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        time.sleep(0.2)
        cs, ckb, code, said = results["cli"]
        app_s, app_kb, _ = results.get("app", (None, 0, ""))
        app_cols = ("—", "—") if args.no_app else (
            "%.2f" % app_s if app_s is not None else "none", "%.0f" % (app_kb / 1000))
        said = said.replace("skarnel-cli: ", "").replace("|", "/")
        print(f"| {name} | {cs:.2f} (exit {code}) | {ckb / 1000:.0f} | {app_cols[0]} | {app_cols[1]} | {said} "
              f"| {server.leaked()} |", flush=True)
        server.stop()
    print()
    print("| demo server case | s to answer | answer |")
    print("|---|---|---|")
    for name, seconds, line in demo_server_cases(build):
        print(f"| {name} | {seconds:.2f} | {line} |")


if __name__ == "__main__":
    sys.exit(main())
