#!/usr/bin/python3
"""The demo server under many clients, against PHP's built-in server in the same run.

Each of CLIENTS clients loops: logon, getTree of the start node that the logon's reply names
(recursive), logoff; every call on a new connection, as the app makes them. The two servers run
in turn, each on its own default content: skarnel-demo-server on its shipped demo organisation
(DEMO / demo / demo), cli/interop/sk-server.php under `php -S` (SKDOM / anna / Tulip-42). The
figures are cycles per second, requests per second, the time of one cycle (p50, p90, p99) and
errors (anything but a 200 with the expected reply); then the ratios of the demo server to PHP.

Then the memory: the demo server on the big page's content (bench/make-page-content.py, 200
columns of 50 bullet lines), BURSTS bursts of the same clients whose getTree asks for the big
page (a 6.5 MB reply), with the server's resident memory before, at the end of each burst and
10 s after it.

    bench/server-load.py --build build-rel [--clients 50] [--seconds 20] [--rounds 2] [--bursts 3]
"""

import argparse
import asyncio
import os
import re
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ENVELOPE = (
    '<?xml version="1.0" encoding="UTF-8"?>\n<SOAP-ENV:Envelope '
    'xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" xmlns:ns1="urn:sk" '
    'xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
    'SOAP-ENV:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/"><SOAP-ENV:Body><ns1:{op}>{args}'
    '</ns1:{op}></SOAP-ENV:Body></SOAP-ENV:Envelope>')
SESSION = re.compile(rb'<sessionId[^>]*>([^<]*)</sessionId>')
START = re.compile(rb'<startNode[^>]*>(-?\d+)</startNode>')


def call(op, **args):
    types = {int: 'xsd:int', bool: 'xsd:boolean', str: 'xsd:string'}
    parts = ''.join(f'<{k} xsi:type="{types[type(v)]}">{str(v).lower() if isinstance(v, bool) else v}</{k}>'
                    for k, v in args.items())
    return ENVELOPE.format(op=op, args=parts).encode()


class Failed(Exception):
    pass


async def post(port, path, body, cookie=None):
    reader, writer = await asyncio.open_connection('127.0.0.1', port)
    try:
        head = (f'POST {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nContent-Type: text/xml; charset=utf-8\r\n'
                f'SOAPAction: "urn:sk"\r\nContent-Length: {len(body)}\r\nConnection: close\r\n')
        if cookie:
            head += f'Cookie: {cookie}\r\n'
        writer.write(head.encode() + b'\r\n' + body)
        await writer.drain()
        status = await reader.readline()
        headers = {}
        while True:
            line = await reader.readline()
            if line in (b'\r\n', b''):
                break
            name, _, value = line.decode('latin-1').partition(':')
            headers[name.strip().lower()] = value.strip()
        if 'content-length' in headers:
            data = await reader.readexactly(int(headers['content-length']))
        else:
            data = await reader.read()
        if not status.startswith(b'HTTP/1.1 200') and not status.startswith(b'HTTP/1.0 200'):
            raise Failed(status.strip().decode('latin-1'))
        return headers, data
    finally:
        writer.close()


class Load:
    def __init__(self, port, account, node=None):
        self.port, self.account, self.node = port, account, node
        self.cycles, self.errors, self.latencies = 0, 0, []
        self.error_kinds = {}
        self.measuring = False

    async def cycle(self):
        domain, user, password = self.account
        path = '/sk2/classes/Soap/FrontEnd.php'
        headers, data = await post(self.port, path, call('logon', domain=domain, username=user, password=password))
        session = SESSION.search(data)
        start = START.search(data)
        if not session or session.group(1) in (b'', b'0') or not start:
            raise Failed('logon refused')
        cookie = headers.get('set-cookie', '').split(';')[0] or None
        node = self.node if self.node is not None else int(start.group(1))
        _, data = await post(self.port, path, call('getTree', nodeId=node, recursive=True), cookie)
        if b'getTreeResponse' not in data:
            raise Failed('no getTree reply')
        _, data = await post(self.port, path, call('logoff', sessionId=session.group(1).decode()), cookie)
        if b'logoffResponse' not in data:
            raise Failed('no logoff reply')

    async def client(self, until):
        while time.monotonic() < until:
            began = time.monotonic()
            try:
                await self.cycle()
                ok = True
            except (Failed, OSError, asyncio.IncompleteReadError) as e:
                ok = False
                kind = type(e).__name__ + (': ' + str(e) if isinstance(e, Failed) else '')
            if not self.measuring:
                continue
            if ok:
                self.cycles += 1
                self.latencies.append(time.monotonic() - began)
            else:
                self.errors += 1
                self.error_kinds[kind] = self.error_kinds.get(kind, 0) + 1

    async def run(self, clients, seconds, warmup=2.0):
        start = time.monotonic()
        until = start + warmup + seconds
        tasks = [asyncio.ensure_future(self.client(until)) for _ in range(clients)]
        await asyncio.sleep(warmup)
        self.measuring = True
        began = time.monotonic()
        await asyncio.gather(*tasks)
        self.elapsed = time.monotonic() - began
        return self


def free_port():
    s = socket.socket()
    s.bind(('127.0.0.1', 0))
    port = s.getsockname()[1]
    s.close()
    return port


def resident_mb(pid):
    with open(f'/proc/{pid}/status') as f:
        return int(re.search(r'VmRSS:\s*(\d+)', f.read()).group(1)) / 1024


def wait_listening(port, timeout=10):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            socket.create_connection(('127.0.0.1', port), timeout=0.2).close()
            return
        except OSError:
            time.sleep(0.05)
    raise SystemExit(f'server-load: nothing listens on port {port}')


def start_demo(build, content=None):
    port = free_port()
    args = [os.path.join(build, 'server', 'skarnel-demo-server'), '--port', str(port)]
    if content:
        args += ['--content', content]
    proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    wait_listening(port)
    return proc, port


def start_php():
    port = free_port()
    proc = subprocess.Popen(['php', '-S', f'127.0.0.1:{port}', os.path.join(ROOT, 'cli', 'interop', 'sk-server.php')],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_listening(port)
    return proc, port


def stop(proc):
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def percentile(values, p):
    if not values:
        return float('nan')
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100 * (len(values) - 1))))]


def summary(load):
    return {
        'cycles': load.cycles / load.elapsed,
        'requests': 3 * load.cycles / load.elapsed,
        'p50': percentile(load.latencies, 50) * 1000,
        'p90': percentile(load.latencies, 90) * 1000,
        'p99': percentile(load.latencies, 99) * 1000,
        'errors': load.errors,
        'kinds': load.error_kinds,
    }


def show(name, s):
    kinds = ''.join(f' [{k}: {n}]' for k, n in s['kinds'].items())
    print(f'  {name:<22} {s["cycles"]:7.1f} cycles/s {s["requests"]:7.1f} requests/s   '
          f'p50 {s["p50"]:6.0f} ms  p90 {s["p90"]:6.0f} ms  p99 {s["p99"]:6.0f} ms   errors {s["errors"]}{kinds}')


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--build', default=os.path.join(ROOT, 'build-rel'))
    parser.add_argument('--clients', type=int, default=50)
    parser.add_argument('--seconds', type=float, default=20)
    parser.add_argument('--rounds', type=int, default=2)
    parser.add_argument('--bursts', type=int, default=3)
    parser.add_argument('--no-php', action='store_true')
    args = parser.parse_args()
    php = not args.no_php and shutil.which('php') is not None
    if not php and not args.no_php:
        print('server-load: php not found, the demo server runs alone')

    print(f'{args.clients} clients, each looping logon + getTree of its start node + logoff, '
          f'{args.seconds:g} s measured after 2 s, {args.rounds} rounds')
    ours, theirs = [], []
    for r in range(args.rounds):
        order = ['demo', 'php'] if r % 2 == 0 else ['php', 'demo']
        for which in order:
            if which == 'php' and not php:
                continue
            proc, port = start_demo(args.build) if which == 'demo' else start_php()
            account = ('DEMO', 'demo', 'demo') if which == 'demo' else ('SKDOM', 'anna', 'Tulip-42')
            try:
                load = asyncio.run(Load(port, account).run(args.clients, args.seconds))
            finally:
                stop(proc)
            s = summary(load)
            (ours if which == 'demo' else theirs).append(s)
            show(f'round {r + 1} {"skarnel-demo-server" if which == "demo" else "php -S sk-server.php"}', s)
    if ours and theirs:
        for o, t in zip(ours, theirs):
            print(f'  demo server / PHP: cycles {o["cycles"] / t["cycles"]:.2f} x, '
                  f'p50 {o["p50"] / t["p50"]:.2f} x, p99 {o["p99"] / t["p99"]:.2f} x')

    if args.bursts <= 0:
        return
    tmp = tempfile.mkdtemp(prefix='skarnel-load.')
    try:
        content = os.path.join(tmp, 'content.xml')
        subprocess.run([sys.executable, os.path.join(ROOT, 'bench', 'make-page-content.py'), content, '200', '50'],
                       check=True, stdout=subprocess.DEVNULL)
        proc, port = start_demo(args.build, content)
        try:
            time.sleep(1)
            idle = resident_mb(proc.pid)
            print(f'\nthe big page (node 2, 200 x 50): {args.clients} clients, bursts of {args.seconds:g} s; '
                  f'resident memory of the demo server, idle {idle:.1f} MB')
            for b in range(args.bursts):
                peak = [0.0]

                async def burst():
                    async def sample():
                        while True:
                            peak[0] = max(peak[0], resident_mb(proc.pid))
                            await asyncio.sleep(0.1)
                    sampler = asyncio.ensure_future(sample())
                    load = await Load(port, ('DEMO', 'demo', 'demo'), node=2).run(args.clients, args.seconds)
                    sampler.cancel()
                    return load

                load = asyncio.run(burst())
                end = resident_mb(proc.pid)
                time.sleep(10)
                after = resident_mb(proc.pid)
                s = summary(load)
                show(f'burst {b + 1}', s)
                print(f'    resident: peak {peak[0]:.1f} MB, at the end {end:.1f} MB, 10 s after {after:.1f} MB '
                      f'({after / idle:.2f} x idle)')
        finally:
            stop(proc)
    finally:
        shutil.rmtree(tmp)


if __name__ == '__main__':
    main()
