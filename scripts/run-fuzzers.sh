#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for a bounded time, starting from
# the corpus in fuzz/corpus (which it reads but never writes).
#   usage: run-fuzzers.sh [SECONDS_PER_TARGET]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}

cmake --preset fuzz
cmake --build --preset fuzz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in entry_checks integer_text date_time_text one_line_name name_date media_date shrinking_source; do
    mkdir -p "$work/$target"
    corpus=fuzz/corpus/$target
    # Files cut short while read: the same photos and videos.
    [[ $target == shrinking_source ]] && corpus=fuzz/corpus/media_date
    echo "fuzz_$target: ${seconds}s"
    if ! build/fuzz/fuzz/fuzz_$target -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$work/" "$work/$target" "$corpus" >"$work/$target.log" 2>&1; then
        tail -n 30 "$work/$target.log" >&2
        echo "fuzz_$target found a failing input:" >&2
        ls "$work"/crash-* "$work"/leak-* "$work"/timeout-* 2>/dev/null >&2 || true
        exit 1
    fi
    grep -E "^stat::(number_of_executed_units|new_units_added)" "$work/$target.log"
done
