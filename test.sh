#!/usr/bin/env bash
# Installs every package the build and the tests need, builds everything and
# runs every test through CTest.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
QEB_SETUP_NAME=test "$root/scripts/setup.sh" test
cd "$root/build"
ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" "$@"
