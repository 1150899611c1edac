#!/usr/bin/env bash
# Shared by the benchmarks that post to a TLS server: starts nginx on loopback with a generated
# certificate answering every path with one fixed reply, runs bench-<name> against it, and stops
# nginx again. It builds bench-<name> first (bench/common/build.sh) and installs nothing:
# nginx must be installed (Debian: nginx-light). nginx stops by itself after 10 minutes should this
# script be killed; its folder is removed on every exit.
#   bench/common/with_nginx.sh <name> <reply body> [build-dir]     (default build dir: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
name=$1
reply=$2
build=${3:-build}
bin="$build/bench/bench-$name"
bench/common/build.sh "$build" "bench-$name"
[[ -x "$bin" ]] || { echo "build bench-$name first ($bin)" >&2; exit 1; }
[[ -x /usr/sbin/nginx ]] || { echo "nginx is needed: apt-get install nginx-light" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kx-bench-$name-XXXXXX")
nginx_pid=""
cleanup() {
    if [[ -n "$nginx_pid" ]]; then
        kill "$nginx_pid" 2>/dev/null || true
        wait "$nginx_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

/usr/bin/python3 testing/peers/make_test_certs.py "$work/certs" >/dev/null
port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$work/body" "$work/proxy" "$work/fastcgi" "$work/uwsgi" "$work/scgi"
cat >"$work/nginx.conf" <<CONF
worker_processes 4;
pid $work/nginx.pid;
error_log $work/error.log warn;
events { worker_connections 1024; }
http {
    access_log off;
    client_body_temp_path $work/body;
    proxy_temp_path $work/proxy;
    fastcgi_temp_path $work/fastcgi;
    uwsgi_temp_path $work/uwsgi;
    scgi_temp_path $work/scgi;
    keepalive_requests 100000;
    server {
        listen 127.0.0.1:$port ssl;
        ssl_certificate $work/certs/localhost.pem;
        ssl_certificate_key $work/certs/localhost.key;
        location / {
            default_type text/plain;
            return 200 "$reply";
        }
    }
}
CONF
timeout 600 /usr/sbin/nginx -p "$work" -c "$work/nginx.conf" -g 'daemon off; master_process on;' &
nginx_pid=$!
for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
done

KX_BENCH_BASE_URL="https://localhost:$port" KX_BENCH_CA="$work/certs/ca.pem" "$bin"
