#!/usr/bin/env bash
# Starts the repair program on the demo accounts folder.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
bin="$root/build/bin"
if [ ! -x "$bin/QebFixTool" ]; then
  echo "run: the repair program QebFixTool is not built yet" >&2
  exit 1
fi
exec "$bin/QebFixTool" "$@"
