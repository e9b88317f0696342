#!/usr/bin/env python3
"""Serves recorded replies on 127.0.0.1: the WSDL for GET, and for a SOAP POST the recorded
reply of its operation (logon, getTree or logoff). Prints its port, then serves until killed.

Usage: canned-server.py DIR   (DIR holds sk.wsdl, logon.xml, getTree.xml, logoff.xml)
"""
import http.server
import os
import sys

folder = sys.argv[1]
replies = {name: open(os.path.join(folder, name), 'rb').read() for name in ('sk.wsdl', 'logon.xml', 'getTree.xml', 'logoff.xml')}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    # Head and body go out in two writes: without this the body waits for the client's delayed
    # acknowledgement (some 40 ms on every reply).
    disable_nagle_algorithm = True

    def send(self, body, kind):
        self.send_response(200)
        self.send_header('Content-Type', kind)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        self.send(replies['sk.wsdl'], 'text/xml; charset=utf-8')

    def do_POST(self):
        request = self.rfile.read(int(self.headers.get('Content-Length', '0')))
        operation = 'getTree' if b'getTree' in request else 'logoff' if b'logoff' in request else 'logon'
        self.send(replies[operation + '.xml'], 'text/xml; charset=utf-8')

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
