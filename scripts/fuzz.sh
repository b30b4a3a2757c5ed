#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
#   scripts/fuzz.sh [seconds-per-target]   (default: 60)
# Crash inputs are kept under fuzz/regressions/<target>/ and replayed by the tests.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
scripts/setup.sh
scripts/build.sh fuzz

shopt -s nullglob
targets=(build-fuzz/fuzz/fuzz_*)
if ((${#targets[@]} == 0)); then
  echo "fuzz: no targets built"
  exit 0
fi

status=0
for t in "${targets[@]}"; do
  name=$(basename "$t")
  corpus=build-fuzz/corpus/$name
  seeds=fuzz/seeds/${name#fuzz_}
  artifacts=fuzz/regressions/${name#fuzz_}
  mkdir -p "$corpus" "$artifacts"
  args=("$corpus")
  [[ -d "$seeds" ]] && args+=("$seeds")
  echo "fuzz: $name for ${seconds}s"
  if ! "$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$artifacts/" -print_final_stats=0 "${args[@]}" >"build-fuzz/$name.log" 2>&1; then
    echo "fuzz: $name FAILED; see build-fuzz/$name.log and $artifacts/" >&2
    tail -n 40 "build-fuzz/$name.log" >&2
    status=1
  fi
done
exit $status
