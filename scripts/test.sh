#!/usr/bin/env bash
# Builds Kestrel and runs its tests.
#
#   scripts/test.sh [all|normal|sanitize|valgrind] [ctest arguments...]
#
# normal builds in build/, sanitize (AddressSanitizer + UndefinedBehaviorSanitizer) in
# build-sanitize/; valgrind runs the binding's and the query's test programs under
# valgrind's memcheck (scripts/valgrind.sh, in build/); all (the default) does the three,
# one after the other. normal and sanitize are configured, built and tested with
# `ctest --output-on-failure -j$(nproc)`; further arguments go to ctest (e.g.
# -R '^runtime\.'). Missing packages are installed first.
#
# Ends non-zero when a build or a test fails, when no test ran, or when a test was
# skipped or did not run. Servers the tests started are stopped at the end in any case.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

configuration=${1:-all}
[ $# -gt 0 ] && shift
case $configuration in
  all) configurations=(normal sanitize valgrind) ;;
  normal | sanitize | valgrind) configurations=("$configuration") ;;
  *) echo "usage: $0 [all|normal|sanitize|valgrind] [ctest arguments...]" >&2; exit 2 ;;
esac

build_dir_of() {
  case $1 in
    normal | valgrind) echo "$KESTREL_ROOT/build" ;;
    sanitize) echo "$KESTREL_ROOT/build-sanitize" ;;
  esac
}

stop_servers() {
  local configuration
  for configuration in "${configurations[@]}"; do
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
  if [ "$configuration" = valgrind ]; then
    echo "== valgrind: binding and query tests under memcheck"
    "$KESTREL_ROOT/scripts/valgrind.sh" "$build_dir" 2>&1 | tee "$build_dir/valgrind.log"
    return "${PIPESTATUS[0]}"
  fi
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

"$KESTREL_ROOT/scripts/install-deps.sh"
failed=()
for configuration in "${configurations[@]}"; do
  run_configuration "$configuration" "$@" || failed+=("$configuration")
done

echo "== summary"
for configuration in "${configurations[@]}"; do
  log=$(build_dir_of "$configuration")/ctest.log
  [ "$configuration" = valgrind ] && log=$(build_dir_of valgrind)/valgrind.log
  summary=$(grep -E 'tests passed|No tests were found|^valgrind: ' "$log" 2>/dev/null | tail -n 1 || echo "no test run")
  echo "$configuration: $summary"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}" >&2
  exit 1
fi
