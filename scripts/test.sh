#!/usr/bin/env bash
# Builds Kestrel and runs its tests.
#
#   scripts/test.sh [all|normal|sanitize|fuzz] [arguments...]
#
# normal builds in build/, sanitize (AddressSanitizer + UndefinedBehaviorSanitizer) in
# build-sanitize/; each is configured, built and tested with
# `ctest --output-on-failure -j$(nproc)`, and further arguments go to ctest (e.g.
# -R '^runtime\.'). fuzz builds the fuzz targets of fuzz/ with clang (libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer) in build-fuzz/ and runs each from its seed
# corpus for KESTREL_FUZZ_SECONDS seconds (default 20), two at a time; further arguments go
# to every target (libFuzzer options). all (the default) does the three, one after the
# other, its further arguments going to ctest only. Missing packages are installed first.
#
# Ends non-zero when a build or a test fails, when no test ran, when a test was skipped or
# did not run, or when a fuzz target crashed or found a property broken (its input is kept
# in build-fuzz/fuzz-artifacts/, its log in build-fuzz/fuzz-<target>.log). Servers the tests
# started are stopped at the end in any case.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

requested=${1:-all}
[ $# -gt 0 ] && shift
case $requested in
  all) configurations=(normal sanitize fuzz) ;;
  normal | sanitize | fuzz) configurations=("$requested") ;;
  *) echo "usage: $0 [all|normal|sanitize|fuzz] [arguments...]" >&2; exit 2 ;;
esac

build_dir_of() {
  case $1 in
    normal) echo "$KESTREL_ROOT/build" ;;
    sanitize) echo "$KESTREL_ROOT/build-sanitize" ;;
    fuzz) echo "$KESTREL_ROOT/build-fuzz" ;;
  esac
}

stop_servers() {
  local configuration
  for configuration in "${configurations[@]}"; do
    [ "$configuration" = fuzz ] && continue
    "$KESTREL_ROOT/scripts/testserver.sh" stop-all "$(build_dir_of "$configuration")" || true
  done
}
trap stop_servers EXIT

# True when ctest's log or the tests' output shows a skipped or not-run test.
any_test_skipped() {
  local build_dir=$1 log=$2
  grep -q 'The following tests did not run' "$log" ||
    grep -q '\[  SKIPPED \]' "$build_dir/Testing/Temporary/LastTest.log" 2>/dev/null
}

# Configures, builds and tests one configuration; false when anything failed.
run_configuration() {
  local configuration=$1 build_dir log
  shift
  build_dir=$(build_dir_of "$configuration")
  log=$build_dir/ctest.log
  local sanitize=OFF
  [ "$configuration" = sanitize ] && sanitize=ON
  echo "== $configuration: building in $build_dir"
  configure_and_build "$build_dir" -DKESTREL_SANITIZE=$sanitize || return 1
  echo "== $configuration: testing"
  if ! UBSAN_OPTIONS=print_stacktrace=1 \
      ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -j "$(nproc)" "$@" \
      </dev/null 2>&1 | tee "$log"; then
    return 1
  fi
  if any_test_skipped "$build_dir" "$log"; then
    echo "== $configuration: tests were skipped or did not run" >&2
    return 1
  fi
}

# Runs the fuzz target TARGET of BUILD_DIR from a fresh working corpus (new inputs go
# there; the seed corpus in fuzz/corpus/ is only read) for KESTREL_FUZZ_SECONDS, with its
# dictionary fuzz/<name>.dict when there is one; further arguments go to the target. Writes the target's log and its result line for the summary.
run_fuzz_target() {
  local target=$1 build_dir=$2
  shift 2
  local name=${target%_fuzz}
  local work=$build_dir/fuzz-corpus/$name log=$build_dir/fuzz-$name.log
  rm -rf "$work"
  mkdir -p "$work" "$build_dir/fuzz-artifacts"
  local options=(-max_total_time="${KESTREL_FUZZ_SECONDS:-20}" -timeout=10 -print_final_stats=1
                 -artifact_prefix="$build_dir/fuzz-artifacts/$name-")
  [ -f "$KESTREL_ROOT/fuzz/$name.dict" ] && options+=(-dict="$KESTREL_ROOT/fuzz/$name.dict")
  local status=0
  UBSAN_OPTIONS=print_stacktrace=1 "$build_dir/fuzz/$target" "${options[@]}" "$@" \
    "$work" "$KESTREL_ROOT/fuzz/corpus/$name" </dev/null >"$log" 2>&1 || status=$?
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  if [ "$status" -eq 0 ]; then
    echo "$name: passed, ${runs:-0} runs" >"$log.result"
  else
    echo "$name: FAILED (status $status, ${runs:-?} runs; see $log)" >"$log.result"
  fi
  cat "$log.result"
  return "$status"
}

# Builds the fuzz targets in BUILD_DIR with clang and runs them two at a time; false when
# the build failed, no target was built, or any target failed.
run_fuzz() {
  local build_dir=$1 started=$SECONDS
  shift
  echo "== fuzz: building in $build_dir"
  cmake -S "$KESTREL_ROOT" -B "$build_dir" -DCMAKE_CXX_COMPILER=clang++ -DKESTREL_FUZZ=ON \
    -DKESTREL_BUILD_TESTS=OFF -DKESTREL_BUILD_BENCH=OFF -DKESTREL_BUILD_SAMPLER=OFF &&
    cmake --build "$build_dir" --target fuzz_targets -j "$(nproc)" || return 1
  local targets=("$build_dir"/fuzz/*_fuzz) built=$SECONDS
  [ -x "${targets[0]}" ] || { echo "== fuzz: no fuzz target was built" >&2; return 1; }
  echo "== fuzz: built in $((built - started)) s; running ${#targets[@]} targets for" \
    "${KESTREL_FUZZ_SECONDS:-20} s each, two at a time"
  rm -f "$build_dir"/fuzz-*.log.result
  local target running=0 failures=0
  for target in "${targets[@]}"; do
    if [ "$running" -ge 2 ]; then
      wait -n || failures=$((failures + 1))
      running=$((running - 1))
    fi
    run_fuzz_target "$(basename "$target")" "$build_dir" "$@" &
    running=$((running + 1))
  done
  while [ "$running" -gt 0 ]; do
    wait -n || failures=$((failures + 1))
    running=$((running - 1))
  done
  {
    cat "$build_dir"/fuzz-*.log.result
    echo "${#targets[@]} fuzz targets, $failures failed; built in $((built - started)) s, ran in $((SECONDS - built)) s"
  } >"$build_dir/fuzz.log"
  [ "$failures" -eq 0 ]
}

"$KESTREL_ROOT/scripts/install-deps.sh"
failed=()
for configuration in "${configurations[@]}"; do
  if [ "$configuration" = fuzz ] && [ "$requested" = fuzz ]; then
    run_fuzz "$(build_dir_of fuzz)" "$@" || failed+=(fuzz)
  elif [ "$configuration" = fuzz ]; then
    run_fuzz "$(build_dir_of fuzz)" || failed+=(fuzz)
  else
    run_configuration "$configuration" "$@" || failed+=("$configuration")
  fi
done

echo "== summary"
for configuration in "${configurations[@]}"; do
  if [ "$configuration" = fuzz ]; then
    summary=$(tail -n 1 "$(build_dir_of fuzz)/fuzz.log" 2>/dev/null || echo "no fuzz run")
  else
    log=$(build_dir_of "$configuration")/ctest.log
    summary=$(grep -E 'tests passed|No tests were found' "$log" 2>/dev/null || echo "no test run")
  fi
  echo "$configuration: $summary"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}" >&2
  exit 1
fi
