#!/usr/bin/env bash
# Sets up the machine, builds, and runs the main job on built-in defaults: the bundled
# sample photo printed through the command and image libraries band by band on the
# model's default paper (postcard, borderless, 300 dpi), the job stream checked, and
# each page decoded back to PNG.
#   scripts/main-job.sh [photo] [m3bandharness options...]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh release

photo=${1:-samples/sample-photo.jpg}
shift $(( $# > 0 ? 1 : 0 ))
mkdir -p out
build/tools/m3bandharness "$photo" out/sample-job.prn --root build/root "$@"
build/tools/m3inspect --png-prefix out/sample-job out/sample-job.prn
echo "main job: stream out/sample-job.prn, pages decoded to out/sample-job-<page>.png"
