#!/usr/bin/env bash
# Builds what the programs need (the first time installs the Debian packages
# that are missing and compiles for some minutes), writes the demo accounts
# folder and starts the repair program on it, with the damaged demo account
# set on its command line. The demo keeps its own registry folder, so the
# user's own settings are never touched.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
QEB_SETUP_NAME=run "$root/scripts/setup.sh" run
bin="$root/build/bin"
if [ ! -x "$bin/QebFixTool" ]; then
  echo "run: the repair program QebFixTool is not built" >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run: no graphical session here (DISPLAY is not set); start it as: xvfb-run ./run.sh" >&2
  echo "run: (xvfb-run comes with the Debian package xvfb)" >&2
  exit 1
fi
export QEB_REGISTRY_DIR="$root/build/demo/registry"
echo "run: writing the demo accounts folder build/demo/"
if ! "$bin/qeb_make_demo" "$root/build/demo" "$bin" >> "$root/build/setup.log" 2>&1; then
  echo "run: writing the demo folder failed; the end of the log:" >&2
  tail -n 20 "$root/build/setup.log" >&2
  echo "run: the whole log is $root/build/setup.log" >&2
  exit 1
fi
if [ $# -eq 0 ]; then
  set -- "损坏帐目.kvb"
fi
echo "run: starting the repair program QebFixTool on build/demo/ with $*"
exec "$bin/QebFixTool" "$@"
