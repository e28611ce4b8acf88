#!/usr/bin/env bash
# Builds Kestrel in build/ and runs every benchmark program (build/bench/*_bench) against
# a throwaway MariaDB server.
#
#   scripts/bench.sh [benchmark arguments...]
#
# Each program runs its benchmarks side by side, 5 repetitions each by default (the
# machine may be shared: the target lines compare medians; the walks of query_bench and
# binding_bench are timed in interleaved rounds and compare each side's least CPU time,
# bench/interleaved_rounds.hpp), and ends with one line per target, "ratio <name> <value> target <target> met|not met" and the compared checksums.
# The server's address and accounts reach the programs in the environment: the
# KESTREL_TEST_* variables of scripts/testserver.sh, and KESTREL_TEST_SERVER_ENV naming
# its env file. Arguments (e.g. --benchmark_filter=Walk) go to every program.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build_dir=$KESTREL_ROOT/build
server_dir=$build_dir/bench-server
testserver=$KESTREL_ROOT/scripts/testserver.sh

"$KESTREL_ROOT/scripts/install-deps.sh"
configure_and_build "$build_dir" -DKESTREL_BUILD_BENCH=ON

trap '"$testserver" stop "$server_dir"' EXIT
"$testserver" start "$server_dir"
export KESTREL_TEST_SERVER_ENV=$server_dir/server.env
while IFS='=' read -r key value; do
  export "$key=$value"
done <"$KESTREL_TEST_SERVER_ENV"

found=0
for program in "$build_dir"/bench/*_bench; do
  [ -x "$program" ] || continue
  found=1
  echo "== $(basename "$program")"
  "$program" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@"
done
[ $found -eq 1 ] || echo "bench: no benchmark programs in $build_dir/bench"
