#!/bin/sh
# Makes the README's pictures from the running program: a stock xterm of
# 80 x 25 cells under Xvfb, driven with xdotool, photographed with ImageMagick.
#
#   tools/screenshots.sh [PISKO_BINARY [OUTPUT_FOLDER]]
#
# Needs xvfb, xterm, xdotool, imagemagick and xfonts-base (`make screenshots`
# installs them). The program runs silently timed (PISKO_AUDIO=none) in a
# scratch folder, so no pisko.cfg of yours is touched.
set -eu

BIN=$(realpath "${1:-build-run/pisko}")
OUT=$(realpath "${2:-doc}")
SCREEN=${PISKO_SHOT_DISPLAY:-:81}
# A 9 x 15 bitmap font with the box-drawing and shade characters, near the
# 9 x 16 cells of a VGA text screen.
FONT='-misc-fixed-medium-r-normal--15-140-75-75-c-90-iso10646-1'

work=$(mktemp -d)
xvfb_pid=''
term_pid=''
cleanup() {
    [ -n "$term_pid" ] && kill "$term_pid" 2>/dev/null && wait "$term_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

export DISPLAY="$SCREEN"
Xvfb "$SCREEN" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!

# Polls a command until it succeeds, for at most $1 tenths of a second.
wait_for() {
    tries=$1
    shift
    until "$@" >/dev/null 2>&1; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || { echo "screenshots: timed out waiting for: $*" >&2; exit 1; }
        sleep 0.1
    done
}
wait_for 100 xdotool getdisplaygeometry

# A unit of 40 ms keeps the hangman word short; the parameters are the file's.
printf '[Pisko ver. 1.0T]\nFq(Hz)=800\nsgnl(delay)=40' >"$work/pisko.cfg"

# The 16 colours of the VGA text screen, so the pictures show Pisko's own.
vga='#000000 #aa0000 #00aa00 #aa5500 #0000aa #aa00aa #00aaaa #aaaaaa
     #555555 #ff5555 #55ff55 #ffff55 #5555ff #ff55ff #55ffff #ffffff'

start_pisko() {
    set -- -geometry 80x25+0+0 -fn "$FONT" -b 0 -xrm 'XTerm*metaSendsEscape: true'
    n=0
    for c in $vga; do
        set -- "$@" -xrm "XTerm*color$n: $c"
        n=$((n + 1))
    done
    (cd "$work" && exec env -u COLORTERM TERM=xterm PISKO_AUDIO=none LANG=C.UTF-8 LC_ALL=C.UTF-8 \
        xterm "$@" -e "$BIN") &
    term_pid=$!
    wait_for 100 xdotool search --onlyvisible --class xterm
    wid=$(xdotool search --onlyvisible --class xterm | head -n 1)
    # Keys go to the terminal by focus; the pointer stays off it, so Pisko
    # sees no mouse unless a picture asks for it.
    xdotool mousemove 1000 700
    xdotool windowfocus --sync "$wid"
    settle
}

stop_pisko() {
    kill "$term_pid" 2>/dev/null || true
    wait "$term_pid" 2>/dev/null || true
    term_pid=''
}

# Waits until two pictures taken a little apart are the same.
settle() {
    previous=''
    tries=50
    while [ "$tries" -gt 0 ]; do
        sleep 0.3
        now=$(picture)
        [ "$now" = "$previous" ] && return 0
        previous=$now
        tries=$((tries - 1))
    done
}

key() { xdotool key --clearmodifiers "$@"; }

picture() { import -window "$wid" png:- | md5sum; }

# Waits, for at most 30 s, until the screen is no longer the one given.
changed_from() {
    tries=300
    while [ "$(picture)" = "$1" ] && [ "$tries" -gt 0 ]; do
        sleep 0.1
        tries=$((tries - 1))
    done
}

shoot() {
    settle
    import -window "$wid" "$work/shot.png"
    # Palette PNG: the screens hold a few flat colours, so this keeps them small.
    convert "$work/shot.png" -strip -colors 16 "PNG8:$OUT/$1.png"
    echo "screenshots: $OUT/$1.png"
}

mkdir -p "$OUT"

# What Pisko shows at its start: the desktop under the menu bar.
start_pisko
shoot screen-start
stop_pisko

# The menu bar with the introduction box.
start_pisko
key alt+u
shoot screen-intro
stop_pisko

# The Morse chart, its marker moved to K and K sounded.
start_pisko
key alt+a
settle
key alt+k
shoot screen-chart
stop_pisko

# The message editor while the message sounds.
start_pisko
key alt+d
settle
key alt+p
settle
xdotool type --delay 20 'CQ CQ DE PISKO'
key Return
settle
key Return
sleep 0.5
import -window "$wid" "$work/shot.png"
convert "$work/shot.png" -strip -colors 16 "PNG8:$OUT/screen-editor.png"
echo "screenshots: $OUT/screen-editor.png"
stop_pisko

# A hangman game: the word has sounded, three letters are guessed.
start_pisko
key alt+q
settle
ready=$(picture)
key space
# Typed while the word sounds, taken as guesses once it has.
xdotool type --delay 50 'iae'
changed_from "$ready"
shoot screen-hangman
stop_pisko
