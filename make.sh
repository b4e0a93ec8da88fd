#!/bin/sh
# make, from nothing on Debian 12: installs make where it is missing, then
# runs it with these arguments in this folder. `./make.sh run` starts Pisko,
# `./make.sh test` runs every test; make installs the rest of what they need.
set -eu
here=$(dirname "$0")
command -v make >/dev/null 2>&1 || "$here/tools/install_packages.sh" make
exec make --no-print-directory -C "$here" "$@"
