#!/usr/bin/env bash
# Starts and stops a throwaway MariaDB server for tests, benchmarks and the demo.
#
#   scripts/testserver.sh start DIR [--general-log]
#   scripts/testserver.sh stop DIR
#   scripts/testserver.sh halt DIR
#   scripts/testserver.sh resume DIR
#   scripts/testserver.sh stop-all ROOT
#
# start creates DIR (a DIR left by an earlier run is stopped and removed first), makes a
# fresh data directory in it, starts mariadbd on 127.0.0.1 and a free port, and writes
# DIR/server.env (mode 0600) with one KEY=value line each:
#
#   KESTREL_TEST_HOST           127.0.0.1
#   KESTREL_TEST_PORT           the TCP port
#   KESTREL_TEST_USER           kestrel_test ('kestrel_test'@'%', all privileges, grant option)
#   KESTREL_TEST_PASSWORD       its random password
#   KESTREL_TEST_ROOT_USER      root (only 'root'@'127.0.0.1' exists)
#   KESTREL_TEST_ROOT_PASSWORD  its random password
#   KESTREL_TEST_SOCKET         the Unix socket (the test account may use it too)
#   KESTREL_TEST_DATADIR        the data directory
#   KESTREL_TEST_PID            the server's process id
#   KESTREL_TEST_GENERAL_LOG    1 when started with --general-log, else 0
#
# Passwords are never printed; they are passed to the mariadb client on stdin only.
# The server writes logs to tables (log_output=TABLE). With --general-log every
# statement the server receives is recorded in mysql.general_log from the start
# (filter by thread_id = CONNECTION_ID() of the connection under test). Without it, a
# test may switch it on with SET GLOBAL general_log = ON; on a shared server it must
# never switch it off, as other tests may rely on it.
#
# stop sends SIGTERM to the server's own pid, waits up to 30 s, then sends SIGKILL, and
# removes DIR. Stopping a DIR without a running server only removes DIR.
#
# halt stops the server of DIR as stop does but keeps DIR and its data; resume starts it
# again with the same options on the same port and data (a new pid, written to the marker
# and to server.env), waiting until it answers. Tests use them to take a server away under
# live connections and bring it back.
#
# stop-all stops every server this script started in a directory below ROOT (a build
# tree), and any other mariadbd whose data directory lies below ROOT, each by its pid.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

readonly marker_name=.kestrel-testserver
readonly start_timeout_s=30
readonly stop_timeout_s=30

die() {
  echo "testserver: $*" >&2
  exit 1
}

usage() {
  die "usage: $0 start DIR [--general-log] | stop DIR | halt DIR | resume DIR | stop-all ROOT"
}

find_program() {
  local name=$1
  command -v "$name" 2>/dev/null && return
  [ -x "/usr/sbin/$name" ] && { echo "/usr/sbin/$name"; return; }
  die "$name not found (run scripts/install-deps.sh)"
}

random_password() {
  od -An -tx1 -N16 /dev/urandom | tr -d ' \n'
}

free_port() {
  /usr/bin/python3 - <<'PY'
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])
s.close()
PY
}

# True while PID is a live (not zombie) process.
is_running() {
  local pid=$1 state
  [ -n "$pid" ] && [ -r "/proc/$pid/stat" ] || return 1
  state=$(sed 's/^.*) //' "/proc/$pid/stat" | cut -d' ' -f1)
  [ "$state" != Z ] && [ "$state" != X ]
}

# True when PID is the mariadbd that serves DATADIR (guards against a reused pid).
is_our_server() {
  local pid=$1 datadir=$2
  is_running "$pid" || return 1
  tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | grep -qxF -- "--datadir=$datadir"
}

wait_until_gone() {
  local pid=$1 seconds=$2 tick
  for ((tick = 0; tick < seconds * 10; tick++)); do
    is_running "$pid" || return 0
    sleep 0.1
  done
  ! is_running "$pid"
}

stop_server() {
  local pid=$1 datadir=$2
  is_our_server "$pid" "$datadir" || return 0
  kill -TERM "$pid" 2>/dev/null || true
  wait_until_gone "$pid" "$stop_timeout_s" && return 0
  echo "testserver: server $pid did not stop within ${stop_timeout_s}s, killing it" >&2
  kill -KILL "$pid" 2>/dev/null || true
  wait_until_gone "$pid" 5 || die "server $pid does not die"
}

# Removes DIR, but only a directory this script made.
remove_dir() {
  local dir=$1 socket_dir
  [ -d "$dir" ] || return 0
  [ -f "$dir/$marker_name" ] || die "$dir was not made by $0; not removing it"
  socket_dir=$(env_value "$dir/$marker_name" SOCKET_DIR)
  [ -n "$socket_dir" ] && rm -rf -- "$socket_dir"
  rm -rf -- "$dir"
}

stop_dir() {
  local dir=$1
  [ -d "$dir" ] || return 0
  [ -f "$dir/$marker_name" ] || die "$dir was not made by $0"
  stop_server "$(env_value "$dir/$marker_name" PID)" "$(env_value "$dir/$marker_name" DATADIR)"
  remove_dir "$dir"
}

# A Unix socket path must stay short; a deep DIR gets its socket in a directory of its own.
socket_path_for() {
  local dir=$1 socket_dir
  if [ ${#dir} -le 90 ]; then
    echo "$dir/mariadbd.sock"
    return
  fi
  socket_dir=$(mktemp -d /tmp/kestrel-sock.XXXXXX)
  echo "SOCKET_DIR=$socket_dir" >>"$dir/$marker_name"
  echo "$socket_dir/mariadbd.sock"
}

# The pids of the mariadbd processes whose data directory lies below ROOT.
servers_below() {
  local root=$1 cmdline arguments
  for cmdline in /proc/[0-9]*/cmdline; do
    arguments=$(tr '\0' '\n' 2>/dev/null <"$cmdline") || continue
    [[ ${arguments%%$'\n'*} == *mariadbd ]] || continue
    [[ $'\n'$arguments == *$'\n'"--datadir=$root/"* ]] || continue
    basename "$(dirname "$cmdline")"
  done
}

stop_all() {
  local root marker pid datadir
  [ -d "$1" ] || return 0
  root=$(cd "$1" && pwd)
  while IFS= read -r marker; do
    stop_dir "$(dirname "$marker")"
  done < <(find "$root" -maxdepth 4 -name "$marker_name" -type f)
  for pid in $(servers_below "$root"); do
    datadir=$(tr '\0' '\n' <"/proc/$pid/cmdline" | sed -n 's/^--datadir=//p')
    echo "testserver: stopping leftover server $pid ($datadir)" >&2
    stop_server "$pid" "$datadir"
  done
}

client() {
  "$mariadb" --no-defaults --protocol=socket --socket="$socket" --user=root \
    --batch --skip-column-names "$@"
}

# Starts mariadbd on PORT; prints its pid. The caller checks whether it came up.
launch_server() {
  local port=$1
  "$mariadbd" --no-defaults --user="$(id -un)" \
    --datadir="$datadir" --socket="$socket" --port="$port" \
    --bind-address=127.0.0.1 --skip-name-resolve \
    --pid-file="$dir/mariadbd.pid" --log-error="$dir/error.log" --tmpdir="$dir/tmp" \
    --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
    --log-output=TABLE "${server_options[@]}" \
    </dev/null >>"$dir/mariadbd.out" 2>&1 &
  echo $!
}

# Waits until the server answers on its socket; false when it died or timed out.
wait_until_ready() {
  local pid=$1 tick
  for ((tick = 0; tick < start_timeout_s * 10; tick++)); do
    is_running "$pid" || return 1
    client -e 'SELECT 1' >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

port_was_taken() {
  grep -q -e 'Address already in use' -e 'Can.t start server: Bind' "$dir/error.log" 2>/dev/null
}

# Starts the server on a free port, retrying when another process took the port first.
start_on_free_port() {
  local attempt pid
  for attempt in 1 2 3 4 5; do
    port=$(free_port)
    pid=$(launch_server "$port")
    sed -i '/^PID=/d' "$dir/$marker_name"
    echo "PID=$pid" >>"$dir/$marker_name"
    if wait_until_ready "$pid"; then
      server_pid=$pid
      return 0
    fi
    stop_server "$pid" "$datadir"
    port_was_taken || break
    : >"$dir/error.log"
  done
  echo "testserver: the server did not accept connections within ${start_timeout_s}s;" \
    "last lines of $dir/error.log:" >&2
  tail -n 20 "$dir/error.log" >&2 || true
  remove_dir "$dir"
  exit 1
}

# Leaves root only at 127.0.0.1 with a password, removes anonymous accounts and makes
# the test account. Runs as the passwordless root@localhost of the fresh data directory.
set_up_accounts() {
  client <<SQL
CREATE OR REPLACE USER 'root'@'127.0.0.1' IDENTIFIED BY '$root_password';
GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;
GRANT PROXY ON ''@'%' TO 'root'@'127.0.0.1' WITH GRANT OPTION;
CREATE OR REPLACE USER 'kestrel_test'@'%' IDENTIFIED BY '$test_password';
GRANT ALL PRIVILEGES ON *.* TO 'kestrel_test'@'%' WITH GRANT OPTION;
DELIMITER //
BEGIN NOT ATOMIC
  FOR account IN (SELECT User, Host FROM mysql.global_priv
                  WHERE (User = 'root' AND Host <> '127.0.0.1') OR User = '')
  DO
    EXECUTE IMMEDIATE CONCAT('DROP USER ', QUOTE(account.User), '@', QUOTE(account.Host));
  END FOR;
END//
SQL
}

write_env_file() {
  local env_file=$dir/server.env
  (
    umask 077
    cat >"$env_file.tmp" <<ENV
KESTREL_TEST_HOST=127.0.0.1
KESTREL_TEST_PORT=$port
KESTREL_TEST_USER=kestrel_test
KESTREL_TEST_PASSWORD=$test_password
KESTREL_TEST_ROOT_USER=root
KESTREL_TEST_ROOT_PASSWORD=$root_password
KESTREL_TEST_SOCKET=$socket
KESTREL_TEST_DATADIR=$datadir
KESTREL_TEST_PID=$server_pid
KESTREL_TEST_GENERAL_LOG=$general_log
ENV
  )
  mv "$env_file.tmp" "$env_file"
}

start_dir() {
  dir=$1
  shift
  general_log=0
  server_options=()
  while [ $# -gt 0 ]; do
    case $1 in
      --general-log) general_log=1; server_options+=(--general-log=ON) ;;
      *) usage ;;
    esac
    shift
  done

  mariadbd=$(find_program mariadbd)
  mariadb=$(find_program mariadb)
  local install_db
  install_db=$(find_program mariadb-install-db)

  if [ -f "$dir/$marker_name" ]; then
    stop_dir "$dir"
  elif [ -d "$dir" ] && [ -n "$(ls -A "$dir")" ]; then
    die "$dir exists and was not made by $0"
  fi
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  datadir=$dir/data
  echo "DATADIR=$datadir" >"$dir/$marker_name"
  mkdir -p "$datadir" "$dir/tmp"
  socket=$(socket_path_for "$dir")

  # A private tmpdir: bootstrap servers running side by side clash in a shared /tmp.
  if ! "$install_db" --no-defaults --user="$(id -un)" --datadir="$datadir" \
      --tmpdir="$dir/tmp" --auth-root-authentication-method=normal --skip-test-db \
      </dev/null >"$dir/install-db.log" 2>&1; then
    tail -n 20 "$dir/install-db.log" >&2
    remove_dir "$dir"
    die "mariadb-install-db failed"
  fi

  root_password=$(random_password)
  test_password=$(random_password)
  start_on_free_port
  if ! set_up_accounts; then
    stop_dir "$dir"
    die "setting up the accounts failed"
  fi
  write_env_file
  echo "testserver: mariadbd $server_pid on 127.0.0.1:$port, settings in $dir/server.env"
}

# The command line of a halted server, one argument a line.
readonly halted_name=halted-command

halt_dir() {
  local dir=$1 pid
  [ -f "$dir/$marker_name" ] || die "$dir was not made by $0"
  pid=$(env_value "$dir/$marker_name" PID)
  datadir=$(env_value "$dir/$marker_name" DATADIR)
  is_our_server "$pid" "$datadir" || die "no server of $dir is running"
  tr '\0' '\n' <"/proc/$pid/cmdline" >"$dir/$halted_name"
  stop_server "$pid" "$datadir"
}

resume_dir() {
  dir=$1
  local pid command_line=()
  [ -f "$dir/$halted_name" ] || die "no halted server in $dir"
  mapfile -t command_line <"$dir/$halted_name"
  mariadb=$(find_program mariadb)
  "${command_line[@]}" </dev/null >>"$dir/mariadbd.out" 2>&1 &
  pid=$!
  sed -i '/^PID=/d' "$dir/$marker_name"
  echo "PID=$pid" >>"$dir/$marker_name"
  sed -i "s/^KESTREL_TEST_PID=.*/KESTREL_TEST_PID=$pid/" "$dir/server.env"
  rm -f -- "$dir/$halted_name"
  # Only root@127.0.0.1 with its password is left: ask over TCP, the password in the
  # client's environment.
  local port password tick
  port=$(env_value "$dir/server.env" KESTREL_TEST_PORT)
  password=$(env_value "$dir/server.env" KESTREL_TEST_ROOT_PASSWORD)
  for ((tick = 0; tick < start_timeout_s * 10; tick++)); do
    is_running "$pid" || break
    MYSQL_PWD=$password "$mariadb" --no-defaults --protocol=tcp --host=127.0.0.1 --port="$port" --user=root \
      -e 'SELECT 1' >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  die "the resumed server did not accept connections within ${start_timeout_s}s"
}

[ $# -ge 2 ] || usage
command=$1
shift
case $command in
  start) start_dir "$@" ;;
  stop) [ $# -eq 1 ] || usage; stop_dir "$1"; echo "testserver: stopped, $1 removed" ;;
  halt) [ $# -eq 1 ] || usage; halt_dir "$1" ;;
  resume) [ $# -eq 1 ] || usage; resume_dir "$1" ;;
  stop-all) [ $# -eq 1 ] || usage; stop_all "$1" ;;
  *) usage ;;
esac
