#!/usr/bin/env bash
# Builds the program and runs the benchmarks under Xvfb, printing a Markdown
# table of our figures against the standard tools, measured side by side.
#   usage: run-benchmarks.sh [ROUNDS] [startup]   ("startup": the start-up and memory rows alone)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset bench
cmake --build --preset bench
echo "Measured $(date -u +%Y-%m-%d) on $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GiB", $2/1048576}' /proc/meminfo), $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n1)"
tests/support/with-xvfb.sh build/bench/bench/bench_runner "${1:-7}" ${2:+"$2"}
