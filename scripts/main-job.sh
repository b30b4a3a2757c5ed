#!/usr/bin/env bash
# Sets up the machine, builds, and runs the main job: the bundled sample photo (or the
# photo given) printed by m3print through the whole driver package on the model's
# default settings (postcard, borderless, 300 dpi), the job stream left at
# out/sample-job.prn and its page as the printer receives it at out/sample-job-1.png.
#   scripts/main-job.sh [photo] [m3print options...]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh release

photo=${1:-samples/sample-photo.jpg}
shift $(( $# > 0 ? 1 : 0 ))
mkdir -p out
build/tools/m3print/m3print --root build/root --output out/sample-job.prn \
  --preview-prefix out/sample-job "$photo" "$@"
echo "main job: stream out/sample-job.prn, pages decoded to out/sample-job-<page>.png"
