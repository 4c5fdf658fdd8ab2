#!/usr/bin/env bash
# A remote folder of many files (FERRIX_BENCH_FILES, default 100,000) on
# vsftpd over loopback: Ferrix fetches, decodes and orders it into the pane
# model (ferrix_remote_listing_driver); curl and lftp list the same folder.
# Each runs several times (FERRIX_BENCH_RUNS, default 5); prints the median
# wall time, CPU seconds and peak RSS of each, and Ferrix's ratios.
# Goals: Ferrix within 1.2 x curl's time (the bare LIST) and at most 50 MB
# peak. The tools take turns, so a change in the machine's load falls on all
# of them alike.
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


# check_run NAME: the run must have listed every entry.
check_run() {
  local listed
  if [ "$1" = ferrix ]; then
    listed=$(awk '{ print $1 }' "$work/out.txt")
  else
    listed=$(grep -c -v '^total ' "$work/out.txt" || true)
  fi
  if [ "$listed" -ne "$files" ]; then
    echo "$1 listed $listed entries, not $files" >&2
    exit 1
  fi
}

echo "== $runs runs each, taking turns, medians; $files entries under $base; vsftpd on 127.0.0.1:$port"
compare ferrix "$driver 127.0.0.1 $port $user $password $folder" \
  curl "curl -s -S $url$folder/" \
  lftp "lftp -c 'set cmd:interactive false; open -u $user,$password -p $port 127.0.0.1; cls -l $folder/'"

read -r cw _ cr <<<"$(medians_of curl)"
for tool in ferrix curl lftp; do
  read -r wall cpu rss <<<"$(medians_of "$tool")"
  awk -v t="$tool" -v n="$files" -v w="$wall" -v u="$cpu" -v r="$rss" -v cw="$cw" -v cr="$cr" 'BEGIN {
    printf "%-7s %7d entries %8.3f s (%.2f x curl)  %7.3f s CPU  %7d KiB = %.1f MB peak RSS (%.2f x curl)\n",
      t, n, w, w / cw, u, r, r * 1024 / 1e6, r / cr }'
  summary_row "$tool" "listing of $files entries: time" "$wall s" \
    "$(awk -v w="$wall" -v cw="$cw" 'BEGIN { printf "%.2f", w / cw }')"
  summary_row "$tool" "listing of $files entries: peak RSS" \
    "$(awk -v r="$rss" 'BEGIN { printf "%.1f MB", r * 1024 / 1e6 }')" \
    "$(awk -v r="$rss" -v cr="$cr" 'BEGIN { printf "%.2f", r / cr }')"
done
echo "goals for ferrix: at most 1.2 x curl's time, at most 50 MB peak"
