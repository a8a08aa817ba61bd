#!/usr/bin/env bash
# Starts the repair program on the demo accounts folder, with the damaged demo
# account set on its command line. The demo keeps its own registry folder, so
# the user's own settings are never touched.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$root/build"
if ! "$root/scripts/setup.sh" > "$root/build/setup.log" 2>&1; then
  cat "$root/build/setup.log" >&2
  echo "run: the build failed (see above)" >&2
  exit 1
fi
bin="$root/build/bin"
if [ ! -x "$bin/QebFixTool" ]; then
  echo "run: the repair program QebFixTool is not built yet" >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run: no graphical session here (DISPLAY is not set); start it as: xvfb-run ./run.sh" >&2
  exit 1
fi
export QEB_REGISTRY_DIR="$root/build/demo/registry"
"$bin/qeb_make_demo" "$root/build/demo" "$bin"
if [ $# -eq 0 ]; then
  set -- "损坏帐目.kvb"
fi
exec "$bin/QebFixTool" "$@"
