#!/usr/bin/env bash
# Tests of the Windows modules, one step per call (CTest runs them in order,
# see CMakeLists.txt here; each step can also be run by hand from any folder):
#   build                  cross-build both DLLs (scripts/build-windows.sh) and the test programs
#   static                 export table, imports and machine type of both DLLs
#   prefix                 install Wine (64-bit) and make a fresh Wine prefix
#   checks                 64-bit: entry, record, dispatcher, chunks, audio, unload
#   scenario <so> <host>   64-bit: the scenario against the Linux module, byte for byte
#   vst3 <so> <host>       64-bit: a VST3 session against the Linux VST3 module, byte for byte;
#                          the VST3 view in a host window
#   editor                 64-bit: editor in host windows, screenshot, frame resizing
#   hosting                64-bit: the Win32 window rules in process, the editor resizing itself
#   threads                64-bit: first entry calls on worker threads, then the GUI thread
#   prefix32               install 32-bit Wine and qemu-user, make a 32-bit prefix
#   checks32               32-bit: as checks, under qemu-i386
#   scenario32 <so> <host> 32-bit: as scenario, under qemu-i386
#   clapscenario <clap> <program>    a CLAP session through the 64-bit QV-DelayTX.clap
#                          and the Linux one, compared byte for byte
#   clapscenario32 <clap> <program>  32-bit: as clapscenario, under qemu-i386
# Environment: QV_WIN_TEST_DIR   work folder (prefixes, transcripts, screenshots);
#              QV_UPDATE_DOCS=1  the editor step also copies its screenshot to docs/;
#              QV_WINE_RUN_TIMEOUT  longest run of one Windows program in seconds (360).
set -euo pipefail
export LC_ALL=C
step="${1:-}"; shift || true
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
work="${QV_WIN_TEST_DIR:-$root/build-win64/tests}"
mkdir -p "$work"
export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all WINEARCH=win64
# No Mono, Gecko, desktop menu entries or crash debugger in the test prefixes.
export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d,winedbg.exe=d"
dll32="$root/build-win32/QV-DelayTX.dll"
dll64="$root/build-win64/QV-DelayTX.dll"
host64="$root/build-win64/qv-wintest.exe"
host32="$root/build-win32/qv-wintest.exe"
clapscenario64="$root/build-win64/qv-clap-scenario.exe"
clapscenario32="$root/build-win32/qv-clap-scenario.exe"
vst3dll64="$root/build-win-vst3/QV-DelayTX.vst3/Contents/x86_64-win/QV-DelayTX.vst3"
vst3host64="$root/build-win64/qv-vst3-render.exe"
vst3sdk=/usr/share/juce/modules/juce_audio_processors/format_types/VST3_SDK
wine64=/usr/lib/wine/wine64

. "$root/scripts/apt-wait.sh"
install_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  qv_apt_get "windows-tests $step" update -qq || true
  qv_apt_get "windows-tests $step" install -y --no-install-recommends "${missing[@]}"
}

# Every Wine run gets its own virtual X server, so no other test's pointer
# or windows get in the way of the editor's.
in_x=(xvfb-run -a -s "-screen 0 1280x1024x24")
winpath() { echo "Z:$1"; }

# --- Wine runs with a wineserver of their own ----------------------------------
# A run of a Windows program gets a wineserver of its own, started here and
# ended here: whatever server was left for the prefix is ended first, the new
# one is waited for until it listens, and after the run it is ended together
# with Wine's helper processes (services, explorer, device drivers), which
# outlive the program and would keep this step's output open. Every wait is
# bounded and says which one ran out. A run that fails while its wineserver
# died under it (seen on a loaded machine) is run once more, saying so; any
# other failure, a run that does not finish in time included, fails the step.
wineserver=/usr/lib/wine/wineserver64
wine_run_timeout=${QV_WINE_RUN_TIMEOUT:-360}
server_wait=60
server_pid=""
server_prefix=""

fail() { echo "FAIL windows-tests $step: $*" >&2; exit 1; }

# Ends the prefix's wineserver, and with it every Wine process of the prefix.
end_wineserver() {   # end_wineserver <prefix> <when>
  WINEPREFIX="$1" "$wineserver" -k 2>/dev/null || true
  WINEPREFIX="$1" timeout "$server_wait" "$wineserver" -w 2>/dev/null \
    || fail "the wineserver of $1 did not end within $server_wait s ($2)"
  if [ -n "$server_pid" ]; then
    wait "$server_pid" 2>/dev/null || true
    server_pid=""
  fi
}

# Starts the prefix's wineserver (persistent, in the foreground, so that its
# exit is seen here) and waits until it listens: it works in a folder of its
# own, where its socket appears. A new prefix takes its architecture from the
# server's WINEARCH, as when a Wine program starts the server itself.
start_wineserver() {   # start_wineserver <prefix>
  local i
  server_prefix=$1
  WINEPREFIX="$1" "$wineserver" -f -p &
  server_pid=$!
  for ((i = 0; i < server_wait * 5; i++)); do
    [ -S "/proc/$server_pid/cwd/socket" ] && return 0
    if ! running "$server_pid"; then
      local status=0
      wait "$server_pid" || status=$?
      server_pid=""
      fail "the wineserver for $1 ended while starting (exit status $status)"
    fi
    sleep 0.2
  done
  fail "the wineserver for $1 did not listen within $server_wait s"
}
trap '[ -z "$server_prefix" ] || { WINEPREFIX="$server_prefix" "$wineserver" -k 2>/dev/null || true; }' EXIT

# Wine processes of the prefix whose wineserver died under them: no new
# server knows them, so they would stay, and keep this step's output open.
end_orphans() {   # end_orphans <prefix>
  local p exe pids=()
  for p in /proc/[0-9]*; do
    exe=$(readlink "$p/exe" 2>/dev/null) || continue
    case "${exe##*/}" in
      wine64-preloader|wine-preloader|wine64|wine|qemu-i386|wineserver64|wineserver) ;;
      *) continue ;;
    esac
    tr '\0' '\n' < "$p/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$1" && pids+=("${p#/proc/}")
  done
  [ ${#pids[@]} -gt 0 ] || return 0
  echo "windows-tests $step: ending ${#pids[@]} Wine processes of $1 that the dead wineserver left" >&2
  kill -KILL "${pids[@]}" 2>/dev/null || true
}

# Whether a process runs (a child that ended may linger as a zombie until waited for).
running() {
  local state
  state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

# wine_run <prefix> <what> <command...>: runs the command (a program, no
# shell function) with WINEPREFIX set, on a wineserver of its own; returns the
# command's exit status. Should the wineserver end under it, the command gets
# 30 s to notice before it is ended, and the run is made once more.
wine_run() {
  local prefix=$1 what=$2 attempt rc died run_pid grace status
  shift 2
  for attempt in 1 2; do
    end_wineserver "$prefix" "the server left before $what"
    start_wineserver "$prefix"
    WINEPREFIX="$prefix" timeout -k 10 "$wine_run_timeout" "$@" &
    run_pid=$!
    died="" grace=0
    while running "$run_pid"; do
      if [ -z "$died" ] && ! running "$server_pid"; then
        status=0
        wait "$server_pid" || status=$?
        server_pid=""
        died="its wineserver ended during the run (exit status $status)"
        echo "windows-tests $step: $died; $what has 30 s to end" >&2
      fi
      if [ -n "$died" ] && [ $((grace += 1)) -gt 30 ]; then
        kill -TERM "$run_pid" 2>/dev/null || true
      fi
      sleep 1
    done
    rc=0
    wait "$run_pid" || rc=$?
    if [ -z "$died" ] && [ "$rc" -ne 0 ] && ! running "$server_pid"; then
      status=0
      wait "$server_pid" || status=$?
      server_pid=""
      died="its wineserver ended during the run (exit status $status)"
    fi
    end_wineserver "$prefix" "after $what"
    [ -z "$died" ] || end_orphans "$prefix"
    if [ -z "$died" ] && { [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; }; then
      fail "$what did not finish within $wine_run_timeout s (its wineserver was still running)"
    fi
    if [ "$rc" -ne 0 ] && [ -n "$died" ]; then
      if [ "$attempt" -eq 1 ]; then
        echo "windows-tests $step: $what failed (exit status $rc) because $died: running it once more, with a new wineserver" >&2
        continue
      fi
      fail "$what failed again (exit status $rc) because $died"
    fi
    [ "$rc" -eq 0 ] || echo "windows-tests $step: $what failed (exit status $rc)" >&2
    return "$rc"
  done
}

build_test_host() {
  local triple=$1 out=$2 flags=()
  [ "$triple" = i686-w64-mingw32 ] && flags=(-msse2 -mfpmath=sse -mstackrealign)
  "$triple-g++-posix" -std=c++17 -O2 -Wall -Wextra -ffp-contract=off "${flags[@]}" -I"$root" \
    "$here/WinTestHost.cpp" "$here/ModuleScenario.cpp" "$here/ScenarioTranscript.cpp" "$here/CheckLog.cpp" \
    -o "$out" -static -static-libgcc -static-libstdc++ -lgdi32 -luser32
}

# The CLAP session of ClapScenario.cpp, as a Windows program.
build_clap_scenario() {
  local triple=$1 out=$2 flags=()
  [ "$triple" = i686-w64-mingw32 ] && flags=(-msse2 -mfpmath=sse -mstackrealign)
  "$triple-g++-posix" -std=c++17 -O2 -Wall -Wextra -ffp-contract=off "${flags[@]}" -I"$root" \
    "$here/ClapScenario.cpp" -o "$out" -static -static-libgcc -static-libstdc++
}

step_build() {
  "$root/scripts/build-windows.sh"
  cmake --build "$root/build-win64" --target qv-win32-hosting-test
  build_test_host x86_64-w64-mingw32 "$host64"
  build_test_host i686-w64-mingw32 "$host32"
  build_clap_scenario x86_64-w64-mingw32 "$clapscenario64"
  build_clap_scenario i686-w64-mingw32 "$clapscenario32"
  x86_64-w64-mingw32-g++-posix -std=c++17 -O2 -Wall -Wextra -ffp-contract=off -isystem "$vst3sdk" \
    "$here/Vst3RenderHost.cpp" -o "$vst3host64" -static -static-libgcc -static-libstdc++
  ls -l "$dll32" "$dll64" "$vst3dll64"
}

# boot_prefix <prefix> <what> <wineboot command...>: makes the prefix. wineboot's
# own status says little, and a wineboot that dies part way (it does, now and
# then, under qemu and on a loaded machine) leaves system.reg but no system
# DLLs, which every later run then fails on ("could not load kernel32.dll").
# The prefix counts as made when its kernel32.dll is there; otherwise wineboot
# runs once more on a clean folder. A wineboot killed part way (qemu ends it
# with a signal now and then) is such a run too, not the end of the step: the
# run has a shell of its own, so that its failure comes back here.
boot_prefix() {
  local prefix=$1 what=$2 attempt
  shift 2
  for attempt in 1 2; do
    ( wine_run "$prefix" "$what" "$@" ) >/dev/null || true
    [ -f "$prefix/drive_c/windows/system32/kernel32.dll" ] && return 0
    echo "windows-tests $step: $what left no system DLLs in $prefix (attempt $attempt)" >&2
    end_wineserver "$prefix" "after an incomplete $what"
    end_orphans "$prefix"
    rm -rf "$prefix" && mkdir -p "$prefix"
  done
  fail "no complete Wine prefix was made in $prefix"
}

step_prefix() {
  install_packages wine64 wine xvfb xauth imagemagick
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  boot_prefix "$WINEPREFIX" "wineboot" "${in_x[@]}" "$wine64" wineboot --init
  echo "Wine prefix ready: $WINEPREFIX"
}

# --- static checks ----------------------------------------------------------
pass=0; fail=0
check() {   # check <description> <command...>
  local what=$1; shift
  if "$@"; then echo "ok   $what"; pass=$((pass + 1)); else echo "FAIL $what"; fail=$((fail + 1)); fi
}
summary() { echo "$pass passed, $fail failed"; [ "$fail" -eq 0 ]; }

# The COFF machine field, read from the file itself.
machine_of() {
  local pe; pe=$(od -An -t u4 -j 60 -N 4 "$1" | tr -d ' ')
  od -An -t x2 -j $((pe + 4)) -N 2 "$1" | tr -d ' '
}
system_dlls='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comdlg32|comctl32|imm32|shlwapi|version|wininet|winmm|ws2_32|wsock32|rpcrt4|dxgi|msvcrt)\.dll$'

static_checks() {
  local dll=$1 objdump=$2 machine=$3 format=$4 bits=$5
  local dump; dump=$("$objdump" -p "$dll")
  check "$bits-bit: file format $format" grep -q "file format $format" <<<"$("$objdump" -f "$dll")"
  check "$bits-bit: machine type 0x$machine" test "$(machine_of "$dll")" = "$machine"
  check "$bits-bit: it is a DLL (IMAGE_FILE_DLL)" \
    test $(( 0x$(awk '/^Characteristics/ { print $2; exit }' <<<"$dump" | sed 's/^0x//') & 0x2000 )) -ne 0
  check "$bits-bit: export table names the library QV-DelayTX.dll" \
    grep -Eq '^Name[[:space:]]+[0-9a-f]+ QV-DelayTX\.dll$' <<<"$dump"
  local names; names=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | awk '/\[/ && !/Table/ { print $NF }' | sort | tr '\n' ' ')
  check "$bits-bit: exports exactly main and VSTPluginMain (got: $names)" test "$names" = "VSTPluginMain main "
  local rvas; rvas=$(sed -n '/Export Address Table --/,/^$/p' <<<"$dump" | awk '/Export RVA/ { print $(NF-2) }' | sort -u | wc -l)
  check "$bits-bit: both names point to the same function" test "$rvas" = 1
  local imports; imports=$(awk '/DLL Name:/ { print tolower($3) }' <<<"$dump" | sort -u)
  local foreign; foreign=$(grep -Ev "$system_dlls" <<<"$imports" || true)
  check "$bits-bit: imports only system DLLs ($(tr '\n' ' ' <<<"$imports"))" test -z "$foreign"
}

# The CLAP plug-in beside each module: a DLL named QV-DelayTX.clap that
# exports the one data symbol clap_entry.
static_checks_clap() {
  local dll=$1 objdump=$2 machine=$3 bits=$4
  local dump; dump=$("$objdump" -p "$dll")
  check "$bits-bit CLAP: machine type 0x$machine" test "$(machine_of "$dll")" = "$machine"
  check "$bits-bit CLAP: it is a DLL (IMAGE_FILE_DLL)" \
    test $(( 0x$(awk '/^Characteristics/ { print $2; exit }' <<<"$dump" | sed 's/^0x//') & 0x2000 )) -ne 0
  check "$bits-bit CLAP: export table names the library QV-DelayTX.clap" \
    grep -Eq '^Name[[:space:]]+[0-9a-f]+ QV-DelayTX\.clap$' <<<"$dump"
  local names; names=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | awk '/\[/ && !/Table/ { print $NF }' | sort | tr '\n' ' ')
  check "$bits-bit CLAP: exports exactly clap_entry (got: $names)" test "$names" = "clap_entry "
  local imports; imports=$(awk '/DLL Name:/ { print tolower($3) }' <<<"$dump" | sort -u)
  local foreign; foreign=$(grep -Ev "$system_dlls" <<<"$imports" || true)
  check "$bits-bit CLAP: imports only system DLLs ($(tr '\n' ' ' <<<"$imports"))" test -z "$foreign"
}

# The 32-bit msvcrt malloc aligns to 8 bytes only: objects aligned to 16 (the
# engine's SSE lanes) must come from the aligned operator new, which the
# modules then import as _aligned_malloc. Without it the engine lands where
# malloc puts it, and an aligned SSE load faults once that is not 16-aligned.
aligned_new_check() {   # aligned_new_check <what> <dll>
  check "$1: objects aligned above 8 bytes come from _aligned_malloc" \
    grep -q '_aligned_malloc' <<<"$(i686-w64-mingw32-objdump -p "$2")"
}

step_static() {
  aligned_new_check "32-bit" "$dll32"
  aligned_new_check "32-bit CLAP" "$(dirname "$dll32")/QV-DelayTX.clap"
  aligned_new_check "32-bit VST3" "$root/build-win-vst3/QV-DelayTX.vst3/Contents/x86-win/QV-DelayTX.vst3"
  static_checks "$dll32" i686-w64-mingw32-objdump 014c pei-i386 32
  static_checks "$dll64" x86_64-w64-mingw32-objdump 8664 pei-x86-64 64
  static_checks_clap "$(dirname "$dll32")/QV-DelayTX.clap" i686-w64-mingw32-objdump 014c 32
  static_checks_clap "$(dirname "$dll64")/QV-DelayTX.clap" x86_64-w64-mingw32-objdump 8664 64
  summary
}

# --- 64-bit under Wine ------------------------------------------------------
step_checks() {
  wine_run "$WINEPREFIX" "qv-wintest checks" "${in_x[@]}" "$wine64" "$host64" checks "$(winpath "$dll64")"
}

# The same scenario through the Linux module and a Windows one; the
# transcripts (texts, chunks, audio samples) must be identical.
compare_scenario() {   # compare_scenario <linux module> <linux host> <bits> <prefix> <wine command...>
  local linux_module=$1 linux_host=$2 bits=$3 prefix=$4; shift 4
  local win="$work/scenario-windows$bits.bin" lin="$work/scenario-linux.bin"
  rm -f "$win" "$lin"
  wine_run "$prefix" "qv-wintest scenario ($bits-bit)" \
    "$@" scenario "$(winpath "$([ "$bits" = 32 ] && echo "$dll32" || echo "$dll64")")" "$(winpath "$win")"
  "$linux_host" run "$linux_module" "$lin"
  "$linux_host" compare "$lin" "$win"
}

step_scenario() {
  compare_scenario "$1" "$2" 64 "$WINEPREFIX" "${in_x[@]}" "$wine64" "$host64"
}

# The same CLAP session through the Linux module and a Windows one; the
# transcripts (descriptor, value texts, state, samples) must be identical.
run_clap_scenario() {   # run_clap_scenario <linux module> <linux program> <bits> <prefix> <wine command...>
  local linux_module=$1 linux_program=$2 bits=$3 prefix=$4; shift 4
  local dll=$dll64 program=$clapscenario64
  [ "$bits" = 32 ] && dll=$dll32 program=$clapscenario32
  local win="$work/clap-scenario-windows$bits.bin" lin="$work/clap-scenario-linux.bin"
  mkdir -p "$work"
  rm -f "$win" "$lin"
  wine_run "$prefix" "qv-clap-scenario ($bits-bit)" "$@" "$program" \
    "$(winpath "$(dirname "$dll")/QV-DelayTX.clap")" "$(winpath "$win")"
  "$linux_program" "$linux_module" "$lin"
  cmp "$lin" "$win" || { echo "FAIL the $bits-bit Windows CLAP module's session differs from the Linux one's" >&2; exit 1; }
  echo "ok   the $bits-bit Windows CLAP module's session is the Linux one's, byte for byte ($(stat -c %s "$lin") bytes)"
}

step_clap_scenario() {
  run_clap_scenario "$1" "$2" 64 "$WINEPREFIX" "${in_x[@]}" "$wine64"
}

# The same VST3 session through the Linux VST3 module and the 64-bit Windows
# one: class ID, parameter texts, every output sample and the state; then the
# Windows module's view in a host window.
step_vst3() {   # step_vst3 <linux VST3 module> <linux render host>
  local win="$work/vst3-windows64.bin" lin="$work/vst3-linux.bin"
  rm -f "$win" "$lin"
  wine_run "$WINEPREFIX" "qv-vst3-render" "${in_x[@]}" "$wine64" "$vst3host64" "$(winpath "$vst3dll64")" "$(winpath "$win")"
  "$2" "$1" "$lin"
  cmp "$lin" "$win" || fail "the Windows VST3 module's session differs from the Linux one's"
  echo "ok   the 64-bit Windows VST3 module renders the Linux module's session byte for byte ($(stat -c %s "$lin") bytes)"
  # The view in a host's HWND: attached, the editor's size, its window inside the host's.
  wine_run "$WINEPREFIX" "qv-vst3-render --editor" "${in_x[@]}" "$wine64" "$vst3host64" "$(winpath "$vst3dll64")" --editor
}

step_editor() {
  local shot="$work/editor-windows.bmp"
  rm -f "$shot" "$shot.editor.bmp"
  wine_run "$WINEPREFIX" "qv-wintest editor" "${in_x[@]}" "$wine64" "$host64" editor "$(winpath "$dll64")" "$(winpath "$shot")"
  convert "$shot" "$work/editor-windows.png"
  # The editor's picture in the host's window must be the editor's artwork:
  # most of its pixels are the background image, drawn unscaled at (0, 0).
  local total differing
  total=$(identify -format '%[fx:w*h]' "$root/controls/images/imgBackground.png")
  differing=$(compare -metric AE -fuzz 4% "$shot.editor.bmp" "$root/controls/images/imgBackground.png" null: 2>&1 || true)
  echo "editor area: $differing of $total pixels differ from the background artwork (controls and texts drawn on it)"
  local limit=$((total * 45 / 100))
  [ "${differing%%.*}" -le "$limit" ] || { echo "FAIL the editor area does not show the editor's artwork" >&2; exit 1; }
  echo "ok   the editor area shows the editor's artwork"
  if [ "${QV_UPDATE_DOCS:-0}" = 1 ]; then
    cp "$work/editor-windows.png" "$root/docs/editor-windows.png"
    echo "updated docs/editor-windows.png"
  fi
}

step_threads() {
  wine_run "$WINEPREFIX" "qv-wintest threads" "${in_x[@]}" "$wine64" "$host64" threads "$(winpath "$dll64")"
}

step_hosting() {
  wine_run "$WINEPREFIX" "qv-win32-hosting-test" "${in_x[@]}" "$wine64" "$root/build-win64/qv-win32-hosting-test.exe"
}

# --- 32-bit under emulation -------------------------------------------------
# This machine's kernel runs no 32-bit code, so Debian's 32-bit Wine loader
# runs in qemu-i386, talking to the native 64-bit wineserver. Wine starts
# every further process by executing "wine-preloader" next to its loader, and
# finds its data relative to the loader's folder: so the loader gets a folder
# of its own, laid out like Debian's, whose wine-preloader is a script that
# starts the real one under qemu-i386.
qemu_wine="$work/wine32-qemu"
prefix32="$work/wineprefix32"
wine32=(env WINEARCH=win32 WINELOADERNOEXEC=1 "${in_x[@]}" "$qemu_wine/lib/wine/wine-preloader" "$qemu_wine/lib/wine/wine")

step_prefix32() {
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    qv_dpkg "windows-tests $step" --add-architecture i386
    qv_apt_get "windows-tests $step" update -qq || true
  fi
  install_packages qemu-user wine32:i386 wine32-preloader:i386 xvfb xauth
  rm -rf "$qemu_wine" "$prefix32"
  mkdir -p "$prefix32"
  mkdir -p "$qemu_wine/lib/wine" "$qemu_wine/lib/i386-linux-gnu" "$qemu_wine/share"
  ln -s /usr/lib/i386-linux-gnu/wine "$qemu_wine/lib/i386-linux-gnu/wine"
  ln -s /usr/share/wine "$qemu_wine/share/wine"
  ln -s /usr/lib/wine/wineserver64 "$qemu_wine/lib/wine/wineserver"
  cp /usr/lib/wine/wine "$qemu_wine/lib/wine/wine"
  cp /usr/lib/wine/wine-preloader "$qemu_wine/lib/wine/wine-preloader.elf"
  printf '#!/bin/sh\nexec qemu-i386 "$(dirname "$0")/wine-preloader.elf" "$@"\n' > "$qemu_wine/lib/wine/wine-preloader"
  chmod +x "$qemu_wine/lib/wine/wine-preloader"
  WINEARCH=win32 boot_prefix "$prefix32" "wineboot (32-bit, qemu)" "${wine32[@]}" wineboot --init
  echo "32-bit Wine prefix ready: $prefix32"
}

step_checks32() {
  WINEARCH=win32 wine_run "$prefix32" "qv-wintest checks (32-bit, qemu)" "${wine32[@]}" "$host32" checks "$(winpath "$dll32")"
}

step_scenario32() {
  WINEARCH=win32 compare_scenario "$1" "$2" 32 "$prefix32" "${wine32[@]}" "$host32"
}

step_clap_scenario32() {
  WINEARCH=win32 run_clap_scenario "$1" "$2" 32 "$prefix32" "${wine32[@]}"
}

case "$step" in
  build) step_build ;;
  prefix) step_prefix ;;
  static) step_static ;;
  checks) step_checks ;;
  scenario) step_scenario "$@" ;;
  clapscenario) step_clap_scenario "$@" ;;
  clapscenario32) step_clap_scenario32 "$@" ;;
  vst3) step_vst3 "$@" ;;
  editor) step_editor ;;
  hosting) step_hosting ;;
  threads) step_threads ;;
  prefix32) step_prefix32 ;;
  checks32) step_checks32 ;;
  scenario32) step_scenario32 "$@" ;;
  *) echo "usage: $0 build|static|prefix|checks|scenario <so> <host>|clapscenario <clap> <program>|editor|hosting|threads|prefix32|checks32|scenario32 <so> <host>|clapscenario32 <clap> <program>" >&2
     exit 2 ;;
esac
