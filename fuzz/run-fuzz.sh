#!/usr/bin/env bash
# Runs every fuzz target for a fixed number of runs, starting from the seed corpus in the repo.
# New interesting inputs stay in the build folder; a crashing input is copied into the seed
# corpus, so that `make test` replays it from then on.
# Usage: fuzz/run-fuzz.sh BUILD_DIR RUNS
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
build=${1:?build folder}
runs=${2:?number of runs per target}

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1

failed=()
while read -r target max_len; do
  work=$build/fuzz-work/$target
  artifacts=$build/fuzz-artifacts/$target
  rm -rf "$artifacts"
  mkdir -p "$work" "$artifacts"
  echo "fuzz_$target: $runs runs"
  if ! "$build/fuzz/fuzz_$target" -runs="$runs" -max_len="$max_len" \
      -dict="fuzz/$target.dict" -artifact_prefix="$artifacts/" -print_final_stats=1 \
      "$work" "fuzz/corpus/$target" </dev/null >"$build/fuzz-$target.log" 2>&1; then
    tail -n 60 "$build/fuzz-$target.log" >&2
    for input in "$artifacts"/*; do
      [[ -f $input ]] || continue
      cp "$input" "fuzz/corpus/$target/"
      echo "fuzz_$target: kept fuzz/corpus/$target/$(basename "$input")" >&2
    done
    failed+=("$target")
  else
    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$build/fuzz-$target.log"
  fi
done < <(grep -E '^[a-z]' fuzz/targets)

if ((${#failed[@]})); then
  echo "fuzz: failures in ${failed[*]}; the inputs are in fuzz/corpus/ now" >&2
  exit 1
fi
