#!/usr/bin/env bash
# Builds the installer and runs its engine end to end, as the update wizard
# will: generates a sample release, serves it from two nginx servers on
# 127.0.0.1, and installs it into a folder with the engine driver (server
# list, file directory, checksum pass, file choice, folders, download from
# both servers, unpack, verify, write). Then modifies the copy and updates it.
#
#   tools/demo_engine.sh [FOLDER]      (default: ./demo-install/)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
dest=$(realpath -m "${1:-demo-install}")
build=$root/build/demo
work=$(mktemp -d "${TMPDIR:-/tmp}/aviorel-demo-XXXXXX")
pids=()
cleanup() {
	for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
	wait 2>/dev/null || true
	rm -rf "$work"
}
trap cleanup EXIT

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DAVIOREL_TESTS=OFF -DAVIOREL_BENCH=OFF >/dev/null
cmake --build "$build" --target engine_driver aviorel_installer >/dev/null

echo "== Generating a sample release (200 files, about 20 MB)"
python3 "$root/tools/make_release.py" "$work/release" --files 200 --total-mb 20

serve() { # <port>
	local d=$work/nginx-$1
	mkdir -p "$d"
	cat >"$d/nginx.conf" <<CONF
pid $d/nginx.pid;
error_log $d/error.log;
events { worker_connections 64; }
http {
    access_log off;
    client_body_temp_path $d/body; proxy_temp_path $d/proxy; fastcgi_temp_path $d/fastcgi;
    uwsgi_temp_path $d/uwsgi; scgi_temp_path $d/scgi;
    server { listen 127.0.0.1:$1; root $work/release/www; }
}
CONF
	nginx -p "$d" -c "$d/nginx.conf" -g 'daemon off; master_process off;' &
	pids+=($!)
}
port1=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
port2=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
serve "$port1"
serve "$port2"
sleep 0.5

export XDG_CONFIG_HOME=$work/config
drive() {
	"$build/engine_driver" --dest="$dest/" --log_path="$work/installer-log.txt" --answer=overwrite \
		--lookup_host="127.0.0.1:$port1" --server="127.0.0.1:$port1/" --add_server="127.0.0.1:$port2/" |
		grep -E "^(result|Insert)" || true
}

echo "== Installing into $dest from two servers on 127.0.0.1:$port1 and 127.0.0.1:$port2"
drive
echo "== Damaging the copy (one file changed, one deleted), then updating it"
files=()
while IFS= read -r -d '' f; do files+=("$f"); done < <(find "$dest/Resources" -type f -print0)
echo "changed" >"${files[0]}"
rm -f "${files[-1]}"
drive
echo "== The installed copy in $dest holds $(find "$dest" -type f | wc -l) files"
