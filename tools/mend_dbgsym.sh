#!/usr/bin/env bash
# Makes CPack's -dbgsym packages what Debian's own are: CMake 3.25 writes
# their md5sums with the build folder's absolute paths, and gives them no
# documentation folder, where a Debian dbgsym package has a link to its
# package's. Usage: mend_dbgsym.sh PACKAGE-dbgsym_*.ddeb ...
set -euo pipefail
for ddeb in "$@"; do
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  dpkg-deb -R "$ddeb" "$work/root"
  package=$(dpkg-deb -f "$ddeb" Package)
  (cd "$work/root" && find usr -type f -print0 | sort -z | xargs -0 md5sum > DEBIAN/md5sums)
  mkdir -p "$work/root/usr/share/doc"
  ln -sfn "${package%-dbgsym}" "$work/root/usr/share/doc/$package"
  dpkg-deb --root-owner-group -Zxz --build "$work/root" "$ddeb" > /dev/null
  rm -rf "$work"
  trap - EXIT
done
