#!/usr/bin/env python3
"""Generates a sample release of the product for the installer to install.

Writes into OUT:
  www/                          what a download server serves:
    _lookup_10_/server_list_10.txt, server_list_cdn.txt   the server list
    <release>/directory.txt.zip                            the file directory
    <release>/<path>[.zip]                                 each file by its packing
  tree/                         the product as it must end up installed
  old/                          an older release: older contents of some files,
                                and files the new release no longer has
Both hold a file in "Airfoils/" and in "Instructions/", as a copy of the
product does; old/, an installed copy, also holds the folders every install
makes for the user's output ("Output/" and those in it).
  dvd1/AVIOREL10/, dvd2/AVIOREL10/   (with --dvd) the same release on two discs
  manifest.json, manifest.tsv   every file: path, md5, size, packing, old md5
  scenery.tsv                   (with --scenery) each scenery file and its tile:
                                path, longitude index, latitude index

With --scenery the release also carries global scenery: files of a few
10-degree tiles (SCENERY_TILES), some inside the installer's default regions,
each tile's files under "Global Scenery/<pack>/Earth nav data/<tile>/" and
"Global Scenery/<pack>/terrain/<tile>/", marked scenery and global in the
directory with the tile as their range. The tree holds every tile.

Packing codes: 0x00 the file itself, 0x40 the file alone in a zip, 0xC0 one zip
per folder (the files of "packed/..." folders). A few files are symbolic links
(stored in their zip with a link mode) and a few have blanks or non-ASCII
letters in their names.

--dvd-older N (with --dvd) puts an older version of N files on the discs than
on the servers, whose directory lists it as their previous version: an update
after a disc install fetches just those N files.

--scenery-older N (with --scenery) gives the first N scenery files (those of
the first tile first) an older version, which the directory lists before the
current one and old/ holds: an older copy with that tile installed has
scenery to update.

--scenery-disc (with --dvd and --scenery) makes the discs a set of global
scenery alone: they carry only the scenery files, and their directory names
the product kind 2 ("PRODUCT_KEY 2"); the servers still carry the whole
release.

--launcher adds the simulator's launcher, "Aviorel" (mode 0755), as a stub
script that prints "Aviorel started from <its path>" and ends: a copy
installed from the release can then be launched ("Run Aviorel Now"). old/
holds it as it is.

--big-folder COUNT:MIB adds COUNT files of MIB MiB each (random bytes, which
do not compress) in one folder archive, "packed/big/"; old/ holds all of them
but the last, as they are now, so updating old/ needs just that one file of
the archive.
"""
import argparse
import hashlib
import json
import os
import random
import shutil
import stat
import zipfile

SERVER_LIST_HEADER = "I\n1000 version\nSERVERS\n"

# Scenery tiles (longitude index, latitude index) of --scenery. The first three
# lie in the default regions (North America, Europe, Australia), the others
# outside them (Africa, Mexico, India).
SCENERY_TILES = [(10, 13), (18, 14), (31, 6), (20, 9), (7, 11), (25, 11)]
SCENERY_PACK = "Global Scenery/Aviorel Global Scenery"
FLAG_SCENERY = 0x08
FLAG_GLOBAL = 0x20


def tile_name(i, j):
    """The folder name of a tile: its south-west corner, latitude first."""
    return "%+03d%+04d" % (10 * j - 90, 10 * i - 180)


def scenery_files(rng):
    out = []
    for i, j in SCENERY_TILES:
        name = tile_name(i, j)
        for path in ("%s/Earth nav data/%s/%s.dsf" % (SCENERY_PACK, name, name),
                     "%s/Earth nav data/%s/%+03d%+04d.dsf" % (SCENERY_PACK, name, 10 * j - 89, 10 * i - 175),
                     "%s/terrain/%s/ground.ter" % (SCENERY_PACK, name)):
            out.append({"path": path, "data": content(rng, rng.randint(20 << 10, 120 << 10)), "packing": 0x40,
                        "link": False, "old": None, "disk": 0, "tile": (i, j),
                        "flags": FLAG_SCENERY | FLAG_GLOBAL})
    return out


def content(rng, size):
    """Half compressible text, half random bytes."""
    words = [b"aviorel ", b"runway ", b"scenery ", b"airport ", b"0123 ", b"\n"]
    text = bytearray()
    while len(text) < size // 2:
        text += rng.choice(words)
    return bytes(text[: size // 2]) + rng.randbytes(size - size // 2)


def pick_size(rng, i, n, total):
    if i % 400 == 17:
        return min(total // 8, 40 << 20)
    if i % 50 == 3:
        return rng.randint(256 << 10, 2 << 20)
    return rng.choice([0, 1, 100, 4095, 4096, 65536, rng.randint(1, 64 << 10)])


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


LAUNCHER = b'#!/bin/sh\necho "Aviorel started from $0"\n'


def zip_one(zip_path, entries):
    """entries: (name, data, is_link[, permissions])"""
    os.makedirs(os.path.dirname(zip_path), exist_ok=True)
    with zipfile.ZipFile(zip_path, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
        for name, data, is_link, *perms in entries:
            info = zipfile.ZipInfo(name, date_time=(2015, 6, 1, 12, 0, 0))
            info.create_system = 3
            mode = (stat.S_IFLNK | 0o777) if is_link else (stat.S_IFREG | (perms[0] if perms else 0o644))
            info.external_attr = mode << 16
            info.compress_type = zipfile.ZIP_STORED if is_link else zipfile.ZIP_DEFLATED
            z.writestr(info, data)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("out")
    ap.add_argument("--files", type=int, default=200)
    ap.add_argument("--total-mb", type=float, default=20)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--release", default="Aviorel_10_final")
    ap.add_argument("--dvd", action="store_true", help="also lay the release out on two discs")
    ap.add_argument("--dvd-older", type=int, default=0, metavar="N",
                    help="with --dvd: the discs hold an older version of N files than the servers")
    ap.add_argument("--scenery", action="store_true", help="add global scenery files over a few tiles")
    ap.add_argument("--scenery-older", type=int, default=0, metavar="N",
                    help="with --scenery: the first N scenery files have an older version, in old/")
    ap.add_argument("--scenery-disc", action="store_true",
                    help="with --dvd and --scenery: the discs carry the global scenery alone (product kind 2)")
    ap.add_argument("--launcher", action="store_true", help="add a stub launcher, \"Aviorel\", that can be run")
    ap.add_argument("--big-folder", metavar="COUNT:MIB",
                    help="add COUNT files of MIB MiB in one folder archive; old/ lacks only the last")
    args = ap.parse_args()
    big_count, big_mib = 0, 0
    if args.big_folder:
        try:
            big_count, big_mib = (int(x) for x in args.big_folder.split(":"))
        except ValueError:
            ap.error("--big-folder takes COUNT:MIB, such as 5:3")
        if big_count < 1 or big_mib < 0:
            ap.error("--big-folder needs at least one file and a size of 0 MiB or more")

    if args.dvd_older and not args.dvd:
        ap.error("--dvd-older needs --dvd")
    if args.scenery_older and not args.scenery:
        ap.error("--scenery-older needs --scenery")
    if args.scenery_disc and not (args.dvd and args.scenery):
        ap.error("--scenery-disc needs --dvd and --scenery")
    if args.scenery_disc and args.dvd_older:
        ap.error("--scenery-disc and --dvd-older do not go together")

    rng = random.Random(args.seed)
    out = os.path.abspath(args.out)
    www = os.path.join(out, "www")
    rel = os.path.join(www, args.release)
    total = int(args.total_mb * (1 << 20))
    files = []
    used = 0
    for i in range(args.files):
        if i % 40 == 5:
            path = "packed/set %d/file_%d.dat" % (i // 200, i)
            packing = 0xC0
        elif i % 23 == 7:
            path = "Resources/plain files/%d.txt" % i
            packing = 0x00
        elif i % 97 == 11:
            path = "Resources/names/caf\u00e9 %d \u0444\u0430\u0439\u043b.txt" % i
            packing = 0x40
        else:
            path = "Resources/data %d/file_%05d.bin" % (i % 17, i)
            packing = 0x40
        size = pick_size(rng, i, args.files, total)
        if used + size > total:
            size = rng.randint(0, 4096)
        used += size
        link = i % 151 == 9 and packing == 0x40
        data = ("file_%05d.bin" % (i - 1)).encode() if link else content(rng, size)
        old = None
        if i % 5 == 0:
            old = content(rng, rng.randint(1, 8192)) if not link else b"old_target"
        files.append({"path": path, "data": data, "packing": packing, "link": link, "old": old, "disk": 0})

    if args.scenery:
        scenery = scenery_files(random.Random(args.seed + 1000))
        older_rng = random.Random(args.seed + 3000)
        for f in scenery[: args.scenery_older]:
            f["old"] = content(older_rng, older_rng.randint(1, 8192))
        files += scenery

    for k in range(big_count):
        files.append({"path": "packed/big/big_%d.bin" % k, "data": rng.randbytes(big_mib << 20), "packing": 0xC0,
                      "link": False, "old": None, "same_in_old": k < big_count - 1, "disk": 0})

    if args.launcher:
        files.append({"path": "Aviorel", "data": LAUNCHER, "packing": 0x40, "link": False, "old": None,
                      "same_in_old": True, "disk": 0, "mode": 0o755})

    gone = [{"path": "Resources/obsolete %d/old_%d.txt" % (k % 3, k), "old": content(rng, 300 + k)} for k in range(6)]

    # A copy of the product holds these folders (the installer's test for a
    # copy, before it deletes what the product no longer uses): one file in
    # each, unchanged since the older release (old/ holds it too; the
    # manifest gives it no older version), on the first disc.
    copy_files = [{"path": path, "data": data, "packing": 0x40, "link": False, "old": None, "disk": 0,
                   "copy_folder": True}
                  for path, data in (("Airfoils/sample airfoil.dat", b"NACA 0012\n1.0 0.0\n0.0 0.0\n"),
                                     ("Instructions/Read me first.txt", b"Aviorel 10\n"))]
    files += copy_files

    # The installed product, and an older release.
    for f in files:
        dst = os.path.join(out, "tree", f["path"])
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        if f["link"]:
            os.symlink(f["data"].decode(), dst)
        else:
            write(dst, f["data"])
            os.chmod(dst, f.get("mode", 0o644))
        if f["old"] is not None:
            dst = os.path.join(out, "old", f["path"])
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            if f["link"]:
                os.symlink(f["old"].decode(), dst)
            else:
                write(dst, f["old"])
        elif f.get("same_in_old"):
            write(os.path.join(out, "old", f["path"]), f["data"])
            os.chmod(os.path.join(out, "old", f["path"]), f.get("mode", 0o644))
    for f in copy_files:
        write(os.path.join(out, "old", f["path"]), f["data"])
    for g in gone:
        write(os.path.join(out, "old", g["path"]), g["old"])
    # Every install made these (Output/ is one of the four folders of a copy).
    for folder in ("Output/FMS plans", "Output/logbooks", "Output/replays", "Output/situations",
                   "Output/preferences"):
        os.makedirs(os.path.join(out, "old", folder), exist_ok=True)

    def on_disc(f):
        return args.dvd and (not args.scenery_disc or "tile" in f)

    # Disc numbers: the second half of the files on the discs is on the
    # second disc.
    if args.dvd:
        disc_files = [f for f in files if on_disc(f) and not f.get("copy_folder")]
        for n, f in enumerate(disc_files):
            f["disk"] = 0 if n < len(disc_files) // 2 else 1
        # A folder archive lives on one disc: the disc of its first file.
        first_disk = {}
        for f in files:
            if f["packing"] == 0xC0:
                folder = f["path"].rsplit("/", 1)[0]
                f["disk"] = first_disk.setdefault(folder, f["disk"])

    # Files whose discs hold an older version (each alone in its zip, with
    # no older version of its own), from a generator of their own so that
    # the rest of the release stays as it is without the option.
    if args.dvd_older:
        older_rng = random.Random(args.seed + 2000)
        alone = [f for f in files if f["packing"] == 0x40 and not f["link"] and f["old"] is None and "tile" not in f
                 and not f.get("copy_folder")]
        for f in alone[: args.dvd_older]:
            f["dvd_data"] = content(older_rng, older_rng.randint(1, 8192))

    # Directories list the files of one folder together (folder archives rely
    # on it), disc by disc.
    files.sort(key=lambda f: (f["disk"], f["path"]))

    # What the servers (and discs) hold.
    def archive_roots(f):
        roots = [rel]
        if on_disc(f):
            roots.append(os.path.join(out, "dvd%d" % (f["disk"] + 1), "AVIOREL10", args.release))
        return roots

    folders = {}
    download_kb = {}
    for f in files:
        if f["packing"] == 0xC0:
            folders.setdefault(f["path"].rsplit("/", 1)[0], []).append(f)
            continue
        for root in archive_roots(f):
            data = f["data"] if root == rel else f.get("dvd_data", f["data"])
            if f["packing"] == 0x00:
                write(os.path.join(root, f["path"]), data)
            else:
                zip_one(os.path.join(root, f["path"] + ".zip"),
                        [(os.path.basename(f["path"]), data, f["link"], f.get("mode", 0o644))])
        src = os.path.join(rel, f["path"] + (".zip" if f["packing"] else ""))
        download_kb[f["path"]] = os.path.getsize(src) / 1000.0
    for folder, members in folders.items():
        for root in archive_roots(members[0]):
            zip_one(os.path.join(root, folder + ".zip"),
                    [(os.path.basename(m["path"]), m["data"], False) for m in members])
        size = os.path.getsize(os.path.join(rel, folder + ".zip")) / 1000.0
        for m in members:
            download_kb[m["path"]] = size / len(members)

    for f in files:
        f["md5"] = hashlib.md5(f["data"]).hexdigest()

    def directory(discs):
        """The servers' directory, or the discs' (their own version of a file
        with --dvd-older, which the servers list as the previous one; the
        scenery alone with --scenery-disc)."""
        scenery_set = discs and args.scenery_disc
        lines = ["I", "1004 version", "INSTALLER", "PRODUCT_KEY %d" % (2 if scenery_set else 1)]
        disk = None
        for f in files:
            if discs and not on_disc(f):
                continue
            if args.dvd and f["disk"] != disk:
                disk = f["disk"]
                lines.append("DISK %d" % disk)
            i, j = f.get("tile", (0, 0))

            def line(data):
                return "FILE %d %d %d %d %d %d %.3f %.3f %s %s" % (
                    f["packing"] | f.get("flags", 0), len(data), i, j, i, j, download_kb[f["path"]],
                    len(data) / 1000.0, hashlib.md5(data).hexdigest(), f["path"])
            if f["old"] is not None:
                lines.append(line(f["data"]).replace(f["md5"], hashlib.md5(f["old"]).hexdigest()))
            if "dvd_data" in f:
                lines.append(line(f["dvd_data"]))
            if not (discs and "dvd_data" in f):
                lines.append(line(f["data"]))
        for g in [] if scenery_set else gone:
            lines.append("FILE 64 0 0 0 0 0 0 0 %s %s" % (hashlib.md5(g["old"]).hexdigest(), g["path"]))
            lines.append("FILE 64 0 0 0 0 0 0 0 GONE %s" % g["path"])
        return ("\n".join(lines) + "\n").encode()

    zip_one(os.path.join(rel, "directory.txt.zip"), [("directory.txt", directory(False), False)])
    if args.dvd:
        zip_one(os.path.join(out, "dvd1", "AVIOREL10", args.release, "directory.txt.zip"),
                [("directory.txt", directory(True), False)])
    if args.dvd:
        for n in (1, 2):
            write(os.path.join(out, "dvd%d" % n, "AVIOREL10", "dvd_version.txt"),
                  ("I\n1000 version\nDVD\nVERSION %s\nLANG en\n" % args.release).encode())

    server_list = SERVER_LIST_HEADER + "FINAL %s\nBETA %s\nDEMO %s\nFINAL_VERSION 1040\n" % (
        args.release, args.release, args.release)
    server_list += "SERVER 127.0.0.1\n/\nLocal server\nENDOFLIST\n"
    for name in ("server_list_10.txt", "server_list_cdn.txt"):
        write(os.path.join(www, "_lookup_10_", name), server_list.encode())

    def old_md5(f):
        if f["old"] is not None:
            return hashlib.md5(f["old"]).hexdigest()
        return f["md5"] if f.get("same_in_old") else None

    manifest = [{"path": f["path"], "md5": f["md5"], "size": len(f["data"]), "packing": f["packing"],
                 "link": f["link"], "disk": f["disk"], "old_md5": old_md5(f),
                 "dvd_md5": hashlib.md5(f["dvd_data"]).hexdigest() if "dvd_data" in f else None}
                for f in files]
    manifest += [{"path": g["path"], "md5": "GONE", "size": 0, "packing": 0x40, "link": False, "disk": 0,
                  "old_md5": hashlib.md5(g["old"]).hexdigest(), "dvd_md5": None} for g in gone]
    with open(os.path.join(out, "manifest.json"), "w") as f:
        json.dump({"release": args.release, "files": manifest}, f, indent=1)
    # The same as tab-separated lines for readers without a JSON parser:
    # path, md5 (or GONE), old md5 (or -), 1 for a link, disc.
    with open(os.path.join(out, "manifest.tsv"), "w", encoding="utf-8") as f:
        for m in manifest:
            f.write("%s\t%s\t%s\t%d\t%d\n" % (m["path"], m["md5"], m["old_md5"] or "-", m["link"], m["disk"]))
    if args.scenery:
        with open(os.path.join(out, "scenery.tsv"), "w", encoding="utf-8") as f:
            for sf in files:
                if "tile" in sf:
                    f.write("%s\t%d\t%d\n" % (sf["path"], sf["tile"][0], sf["tile"][1]))


if __name__ == "__main__":
    main()
