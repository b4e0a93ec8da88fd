#!/bin/sh
# Makes the README's pictures of the window face with the program's own
# screenshot command: each picture is a session played into an offscreen
# window (SDL's offscreen video driver), so no display is needed.
#
#   tools/window_screenshots.sh [PISKO_BINARY [OUTPUT_FOLDER]]
#
# The program runs silently timed (PISKO_AUDIO=none) in a scratch folder, so
# no pisko.cfg of yours is touched.
set -eu

BIN=$(realpath "${1:-build-run/pisko}")
OUT=$(realpath "${2:-doc}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
mkdir -p "$OUT"

# A unit of 40 ms keeps the hangman word short; the parameters are the file's.
printf '[Pisko ver. 1.0T]\nFq(Hz)=800\nsgnl(delay)=40' >"$work/pisko.cfg"

# shoot NAME STEPS: the steps played, then the picture taken and the window closed.
shoot() {
    (cd "$work" && SDL_VIDEODRIVER=offscreen PISKO_AUDIO=none \
        "$BIN" --window --keys "$2" --screenshot "$OUT/$1.png")
    echo "window screenshots: $OUT/$1.png"
}

# The menu bar with the introduction box.
shoot window-intro 'alt+u'
# The Morse chart, its marker moved to K and K sounded.
shoot window-chart 'alt+a alt+k'
# The message editor while the message sounds.
shoot window-editor 'alt+d alt+p C Q space C Q space D E space P I S K O enter enter wait:250'
# A hangman game: the word has sounded, three letters are guessed.
shoot window-hangman 'alt+q space i a e'
