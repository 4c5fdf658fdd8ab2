#!/usr/bin/env bash
# A remote folder of many files (FERRIX_BENCH_FILES, default 100,000) on
# vsftpd over loopback: Ferrix fetches, decodes and orders it into the pane
# model (ferrix_remote_listing_driver); curl and lftp list the same folder.
# Each runs several times (FERRIX_BENCH_RUNS, default 5); prints the median
# wall time, CPU seconds and peak RSS of each, and Ferrix's ratios.
# Goals: Ferrix within 1.5 x curl's time and under 100 MB peak.
#
# Needs root (vsftpd logs on a system user, made here when missing, the same
# one the test fixture uses; see vsftpd_fixture.sh). Usage:
# bench/remote_listing_vs_curl.sh [driver] (default:
# build-bench/bench/ferrix_remote_listing_driver, built here when missing).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs=${FERRIX_BENCH_RUNS:-5}
files=${FERRIX_BENCH_FILES:-100000}
source "$root/bench/vsftpd_fixture.sh"
# shellcheck source=bench/measure.sh
source "$root/bench/measure.sh"

vsftpd_requirements vsftpd curl lftp time

driver=${1:-}
if [ -z "$driver" ]; then
  cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DFERRIX_BUILD_TESTS=OFF >/dev/null
  cmake --build "$root/build-bench" -j "${FERRIX_JOBS:-2}" --target ferrix_remote_listing_driver \
    >/dev/null
  driver="$root/build-bench/bench/ferrix_remote_listing_driver"
fi

vsftpd_scratch_folder
mkdir -p "$work/served/many"
chmod 0755 "$work/served" "$work/served/many"
# Names of several lengths and kinds, sizes that vary, a few folders.
/usr/bin/python3 - "$work/served/many" "$files" <<'PY'
import os, sys
folder, count = sys.argv[1], int(sys.argv[2])
extensions = (".txt", ".bin", ".tar.gz", "", ".JPG")
for i in range(count):
    if i % 1000 == 0:
        os.mkdir(os.path.join(folder, "folder_%06d" % i))
        continue
    name = "file_%06d_%s%s" % (i, "x" * (i % 23), extensions[i % len(extensions)])
    with open(os.path.join(folder, name), "wb") as f:
        f.truncate((i * 7919) % 100000)
PY

vsftpd_start NO

folder="$work/served/many"
url="ftp://$user:$password@127.0.0.1:$port"


# bench NAME: runs the command held in the array "command" $runs times; each
# run must list every entry (checked by "count", a command reading out.txt).
bench() {
  local name=$1 i line lines=() listed
  for ((i = 1; i <= runs; i++)); do
    line=$(measure "${command[@]}")
    listed=$($count <"$work/out.txt")
    if [ "$listed" -ne "$files" ]; then
      echo "$name listed $listed entries, not $files" >&2
      exit 1
    fi
    lines+=("$line")
  done
  read -r wall cpu rss <<<"$(medians "${lines[@]}")"
  printf '%-8s %7d entries  %8.3f s  %7.3f s CPU  %8d KiB peak RSS\n' "$name" "$files" "$wall" \
    "$cpu" "$rss"
  eval "${name}_result=\"$wall $cpu $rss\""
}

echo "== $runs runs each, medians; $files entries under $base; vsftpd on 127.0.0.1:$port"
command=("$driver" 127.0.0.1 "$port" "$user" "$password" "$folder")
count_driver() { awk '{ print $1 }'; }
count_lines() { grep -c -v '^total ' || true; }
count=count_driver
bench ferrix
command=(curl -s -S "$url$folder/")
count=count_lines
bench curl
command=(lftp -c "set cmd:interactive false; open -u $user,$password -p $port 127.0.0.1; cls -l $folder/")
bench lftp

read -r fw fc fr <<<"$ferrix_result"
for other in curl lftp; do
  eval "read -r ow oc or <<<\"\$${other}_result\""
  awk -v o="$other" -v fw="$fw" -v fr="$fr" -v ow="$ow" -v or="$or" 'BEGIN {
    printf "Ferrix/%-4s time %.2f x (goal <= 1.5 x curl), peak RSS %.2f x; Ferrix peak %.1f MB (goal < 100)\n",
      o, fw / ow, fr / or, fr * 1024 / 1e6 }'
done
