#!/usr/bin/env bash
# The checksum pass against parallel md5sum on the same warm tree.
#
#   bench/checksum/run.sh BUILD_DIR [FILES] [TOTAL_MIB]
#
# Generates a tree (about 2,000 files, 2 GiB, sizes from 0 B to 200 MiB) and a
# directory listing it, runs the pass at the wizard's pace and md5sum in
# batches on every core, checks both agree on every file, and prints both wall
# times, the pass's peak memory and the ratio ours/md5sum.
set -euo pipefail

build=${1:?usage: run.sh BUILD_DIR [FILES] [TOTAL_MIB]}
files=${2:-2000}
total_mib=${3:-2048}
prog=$build/bench/checksum/checksum_bench
work=$(mktemp -d "${TMPDIR:-/tmp}/checksum-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
tree=$work/tree

python3 - "$tree" "$work/directory.txt" "$files" "$total_mib" <<'PY'
import os, random, sys
tree, directory, files, total = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]) << 20
rng = random.Random(3)
# A few large files carry most of the bytes, as in a real product.
sizes = [rng.choice([0, 1, 511, 4096, 65535, 65536, 65537, rng.randint(1, 1 << 20)]) for _ in range(files)]
big = max(1, files // 100)
for i in range(big):
    sizes[i * 97 % files] = min(200 << 20, max(0, (total - sum(sizes)) // (big - i)))
lines = ["I", "1004 version", "INSTALLER"]
for i, size in enumerate(sizes):
    rel = "folder %d/file_%05d.bin" % (i % 40, i)
    path = os.path.join(tree, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        left = size
        while left > 0:
            n = min(left, 1 << 20)
            f.write(os.urandom(n))
            left -= n
    lines.append("FILE 64 %d 0 0 0 0 0 0 %s %s" % (size, "0" * 32, rel))
open(directory, "w").write("\n".join(lines) + "\n")
PY

# The new tree is written out first, so that writeback does not run into
# either measurement; each side then runs on a warm cache, best of three.
sync
warm() { find "$tree" -type f -print0 | xargs -0 cat >/dev/null; }
now_ms() { date +%s%3N; }
ours_ms=999999999
tools_ms=999999999
for _ in 1 2 3; do
	warm
	t0=$(now_ms)
	"$prog" "$tree/" "$work/directory.txt" >"$work/ours.txt" 2>"$work/ours.err"
	t1=$(now_ms)
	[ $((t1 - t0)) -lt "$ours_ms" ] && ours_ms=$((t1 - t0))
	warm
	t2=$(now_ms)
	(cd "$tree" && find . -type f -print0 | xargs -0 -n 16 -P"$(nproc)" md5sum) >"$work/md5sum.txt"
	t3=$(now_ms)
	[ $((t3 - t2)) -lt "$tools_ms" ] && tools_ms=$((t3 - t2))
done
cat "$work/ours.err"

sed 's|  \./|  |' "$work/md5sum.txt" | sort -k2 >"$work/theirs.sorted"
grep -E '^[0-9a-f]{32}  ' "$work/ours.txt" | sort -k2 >"$work/ours.sorted"  # stage statistics lines go to stdout too
if cmp -s "$work/ours.sorted" "$work/theirs.sorted"; then
	echo "agreement: every one of $(wc -l <"$work/ours.sorted") signatures equals md5sum's"
else
	echo "DISAGREEMENT with md5sum:"
	diff "$work/ours.sorted" "$work/theirs.sorted" | head
	exit 1
fi
echo "checksum pass (whole process, best of 3):   $ours_ms ms"
echo "md5sum, xargs -n 16 -P$(nproc) (best of 3):     $tools_ms ms"
python3 -c "print('ratio ours/md5sum: %.2f' % ($ours_ms / max(1, $tools_ms)))"
