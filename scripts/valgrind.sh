#!/usr/bin/env bash
# Runs the binding's and the query's test programs under valgrind's memcheck, each program
# whole in one process (not one process a case), against a throwaway test server.
#
#   scripts/valgrind.sh [BUILD_DIR]      (default: build/, the normal configuration)
#
# Builds the two programs in BUILD_DIR (configuring it when needed, without sanitizers,
# which valgrind cannot run beside), starts a server of its own below BUILD_DIR, and runs
#   kestrel_binding_client_tests and kestrel_query_tests, side by side,
# with --leak-check=full --errors-for-leak-kinds=definite --error-exitcode=99: an invalid
# read or write, a use of an uninitialised value, or a definite leak fails the run, as does
# a failing test. The server is stopped at the end in any case.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build_dir=${1:-$KESTREL_ROOT/build}
server_dir=$build_dir/testserver-valgrind
programs=(kestrel_binding_client_tests kestrel_query_tests)

command -v valgrind >/dev/null || { echo "valgrind: not installed (scripts/install-deps.sh)" >&2; exit 1; }

cmake -S "$KESTREL_ROOT" -B "$build_dir" -DKESTREL_SANITIZE=OFF >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target "${programs[@]}"

trap '"$KESTREL_ROOT/scripts/testserver.sh" stop "$server_dir" >/dev/null || true' EXIT
"$KESTREL_ROOT/scripts/testserver.sh" start "$server_dir" --general-log

# The programs run side by side (each waits mostly on the server); their output follows
# when both have ended.
pids=()
for program in "${programs[@]}"; do
  (cd "$build_dir/tests" &&
    KESTREL_TEST_SERVER_ENV=$server_dir/server.env valgrind --quiet --tool=memcheck \
      --leak-check=full --errors-for-leak-kinds=definite --error-exitcode=99 \
      --track-origins=yes "./$program" --gtest_brief=1) >"$build_dir/valgrind-$program.log" 2>&1 &
  pids+=($!)
done
failed=()
for i in "${!programs[@]}"; do
  wait "${pids[$i]}" || failed+=("${programs[$i]}")
  echo "== valgrind: ${programs[$i]}"
  cat "$build_dir/valgrind-${programs[$i]}.log"
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "valgrind: FAILED: ${failed[*]}" >&2
  exit 1
fi
echo "valgrind: no invalid access, no definite leak, every test passed"
