#!/bin/sh
# tools/install_packages.sh PACKAGE...
# Installs those of the named Debian packages that are not installed yet, with
# apt-get: as root directly, through sudo where that is there; otherwise it
# says what to install and fails. The one place the Makefile and make.sh
# install from.
set -eu

missing=""
for p in "$@"; do
    [ "$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null)" = installed ] || missing="$missing $p"
done
[ -n "$missing" ] || exit 0

echo "These Debian packages are needed and not installed yet:$missing"
if [ "$(id -u)" -eq 0 ]; then
    as_root=""
elif command -v sudo >/dev/null 2>&1; then
    as_root="sudo"
else
    echo "There is no sudo here: install them as root (su -c 'apt-get install$missing'), then run this again." >&2
    exit 1
fi
echo "Installing them now: ${as_root:+$as_root }apt-get install$missing"

# Other installs may run at the same time: dpkg's lock is waited for by apt
# itself, the package lists' lock (which apt-get update does not wait for) here.
apt_get() {
    $as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 "$@"
}
waited=0
until out=$(apt_get update -qq 2>&1); do
    case $out in
    *"Could not get lock"*) ;;
    *) printf '%s\n' "$out" >&2; exit 1 ;;
    esac
    if [ "$waited" -ge 900 ]; then
        printf '%s\n' "$out" >&2
        exit 1
    fi
    sleep 3
    waited=$((waited + 3))
done
[ -z "$out" ] || printf '%s\n' "$out"
# shellcheck disable=SC2086  # one word a package
apt_get install -y -qq $missing
