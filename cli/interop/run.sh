#!/usr/bin/env bash
# Runs skarnel-cli against PHP's SoapServer (sk-server.php) and shows what it prints.
# Usage: cli/interop/run.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cli=${1:?build dir}/cli/skarnel-cli
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
php -S 127.0.0.1:$port "$here/sk-server.php" > /tmp/sk-php-$port.log 2>&1 &
pid=$!
trap 'kill $pid' EXIT
for _ in $(seq 50); do curl -sf "http://127.0.0.1:$port/sk2/sk.wsdl" > /dev/null && break; sleep 0.1; done
base=http://127.0.0.1:$port/sk2/
export SK_PW=Tulip-42
run() { echo "\$ skarnel-cli $*"; set +e; "$cli" --url "$base" --domain SKDOM --user anna --password-env SK_PW "$@"; echo "(exit $?)"; set -e; }
run logon
run tree 0
run tree 210
run search lead both
run favorites
run filelink 7001 "Price list 2024.pdf"
run call getUser 101
run tree 999
SK_PW=wrong run logon
