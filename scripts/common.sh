# Helpers shared by the scripts in this folder; sourced, not run.

# The checkout's top directory.
KESTREL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Prints the value of KEY in the env file FILE; nothing when the file or key is missing.
env_value() {
  local file=$1 key=$2
  [ -f "$file" ] || return 0
  sed -n "s/^${key}=//p" "$file" | head -n 1
}

# Configures and builds the checkout in BUILD_DIR; further arguments go to cmake.
configure_and_build() {
  local build_dir=$1
  shift
  cmake -S "$KESTREL_ROOT" -B "$build_dir" "$@" && cmake --build "$build_dir" -j "$(nproc)"
}
