#!/usr/bin/env bash
# Zip extraction against `unzip -q -o` on (a) 2,000 small files and (b) one
# 200 MiB entry, and copy_file against `cp` on a 1 GiB file. Each side runs as
# a whole process, measured by the same harness (wall time, peak resident
# memory); the two sides take turns, the best of five runs of each is kept,
# with warm caches and the disk synced before every run. Prints both sides
# and the ratio ours/tool.
set -euo pipefail

prog=${1:?usage: run.sh path/to/bench_files}
prog=$(readlink -f "$prog")
runs=${RUNS:-5}
work=$(mktemp -d "${BENCH_TMP:-$(dirname "$prog")}/bench-files-XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "preparing inputs in $work ..."
python3 - "$work/small" <<'PY'
import os, random, sys
random.seed(11)
words = [''.join(random.choice('abcdefghijklmnopqrstuvwxyz') for _ in range(random.randint(2, 9)))
         for _ in range(5000)]
for i in range(2000):
    folder = os.path.join(sys.argv[1], 'folder %02d' % (i % 40))
    os.makedirs(folder, exist_ok=True)
    size = random.randint(200, 16000)
    text, n = [], 0
    while n < size:
        w = random.choice(words); text.append(w); n += len(w) + 1
    with open(os.path.join(folder, 'file_%04d.txt' % i), 'w') as f:
        f.write(' '.join(text)[:size])
PY
(cd "$work/small" && zip -q -r "$work/small.zip" .)
mkdir "$work/big"
head -c $((150 * 1024 * 1024)) /dev/urandom | base64 -w 0 >"$work/big/entry.bin" # 200 MiB of text
(cd "$work/big" && zip -q "$work/big.zip" entry.bin)
rm -rf "$work/small" "$work/big"
head -c $((1024 * 1024 * 1024)) /dev/urandom >"$work/src.bin"

# pair <clean-up command> <tool command> -- <our command>: runs the two in
# turn $runs times, each from a clean, synced and settled disk, and prints the
# fastest run of each as "tool_us tool_kb ours_us ours_kb".
pair() {
	local cleanup=$1 tool=() ours=() side us kb tus= tkb= ous= okb=
	shift
	while [ "$1" != -- ]; do tool+=("$1"); shift; done
	shift
	ours=("$@")
	for _ in $(seq "$runs"); do
		for side in tool ours; do
			eval "$cleanup"
			sync
			sleep 1
			if [ $side = tool ]; then
				read -r us kb < <("$prog" measure "${tool[@]}")
				if [ -z "$tus" ] || [ "$us" -lt "$tus" ]; then tus=$us tkb=$kb; fi
			else
				read -r us kb < <("$prog" measure "${ours[@]}")
				if [ -z "$ous" ] || [ "$us" -lt "$ous" ]; then ous=$us okb=$kb; fi
			fi
		done
	done
	echo "$tus $tkb $ous $okb"
}

line() { # <label> <us> <kb>
	awk -v l="$1" -v us="$2" -v kb="$3" 'BEGIN { printf "  %-40s %8.3f s  %8.1f MiB peak\n", l, us / 1e6, kb / 1024 }'
}

compare() { # <title> <tool label> <tool us kb ours us kb>
	local title=$1 tool=$2
	read -r tus tkb ous okb <<<"$3"
	echo "$title"
	line "$tool" "$tus" "$tkb"
	line "ours" "$ous" "$okb"
	awk -v a="$ous" -v b="$tus" -v c="$okb" -v d="$tkb" \
		'BEGIN { printf "  ratio ours/tool: %.2f (time), %.2f (peak memory)\n", a / b, c / d }'
}

out="$work/out"
unzip_bin=$(readlink -f "$(command -v unzip)")
cp_bin=$(readlink -f "$(command -v cp)")
for z in small big; do
	title="(a) zip extraction, 2,000 small files ($(stat -c %s "$work/small.zip") bytes zipped)"
	[ "$z" = big ] && title="(b) zip extraction, one 200 MiB entry ($(stat -c %s "$work/big.zip") bytes zipped)"
	compare "$title" "unzip -q -o ($unzip_bin)" "$(pair "rm -rf '$out'; mkdir '$out'" \
		unzip -q -o "$work/$z.zip" -d "$out" -- "$prog" zip "$work/$z.zip" "$out/")"
done
# Both sides copy from a source in the cache (read again before every run, in
# case other work pushed it out) into a file that does not exist yet.
compare "(c) copy of a 1 GiB file" "cp ($cp_bin)" "$(pair "rm -f '$work/dst.bin'; cat '$work/src.bin' >/dev/null" \
	cp "$work/src.bin" "$work/dst.bin" -- "$prog" copy "$work/src.bin" "$work/dst.bin")"
echo "(peak memory includes the measuring harness's own, about the same for both sides)"
