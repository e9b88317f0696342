#!/usr/bin/env bash
# skarnel-cli against PHP's SoapClient, end to end, on the same canned server: start, WSDL, logon,
# getTree of one large process page (300 columns of 20 bullet lines), JSON to a file, logoff. The runs
# alternate (A B A B ...); the medians of wall time and peak memory are printed, then the
# in-process decode figures (bench_soap_decode, and PHP's decode where php-soap is installed).
#   bench/end-to-end.sh BUILD_DIR [RUNS]        BUILD_DIR: a Release build
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: end-to-end.sh BUILD_DIR [RUNS]}" && pwd)
runs=${2:-9}
cli=$build/cli/skarnel-cli
server=$build/server/skarnel-demo-server
for f in "$cli" "$server"; do [ -x "$f" ] || { echo "missing $f (build it first)" >&2; exit 1; }; done
grep -qi 'CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt" || echo "warning: $build is not a Release build" >&2

work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT

# The page, served once by the demo server and recorded.
password=bench-pw
hash=$(printf '%s\n' "$password" | "$server" --hash-password)
python3 "$here/make-content.py" 300 20 "$hash" > "$work/content.xml"
"$server" --listen 127.0.0.1 --port 0 --content "$work/content.xml" > "$work/demo.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q '^http' "$work/demo.out" 2>/dev/null && break; sleep 0.1; done
demo=$(grep -m1 -o '^http[^ ]*' "$work/demo.out")
mkdir "$work/canned"
curl -sf "${demo}sk.wsdl" -o "$work/canned/sk.wsdl"
ns=$(grep -o 'targetNamespace="[^"]*"' "$work/canned/sk.wsdl" | head -1 | cut -d'"' -f2)
. "$here/soap-call.sh"
soap() { soap_call "$demo" "$ns" "$@"; }
soap logon "<domain xsi:type=\"xsd:string\">DEMO</domain><username xsi:type=\"xsd:string\">bench</username><password xsi:type=\"xsd:string\">$password</password>" > "$work/canned/logon.xml"
soap getTree '<nodeId xsi:type="xsd:int">1</nodeId><recursive xsi:type="xsd:boolean">true</recursive>' > "$work/canned/getTree.xml"
session=$(grep -o '<sessionId[^>]*>[^<]*' "$work/canned/logon.xml" | sed 's/.*>//')
soap logoff "<sessionId xsi:type=\"xsd:string\">$session</sessionId>" > "$work/canned/logoff.xml"
kill "${pids[0]}"

python3 "$here/canned-server.py" "$work/canned" > "$work/canned.port" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/canned.port" ] && break; sleep 0.1; done
base="http://127.0.0.1:$(cat "$work/canned.port")/sk2/"
echo "page: $(wc -c < "$work/canned/getTree.xml") bytes of getTree reply; $runs runs each, alternating"

export SK_BENCH_PW=$password
cli_cmd=("$cli" --url "$base" --domain DEMO --user bench --password-env SK_BENCH_PW tree 0)
php_cmd=(php "$here/php-client.php" "$base" DEMO bench "$password")
have_php=0
php -r 'exit(class_exists("SoapClient") ? 0 : 1);' 2>/dev/null && have_php=1
[ $have_php = 1 ] || echo "php-soap is not installed: PHP's SoapClient is left out"

measure() { # NAME COMMAND...: appends "wall_s peak_kb" to $work/NAME; the output goes to $work/NAME.json
  local name=$1
  shift
  /usr/bin/time -f '%e %M' -o "$work/$name.one" "$@" > "$work/$name.json"
  cat "$work/$name.one" >> "$work/$name"
}
"${cli_cmd[@]}" > /dev/null # warm-up
[ $have_php = 1 ] && "${php_cmd[@]}" > /dev/null
for _ in $(seq "$runs"); do
  measure cli "${cli_cmd[@]}"
  [ $have_php = 1 ] && measure php "${php_cmd[@]}"
done
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
row() { # NAME LABEL
  local wall mem
  wall=$(cut -d' ' -f1 "$work/$1" | median)
  mem=$(cut -d' ' -f2 "$work/$1" | median)
  awk -v l="$2" -v w="$wall" -v m="$mem" -v b="$(wc -c < "$work/$1.json")" \
    'BEGIN { printf "%-22s %6.2f s %8.1f MiB %10d bytes of JSON\n", l, w, m / 1024, b }'
}
echo "end to end (medians)     wall     peak memory"
row cli "skarnel-cli"
if [ $have_php = 1 ]; then
  row php "PHP SoapClient"
  paste -d' ' <(cut -d' ' -f1 "$work/cli") <(cut -d' ' -f1 "$work/php") | awk '{ print $1 / $2 }' | median \
    | xargs printf 'wall time skarnel-cli / PHP, median of the pairs: %.2f\n'
  paste -d' ' <(cut -d' ' -f2 "$work/cli") <(cut -d' ' -f2 "$work/php") | awk '{ print $1 / $2 }' | median \
    | xargs printf 'peak memory skarnel-cli / PHP, median of the pairs: %.2f\n'
fi
echo
echo "decode in-process"
if [ -x "$build/bench/bench_soap_decode" ]; then
  SKARNEL_BENCH_REPLY="$work/canned/getTree.xml" "$build/bench/bench_soap_decode" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true 2>/dev/null | awk '/_median/ { print }'
fi
[ $have_php = 1 ] && php "$here/php-decode.php" "$work/canned/sk.wsdl" "$work/canned/getTree.xml" 9
exit 0
