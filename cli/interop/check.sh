#!/usr/bin/env bash
# CTest: skarnel-cli against PHP's SoapServer (sk-server.php) logs on, prints a tree and search hits
# with the right values. Exit 77 (skipped) without php-cli and php-soap.
set -euo pipefail
cli=${1:?path of skarnel-cli}
here=$(cd "$(dirname "$0")" && pwd)
command -v php > /dev/null && php -m | grep -x soap > /dev/null || { echo "php with the soap extension is missing"; exit 77; }
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
log=$(mktemp)
php -S 127.0.0.1:$port "$here/sk-server.php" > "$log" 2>&1 &
pid=$!
trap 'kill $pid; rm -f "$log"' EXIT
for _ in $(seq 100); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/sk2/sk.wsdl')" 2> /dev/null && break
  sleep 0.1
done
base=http://127.0.0.1:$port/sk2/
export SK_INTEROP_PW=Tulip-42
cli() { "$cli" --url "$base" --domain SKDOM --user anna --password-env SK_INTEROP_PW "$@"; }

cli logon | python3 -c '
import json, sys
r = json.load(sys.stdin)
assert len(r["sessionId"]) == 32, r["sessionId"]
u = r["userData"]
assert (u["ID"], u["username"], u["group"], u["startNode"]) == (101, "anna", [10, 20], 100), u
assert [f["id"] for f in r["settings"]["favorite"]] == [220]
assert list(r) == ["sessionId", "userData", "settings"]'

cli tree 0 | python3 -c '
import json, sys
t = json.load(sys.stdin)
n = t["node"]
assert (n["id"], n["type"], t["pathids"]) == (100, "mainpage", "100"), n
assert [c["id"] for c in n["node"]] == [210, 220]
assert n["node"][0]["label"] == "<p>Sales</p><p>Europe</p>" and n["node"][0]["displayLabel"] == "Sales\nEurope"
assert n["node"][1]["displayLabel"] == "R&D"
assert n["widthratio"] == 0.33333333333333
assert [s["id"] for s in t["style"]] == [1, 2]'

cli tree 210 | python3 -c '
import json, sys
col = json.load(sys.stdin)["node"]["node"][0]
b = col["bullet"]
assert [x["id"] for x in b] == [5001, 5003]
assert b[0]["link"]["label"] == "Price list 2024.pdf" and "link" not in b[1]
assert b[0]["displayLabel"] == "\u25e6 Use the current price list"'

cli search lead both | python3 -c '
import json, sys
h = json.load(sys.stdin)
assert [(x["id"], x["pos"], x["parent"]) for x in h] == [(211, 0, 210), (5003, 1, 211)], h'

set +e
cli tree 999 > /dev/null 2> "$log.err"; rc=$?
grep -q "Unknown node 999" "$log.err" && [ $rc -eq 2 ] || { echo "fault: exit $rc"; cat "$log.err"; exit 1; }
SK_INTEROP_PW=wrong cli logon > /dev/null 2>&1; rc=$?
[ $rc -eq 3 ] || { echo "refused logon: exit $rc"; exit 1; }
rm -f "$log.err"
echo "interop with PHP SoapServer: ok"
