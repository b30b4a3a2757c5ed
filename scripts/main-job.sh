#!/usr/bin/env bash
# Sets up the machine, builds, and runs the main job on built-in defaults.
#   scripts/main-job.sh [m3print options...]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh release
mkdir -p out
exec build/tools/m3print/m3print "$@"
