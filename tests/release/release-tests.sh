#!/usr/bin/env bash
# The release check: makes the release (scripts/release.sh) and uses each
# artefact as a user would.
#   sums         sha256sum -c SHA256SUMS in dist/
#   repro        a second release run gives the same bytes, artefact by artefact
#   versions     the version each artefact reports, read from the artefact, is the
#                one in core/PluginIdentity.h
#   tarball      unpacked into an empty folder with an empty HOME: install.sh, the
#                hosts find all four formats, renders equal the build tree's,
#                uninstall.sh leaves HOME as it was
#   deb          installed into a scratch root with dpkg --root: the hosts find the
#                plug-ins there, renders equal the build tree's, lintian passes,
#                removal leaves nothing behind
#   arm          the aarch64 tarball and arm64 package, when build-arm64/ gave them
#   installer    the Windows installer run silently under Wine: files in Common
#                Files, the 64-bit VST3 and CLAP from there render like the Linux
#                modules, registered for Add/Remove Programs; the uninstaller
#                removes everything it installed
# With no step: the release, then every step. scripts/run-tests.sh runs it after
# the suite; on the trees the suite has built it adds about six minutes (measured
# in parts on a loaded 2-core machine; the first run also installs NSIS, pandoc,
# lintian and Wine).
#   QV_BUILD_DIR   the Linux build tree (default: build)
#   QV_RELEASE_CHECK_DIR   work folder (default: <build>/release-check)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
export LC_ALL=C TZ=UTC
build="${QV_BUILD_DIR:-build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
work="${QV_RELEASE_CHECK_DIR:-$build/release-check}"
dist="$work/dist"
version=$(awk -F'[=;]' '/constexpr int version(Major|Minor|Patch) =/ { gsub(/ /, "", $2); v = v (v == "" ? "" : ".") $2 } END { print v }' \
  "$root/core/PluginIdentity.h")
name="QV-DelayTX-$version"
signal="$root/demo/plucks.wav"
vst3render="$build/tests/windows/qv_vst3_render_host"
clapscenario="$build/tests/windows/qv_clap_scenario_host"
factorydump="$build/tests/release/qv_vst3_factory_dump"

pass=0; failed=0
ok() { echo "ok   $*"; pass=$((pass + 1)); }
bad() { echo "FAIL $*"; failed=$((failed + 1)); }
check() {   # check <description> <command...>
  local what=$1; shift
  if "$@"; then ok "$what"; else bad "$what"; fi
}
summary() { echo "release check $1: $pass passed, $failed failed"; [ "$failed" -eq 0 ]; }

# --- what a host hears ------------------------------------------------------------
# Each render of the installed plug-in is compared with the same render of the
# build tree's, byte for byte.
render_vst2() {   # render_vst2 <qvhost> <module> <out>: a starter preset, synced to 120 BPM
  "$1" render "$2" "$signal" "$3" --preset "$root/presets/02-dotted-eighth-ping-pong.fxp" --tempo 120 --tail 1 >/dev/null
}
render_clap() {   # render_clap <qvhost> <.clap> <out>
  "$1" render "$2" "$signal" "$3" --param fDelayLeft=0.3 --param fFeedbackLeft=0.6 --param fPingPongModeButton=1 \
    --tempo 120 --tail 1 >/dev/null
}
render_lv2() {    # render_lv2 <LV2_PATH> <out>
  LV2_PATH="$1" lv2apply -i "$signal" -o "$2" -c fDelayLeft 0.3 -c fFeedbackLeft 0.6 -c fMixLeft 0.5 \
    urn:quarvel:qv-delay-tx >/dev/null
}
# Two sound files with the same samples: libsndfile stamps the time into a
# WAV's PEAK chunk, so the files are compared from their data chunk on.
same_audio() {   # same_audio <a.wav> <b.wav>
  python3 - "$1" "$2" <<'PY'
import sys
a, b = (open(p, "rb").read() for p in sys.argv[1:3])
sys.exit(0 if a.find(b"data") > 0 and a[a.find(b"data"):] == b[b.find(b"data"):] else 1)
PY
}
# The build tree's renders, made once.
reference() {
  local ref="$work/reference"
  [ -f "$ref/.done" ] && return 0
  rm -rf "$ref"; mkdir -p "$ref/lv2"
  render_vst2 "$build/qvhost" "$build/QV-DelayTX.so" "$ref/vst2.wav"
  render_clap "$build/qvhost" "$build/QV-DelayTX.clap" "$ref/clap.wav"
  "$vst3render" "$build/QV-DelayTX.vst3/Contents/x86_64-linux/QV-DelayTX.so" "$ref/vst3.bin" >/dev/null
  "$clapscenario" "$build/QV-DelayTX.clap" "$ref/clap-session.bin" >/dev/null
  ln -s "$build/QV-DelayTX.lv2" "$ref/lv2/QV-DelayTX.lv2"
  render_lv2 "$ref/lv2" "$ref/lv2.wav"
  touch "$ref/.done"
}

# Every format found and rendering like the build tree, from installed folders.
hosts_find_and_render() {   # <what> <qvhost> <lv2 dir> <vst3 dir> <clap dir> <vst dir>
  local what=$1 qvhost=$2 lv2=$3 vst3=$4 clap=$5 vst=$6 out="$work/out-$1"
  reference
  rm -rf "$out"; mkdir -p "$out"
  check "$what: lv2ls finds the LV2 plug-in in $lv2" \
    grep -qx urn:quarvel:qv-delay-tx <<<"$(LV2_PATH="$lv2" lv2ls)"
  check "$what: qvhost shows the VST 2.4 plug-in" \
    grep -q 'QV-Delay TX' <<<"$("$qvhost" info "$vst/QV-DelayTX.so" 2>&1)"
  check "$what: qvhost shows the CLAP plug-in" \
    grep -q 'QV-Delay TX' <<<"$("$qvhost" info "$clap/QV-DelayTX.clap" 2>&1)"
  check "$what: the VST3 factory lists the class" \
    grep -q '"name": "QV-Delay TX"' <<<"$("$factorydump" "$vst3/QV-DelayTX.vst3" 2>&1)"
  # Ardour's VST3 scanner, as Ardour runs it, with a home of its own for its cache.
  if [ -x /usr/lib/ardour7/ardour-vst3-scanner ]; then
    local ah="$out/ardour-home"; mkdir -p "$ah"
    local rc=0
    env HOME="$ah" XDG_CONFIG_HOME="$ah/.config" XDG_CACHE_HOME="$ah/.cache" LD_LIBRARY_PATH=/usr/lib/ardour7 DISPLAY= \
      timeout 120 /usr/lib/ardour7/ardour-vst3-scanner -f "$vst3/QV-DelayTX.vst3" > "$out/ardour-scan.txt" 2>&1 || rc=$?
    local cache; cache=$(find "$ah" -name '*.v3i' | head -n1)
    check "$what: Ardour's VST3 scanner lists QV-Delay TX with its class ID (exit $rc)" \
      bash -c "[ $rc = 0 ] && [ -n '$cache' ] && grep -q 'QV-Delay TX' '$cache' && grep -qi '5653547154303271762D64656C617920' '$cache'"
  fi
  render_vst2 "$qvhost" "$vst/QV-DelayTX.so" "$out/vst2.wav"
  check "$what: the VST 2.4 render equals the build tree's" same_audio "$out/vst2.wav" "$work/reference/vst2.wav"
  render_clap "$qvhost" "$clap/QV-DelayTX.clap" "$out/clap.wav"
  check "$what: the CLAP render equals the build tree's" same_audio "$out/clap.wav" "$work/reference/clap.wav"
  "$vst3render" "$vst3/QV-DelayTX.vst3/Contents/x86_64-linux/QV-DelayTX.so" "$out/vst3.bin" >/dev/null
  check "$what: the VST3 session equals the build tree's" cmp -s "$out/vst3.bin" "$work/reference/vst3.bin"
  render_lv2 "$lv2" "$out/lv2.wav"
  check "$what: the LV2 render (lv2apply) equals the build tree's" same_audio "$out/lv2.wav" "$work/reference/lv2.wav"
}

# --- steps ------------------------------------------------------------------------
step_release() {
  rm -rf "$dist"
  QV_DIST_DIR="$dist" QV_BUILD_DIR="$build" "$root/scripts/release.sh"
  cmake --build "$build" --target qv_vst3_render_host qv_clap_scenario_host qv_vst3_factory_dump >/dev/null
}

step_sums() {
  check "sha256sum -c SHA256SUMS" bash -c "cd '$dist' && sha256sum --strict -c SHA256SUMS"
  local listed; listed=$(awk '{ print $2 }' "$dist/SHA256SUMS" | tr '\n' ' ')
  check "SHA256SUMS covers every artefact ($listed)" \
    test "$(cd "$dist" && ls -1 | grep -v '^SHA256SUMS$' | sort | tr '\n' ' ')" = "$listed"
}

step_repro() {
  local again="$work/dist-again"
  rm -rf "$again"
  QV_DIST_DIR="$again" QV_BUILD_DIR="$build" "$root/scripts/release.sh" >/dev/null
  local f
  for f in $(awk '{ print $2 }' "$dist/SHA256SUMS"); do
    check "a second run gives the same bytes: $f" cmp -s "$dist/$f" "$again/$f"
  done
  rm -rf "$again"
}

step_versions() {
  local t="$work/versions"
  rm -rf "$t"; mkdir -p "$t"
  tar -xzf "$dist/$name-linux-x86_64.tar.gz" -C "$t"
  local u="$t/$name-linux-x86_64" found=()
  found+=("qvhost --version:$("$u/qvhost" --version | awk '{ print $2 }')")
  # The VST 2.4 effect record's version: major, minor, patch one byte each.
  local ev; ev=$("$u/qvhost" info "$u/VST/QV-DelayTX.so" | awk '/^Version:/ { print $2 }')
  found+=("VST 2.4 effect version:$((ev >> 16)).$(((ev >> 8) & 255)).$((ev & 255))")
  found+=("CLAP descriptor:$("$u/qvhost" info "$u/CLAP/QV-DelayTX.clap" | awk '/^Version:/ { print $2 }')")
  found+=("VST3 class info:$("$factorydump" "$u/VST3/QV-DelayTX.vst3" | sed -n 's/.*"version": "\([^"]*\)".*/\1/p')")
  found+=("VST3 moduleinfo.json:$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["Version"])' \
    "$u/VST3/QV-DelayTX.vst3/Contents/Resources/moduleinfo.json")")
  # LV2: minorVersion is 100 x major + 2 x minor, microVersion the patch.
  local ttl="$u/LV2/QV-DelayTX.lv2/qv-delaytx.ttl" minor micro
  minor=$(awk '/lv2:minorVersion/ { print $2; exit }' "$ttl"); micro=$(awk '/lv2:microVersion/ { print $2; exit }' "$ttl")
  found+=("LV2 minor/microVersion:$((minor / 100)).$(((minor % 100) / 2)).$micro")
  found+=("guide title:$(sed -n 's|.*<title>QV-Delay TX \([0-9.]*\) user guide</title>.*|\1|p' "$u/guide/guide.html")")
  found+=("man page:$(grep -o 'QV-Delay TX [0-9][0-9.]*' "$u/qvhost.1" | head -n1 | awk '{ print $3 }')")
  found+=("Debian package:$(dpkg-deb -f "$dist/qv-delay-tx_${version}_amd64.deb" Version)")
  local z="$t/zip" zipinfo=""
  if [ -f "$dist/$name-windows.zip" ]; then
    mkdir -p "$z"
    unzip -q "$dist/$name-windows.zip" -d "$z"
    zipinfo="$z/$name-windows/VST3/QV-DelayTX.vst3/Contents/Resources/moduleinfo.json"
    found+=("Windows VST3 moduleinfo.json:$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["Version"])' "$zipinfo")")
  else
    bad "no Windows zip in $dist"
  fi
  local entry
  for entry in "${found[@]}"; do
    check "version from the ${entry%%:*}: ${entry#*:} (core/PluginIdentity.h: $version)" test "${entry#*:}" = "$version"
  done
  [ -z "$zipinfo" ] || check "the Windows zip's module info is the Linux bundle's" \
    cmp -s "$zipinfo" "$u/VST3/QV-DelayTX.vst3/Contents/Resources/moduleinfo.json"
  check "the installed module info matches its factory" \
    python3 "$here/moduleinfo_matches_factory.py" "$factorydump" "$u/VST3/QV-DelayTX.vst3"
  check "LV2 doap:license is the GPL-3.0-or-later URI" \
    grep -q 'doap:license <http://spdx.org/licenses/GPL-3.0-or-later>' "$ttl"
  check "the tarball holds LICENSE (GPL 3), THIRD-PARTY.md, INSTALL.txt" \
    bash -c "grep -q 'GNU GENERAL PUBLIC LICENSE' '$u/LICENSE' && test -s '$u/THIRD-PARTY.md' && grep -q '$version' '$u/INSTALL.txt'"
  rm -rf "$t"
}

# The ARM artefacts, when the release made them: ARM binaries in the places the
# x86_64 ones are, the same version; the VST3 bundle of both tarballs holds both.
step_arm() {
  local tgz="$dist/$name-linux-aarch64.tar.gz"
  if [ ! -f "$tgz" ]; then
    echo "skip ARM artefacts: the release made none (no build-arm64/)"
    return 0
  fi
  local t="$work/arm"; rm -rf "$t"; mkdir -p "$t"
  tar -xzf "$tgz" -C "$t"
  local u="$t/$name-linux-aarch64" f
  for f in LV2/QV-DelayTX.lv2/qv-delaytx-dsp.so VST3/QV-DelayTX.vst3/Contents/aarch64-linux/QV-DelayTX.so \
           CLAP/QV-DelayTX.clap VST/QV-DelayTX.so qvhost; do
    check "aarch64 tarball: $f is an AArch64 binary" bash -c "readelf -h '$u/$f' | grep -q 'Machine:.*AArch64'"
  done
  check "aarch64 tarball: the same install scripts" cmp -s "$u/install.sh" "$root/packaging/linux/install.sh"
  check "the x86_64 tarball's VST3 bundle holds aarch64-linux too" \
    bash -c "tar -tzf '$dist/$name-linux-x86_64.tar.gz' | grep -q 'Contents/aarch64-linux/QV-DelayTX.so'"
  local deb="$dist/qv-delay-tx_${version}_arm64.deb"
  check "arm64 package: Architecture arm64, version $version" \
    test "$(dpkg-deb -f "$deb" Architecture) $(dpkg-deb -f "$deb" Version)" = "arm64 $version"
  rm -rf "$t"
}

step_tarball() {
  local t="$work/tarball"
  rm -rf "$t"; mkdir -p "$t/unpack" "$t/home"
  tar -xzf "$dist/$name-linux-x86_64.tar.gz" -C "$t/unpack"
  local u="$t/unpack/$name-linux-x86_64" home="$t/home"
  local listing=(find "$home" -printf '%y %p\n')
  "${listing[@]}" | sort > "$t/before.txt"
  check "install.sh into an empty HOME" env -i PATH="$PATH" HOME="$home" sh "$u/install.sh"
  check "install.sh put the four formats, qvhost and its manual in the user folders" \
    test -f "$home/.lv2/QV-DelayTX.lv2/manifest.ttl" -a -f "$home/.vst3/QV-DelayTX.vst3/Contents/x86_64-linux/QV-DelayTX.so" \
      -a -f "$home/.clap/QV-DelayTX.clap" -a -f "$home/.vst/QV-DelayTX.so" -a -x "$home/.local/bin/qvhost" \
      -a -f "$home/.local/share/man/man1/qvhost.1"
  check "a second install.sh refuses and changes nothing" \
    bash -c "! env -i PATH='$PATH' HOME='$home' sh '$u/install.sh' 2>/dev/null"
  HOME="$home" hosts_find_and_render tarball "$home/.local/bin/qvhost" "$home/.lv2" "$home/.vst3" "$home/.clap" "$home/.vst"
  # Something of the user's own beside the plug-in stays where it is.
  touch "$home/.vst/other-plugin.so"
  check "uninstall.sh" env -i PATH="$PATH" HOME="$home" sh "$u/uninstall.sh"
  check "uninstall.sh left the user's own file and its folder" test -f "$home/.vst/other-plugin.so"
  rm "$home/.vst/other-plugin.so"; rmdir "$home/.vst"
  rm -rf "$home/.cache" "$home/.config"   # what the hosts above kept for themselves
  "${listing[@]}" | sort > "$t/after.txt"
  check "after uninstall.sh HOME is as it was" cmp -s "$t/before.txt" "$t/after.txt"
  rm -rf "$t"
}

step_deb() {
  local deb="$dist/qv-delay-tx_${version}_amd64.deb" r="$work/debroot"
  local report="$work/lintian.txt"
  lintian --fail-on error --suppress-tags-from-file /dev/null "$deb" > "$report" 2>&1 && ok "lintian: no errors" \
    || { bad "lintian reports errors"; cat "$report"; }
  if [ -s "$report" ]; then echo "     lintian says:"; sed 's/^/       /' "$report"; fi
  rm -rf "$r"; mkdir -p "$r/var/lib/dpkg/info" "$r/var/lib/dpkg/updates" "$r/var/log"
  touch "$r/var/lib/dpkg/status"
  local dpkg=(dpkg --root="$r" --log=/dev/null --force-depends --force-not-root --force-script-chrootless)
  check "dpkg --root installs the package (dependencies not checked: the scratch root has no libraries)" \
    bash -c "$(printf "%q " "${dpkg[@]}") -i '$deb' > '$work/dpkg.log' 2>&1"
  check "the package holds the four formats in the system folders, qvhost, its manual and the copyright" \
    test -f "$r/usr/lib/lv2/QV-DelayTX.lv2/manifest.ttl" -a -f "$r/usr/lib/vst3/QV-DelayTX.vst3/Contents/x86_64-linux/QV-DelayTX.so" \
      -a -f "$r/usr/lib/clap/QV-DelayTX.clap" -a -f "$r/usr/lib/vst/QV-DelayTX.so" -a -x "$r/usr/bin/qvhost" \
      -a -f "$r/usr/share/man/man1/qvhost.1.gz" -a -f "$r/usr/share/doc/qv-delay-tx/copyright"
  local depends; depends=$(dpkg-deb -f "$deb" Depends)
  check "Depends names the libraries the binaries load ($depends)" \
    bash -c "for p in libc6 libstdc++6 libfreetype6 libx11-6; do grep -q \"\$p\" <<<'$depends' || exit 1; done"
  hosts_find_and_render deb "$r/usr/bin/qvhost" "$r/usr/lib/lv2" "$r/usr/lib/vst3" "$r/usr/lib/clap" "$r/usr/lib/vst"
  check "dpkg --root --purge removes the package" "${dpkg[@]}" --purge qv-delay-tx
  local left; left=$(cd "$r" && find . -mindepth 1 -not -path './var*' -print | sort | tr '\n' ' ')
  check "nothing of the package is left (${left:-nothing})" test -z "$left"
  rm -rf "$r"
}

# --- Windows installer under Wine ---------------------------------------------------
wine64=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
step_installer() {
  . "$root/scripts/apt-wait.sh"
  local missing=() p
  for p in wine64 wine xvfb xauth; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    qv_apt_get release-tests update -qq || true
    qv_apt_get release-tests install -y --no-install-recommends "${missing[@]}"
  fi
  if [ ! -f "$root/build-win64/qv-vst3-render.exe" ] || [ ! -f "$root/build-win64/qv-clap-scenario.exe" ]; then
    nice -n 10 "$root/tests/windows/windows-tests.sh" build >/dev/null
  fi
  reference
  xvfb-run -a -s "-screen 0 1280x1024x24" "$0" installer-in-x
}

step_installer_in_x() {
  export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all WINEARCH=win64
  export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d,winedbg.exe=d"
  trap '"$wineserver" -k 2>/dev/null || true' EXIT
  # Runs a Windows program and waits until every process it started has ended.
  wine_wait() {   # wine_wait <seconds> <program> <args...>
    local limit=$1; shift
    timeout -k 10 "$limit" "$wine64" "$@"; local rc=$?
    timeout "$limit" "$wineserver" -w || { echo "wine processes still running after $limit s" >&2; return 1; }
    return $rc
  }
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"; mkdir -p "$WINEPREFIX"
  wine_wait 300 wineboot --init >/dev/null 2>&1 || true
  [ -f "$WINEPREFIX/drive_c/windows/system32/kernel32.dll" ] || { bad "no Wine prefix was made"; summary installer; }
  local c="$WINEPREFIX/drive_c"
  local common64="$c/Program Files/Common Files" common32="$c/Program Files (x86)/Common Files"
  local snapshot=(find "$c/Program Files" "$c/Program Files (x86)" -printf '%y %p\n')
  "${snapshot[@]}" | sort > "$work/wine-before.txt"

  check "the installer runs silently (/S)" wine_wait 300 "$dist/$name-windows-setup.exe" /S
  check "64-bit VST3 in Common Files\\VST3" test -f "$common64/VST3/QV-DelayTX.vst3/Contents/x86_64-win/QV-DelayTX.vst3"
  check "its module info beside it" test -f "$common64/VST3/QV-DelayTX.vst3/Contents/Resources/moduleinfo.json"
  check "32-bit VST3 in Common Files (x86)\\VST3" test -f "$common32/VST3/QV-DelayTX.vst3/Contents/x86-win/QV-DelayTX.vst3"
  check "64-bit CLAP in Common Files\\CLAP" test -f "$common64/CLAP/QV-DelayTX.clap"
  check "32-bit CLAP in Common Files (x86)\\CLAP" test -f "$common32/CLAP/QV-DelayTX.clap"
  check "64-bit VST 2.4 in Program Files\\VSTPlugins" test -f "$c/Program Files/VSTPlugins/QV-DelayTX.dll"
  check "32-bit VST 2.4 in Program Files (x86)\\VSTPlugins" test -f "$c/Program Files (x86)/VSTPlugins/QV-DelayTX.dll"
  check "guide, presets and uninstaller in Program Files\\Quarvel\\QV-Delay TX" \
    test -f "$c/Program Files/Quarvel/QV-Delay TX/guide/guide.html" -a -f "$c/Program Files/Quarvel/QV-Delay TX/uninstall.exe"
  "$wineserver" -w 2>/dev/null || true
  local key='Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\QV-Delay TX'
  check "registered for Add/Remove Programs with DisplayVersion $version" \
    bash -c "awk '/^\\[/ { inkey = index(\$0, \"$key]\") > 0 } inkey' '$WINEPREFIX/system.reg' | grep -q '\"DisplayVersion\"=\"$version\"'"

  local out="$work/out-installer"; rm -rf "$out"; mkdir -p "$out"
  wine_wait 360 "$root/build-win64/qv-vst3-render.exe" \
    "C:\\Program Files\\Common Files\\VST3\\QV-DelayTX.vst3\\Contents\\x86_64-win\\QV-DelayTX.vst3" "Z:$out/vst3.bin" >/dev/null || true
  check "the installed 64-bit VST3 renders the Linux module's session byte for byte" cmp -s "$out/vst3.bin" "$work/reference/vst3.bin"
  wine_wait 360 "$root/build-win64/qv-clap-scenario.exe" \
    "C:\\Program Files\\Common Files\\CLAP\\QV-DelayTX.clap" "Z:$out/clap-session.bin" >/dev/null || true
  check "the installed 64-bit CLAP renders the Linux module's session byte for byte" \
    cmp -s "$out/clap-session.bin" "$work/reference/clap-session.bin"

  check "the uninstaller runs silently (/S)" wine_wait 300 "C:\\Program Files\\Quarvel\\QV-Delay TX\\uninstall.exe" /S
  "${snapshot[@]}" | sort > "$work/wine-after.txt"
  check "after the uninstaller Program Files are as they were" cmp -s "$work/wine-before.txt" "$work/wine-after.txt" \
    || diff "$work/wine-before.txt" "$work/wine-after.txt" | head -20
  check "the Add/Remove Programs entry is gone" bash -c "! grep -q 'Uninstall\\\\\\\\QV-Delay TX' '$WINEPREFIX/system.reg'"
  summary installer
}

step_all() {
  step_release
  step_sums
  step_versions
  step_tarball
  step_deb
  step_arm
  step_installer || failed=$((failed + 1))
  step_repro
  summary all
}

mkdir -p "$work"
case "${1:-all}" in
  all) step_all ;;
  release) step_release ;;
  sums) step_sums; summary sums ;;
  repro) step_repro; summary repro ;;
  versions) step_versions; summary versions ;;
  tarball) step_tarball; summary tarball ;;
  arm) step_arm; summary arm ;;
  deb) step_deb; summary deb ;;
  installer) step_installer ;;
  installer-in-x) step_installer_in_x ;;
  *) echo "usage: $0 [all|release|sums|repro|versions|tarball|deb|arm|installer]" >&2; exit 2 ;;
esac
