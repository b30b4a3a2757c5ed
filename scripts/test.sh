#!/usr/bin/env bash
# Sets up the machine, builds and runs every test.
#   scripts/test.sh [release|asan]   (default: release)
set -euo pipefail
cd "$(dirname "$0")/.."

flavour=${1:-release}
scripts/setup.sh
scripts/build.sh "$flavour"
dir=build
[[ "$flavour" == asan ]] && dir=build-asan
ctest --test-dir "$dir" --output-on-failure --timeout 600 -j "${M3_JOBS:-$(nproc)}"
