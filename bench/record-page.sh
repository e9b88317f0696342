#!/usr/bin/env bash
# Records the getTree reply of the page benchmark's big process page (node 2 of
# make-page-content.py: 200 columns of 50 bullet lines by default) as the demo server sends it, for
# bench_soap_decode (SKARNEL_BENCH_REPLY=OUT).
#   bench/record-page.sh BUILD_DIR OUT [COLUMNS] [BULLETS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: record-page.sh BUILD_DIR OUT [COLUMNS] [BULLETS]}" && pwd)
out=${2:?usage: record-page.sh BUILD_DIR OUT [COLUMNS] [BULLETS]}
server=$build/server/skarnel-demo-server
[ -x "$server" ] || { echo "missing $server (build it first)" >&2; exit 1; }

work=$(mktemp -d)
pid=""
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
python3 "$here/make-page-content.py" "$work/content.xml" "${3:-200}" "${4:-50}"
"$server" --listen 127.0.0.1 --port 0 --content "$work/content.xml" > "$work/demo.out" 2>&1 &
pid=$!
for _ in $(seq 100); do grep -q '^http' "$work/demo.out" 2>/dev/null && break; sleep 0.1; done
demo=$(grep -m1 -o '^http[^ ]*' "$work/demo.out")
ns=$(curl -sf "${demo}sk.wsdl" | grep -o 'targetNamespace="[^"]*"' | head -1 | cut -d'"' -f2)
. "$here/soap-call.sh"
soap() { soap_call "$demo" "$ns" "$@"; }
# The demo account of the content (DEMO / demo / demo); the server keeps the session.
soap logon '<domain xsi:type="xsd:string">DEMO</domain><username xsi:type="xsd:string">demo</username><password xsi:type="xsd:string">demo</password>' > /dev/null
soap getTree '<nodeId xsi:type="xsd:int">2</nodeId><recursive xsi:type="xsd:boolean">true</recursive>' > "$out"
echo "$out: $(wc -c < "$out") bytes of getTree reply"
