#!/usr/bin/env bash
# Runs the built demo against the test game server: starts tests/peer/gameserver.py with its request catalogue
# and the demo's server script on a free loopback port, runs qnbe-demo against it, and stops the server by its pid.
#
#   tools/demo/run-demo.sh [--server-script <json>] [--expect-failure <text>] <qnbe-demo> [python] [demo arguments]
#
# The record file goes into a folder of this run (removed at the end) unless the demo arguments name one with
# --records. Exits with the demo's status (1 as well when the server does not come up). With --expect-failure the run
# succeeds only when the demo fails with status 1 and its reason contains the text.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
server_script="$here/demo-server.json"
expected=""
while [ $# -gt 0 ]; do
  case "$1" in
    --server-script) server_script=${2:?}; shift 2 ;;
    --expect-failure) expected=${2:?}; shift 2 ;;
    *) break ;;
  esac
done
demo=${1:?usage: run-demo.sh [--server-script <json>] [--expect-failure <text>] <qnbe-demo> [python] [arguments]}
python=${2:-/usr/bin/python3}
shift $(( $# >= 2 ? 2 : 1 ))

work=$(mktemp -d "${TMPDIR:-/tmp}/qnbe-demo-run-XXXXXX")
server_pid=""
stop_server() {
  exec 3>&- # closing its input tells the server to stop
  if [ -n "$server_pid" ]; then
    for _ in 1 2 3 4 5 6 7 8 9 10; do
      kill -0 "$server_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop_server EXIT

# The server runs while its standard input is open: give it a pipe whose writing end this script holds.
mkfifo "$work/control"
"$python" "$top/tests/peer/gameserver.py" --module catalogue --script "$server_script" --lifetime 60 \
  <"$work/control" >"$work/server.log" 2>&1 &
server_pid=$!
exec 3>"$work/control"

port=""
for _ in $(seq 100); do
  port=$(sed -n '1s/^PORT \([0-9][0-9]*\)$/\1/p' "$work/server.log")
  [ -n "$port" ] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "run-demo: the test game server did not start:" >&2
  cat "$work/server.log" >&2
  exit 1
fi

# Without a records folder of the caller's, the record file goes away with this run's folder.
records=(--records "$work/records")
for arg in "$@"; do
  [ "$arg" = --records ] && records=()
done
status=0
"$demo" "$port" 127.0.0.1 "${records[@]}" "$@" 2>"$work/demo.err" || status=$?
cat "$work/demo.err" >&2
if [ -n "$expected" ]; then
  if [ $status -eq 1 ] && grep -qF -- "$expected" "$work/demo.err"; then
    echo "run-demo: qnbe-demo failed as expected"
    exit 0
  fi
  echo "run-demo: expected qnbe-demo to fail (status 1) with \"$expected\", got status $status" >&2
  exit 1
fi
if [ $status -ne 0 ]; then
  echo "run-demo: qnbe-demo failed ($status); what the server saw last:" >&2
  tail -20 "$work/server.log" >&2
fi
exit $status
