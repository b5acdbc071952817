#!/usr/bin/env python3
"""The installer engine against standard tools, installing the same release.

    bench/install/run.py BUILD_DIR [--files 2000] [--total-mb 1024]

Generates a release (tools/make_release.py), serves it from two nginx servers
on 127.0.0.1, installs it with the engine driver (download from both servers,
unpack in memory, verify, write), then does the same work with standard tools
from the same servers, each phase in parallel on every core in batches of 16:
curl, then unzip -q -o, then md5sum. Checks that both trees are equal and
prints both wall times, peak memory and the ratio ours/tools.
"""
import argparse
import json
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import nginx_serve  # noqa: E402


def tree_signatures(root):
    out = {}
    for base, dirs, files in os.walk(root):
        for name in files + [d for d in dirs if os.path.islink(os.path.join(base, d))]:
            p = os.path.join(base, name)
            rel = os.path.relpath(p, root)
            if os.path.islink(p):
                out[rel] = "link:" + os.readlink(p)
            else:
                out[rel] = "file"
    return out


def run_parallel(cmd, items, cwd=None):
    """xargs -0 -n 16 -P nproc CMD over items."""
    data = b"".join(i.encode() + b"\0" for i in items)
    subprocess.run(["xargs", "-0", "-n", "16", "-P", str(os.cpu_count())] + cmd, input=data, cwd=cwd,
                   check=True, stdout=subprocess.DEVNULL)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--files", type=int, default=2000)
    ap.add_argument("--total-mb", type=float, default=1024)
    args = ap.parse_args()
    driver = os.path.join(os.path.abspath(args.build), "engine_driver")

    work = tempfile.mkdtemp(prefix="install-bench-")
    servers = []
    try:
        rel = os.path.join(work, "release")
        subprocess.run([sys.executable, os.path.join(ROOT, "tools", "make_release.py"), rel, "--files",
                        str(args.files), "--total-mb", str(args.total_mb)], check=True)
        www = os.path.join(rel, "www")
        with open(os.path.join(rel, "manifest.json")) as f:
            manifest = json.load(f)
        release = manifest["release"]
        servers = [nginx_serve.serve(os.path.join(work, "nginx-%d" % i), www) for i in range(2)]
        ports = [s.port for s in servers]

        # Ours.
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "config"), TMPDIR=work)
        dest = os.path.join(work, "ours")
        t0 = time.monotonic()
        res = subprocess.run([driver, "--dest=" + dest + "/", "--log_path=" + os.path.join(work, "log.txt"),
                              f"--lookup_host=127.0.0.1:{ports[0]}", f"--server=127.0.0.1:{ports[0]}/",
                              f"--add_server=127.0.0.1:{ports[1]}/"], env=env, capture_output=True, text=True)
        ours = time.monotonic() - t0
        line = [l for l in res.stdout.splitlines() if l.startswith("result=")]
        if res.returncode != 0 or not line:
            print(res.stdout, res.stderr)
            raise SystemExit("the engine driver failed")
        fields = dict(kv.split("=", 1) for kv in line[0].split()[:5])
        ours_peak_mib = int(fields["peak_rss_kb"]) / 1024

        # The standard tools: download every archive from both servers, unpack,
        # checksum.
        theirs = os.path.join(work, "tools")
        files = [f for f in manifest["files"] if f["md5"] != "GONE"]
        archives = []
        unpack_into = {}  # archive -> the folder its entries go to
        for f in files:
            if f["packing"] == 0xC0:
                name = f["path"].rsplit("/", 1)[0] + ".zip"
                unpack_into[name] = name[:-4]
            elif f["packing"] == 0x40:
                name = f["path"] + ".zip"
                unpack_into[name] = os.path.dirname(f["path"]) or "."
            else:
                name = f["path"]
            if name not in archives:
                archives.append(name)
        for a in archives:
            os.makedirs(os.path.dirname(os.path.join(theirs, a)), exist_ok=True)
        urls = []
        for i, a in enumerate(archives):
            url = f"http://127.0.0.1:{ports[i % 2]}/{release}/" + urllib.parse.quote(a)
            urls += ["-o", a, url]
        t0 = time.monotonic()
        # curl takes "-o NAME URL" per file: batches of 15 arguments are 5 files.
        data = b""
        for i in range(0, len(urls), 3):
            data += b"\0".join(x.encode() for x in urls[i:i + 3]) + b"\0"
        subprocess.run(["xargs", "-0", "-n", "15", "-P", str(os.cpu_count()), "curl", "-s", "-f", "--create-dirs"],
                       input=data, cwd=theirs, check=True)
        # Each archive unpacks into its file's folder (a folder archive into the
        # folder it is named after); arguments go in (archive, folder) pairs.
        script = 'while [ $# -gt 1 ]; do unzip -q -o "$1" -d "$2" && rm "$1" || exit 1; shift 2; done'
        pairs = b"".join(z.encode() + b"\0" + d.encode() + b"\0" for z, d in unpack_into.items())
        subprocess.run(["xargs", "-0", "-n", "32", "-P", str(os.cpu_count()), "sh", "-c", script, "sh"],
                       input=pairs, cwd=theirs, check=True)
        run_parallel(["md5sum"], [f["path"] for f in files if not f["link"]], cwd=theirs)
        tools = time.monotonic() - t0
        tools_peak_mib = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024

        a, b = tree_signatures(dest), tree_signatures(theirs)
        ok = a == b and all(
            open(os.path.join(dest, p), "rb").read() == open(os.path.join(theirs, p), "rb").read()
            for p, kind in a.items() if kind == "file")
        print("trees equal: %s (%d files)" % ("yes" if ok else "NO", len(a)))
        print("ours (engine driver):          %.2f s, peak memory %.0f MiB" % (ours, ours_peak_mib))
        print("tools (curl, unzip, md5sum):   %.2f s, peak memory %.0f MiB (largest process)" % (tools, tools_peak_mib))
        print("ratio ours/tools: %.2f" % (ours / tools))
        if not ok:
            raise SystemExit(1)
    finally:
        for server in servers:
            server.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
