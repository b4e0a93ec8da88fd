#!/usr/bin/env bash
# The README's two commands on a minimal Debian 12, then the Debian packages
# built, installed and purged there. As root:
#
#   tools/minimal_debian_check.sh [REPOSITORY]
#
# In a chroot made by `debootstrap --variant=minbase bookworm`, with a fresh
# clone of REPOSITORY's committed HEAD (this one by default) in /root/pisko:
#   1. the README's first command, in an 80 x 25 tmux pane, reaches the menu
#      bar; Alt+K and d leave it, and it ends with status 0;
#   2. the README's second command passes, with no test skipped;
#   3. make deb builds the packages (dpkg-buildpackage in a clean copy, then
#      lintian); apt installs pisko, then pisko-window, each working; apt
#      purges both and nothing of theirs is left.
# The chroot's own test run starts no chroot: make test does not hold this.
#
# Kept between runs in PISKO_CHECK_CACHE (/var/cache/pisko-minimal-debian):
# the debootstrap result as a tar file, and the .deb files apt downloaded, so
# a later run installs from them; the chroot itself is made anew every run
# and removed at the end. Its apt has bookworm, bookworm-updates and
# bookworm-security, as an installed Debian 12 has, from the mirrors this
# machine's apt uses (PISKO_MIRROR, PISKO_SECURITY_MIRROR to choose others). Logs: PISKO_CHECK_LOGS (a new
# folder under /tmp), kept. PISKO_CHECK_KEEP=1 keeps the chroot as well.
set -Eeuo pipefail

repo=$(realpath "${1:-.}")
suite=bookworm
cache=${PISKO_CHECK_CACHE:-/var/cache/pisko-minimal-debian}
started=$SECONDS

# What the check says goes to its own output, also from a trap that runs while
# a step's output goes to that step's log.
exec 3>&1
say() { printf 'minimal Debian: %s (%d s)\n' "$*" $((SECONDS - started)) >&3; }
fail() {
    say "FAILED: $*"
    exit 1
}

[ "$(id -u)" -eq 0 ] || { echo "minimal Debian: must run as root (debootstrap, chroot and mount)" >&2; exit 2; }
for tool in debootstrap tmux git; do
    command -v "$tool" >/dev/null || { echo "minimal Debian: $tool is not installed" >&2; exit 2; }
done

# Every mount lives in a mount namespace of this run's own, so none outlives
# it, whatever ends the run; the traps below unmount them in order all the
# same, and remove the chroot only once nothing is mounted in it.
if [ -z "${PISKO_CHECK_NAMESPACE:-}" ]; then
    PISKO_CHECK_NAMESPACE=1 exec unshare --mount --propagation private "$0" "$@"
fi

# mirror SUITE: where this machine's apt takes SUITE from (one-line or deb822 sources).
mirror() {
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
        awk -v suite="$1" '
        /^deb / { for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i ~ /:\/\//) { if ($(i + 1) == suite) { print $i; exit } break } }
        /^URIs:/ { uri = $2 } /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == suite && uri != "") { print uri; exit } }
        /^$/ { uri = "" }' || true
}

# The debootstrap result, made once a machine (one maker at a time).
tar=$cache/$suite-minbase.tar
make_base_tar() {
    mkdir -p "$cache"
    exec 8>"$cache/lock"
    flock 8
    if [ ! -s "$tar" ]; then
        local from=${PISKO_MIRROR:-$(mirror "$suite")}
        [ -n "$from" ] || fail "no Debian mirror for $suite in this machine's apt sources: set PISKO_MIRROR"
        say "debootstrap --variant=minbase $suite from $from (once; kept in $tar)"
        local made
        made=$(mktemp -d "$cache/debootstrap.XXXXXX")
        debootstrap --variant=minbase "$suite" "$made" "$from" >"$logs/debootstrap.log" 2>&1 ||
            { rm -rf --one-file-system "$made"; fail "debootstrap (see $logs/debootstrap.log)"; }
        rm -f "$made"/var/cache/apt/archives/*.deb
        tar -C "$made" -cf "$tar.part" . && mv "$tar.part" "$tar"
        rm -rf --one-file-system "$made"
    fi
    flock -u 8
}

logs=${PISKO_CHECK_LOGS:-$(mktemp -d /tmp/pisko-minimal-debian-logs.XXXXXX)}
mkdir -p "$logs"
work=$(mktemp -d /var/tmp/pisko-minimal-debian.XXXXXX)
root=$work/root
tmux_socket=pisko-minimal-debian-$$

# Processes still running inside the chroot (a server a test left, say).
kill_chroot_processes() {
    local p
    for p in /proc/[0-9]*; do
        [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && kill -KILL "${p#/proc/}" 2>/dev/null
    done
    return 0
}
cleanup() {
    local status=$?
    trap - EXIT INT TERM
    tmux -L "$tmux_socket" kill-server 2>/dev/null || true
    kill_chroot_processes
    local m
    for m in dev/shm dev/pts dev sys proc; do
        mountpoint -q "$root/$m" && { umount "$root/$m" || umount -l "$root/$m"; }
    done
    if grep -q " $root/" /proc/self/mounts; then
        echo "minimal Debian: something is still mounted in $root: left in place" >&2
    else
        # Kept downloads: the next run installs from them.
        mkdir -p "$cache/archives"
        cp -ln "$root"/var/cache/apt/archives/*.deb "$cache/archives/" 2>/dev/null ||
            cp -n "$root"/var/cache/apt/archives/*.deb "$cache/archives/" 2>/dev/null || true
        if [ -n "${PISKO_CHECK_KEEP:-}" ]; then
            echo "minimal Debian: the chroot is kept in $root (PISKO_CHECK_KEEP)" >&2
        else
            rm -rf --one-file-system "$work"
        fi
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'say "FAILED: line $LINENO: $BASH_COMMAND"' ERR
trap 'say "stopped by SIGINT"; exit 130' INT
trap 'say "stopped by SIGTERM"; exit 143' TERM

# in_chroot COMMAND: COMMAND run by sh in the chroot's clone, as root logs in
# on a fresh system, without the caller's environment; waited for so that a
# signal reaches the traps at once.
in_chroot() {
    env -i HOME=/root TERM="${TERM:-xterm}" PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        chroot "$root" /bin/sh -c "cd /root/pisko && $1" 3>&- &
    wait $!
}

make_base_tar
mkdir -p "$root"
tar -C "$root" -xf "$tar"
# As a root directory is (the tar file holds a temporary folder's 0700).
chmod 0755 "$root"
mkdir -p "$root/var/cache/apt/archives"
cp -l "$cache"/archives/*.deb "$root/var/cache/apt/archives/" 2>/dev/null ||
    cp "$cache"/archives/*.deb "$root/var/cache/apt/archives/" 2>/dev/null || true
# The suites of an installed Debian 12: the release, its updates and its
# security updates, from the mirrors this machine's apt uses.
main_mirror=${PISKO_MIRROR:-$(mirror "$suite")}
security_mirror=${PISKO_SECURITY_MIRROR:-$(mirror "$suite-security")}
[ -n "$security_mirror" ] || fail "no mirror for $suite-security in this machine's apt sources: set PISKO_SECURITY_MIRROR"
printf 'deb %s %s main\ndeb %s %s-updates main\ndeb %s %s-security main\n' \
    "$main_mirror" "$suite" "$main_mirror" "$suite" "$security_mirror" "$suite" >"$root/etc/apt/sources.list"
# The network as this machine has it: its name servers, and the certificate
# authorities its admin added (/usr/local/share/ca-certificates), which the
# chroot's ca-certificates takes in once installed, so HTTPS (npm) works there.
cp /etc/resolv.conf "$root/etc/resolv.conf"
mkdir -p "$root/usr/local/share/ca-certificates"
cp -a /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/" 2>/dev/null || true
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
git clone -q --no-hardlinks "$repo" "$root/root/pisko"
say "a fresh chroot in $root, logs in $logs, the clone at $(git -C "$root/root/pisko" log --oneline -1)"

# The README's two commands: the first two lines of its first shell block.
mapfile -t commands < <(awk '/^```sh$/ { inside = 1; next } /^```/ { if (inside) exit } inside' "$repo/README.md" |
    sed 's/[[:space:]]*#.*//' | grep -v '^[[:space:]]*$' | head -2)
[ "${#commands[@]}" -eq 2 ] || fail "the README does not start with two commands in a sh block"

# wait_for SECONDS WHAT COMMAND...: until COMMAND succeeds, at most SECONDS.
wait_for() {
    local seconds=$1 what=$2 deadline=$((SECONDS + $1))
    shift 2
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "$what: not within $seconds s"
        sleep 1
    done
}
pane() { tmux -L "$tmux_socket" capture-pane -p -t check; }
menu_bar_or_end() { pane | head -1 | grep -q Kraj || first_ended; }
asks_to_leave() { pane | grep -q 'izlaz iz Pisko'; }
first_ended() { [ -s "$root/root/first.status" ]; }

# 1. The first command in a terminal of 80 x 25 (a tmux pane under its status
# line), everything it writes logged.
say "1. ${commands[0]} (log: $logs/first-command.log)"
printf 'cd /root/pisko && %s\necho $? > /root/first.status\n' "${commands[0]}" >"$root/root/first.sh"
tmux -L "$tmux_socket" -f /dev/null new-session -d -x 80 -y 26 -s check \
    "env -i HOME=/root TERM=\"\$TERM\" PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin chroot '$root' /bin/sh /root/first.sh"
tmux -L "$tmux_socket" set-option -t check remain-on-exit on \; pipe-pane -t check "cat > '$logs/first-command.log'"
wait_for 2400 "the menu bar" menu_bar_or_end
pane >"$logs/first-command.screen"
! first_ended || fail "the first command ended before the menu bar (see $logs/first-command.log)"
say "1. the menu bar is shown: Alt+K, d"
tmux -L "$tmux_socket" send-keys -t check M-k
wait_for 60 "the question on leaving" asks_to_leave
tmux -L "$tmux_socket" send-keys -t check d
wait_for 60 "the end of the first command" first_ended
[ "$(cat "$root/root/first.status")" = 0 ] || fail "the first command ended with status $(cat "$root/root/first.status")"
tmux -L "$tmux_socket" kill-server

# 2. The second command, with no standard input, as CI runs it.
say "2. ${commands[1]} (log: $logs/second-command.log)"
if ! in_chroot "${commands[1]}" </dev/null >"$logs/second-command.log" 2>&1; then
    tail -60 "$logs/second-command.log"
    fail "the second command (see $logs/second-command.log)"
fi
grep -E "tests passed|Total Test time" "$logs/second-command.log" | sed 's/^/  /'
if grep -E '\*\*\*Skipped|\(Skipped\)|Not Run' "$logs/second-command.log"; then
    fail "the second command skipped tests"
fi

# 3. The packages: built, installed one after the other, purged.
say "3. make deb (log: $logs/deb.log)"
in_chroot "./make.sh deb" </dev/null >"$logs/deb.log" 2>&1 || { tail -40 "$logs/deb.log"; fail "make deb (see $logs/deb.log)"; }
check_in_chroot() {
    local what=$1
    shift
    in_chroot "$*" </dev/null >>"$logs/packages.log" 2>&1 || { tail -20 "$logs/packages.log"; fail "$what (see $logs/packages.log)"; }
}
say "3. apt install ./pisko_*.deb, then ./pisko-window_*.deb, then apt purge (log: $logs/packages.log)"
check_in_chroot "apt install pisko" "apt install -y ./pisko_*.deb"
check_in_chroot "pisko '/?' from the package" "cd /tmp && pisko '/?' | grep -q Pisko"
check_in_chroot "pisko --window without pisko-window names the package" \
    "cd /tmp && ! pisko --window 2>/tmp/err && grep -q 'paket pisko-window' /tmp/err"
check_in_chroot "apt install pisko-window" "apt install -y ./pisko-window_*.deb"
check_in_chroot "pisko --window from the packages" \
    "cd /tmp && SDL_VIDEODRIVER=offscreen PISKO_AUDIO=none pisko --window --keys alt+u --screenshot /tmp/shot.png && [ -s /tmp/shot.png ]"
check_in_chroot "the manual pages and the desktop entry" \
    "man -w pisko && man -w pisko-window && [ -f /usr/share/applications/pisko.desktop ]"
in_chroot "dpkg -L pisko pisko-window" >"$logs/package-files.txt"
check_in_chroot "apt purge" "apt purge -y pisko pisko-window"
check_in_chroot "nothing of the packages left in dpkg" \
    "! dpkg-query -W -f='\${db:Status-Abbrev} \${Package}\n' pisko pisko-window 2>/dev/null | grep -v '^un'"
while read -r path; do
    if [ -e "$root$path" ] && [ ! -d "$root$path" ]; then fail "$path is left after apt purge"; fi
done <"$logs/package-files.txt"
for path in /usr/share/doc/pisko /usr/share/doc/pisko-window; do
    [ ! -e "$root$path" ] || fail "$path is left after apt purge"
done
say "passed: the README's two commands, no test skipped, the packages built, installed and purged"
