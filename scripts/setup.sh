#!/usr/bin/env bash
# scripts/setup.sh run|test
# Installs the Debian packages of the list (scripts/packages.txt: "run" for the
# programs, "test" adds what the tests use) when they are missing, then
# configures and builds into build/: the programs, their libraries and data
# files for "run", everything for "test". Says on the terminal what it does;
# the whole output goes to build/setup.log, whose end is shown when a step
# fails. Safe to run again: it only does what is left to do.
set -euo pipefail
mode=${1:-test}
case "$mode" in
  run | test) ;;
  *) echo "usage: scripts/setup.sh run|test" >&2; exit 2 ;;
esac
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mkdir -p build
log="$root/build/setup.log"
: > "$log"
name="${QEB_SETUP_NAME:-setup}"

say() { echo "$name: $*"; }
failed() {
  echo "$name: $1 failed; the end of the log:" >&2
  tail -n 40 "$log" >&2
  echo "$name: the whole log is $log" >&2
  exit 1
}

missing=()
while read -r pkg list _; do
  case "$pkg" in '' | \#*) continue ;; esac
  if [ "$mode" = run ] && [ "$list" != run ]; then continue; fi
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done < scripts/packages.txt

if [ ${#missing[@]} -gt 0 ]; then
  say "installing the Debian packages ${missing[*]} (as root, else through sudo)"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq >> "$log" 2>&1 || failed "apt-get update"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >> "$log" 2>&1 ||
    failed "installing the packages"
fi

# CMake's own variable sets the jobs, as for any CMake build; else one a core.
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}
first=""
[ -f build/CMakeCache.txt ] || first=" (the first time)"
say "configuring build/$first"
cmake -S . -B build -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" >> "$log" 2>&1 ||
  failed "configuring"

if [ "$mode" = run ]; then
  say "building the programs, their libraries and data files with $jobs jobs"
  target=(--target qeb_programs)
else
  say "building everything, tests included, with $jobs jobs"
  target=()
fi
# The build's own progress on the terminal, everything in the log too.
if ! cmake --build build "${target[@]}" -j "$jobs" 2>&1 | tee -a "$log"; then
  failed "the build"
fi
say "built into build/bin/"
