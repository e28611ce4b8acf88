#!/usr/bin/env bash
# Builds Kestrel's demo program (build/sampler/sampler) and runs it.
#
#   scripts/demo.sh
#
# First installs what is missing (scripts/install-deps.sh) and builds the demo in build/.
#
# Without KESTREL_DEMO_HOST, the demo runs against a throwaway local MariaDB server that
# this script starts and stops again: it gets the demo account 'test_kestrel' (password
# KESTREL_DEMO_PASSWORD, by default the demo's own "580297") and the database kestrel_man
# with the table president (scripts/demo-data.sql).
# With KESTREL_DEMO_HOST set, the demo runs against that server as it is, with
# KESTREL_DEMO_PORT, KESTREL_DEMO_USER, KESTREL_DEMO_PASSWORD and KESTREL_DEMO_DB as set
# (see sampler/connection_settings.hpp), and no server is started.
#
# With a display (DISPLAY) the demo shows real windows; without one it prints its boxes to
# the terminal and waits for Enter at each. It writes Error.log to the current directory
# when it fails after connecting. The exit status is the demo's.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build_dir=$KESTREL_ROOT/build
server_dir=$build_dir/demo-server
testserver=$KESTREL_ROOT/scripts/testserver.sh
sampler=$build_dir/sampler/sampler

# The text as the body of a single-quoted SQL literal.
sql_literal_body() {
  local text=${1//\\/\\\\}
  printf '%s' "${text//\'/\\\'}"
}

# Creates the demo account and data on the throwaway server, as its root account. The
# password reaches the client on stdin and through MYSQL_PWD, never its command line.
load_demo_data() {
  local env_file=$server_dir/server.env
  {
    cat "$KESTREL_ROOT/scripts/demo-data.sql"
    echo "CREATE OR REPLACE USER 'test_kestrel'@'%'" \
      "IDENTIFIED BY '$(sql_literal_body "$KESTREL_DEMO_PASSWORD")';"
    echo "GRANT ALL PRIVILEGES ON kestrel_man.* TO 'test_kestrel'@'%';"
  } | MYSQL_PWD=$(env_value "$env_file" KESTREL_TEST_ROOT_PASSWORD) \
    mariadb --no-defaults --protocol=TCP --host=127.0.0.1 \
      --port="$(env_value "$env_file" KESTREL_TEST_PORT)" \
      --user="$(env_value "$env_file" KESTREL_TEST_ROOT_USER)" --batch
}

"$KESTREL_ROOT/scripts/install-deps.sh"
cmake -S "$KESTREL_ROOT" -B "$build_dir" -DKESTREL_BUILD_SAMPLER=ON
cmake --build "$build_dir" --target sampler -j "$(nproc)"

if [ -z "${KESTREL_DEMO_HOST:-}" ]; then
  export KESTREL_DEMO_PASSWORD=${KESTREL_DEMO_PASSWORD:-580297}
  trap '"$testserver" stop "$server_dir"' EXIT
  "$testserver" start "$server_dir"
  load_demo_data
  KESTREL_DEMO_PORT=$(env_value "$server_dir/server.env" KESTREL_TEST_PORT)
  export KESTREL_DEMO_HOST=127.0.0.1 KESTREL_DEMO_PORT
  export KESTREL_DEMO_USER=test_kestrel KESTREL_DEMO_DB=kestrel_man
fi

"$sampler"
