#!/usr/bin/env bash
# orvclockd against nginx serving the files that `orvclockd publish` wrote, on the routes every
# clock polls (the sync page, the status file, httpctrl.cfg), the way clocks ask: a new
# connection for every request, many clocks at once. ab runs the same load against each on
# loopback, twice in turn (the better run counts, so a busy moment of the machine weighs less),
# and the rates are printed side by side with their ratio.
#   scripts/bench_server.sh [ORVCLOCKD] [SECONDS]
# nginx runs in the foreground from a temporary prefix with its own configuration; both
# servers and the folder are removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
orvclockd=${1:-build/bench/bin/orvclockd}
seconds=${2:-4}
concurrency=100
target=0.8

scripts/setup-debian.sh  # nginx and ab (apache2-utils) come with the test packages
nginx=$(PATH=$PATH:/usr/sbin command -v nginx)

work=$(mktemp -d)
chmod 755 "$work"  # nginx's workers may run as another user
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A loopback port nothing answers on.
free_port() {
  local port
  for port in $(seq "$1" $(($1 + 200))); do
    (echo >"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return; }
  done
  echo "bench_server: no free port from $1" >&2
  exit 1
}

# orvclockd with the demo set on a free port; its first line names the address.
"$orvclockd" demo --dir "$work/demo" --port 0 >"$work/orvclockd.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  grep -q "listening on" "$work/orvclockd.out" 2>/dev/null && break
  sleep 0.1
done
orv_url=$(sed -n 's/^orvclockd listening on //p' "$work/orvclockd.out" | head -1)
[ -n "$orv_url" ] || { echo "bench_server: orvclockd did not start" >&2; cat "$work/orvclockd.out" >&2; exit 1; }

# Published for orvclockd's own address, so nginx serves exactly the bytes orvclockd answers.
"$orvclockd" --db "$work/demo/orvclockd.db" publish --dir "$work/www" \
  --base-url "$orv_url" --update-user demo --update-pass demo >/dev/null
cfg=$(cd "$work/www" && ls cfg/httpctrl.cfg.*)

nginx_port=$(free_port 18480)
mkdir -p "$work/nginx/logs"
cat >"$work/nginx/nginx.conf" <<CONF
daemon off;
worker_processes auto;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log warn;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  sendfile on;
  types {}
  default_type "text/plain; charset=Shift_JIS";
  server {
    listen 127.0.0.1:$nginx_port backlog=4096;
    root $work/www;
    add_header Cache-Control "public, max-age=5, stale-while-revalidate=30, stale-if-error=86400";
    location = /sync.html { default_type "text/html; charset=Shift_JIS";
      add_header Cache-Control "public, max-age=5, stale-while-revalidate=30, stale-if-error=86400"; }
  }
}
CONF
"$nginx" -p "$work/nginx" -e "$work/nginx/logs/error.log" -c "$work/nginx/nginx.conf" &
pids+=($!)
for _ in $(seq 100); do
  (echo >"/dev/tcp/127.0.0.1/$nginx_port") 2>/dev/null && break
  sleep 0.1
done
nginx_url="http://127.0.0.1:$nginx_port"

for path in sync.html "$cfg"; do
  cmp -s <(curl -s "$orv_url/$path") <(curl -s "$nginx_url/$path") ||
    { echo "bench_server: nginx does not serve the bytes orvclockd answers at /$path" >&2; exit 1; }
done

# Requests per second of one ab run (new connection per request), and its failures.
run() {
  ab -q -r -c "$concurrency" -t "$seconds" -n 10000000 "$1" >"$work/ab.out" 2>&1 || true
  local rate failed non2xx
  rate=$(awk '/^Requests per second:/ {print $4}' "$work/ab.out")
  failed=$(awk '/^Failed requests:/ {print $3}' "$work/ab.out")
  non2xx=$(awk '/^Non-2xx responses:/ {print $3}' "$work/ab.out")
  echo "${rate:-0} $((${failed:-0} + ${non2xx:-0}))"
}

echo "new connection per request: ab, $concurrency concurrent, ${seconds} s a run, best of 2"
printf '  %-32s %12s %12s %7s  %s\n' route "orvclockd/s" "nginx/s" ratio "failed (orvclockd, nginx)"
verdict=met
for path in sync.html status.txt "$cfg"; do
  best_orv=0 best_ngx=0 fail_orv=0 fail_ngx=0
  for _ in 1 2; do
    read -r rate failed < <(run "$orv_url/$path")
    fail_orv=$((fail_orv + failed))
    best_orv=$(awk -v a="$rate" -v b="$best_orv" 'BEGIN { print (a > b) ? a : b }')
    read -r rate failed < <(run "$nginx_url/$path")
    fail_ngx=$((fail_ngx + failed))
    best_ngx=$(awk -v a="$rate" -v b="$best_ngx" 'BEGIN { print (a > b) ? a : b }')
  done
  ratio=$(awk -v a="$best_orv" -v b="$best_ngx" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }')
  awk -v r="$ratio" -v t="$target" 'BEGIN { exit !(r < t) }' && verdict="NOT met"
  printf '  %-32s %12.0f %12.0f %7s  %s, %s\n' "/$path" "$best_orv" "$best_ngx" "$ratio" "$fail_orv" "$fail_ngx"
done
echo "  target: orvclockd at least $target of nginx's rate on each route ($verdict)"
