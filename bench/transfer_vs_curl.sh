#!/usr/bin/env bash
# Throughput of ferrixgui's unattended transfers against curl, both talking
# to vsftpd on loopback: a download of a 1 GiB file and an upload of a
# 256 MiB file, each run several times (FERRIX_BENCH_RUNS, default 3). Prints
# the median wall time, throughput, CPU seconds (user + sys) and peak RSS of
# each client, and Ferrix's ratios to curl.
#
# FERRIX_BENCH_TLS=1 runs both over explicit TLS (vsftpd requiring TLS with
# session reuse, a self-signed certificate made here that both clients are
# told to trust: Ferrix through CERTSHA256, curl through --cacert and
# --ssl-reqd); bench/tls_transfer_vs_curl.sh does that.
#
# Needs root (vsftpd logs on a system user, made here when missing, the same
# one the test fixture uses; see vsftpd_fixture.sh). Files live under
# /dev/shm when it exists, so the disk does not decide the figures. Usage:
# bench/transfer_vs_curl.sh [ferrixgui] (default: build-bench/shell/ferrixgui,
# the Release build of scripts/bench.sh, built here when missing).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs=${FERRIX_BENCH_RUNS:-3}
download_mib=${FERRIX_BENCH_DOWNLOAD_MIB:-1024}
upload_mib=${FERRIX_BENCH_UPLOAD_MIB:-256}
source "$root/bench/vsftpd_fixture.sh"
# shellcheck source=bench/measure.sh
source "$root/bench/measure.sh"

vsftpd_requirements vsftpd curl time

ferrixgui=${1:-}
if [ -z "$ferrixgui" ]; then
  cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DFERRIX_BUILD_TESTS=OFF >/dev/null
  cmake --build "$root/build-bench" -j "${FERRIX_JOBS:-2}" --target ferrixgui >/dev/null
  ferrixgui="$root/build-bench/shell/ferrixgui"
fi

vsftpd_scratch_folder
mkdir -p "$work/served" "$work/local"
chmod 0777 "$work/served"
head -c $((download_mib << 20)) /dev/urandom >"$work/served/big.bin"
head -c $((upload_mib << 20)) /dev/urandom >"$work/upload.bin"
chmod 0644 "$work/served/big.bin" "$work/upload.bin"

site_tls=""
curl_tls=()
if [ "${FERRIX_BENCH_TLS:-0}" = 1 ]; then
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
    -subj /CN=localhost -addext subjectAltName=DNS:localhost,IP:127.0.0.1 \
    -keyout "$work/server.key" -out "$work/server.pem" 2>/dev/null
  fingerprint=$(openssl x509 -noout -fingerprint -sha256 -in "$work/server.pem" | cut -d= -f2)
  vsftpd_extra_conf="ssl_enable=YES
ssl_ciphers=HIGH
require_ssl_reuse=YES
force_local_logins_ssl=YES
force_local_data_ssl=YES
rsa_cert_file=$work/server.pem
rsa_private_key_file=$work/server.key"
  site_tls="TLS=2
CERTSHA256=$fingerprint"
  curl_tls=(--ssl-reqd --cacert "$work/server.pem")
fi
vsftpd_start YES

# Ferrix takes the port from the profile named with -p; the host argument is
# no site section, so user and password come from -u and -w.
# FERRIX_BENCH_SETTINGS adds lines to the program settings, e.g. "SBP=4096".
printf '[bench]\nHOST=127.0.0.1\nPORT=%s\nRETRIES=1\n%s\n[_config_]\ndolog=0\n%s\n' "$port" \
  "$site_tls" "${FERRIX_BENCH_SETTINGS:-}" >"$work/FERRIX.INI"
ferrix=("$ferrixgui" -i "$work/FERRIX.INI" -p bench -u "$user" -w "$password" -quiet -binary)
url="ftp://$user:$password@127.0.0.1:$port"


# check_same FILE EXPECTED: the transfer must have delivered every byte.
check_same() {
  cmp -s "$1" "$2" || { echo "transfer of $2 delivered different bytes" >&2; exit 1; }
}

# bench NAME MIB: runs the command held in the array "command" $runs times,
# checking and removing the result file after each, and sets the medians.
bench() {
  local name=$1 mib=$2 i line lines=()
  for ((i = 1; i <= runs; i++)); do
    line=$(measure "${command[@]}")
    check_same "$result" "$expected"
    rm -f "$result"
    lines+=("$line")
  done
  read -r wall cpu rss <<<"$(medians "${lines[@]}")"
  printf '%-18s %6d MiB  %8.3f s  %8.1f MiB/s  %7.3f s CPU  %8d KiB peak RSS\n' \
    "$name" "$mib" "$wall" "$(awk -v m="$mib" -v w="$wall" 'BEGIN { print m / w }')" "$cpu" "$rss"
  eval "${name//[^a-z]/_}=\"$wall $cpu $rss\""
}

cd "$work"
echo "== $runs runs each, medians; files under $base; vsftpd on 127.0.0.1:$port"
expected="$work/served/big.bin"
result="$work/local/big.bin"
command=("${ferrix[@]}" "127.0.0.1:$work/served/big.bin" "local:$work/local/")
bench ferrix-download "$download_mib"
command=(curl -s -S "${curl_tls[@]}" -o "$result" "$url/${work#/}/served/big.bin")
bench curl-download "$download_mib"

expected="$work/upload.bin"
result="$work/served/upload.bin"
command=("${ferrix[@]}" "local:$work/upload.bin" "127.0.0.1:$work/served/")
bench ferrix-upload "$upload_mib"
command=(curl -s -S "${curl_tls[@]}" -T "$expected" "$url/${work#/}/served/")
bench curl-upload "$upload_mib"

# ratio LABEL FERRIX CURL: throughput ratio is curl's time over Ferrix's.
ratios() {
  read -r fw fc fr <<<"$2"
  read -r cw cc cr <<<"$3"
  awk -v l="$1" -v fw="$fw" -v fc="$fc" -v fr="$fr" -v cw="$cw" -v cc="$cc" -v cr="$cr" 'BEGIN {
    printf "%-9s Ferrix/curl: throughput %.2f x (goal >= 0.9), CPU per byte %.2f x (goal <= 1.2), peak RSS %.2f x\n",
      l, cw / fw, (cc > 0 ? fc / cc : 0), fr / cr }'
}
ratios download "$ferrix_download" "$curl_download"
ratios upload "$ferrix_upload" "$curl_upload"
