#!/usr/bin/env python3
"""A small HTTP server for the live-update tests: serves the files of a folder, and
  /drop/NAME  announces NAME's full length, sends half of it and closes the connection,
  /slow/NAME  sends NAME in small pieces with pauses, so a download can be cancelled midway.
With --auth USER:PASSWORD every request needs that basic authentication. Each request is
logged as "<path> <auth or -> <status>" to --log."""
import argparse
import base64
import http.server
import os
import socket
import threading
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bind", default="0.0.0.0")
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--auth", default="")
    args = parser.parse_args()
    lock = threading.Lock()
    expected = "Basic " + base64.b64encode(args.auth.encode()).decode() if args.auth else ""

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *unused):
            pass

        def record(self, status):
            with lock, open(args.log, "a", encoding="utf-8") as log:
                auth = "auth" if self.headers.get("Authorization") else "-"
                log.write(f"{self.path} {auth} {status}\n")

        def do_GET(self):
            if expected and self.headers.get("Authorization") != expected:
                self.record(401)
                body = b"password needed"
                self.send_response(401)
                self.send_header("WWW-Authenticate", 'Basic realm="updates"')
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)
                return
            path = self.path.split("?", 1)[0]
            mode = ""
            for prefix in ("/drop/", "/slow/"):
                if path.startswith(prefix):
                    mode, path = prefix.strip("/"), "/" + path[len(prefix):]
            name = os.path.join(args.root, os.path.basename(path))
            if not os.path.isfile(name):
                self.record(404)
                body = b"<html>Not found</html>"
                self.send_response(404)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)
                return
            with open(name, "rb") as file:
                data = file.read()
            self.record(200)
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            if mode == "drop":
                self.wfile.write(data[: len(data) // 2])
                self.wfile.flush()
                self.connection.shutdown(socket.SHUT_RDWR)
                self.close_connection = True
            elif mode == "slow":
                try:
                    for start in range(0, len(data), 1024):
                        self.wfile.write(data[start:start + 1024])
                        self.wfile.flush()
                        time.sleep(0.05)
                except (BrokenPipeError, ConnectionResetError):
                    self.close_connection = True  # the client cancelled, as the test wants
            else:
                self.wfile.write(data)

    server = http.server.ThreadingHTTPServer((args.bind, args.port), Handler)
    server.daemon_threads = True
    server.serve_forever()


if __name__ == "__main__":
    main()
