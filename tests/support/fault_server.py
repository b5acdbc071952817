#!/usr/bin/env python3
"""An HTTP server that misbehaves on purpose, for the network tests.

It does what nginx will not: stall, reset, cut a body short, send wrong bytes,
answer with an error status, send a body without a length, trickle. It listens
on 127.0.0.1 only and answers one request per connection.

    fault_server.py --root DIR --log FILE --port-file FILE [--control FILE]

--port-file receives the port (chosen by the system) once the server listens.

The first segments of the request path choose the behaviour; what follows
names a file under --root (percent-escapes decoded). A request in proxy form
("GET http://host/path HTTP/1.1") is treated by its path the same way.

    /ok/FILE                  200 with the file (404 when there is none)
    /status/CODE/...          that status, with a short text body
    /stall/...                reads the request, then sends nothing at all
    /stall-headers/FILE       status line and headers (the file's length), then nothing
    /reset/...                reads the request, then resets the connection
    /truncate/FILE            announces the file's length, sends half, closes
    /wrong/FILE               the file's length, every byte inverted
    /wrong-products/FILE      as /wrong/, except the installer's own data (server
                              lists and "directory.txt.zip"), which come as /ok/
    /nolength/FILE            the file without a length, ended by closing
    /huge-length/FILE         announces 1 TB, sends the file, closes
    /trickle/CHUNK/MS/FILE    the file in pieces of CHUNK bytes, MS ms apart
    /half/FILE                the file's length and its first half, then nothing
                              more until the control file says "go" (a test's
                              gate in the middle of a body: see the half arrive,
                              set the control to "go", clear it once the
                              transfer ended), then the rest
    /endless/...              200 without a length, then zeros until the client goes
    /redirect/TARGET          302 to TARGET (percent-escapes decoded)
    /hold/KIND/...            waits while the control file says "hold", then
                              answers as /KIND/... (a test's gate: set the
                              control to "hold", see the requests arrive, clear it)

A stalled connection stays open until the client goes. When the control file
exists and is not empty, its text (such as "status/503") is put in front of
every request's path, so a test can change what a server does between
requests. One control text is a gate rather than a prefix:

    first/N                   the server's first N requests (counted from its
                              start) are answered as their paths say; every
                              later one waits while the control begins with
                              "first/", then is answered as the control then
                              says (a server that delivers some files, then
                              holds what it is asked, whatever the timing)

Every request is appended to --log as a line "REQUEST METHOD TARGET", its
header lines as received, then an empty line.
"""

import argparse
import os
import socket
import socketserver
import struct
import threading
import time
import urllib.parse

ARGS = None
LOG_LOCK = threading.Lock()
ARRIVED = 0  # requests so far, under LOG_LOCK


def read_head(sock):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = sock.recv(4096)
        if not chunk or len(data) > 65536:
            return None
        data += chunk
    return data.split(b"\r\n\r\n", 1)[0].decode("latin-1")


def log_request(head):
    """Logs the request; its target and its place in the order of arrival."""
    global ARRIVED
    lines = head.split("\r\n")
    method, target = (lines[0].split(" ") + ["", ""])[:2]
    with LOG_LOCK, open(ARGS.log, "a", encoding="latin-1") as f:
        f.write("REQUEST %s %s\n" % (method, target))
        for line in lines[1:]:
            f.write(line + "\n")
        f.write("\n")
        index = ARRIVED
        ARRIVED += 1
    return target, index


def control_prefix():
    try:
        with open(ARGS.control, encoding="utf-8") as f:
            return f.read().strip().strip("/")
    except (OSError, TypeError):
        return ""


def file_bytes(rel):
    """The bytes of a file under the root, or None; never leaves the root."""
    rel = urllib.parse.unquote_to_bytes(rel)
    root = os.path.realpath(ARGS.root)
    path = os.path.realpath(os.path.join(root, os.fsdecode(rel)))
    if not path.startswith(root + os.sep) or not os.path.isfile(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def head_bytes(status, length=None, extra=()):
    lines = ["HTTP/1.1 %d Fault" % status, "Content-Type: application/octet-stream", "Connection: close"]
    if length is not None:
        lines.append("Content-Length: %d" % length)
    lines.extend(extra)
    return ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1")


def wait_for_client_to_go(sock):
    try:
        while sock.recv(4096):
            pass
    except OSError:
        pass


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        sock = self.request
        head = read_head(sock)
        if head is None:
            return
        target, index = log_request(head)
        path = urllib.parse.urlsplit(target).path if "://" in target else target.split("?", 1)[0]
        prefix = control_prefix()
        if prefix.startswith("first/"):
            if index < int(prefix.split("/")[1]):
                prefix = ""
            else:
                while control_prefix().startswith("first/"):
                    time.sleep(0.01)
                prefix = control_prefix()
        parts = ((prefix + "/" if prefix else "") + path.lstrip("/")).split("/")
        kind, rest = parts[0], parts[1:]
        try:
            self.answer(sock, kind, rest)
        except OSError:
            pass

    def answer(self, sock, kind, rest):
        if kind == "hold":
            while control_prefix() == "hold":
                time.sleep(0.01)
            self.answer(sock, rest[0], rest[1:])
            return
        if kind == "status":
            code = int(rest[0])
            body = b"%d from the fault server\n" % code
            sock.sendall(head_bytes(code, len(body)) + body)
            return
        if kind == "stall":
            wait_for_client_to_go(sock)
            return
        if kind == "reset":
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            sock.close()  # with a zero linger, closing sends a reset
            return
        if kind == "endless":
            sock.sendall(head_bytes(200))
            zeros = bytes(1 << 20)
            while True:
                sock.sendall(zeros)
        if kind == "redirect":
            location = urllib.parse.unquote("/".join(rest))
            sock.sendall(head_bytes(302, 0, ["Location: " + location]))
            return
        if kind == "trickle":
            chunk, delay, rest = int(rest[0]), int(rest[1]) / 1000.0, rest[2:]
        body = file_bytes("/".join(rest))
        if body is None:
            sock.sendall(head_bytes(404, 0))
            return
        if kind == "wrong-products":
            own_data = rest[-1] == "directory.txt.zip" or "_lookup_10_" in rest
            kind = "ok" if own_data else "wrong"
        if kind == "ok":
            sock.sendall(head_bytes(200, len(body)) + body)
        elif kind == "stall-headers":
            sock.sendall(head_bytes(200, len(body)))
            wait_for_client_to_go(sock)
        elif kind == "truncate":
            sock.sendall(head_bytes(200, len(body)) + body[: len(body) // 2])
        elif kind == "wrong":
            sock.sendall(head_bytes(200, len(body)) + bytes(b ^ 0xFF for b in body))
        elif kind == "nolength":
            sock.sendall(head_bytes(200) + body)
        elif kind == "huge-length":
            sock.sendall(head_bytes(200, 1 << 40) + body)
        elif kind == "half":
            sock.sendall(head_bytes(200, len(body)) + body[: len(body) // 2])
            while control_prefix() != "go":
                time.sleep(0.01)
            sock.sendall(body[len(body) // 2 :])
        elif kind == "trickle":
            sock.sendall(head_bytes(200, len(body)))
            for i in range(0, len(body), chunk):
                sock.sendall(body[i : i + chunk])
                time.sleep(delay)
        else:
            sock.sendall(head_bytes(400, 0))


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--control")
    ARGS = parser.parse_args()
    server = Server(("127.0.0.1", 0), Handler)
    tmp = ARGS.port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(tmp, ARGS.port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
