#!/usr/bin/env bash
# Throughput of ferrix's unattended transfers against curl and lftp, all
# talking to vsftpd on loopback: a download of a 1 GiB file and an upload of
# a 256 MiB file, each client run several times (FERRIX_BENCH_RUNS, default
# 5) with the clients taking turns. Prints the median wall time, throughput,
# CPU seconds (user + sys) and peak RSS of each client, and each one's ratios
# to curl. Goals for Ferrix: download throughput at least 1.1 x the faster of
# curl and lftp, upload at least 1.0 x curl, CPU per byte no more than curl's,
# peak RSS no more than 1.3 x curl's.
#
# FERRIX_BENCH_TLS=1 runs both over explicit TLS (vsftpd requiring TLS with
# session reuse, a self-signed certificate made here that both clients are
# told to trust: Ferrix through CERTSHA256, curl through --cacert and
# --ssl-reqd); bench/tls_transfer_vs_curl.sh does that.
#
# Needs root (vsftpd logs on a system user, made here when missing, the same
# one the test fixture uses; see vsftpd_fixture.sh). Files live under
# /dev/shm when it exists, so the disk does not decide the figures. Usage:
# bench/transfer_vs_curl.sh [ferrix] (default: build-bench/shell/ferrix, the
# Release build of scripts/bench.sh, built here when missing).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs=${FERRIX_BENCH_RUNS:-5}
download_mib=${FERRIX_BENCH_DOWNLOAD_MIB:-1024}
upload_mib=${FERRIX_BENCH_UPLOAD_MIB:-256}
source "$root/bench/vsftpd_fixture.sh"
# shellcheck source=bench/measure.sh
source "$root/bench/measure.sh"

vsftpd_requirements vsftpd curl lftp time

program=${1:-}
if [ -z "$program" ]; then
  cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DFERRIX_BUILD_TESTS=OFF >/dev/null
  cmake --build "$root/build-bench" -j "${FERRIX_JOBS:-2}" --target ferrix >/dev/null
  program="$root/build-bench/shell/ferrix"
fi

program=$(realpath "$program")
vsftpd_scratch_folder
mkdir -p "$work/served" "$work/local"
chmod 0777 "$work/served"
head -c $((download_mib << 20)) /dev/urandom >"$work/served/big.bin"
head -c $((upload_mib << 20)) /dev/urandom >"$work/upload.bin"
chmod 0644 "$work/served/big.bin" "$work/upload.bin"

site_tls=""
curl_tls=""
lftp_tls=""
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
  curl_tls="--ssl-reqd --cacert $work/server.pem"
  lftp_tls="set ftp:ssl-force true; set ftp:ssl-protect-data true; set ssl:ca-file $work/server.pem;"
fi
vsftpd_start YES

# Ferrix takes the port from the profile named with -p; the host argument is
# no site section, so user and password come from -u and -w.
# FERRIX_BENCH_SETTINGS adds lines to the program settings, e.g. "SBP=4096".
printf '[bench]\nHOST=127.0.0.1\nPORT=%s\nRETRIES=1\n%s\n[_config_]\ndolog=0\n%s\n' "$port" \
  "$site_tls" "${FERRIX_BENCH_SETTINGS:-}" >"$work/FERRIX.INI"
ferrix="$program -i $work/FERRIX.INI -p bench -u $user -w $password -quiet -binary"
url="ftp://$user:$password@127.0.0.1:$port"
lftp_open="set cmd:interactive false; $lftp_tls set xfer:clobber on; open -u $user,$password -p $port 127.0.0.1"

# check_run TOOL: the transfer must have delivered every byte; the result
# goes, so that every run writes a new file.
check_run() {
  cmp -s "$result" "$expected" || { echo "$1 delivered different bytes" >&2; exit 1; }
  rm -f "$result"
}

# report CASE MIB TOOL...: one line per tool and its rows of the summary.
report() {
  local case=$1 mib=$2 tool wall cpu rss cw cc cr
  shift 2
  read -r cw cc cr <<<"$(medians_of curl)"
  for tool in "$@"; do
    read -r wall cpu rss <<<"$(medians_of "$tool")"
    awk -v t="$tool" -v c="$case" -v m="$mib" -v w="$wall" -v u="$cpu" -v r="$rss" \
      -v cw="$cw" -v cc="$cc" -v cr="$cr" 'BEGIN {
      printf "%-7s %-8s %5d MiB %8.3f s %8.1f MiB/s (%.2f x curl)  %7.3f s CPU (%.2f x)  %7d KiB peak RSS (%.2f x)\n",
        t, c, m, w, m / w, cw / w, u, (cc > 0 ? u / cc : 0), r, r / cr }'
    summary_row "$tool" "$case $mib MiB: throughput" \
      "$(awk -v m="$mib" -v w="$wall" 'BEGIN { printf "%.1f MiB/s", m / w }')" \
      "$(awk -v w="$wall" -v cw="$cw" 'BEGIN { printf "%.2f", cw / w }')"
    summary_row "$tool" "$case $mib MiB: CPU" "$cpu s" \
      "$(awk -v u="$cpu" -v cc="$cc" 'BEGIN { printf "%.2f", (cc > 0 ? u / cc : 0) }')"
    summary_row "$tool" "$case $mib MiB: peak RSS" "$rss KiB" \
      "$(awk -v r="$rss" -v cr="$cr" 'BEGIN { printf "%.2f", r / cr }')"
  done
}

cd "$work"
echo "== $runs runs each, taking turns, medians; files under $base; vsftpd on 127.0.0.1:$port"
expected="$work/served/big.bin"
result="$work/local/big.bin"
remote="${work#/}/served/big.bin"
compare ferrix "$ferrix 127.0.0.1:$expected local:$work/local/" \
  curl "curl -s -S $curl_tls -o $result $url/$remote" \
  lftp "lftp -c '$lftp_open; get /$remote -o $result'"
report download "$download_mib" ferrix curl lftp

expected="$work/upload.bin"
result="$work/served/upload.bin"
compare ferrix "$ferrix local:$expected 127.0.0.1:$work/served/" \
  curl "curl -s -S $curl_tls -T $expected $url/${work#/}/served/" \
  lftp "lftp -c '$lftp_open; put $expected -o $result'"
report upload "$upload_mib" ferrix curl lftp
