#!/usr/bin/env bash
# Times reading a generated 200,000-line file directory into sim_info against
# awk splitting the same file into fields; prints both and the ratio ours/awk.
# Each side is a whole process, best of five runs.
set -euo pipefail

prog=${1:?usage: run.sh path/to/bench_directory}
lines=${LINES_WANTED:-200000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dir="$work/directory.txt"

python3 - "$dir" "$lines" <<'PY'
import hashlib, random, sys
dest, lines = sys.argv[1], int(sys.argv[2])
random.seed(7)
out = ["I", "1004 version", "INSTALLER", "PRODUCT_KEY 1"]
n = 0
while n < lines - 4:
    if n % 500 == 0:
        out.append("DIR Aviorel/Part %d/" % (n // 500)); n += 1; continue
    lat, lon = random.randint(-90, 89), random.randint(-180, 179)
    tile = "%+03d%+04d" % (lat, lon)
    scenery = random.random() < 0.4
    flags = (8 | 0x20) if scenery else 0x40 | random.randint(0, 3)
    lo, la = (lon + 180) // 10, (lat + 90) // 10
    folder = "%+03d%+04d" % (lat // 10 * 10, lon // 10 * 10)
    path = ("Earth nav data/%s/%s.dsf" % (folder, tile)) if scenery else \
           ("Resources/data %d/file_%06d.txt" % (n % 37, n))
    for _ in range(1 + (random.random() < 0.1)):  # some paths have two versions
        md5 = hashlib.md5(("%d %s" % (n, path)).encode()).hexdigest()
        out.append("FILE %d %d %d %d %d %d %.2f %.2f %s %s" % (
            flags, random.randint(1, 10**8), lo, la, lo, la,
            random.uniform(1, 9999), random.uniform(1, 99999), md5, path))
        n += 1
open(dest, "w").write("\n".join(out[:lines]) + "\n")
PY

# The fastest of five runs of a command, in microseconds of wall time.
best_us() {
	local best=
	for _ in 1 2 3 4 5; do
		local t0 t1 us
		t0=$(date +%s%N)
		"$@" >/dev/null
		t1=$(date +%s%N)
		us=$(((t1 - t0) / 1000))
		if [ -z "$best" ] || [ "$us" -lt "$best" ]; then best=$us; fi
	done
	echo "$best"
}

# The fastest of five reads as the program times them itself.
best_read_us() {
	local best=
	for _ in 1 2 3 4 5; do
		local us
		us=$("$prog" "$dir" | cut -d' ' -f2)
		if [ -z "$best" ] || [ "$us" -lt "$best" ]; then best=$us; fi
	done
	echo "$best"
}

ms() { printf '%d.%03d ms' $(($1 / 1000)) $(($1 % 1000)); }

awk_us=$(best_us awk '{ n += NF } END { print n }' "$dir")
read_us=$(best_read_us)
process_us=$(best_us "$prog" "$dir")
echo "directory: $(wc -l <"$dir") lines, $(wc -c <"$dir") bytes, $("$prog" "$dir" | cut -d' ' -f1) file versions"
echo "awk field split ($(readlink -f "$(command -v awk)")), whole process: $(ms "$awk_us")"
echo "ours, UTL_read_directory into sim_info:        $(ms "$read_us")"
echo "ours, whole process (start, read, free, exit): $(ms "$process_us")"
python3 -c "print('ratio ours/awk: %.2f (read), %.2f (whole process)' % ($read_us / $awk_us, $process_us / $awk_us))"
