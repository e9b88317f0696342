#!/usr/bin/env bash
# skarnel-cli's peak memory against the size of the reply it decodes: getTree of one process page
# of COLUMNS columns of 20 bullet lines (make-content.py) from the demo server, JSON to a file,
# for a page of 2 columns (the process's own floor) and the sizes given (default: some 6 MB, 24 MB
# and 33 MB, just under the 32 MiB reply cap). Peak resident memory by GNU time, median of RUNS;
# "per reply byte" is the peak above the 2-column page's over the reply's bytes.
#   bench/cli-memory.sh BUILD_DIR [RUNS] [COLUMNS...]        BUILD_DIR: a Release build
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: cli-memory.sh BUILD_DIR [RUNS] [COLUMNS...]}" && pwd)
runs=${2:-5}
shift $(( $# >= 2 ? 2 : 1 ))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(300 1200 1680)
cli=$build/cli/skarnel-cli
server=$build/server/skarnel-demo-server
for f in "$cli" "$server"; do [ -x "$f" ] || { echo "missing $f (build it first)" >&2; exit 1; }; done
grep -qi 'CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt" || echo "warning: $build is not a Release build" >&2

work=$(mktemp -d)
pid=""
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
. "$here/soap-call.sh"
password=bench-pw
hash=$(printf '%s\n' "$password" | "$server" --hash-password)
export SK_BENCH_PW=$password
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Prints "REPLY_BYTES PEAK_KIB" for a page of $1 columns.
measure() {
  python3 "$here/make-content.py" "$1" 20 "$hash" > "$work/content.xml"
  "$server" --listen 127.0.0.1 --port 0 --content "$work/content.xml" > "$work/demo.out" 2>&1 &
  pid=$!
  for _ in $(seq 100); do grep -q '^http' "$work/demo.out" 2>/dev/null && break; sleep 0.1; done
  local base ns bytes
  base=$(grep -m1 -o '^http[^ ]*' "$work/demo.out")
  ns=$(curl -sf "${base}sk.wsdl" | grep -o 'targetNamespace="[^"]*"' | head -1 | cut -d'"' -f2)
  bytes=$(soap_call "$base" "$ns" getTree \
    '<nodeId xsi:type="xsd:int">1</nodeId><recursive xsi:type="xsd:boolean">true</recursive>' | wc -c)
  for _ in $(seq "$runs"); do
    /usr/bin/time -f '%M' -o "$work/peak" "$cli" --url "$base" --domain DEMO --user bench \
      --password-env SK_BENCH_PW tree 0 > "$work/out.json"
    cat "$work/peak"
  done | median | xargs echo "$bytes"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
}

read -r floor_bytes floor_kib < <(measure 2)
printf '%-10s %12s %12s %16s\n' columns "reply MB" "peak MiB" "per reply byte"
printf '%-10s %12.2f %12.1f %16s\n' 2 "$(awk "BEGIN { print $floor_bytes / 1e6 }")" \
  "$(awk "BEGIN { print $floor_kib / 1024 }")" "(floor)"
for c in "${sizes[@]}"; do
  read -r bytes kib < <(measure "$c")
  awk -v c="$c" -v b="$bytes" -v k="$kib" -v f="$floor_kib" \
    'BEGIN { printf "%-10s %12.2f %12.1f %16.2f\n", c, b / 1e6, k / 1024, (k - f) * 1024 / b }'
done
