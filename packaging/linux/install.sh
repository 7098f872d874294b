#!/bin/sh
# Installs QV-Delay TX from this folder.
#   ./install.sh           for you alone: ~/.lv2, ~/.vst3, ~/.clap, ~/.vst, and
#                          qvhost into ~/.local/bin (its manual into ~/.local/share/man)
#   ./install.sh --system  for every user (as root): /usr/local/lib/lv2, .../vst3,
#                          .../clap, .../vst, /usr/local/bin, /usr/local/share/man
# It notes every file and folder it makes in a list beside it, so that
# ./uninstall.sh (with the same --system or without) removes exactly those.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
scope=user
case "${1:-}" in
  "") ;;
  --system) scope=system ;;
  -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "install.sh: unknown option '$1' (--system or nothing)" >&2; exit 2 ;;
esac
if [ "$scope" = system ]; then
  lib=/usr/local/lib; bin=/usr/local/bin; man=/usr/local/share/man/man1; notes=/usr/local/share/qv-delay-tx
else
  [ -n "${HOME:-}" ] || { echo "install.sh: HOME is not set" >&2; exit 1; }
  lib=""; bin="$HOME/.local/bin"; man="$HOME/.local/share/man/man1"; notes="$HOME/.local/share/qv-delay-tx"
fi
folder() {   # folder <format>: where hosts look for that format
  if [ "$scope" = system ]; then echo "$lib/$1"; else echo "$HOME/.$1"; fi
}
list="$notes/installed-files"
if [ -f "$list" ]; then
  echo "install.sh: QV-Delay TX is installed already ($list); run uninstall.sh first" >&2
  exit 1
fi

made=$(mktemp)
trap 'rm -f "$made"' EXIT
# Makes a folder and each missing parent, noting the ones it made.
make_folder() {
  missing=""
  d=$1
  while [ ! -d "$d" ]; do missing="$d
$missing"; d=$(dirname "$d"); done
  printf '%s' "$missing" | while IFS= read -r d; do
    [ -n "$d" ] || continue
    mkdir "$d"
    echo "folder $d" >> "$made"
  done
}
# Copies a file or a whole folder, noting every folder and file it writes.
put() {   # put <source> <target folder>
  target="$2/$(basename "$1")"
  if [ -e "$target" ] || [ -L "$target" ]; then
    echo "install.sh: $target is there already and is left alone; remove it first" >&2
    exit 1
  fi
  make_folder "$2"
  cp -R "$1" "$target"
  if [ -d "$target" ]; then
    find "$target" -depth -print | sort | while IFS= read -r f; do
      if [ -d "$f" ]; then echo "folder $f"; else echo "file $f"; fi
    done >> "$made"
  else
    echo "file $target" >> "$made"
  fi
  echo "  $target"
}

echo "Installing QV-Delay TX ($scope):"
put "$here/LV2/QV-DelayTX.lv2" "$(folder lv2)"
put "$here/VST3/QV-DelayTX.vst3" "$(folder vst3)"
put "$here/CLAP/QV-DelayTX.clap" "$(folder clap)"
put "$here/VST/QV-DelayTX.so" "$(folder vst)"
put "$here/qvhost" "$bin"
put "$here/qvhost.1" "$man"
make_folder "$notes"
# Files first, deepest folders before their parents: the order uninstall.sh removes them in.
{ grep '^file ' "$made" || true; echo "file $list"
  grep '^folder ' "$made" | awk '{ print length($0) "\t" $0 }' | sort -rn | cut -f2-; } > "$list"
echo "Done. Open your host and let it scan its plug-in folders again."
[ "$scope" = user ] && case ":${PATH:-}:" in *":$bin:"*) ;; *) echo "(qvhost is in $bin, which is not on your PATH)";; esac
exit 0
