#!/usr/bin/env python3
"""nginx from Debian serving a folder on 127.0.0.1, the one way the tests, the
benchmarks and the demo start it: a folder of its own for the configuration,
pid, logs and temp paths, a free port, ready when its error log says it
listens, stopped by its pid.

    tools/nginx_serve.py run DIR ROOT [--extra TEXT] [--tls]
        Writes DIR/nginx.conf serving the folder ROOT on a free port of
        127.0.0.1, writes the port to DIR/port, and becomes nginx (in the
        foreground, without a master process): the caller's child is nginx
        itself, and stopping it is killing that pid. --extra goes into the
        server block as it stands (a location, a rate limit, the TLS
        certificate lines); --tls makes it speak https.
    tools/nginx_serve.py ready DIR [--timeout SECONDS (60)]
        Waits until the nginx of DIR listens, then prints its port. Exits
        with 1 when it ended instead (its error log goes to standard error),
        for instance because another process took the port first: start it
        again, it picks another.

From Python: serve(dir, root) returns a running Server (port, pid, stop()).

The access log has one line per request:
    METHOD "URI as sent" STATUS BYTES "User-Agent"
"""
import argparse
import os
import socket
import subprocess
import sys
import time

# nginx writes this notice once its listening sockets are open, and a line
# with "[emerg]" when it cannot start (a port taken, a bad configuration).
READY_LINE = "getrlimit(RLIMIT_NOFILE)"
FAILED_LINE = "[emerg]"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def config(folder, root, port, extra="", tls=False):
    q = lambda path: '"%s"' % path
    d = lambda name: q(os.path.join(folder, name))
    return f"""pid {d("nginx.pid")};
error_log {d("error.log")} notice;
events {{ worker_connections 256; }}
http {{
  default_type application/octet-stream;
  sendfile on;
  log_format aviorel '$request_method "$request_uri" $status $body_bytes_sent "$http_user_agent"';
  access_log {d("access.log")} aviorel;
  client_body_temp_path {d("client_body_temp")};
  proxy_temp_path {d("proxy_temp")};
  fastcgi_temp_path {d("fastcgi_temp")};
  uwsgi_temp_path {d("uwsgi_temp")};
  scgi_temp_path {d("scgi_temp")};
  server {{
    listen 127.0.0.1:{port}{" ssl" if tls else ""};
    server_name localhost;
    root {q(root)};
    {extra}
  }}
}}
"""


def nginx_path():
    for folder in os.environ.get("PATH", "").split(":") + ["/usr/sbin", "/sbin"]:
        path = os.path.join(folder, "nginx")
        if folder and os.access(path, os.X_OK):
            return path
    sys.exit("nginx is not installed")


def run(folder, root, extra="", tls=False):
    folder = os.path.abspath(folder)
    os.makedirs(folder, exist_ok=True)
    port = free_port()
    for name in ("error.log", "port"):
        if os.path.exists(os.path.join(folder, name)):
            os.remove(os.path.join(folder, name))
    with open(os.path.join(folder, "nginx.conf"), "w") as f:
        f.write(config(folder, os.path.abspath(root), port, extra, tls))
    with open(os.path.join(folder, "port"), "w") as f:
        f.write("%d\n" % port)
    nginx = nginx_path()
    os.execv(nginx, [nginx, "-p", folder + "/", "-e", os.path.join(folder, "error.log"), "-c",
                     os.path.join(folder, "nginx.conf"), "-g", "daemon off; master_process off;"])


def ready(folder, timeout=60.0, pid=None):
    """The port once the nginx of `folder` listens; None when it failed."""
    deadline = time.monotonic() + timeout
    log = os.path.join(folder, "error.log")
    while time.monotonic() < deadline:
        text = open(log, errors="replace").read() if os.path.exists(log) else ""
        if FAILED_LINE in text:
            return None
        if READY_LINE in text and os.path.exists(os.path.join(folder, "port")):
            return int(open(os.path.join(folder, "port")).read())
        if pid is not None and pid.poll() is not None:
            return None
        time.sleep(0.01)
    return None


class Server:
    def __init__(self, proc, port, folder):
        self.proc, self.port, self.folder = proc, port, folder
        self.pid = proc.pid

    def base_url(self):
        return "http://127.0.0.1:%d/" % self.port

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def serve(folder, root, extra="", tls=False, attempts=5):
    """Starts nginx in `folder` serving `root`; a running Server."""
    for _ in range(attempts):
        for name in ("error.log", "port"):
            if os.path.exists(os.path.join(folder, name)):
                os.remove(os.path.join(folder, name))
        proc = subprocess.Popen([sys.executable, os.path.abspath(__file__), "run", folder, root, "--extra", extra] +
                                (["--tls"] if tls else []))
        port = ready(folder, pid=proc)
        if port is not None:
            return Server(proc, port, folder)
        if proc.poll() is None:
            proc.kill()
        proc.wait()
    log = os.path.join(folder, "error.log")
    raise RuntimeError("nginx did not start: " + (open(log).read() if os.path.exists(log) else "no error log"))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = ap.add_subparsers(dest="command", required=True)
    r = sub.add_parser("run")
    r.add_argument("dir")
    r.add_argument("root")
    r.add_argument("--extra", default="")
    r.add_argument("--tls", action="store_true")
    w = sub.add_parser("ready")
    w.add_argument("dir")
    w.add_argument("--timeout", type=float, default=60.0)
    args = ap.parse_args()
    if args.command == "run":
        run(args.dir, args.root, args.extra, args.tls)
    port = ready(args.dir, args.timeout)
    if port is None:
        log = os.path.join(args.dir, "error.log")
        sys.stderr.write(open(log).read() if os.path.exists(log) else "nginx did not start\n")
        return 1
    print(port)
    return 0


if __name__ == "__main__":
    sys.exit(main())
