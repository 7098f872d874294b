#!/bin/sh
# Removes what install.sh installed: exactly the files and folders it noted,
# nothing else. A folder that holds something else by now is left in place.
#   ./uninstall.sh           what install.sh put into your home folder
#   ./uninstall.sh --system  what install.sh --system put under /usr/local
set -eu
scope=user
case "${1:-}" in
  "") ;;
  --system) scope=system ;;
  -h|--help) sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "uninstall.sh: unknown option '$1' (--system or nothing)" >&2; exit 2 ;;
esac
if [ "$scope" = system ]; then
  notes=/usr/local/share/qv-delay-tx
else
  [ -n "${HOME:-}" ] || { echo "uninstall.sh: HOME is not set" >&2; exit 1; }
  notes="$HOME/.local/share/qv-delay-tx"
fi
list="$notes/installed-files"
if [ ! -f "$list" ]; then
  echo "uninstall.sh: no QV-Delay TX installation found ($list is missing); nothing removed" >&2
  exit 1
fi
copy=$(mktemp)
trap 'rm -f "$copy"' EXIT
cp "$list" "$copy"
files=0; folders=0; kept=0
while IFS= read -r line; do
  kind=${line%% *}; path=${line#* }
  case "$kind" in
    file)
      if [ -e "$path" ] || [ -L "$path" ]; then rm -f "$path"; files=$((files + 1)); fi ;;
    folder)
      if [ -d "$path" ]; then
        if rmdir "$path" 2>/dev/null; then folders=$((folders + 1))
        else echo "  kept $path (it holds files install.sh did not put there)"; kept=$((kept + 1)); fi
      fi ;;
  esac
done < "$copy"
msg="Removed QV-Delay TX ($scope): $files files and $folders folders, as install.sh had noted them"
[ "$kept" -eq 0 ] || msg="$msg; $kept folders kept"
echo "$msg."
echo "Nothing else was touched."
