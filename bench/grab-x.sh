#!/bin/bash
# The main window as the X server shows it, and the icon it offers, at scales 1 and 2: each in
# an Xvfb of its own without a window manager. Compare two folders with compare-grabs.sh.
#
#   grab-x.sh PROGRAM DIR   ->  DIR/x-main-scaleN.png, DIR/x-icon-scaleN.txt (_NET_WM_ICON)
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: grab-x.sh PROGRAM DIR" >&2
  exit 2
fi
program=$(realpath "$1")
out=$(realpath -m "$2")
mkdir -p "$out"
home=$(mktemp -d "${TMPDIR:-/tmp}/kojiban-grab-x.XXXXXX")
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/runtime"
export HOME=$home XDG_RUNTIME_DIR=$home/runtime XDG_CONFIG_HOME=$home/config QT_QPA_PLATFORM=xcb

# shellcheck disable=SC2016  # expanded by the inner shell
shot='
  QT_SCALE_FACTOR=$2 "$0" & pid=$!
  window=
  for _ in $(seq 150); do
    for id in $(xwininfo -root -children | grep -o "^ *0x[0-9a-f]*"); do
      if xprop -id "$id" WM_WINDOW_ROLE 2>/dev/null | grep -q "\"mainWindow\"" &&
         xwininfo -id "$id" | grep -q IsViewable; then window=$id; fi
    done
    [ -n "$window" ] && break
    sleep 0.1
  done
  if [ -z "$window" ]; then echo "grab-x: no main window" >&2; kill "$pid"; exit 1; fi
  sleep 1.5
  import -window "$window" "$1/x-main-scale$2.png"
  xprop -id "$window" -notype 32c _NET_WM_ICON >"$1/x-icon-scale$2.txt"
  kill "$pid"'
for scale in 1 2; do
  timeout 60 xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "$shot" "$program" "$out" "$scale"
done
