#!/usr/bin/env bash
# Installs the Debian 12 packages Kestrel needs to build, test (clang and its runtime
# libraries build the fuzz targets; LibreOffice reads a workbook back as a user's
# spreadsheet opens it), benchmark and run its demo, and makes the locales the
# tests use. Only packages and locales that are missing are
# installed or made; the package lists are refreshed only when something has to be
# installed. Runs as root, or through sudo otherwise.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  clang libclang-rt-dev
  libmariadb-dev libmariadbd-dev mariadb-server mariadb-client
  googletest libgtest-dev libgmock-dev libbenchmark-dev libshp-dev
  python3 python3-openpyxl python3-docx python3-dbfread
  libxlsxwriter-dev libzip-dev locales
  xvfb libfltk1.3-dev xauth valgrind
  libreoffice-calc-nogui
)

is_installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

missing=()
for package in "${packages[@]}"; do
  is_installed "$package" || missing+=("$package")
done

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
else
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi

# The locales of the locale and spreadsheet tests (a fresh machine has only C and POSIX):
# comma and full-stop decimals, and a thousands separator of several bytes (fr_FR).
for name in de_DE en_US fr_FR; do
  if ! locale -a | grep -qix "$name.utf8"; then
    echo "install-deps: making locale $name.UTF-8"
    "${as_root[@]}" localedef -i "$name" -f UTF-8 "$name.UTF-8"
  fi
done
