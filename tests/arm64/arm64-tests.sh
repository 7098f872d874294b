#!/usr/bin/env bash
# The aarch64 Linux build against the x86_64 one, under qemu-user with
# Debian's arm64 libraries (multiarch). One step per call (CTest runs them,
# see CMakeLists.txt here; each can also be run by hand from any folder):
#   build      cross-build for aarch64 (scripts/build-arm64.sh) with the scenario programs
#   static     every binary is an aarch64 ELF file and holds no fused multiply-add
#   render     qvhost renders a few settings through the VST 2.4 module and the CLAP
#              plug-in on both architectures: the same sample bytes
#   scenarios  the fixed sessions of tests/windows/ (VST 2.4, CLAP, VST3: texts, chunks,
#              state, every output sample) on both architectures: the same transcripts
#   state      presets (program and bank) saved on one architecture, loaded on the
#              other: the same bytes saved, the same sound rendered
#   lv2        lv2apply (Debian's, x86_64 and arm64) renders through both LV2 bundles:
#              the same sample bytes
#   editor     the editor in qvhost's window on a virtual X server: the aarch64
#              picture is the x86_64 picture, pixel for pixel
# Environment: QV_X86_BUILD_DIR    the x86_64 build (default: build)
#              QV_ARM64_BUILD_DIR  the aarch64 build (default: build-arm64)
#              QV_ARM64_TEST_DIR   work folder (default: build-arm64/tests/work)
set -euo pipefail
export LC_ALL=C
step="${1:-}"; shift || true
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
x86="${QV_X86_BUILD_DIR:-$root/build}"
arm="${QV_ARM64_BUILD_DIR:-$root/build-arm64}"
work="${QV_ARM64_TEST_DIR:-$arm/tests/work}"
mkdir -p "$work"
# The arm64 loader and libraries come from the multiarch folders
# (/lib/ld-linux-aarch64.so.1, /usr/lib/aarch64-linux-gnu).
qemu=(qemu-aarch64)
wavtool=(python3 "$here/wavtool.py")

fail() { echo "FAIL arm64-tests $step: $*" >&2; exit 1; }
ok() { echo "ok   $*"; }

# A float stereo input made from the demo signal (1.5 s at 44.1 kHz).
input="$work/input.wav"
make_input() { [ -f "$input" ] || "${wavtool[@]}" float "$root/demo/plucks.wav" "$input"; }

# The settings rendered: a short set that still passes every part of the engine
# (delay lines, feedback, filters of both kinds, ping-pong, link, pan, synced
# times under a running transport, a block size that does not divide the input).
cases=(
  "defaults|"
  "free delay and feedback|--param fDelayLeft=0.031 --param fDelayRight=0.047 --param fFeedbackLeft=0.6 --param fFeedbackRight=0.4 --param fMixLeft=0.7"
  "filters and output levels|--param fDelayLeft=0.02 --param fDelayRight=0.025 --param fFeedbackLeft=0.5 --param fFeedbackRight=0.5 --param fFilterLPButton=0 --param fFilterHPButton=1 --param fFilterFreqLeft=0.44 --param fFilterResLeft=0.8 --param fFilterLPButtonB=0 --param fFilterBPButtonB=1 --param fFilterFreqRight=0.3 --param fOutputLeft=0.8 --param fOutputRight=0.3"
  "ping-pong, link, pan, left input|--param fStereoModeButton=0 --param fLinkModeButton=1 --param fPingPongModeButton=1 --param fLeftSelButton=1 --param fDelayLeft=0.04 --param fDelayRight=0.04 --param fFeedbackLeft=0.55 --param fFeedbackRight=0.55 --param fPanLeft=0.3 --param fMixLeft=0.5 --block 97"
  "synced dotted delay, playing at 137 BPM|--param fDelaySyncButton=1 --param fDelayDotButton=1 --param fDelayLeft=0.2 --param fDelayRight=0.1 --param fFeedbackLeft=0.5 --param fPreDelayLeft=0.05 --tempo 137 --playing --tail 0.5"
)

step_build() {
  QV_ARM64_TESTS=1 QV_ARM64_BUILD_DIR="$arm" nice -n 10 "$root/scripts/build-arm64.sh"
}

# The five binaries of the build.
binaries=(QV-DelayTX.so QV-DelayTX.clap QV-DelayTX.vst3/Contents/aarch64-linux/QV-DelayTX.so
  QV-DelayTX.lv2/qv-delaytx-dsp.so QV-DelayTX.lv2/qv-delaytx-ui.so qvhost)

step_static() {
  local f machine fused
  for f in "${binaries[@]}"; do
    [ -f "$arm/$f" ] || fail "$arm/$f is missing"
    machine=$(readelf -h "$arm/$f" | awk -F: '/Machine:/ { gsub(/^ +/, "", $2); print $2 }')
    [ "$machine" = AArch64 ] || fail "$f is built for '$machine', not AArch64"
    # One rounding for a*b+c would change the samples: no scalar (fmadd, fmsub,
    # fnmadd, fnmsub) or vector (fmla, fmls) fused instruction anywhere.
    fused=$(aarch64-linux-gnu-objdump -d --no-show-raw-insn "$arm/$f" \
      | grep -cE '^ +[0-9a-f]+:[[:space:]]+(fmadd|fmsub|fnmadd|fnmsub|fmla|fmls)[[:space:]]' || true)
    [ "$fused" = 0 ] || fail "$f holds $fused fused multiply-add instructions"
  done
  ok "${#binaries[@]} binaries, all AArch64, no fused multiply-add in any"
}

step_render() {
  make_input
  local c name opts module n=0
  for module in QV-DelayTX.so QV-DelayTX.clap; do
    for c in "${cases[@]}"; do
      name=${c%%|*}; opts=${c#*|}; n=$((n + 1))
      # shellcheck disable=SC2086  # the options are words
      "$x86/qvhost" render "$x86/$module" "$input" "$work/render$n-x86.wav" $opts >/dev/null \
        || fail "x86_64 qvhost render ($module, $name)"
      # shellcheck disable=SC2086
      "${qemu[@]}" "$arm/qvhost" render "$arm/$module" "$input" "$work/render$n-arm64.wav" $opts >/dev/null \
        || fail "aarch64 qvhost render ($module, $name)"
      "${wavtool[@]}" same "$work/render$n-x86.wav" "$work/render$n-arm64.wav" >"$work/render$n.txt" \
        || fail "$module, $name: $(cat "$work/render$n.txt")"
      ok "$module, $name: $(cat "$work/render$n.txt")"
    done
  done
}

step_scenarios() {   # <x86 VST2 scenario host> <x86 CLAP scenario> <x86 VST3 render host>
  local vst2host=$1 claphost=$2 vst3host=$3 progs="$arm/tests"
  local a="$work/scenario-arm64.bin" x="$work/scenario-x86.bin"
  rm -f "$a" "$x"
  "${qemu[@]}" "$progs/qv_arm64_scenario_host" run "$arm/QV-DelayTX.so" "$a" || fail "aarch64 VST 2.4 scenario"
  "$vst2host" run "$x86/QV-DelayTX.so" "$x" || fail "x86_64 VST 2.4 scenario"
  "$vst2host" compare "$x" "$a" || fail "the aarch64 VST 2.4 module's session differs from the x86_64 one's"
  ok "VST 2.4 session (texts, chunks, program change, chunk restore, audio) byte for byte ($(stat -c %s "$x") bytes)"

  a="$work/clap-arm64.bin"; x="$work/clap-x86.bin"
  rm -f "$a" "$x"
  "${qemu[@]}" "$progs/qv_arm64_clap_scenario" "$arm/QV-DelayTX.clap" "$a" || fail "aarch64 CLAP scenario"
  "$claphost" "$x86/QV-DelayTX.clap" "$x" || fail "x86_64 CLAP scenario"
  cmp "$x" "$a" || fail "the aarch64 CLAP plug-in's session differs from the x86_64 one's"
  ok "CLAP session (descriptor, value texts, state, audio) byte for byte ($(stat -c %s "$x") bytes)"

  a="$work/vst3-arm64.bin"; x="$work/vst3-x86.bin"
  rm -f "$a" "$x"
  "${qemu[@]}" "$progs/qv_arm64_vst3_render" "$arm/QV-DelayTX.vst3/Contents/aarch64-linux/QV-DelayTX.so" "$a" \
    || fail "aarch64 VST3 session"
  "$vst3host" "$x86/QV-DelayTX.vst3/Contents/x86_64-linux/QV-DelayTX.so" "$x" || fail "x86_64 VST3 session"
  cmp "$x" "$a" || fail "the aarch64 VST3 module's session differs from the x86_64 one's"
  ok "VST3 session (class, parameter texts, state, audio) byte for byte ($(stat -c %s "$x") bytes)"
}

step_state() {
  make_input
  local settings=(--param fDelayLeft=0.07 --param fDelayRight=0.11 --param fFeedbackLeft=0.62
    --param fFilterHPButton=1 --param fFilterLPButton=0 --param fFilterFreqLeft=0.35 --param fPingPongModeButton=1
    --param fPanRight=0.8 --param fMixRight=0.4)
  local kind file
  for kind in fxp fxb; do
    local extra=(); [ "$kind" = fxb ] && extra=(--program 2)
    "$x86/qvhost" preset save "$x86/QV-DelayTX.so" "$work/state-x86.$kind" "${extra[@]}" "${settings[@]}" >/dev/null \
      || fail "x86_64 preset save ($kind)"
    "${qemu[@]}" "$arm/qvhost" preset save "$arm/QV-DelayTX.so" "$work/state-arm64.$kind" "${extra[@]}" "${settings[@]}" \
      >/dev/null || fail "aarch64 preset save ($kind)"
    cmp "$work/state-x86.$kind" "$work/state-arm64.$kind" \
      || fail "the .$kind saved on aarch64 differs from the one saved on x86_64"
    ok ".$kind: the state saved on aarch64 is the x86_64 one, byte for byte ($(stat -c %s "$work/state-x86.$kind") bytes)"

    # Each architecture loads the other's file; both render what x86_64 renders from its own.
    "$x86/qvhost" render "$x86/QV-DelayTX.so" "$input" "$work/state-own.wav" --preset "$work/state-x86.$kind" \
      --tail 0.3 >/dev/null || fail "x86_64 render with its own .$kind"
    "${qemu[@]}" "$arm/qvhost" render "$arm/QV-DelayTX.so" "$input" "$work/state-on-arm64.wav" \
      --preset "$work/state-x86.$kind" --tail 0.3 >/dev/null || fail "aarch64 render with the x86_64 .$kind"
    "$x86/qvhost" render "$x86/QV-DelayTX.so" "$input" "$work/state-on-x86.wav" --preset "$work/state-arm64.$kind" \
      --tail 0.3 >/dev/null || fail "x86_64 render with the aarch64 .$kind"
    for file in state-on-arm64 state-on-x86; do
      "${wavtool[@]}" same "$work/state-own.wav" "$work/$file.wav" >"$work/$file.txt" \
        || fail ".$kind, $file: $(cat "$work/$file.txt")"
    done
    # The state really took: without it the sound differs.
    "$x86/qvhost" render "$x86/QV-DelayTX.so" "$input" "$work/state-none.wav" --tail 0.3 >/dev/null
    ! "${wavtool[@]}" same "$work/state-own.wav" "$work/state-none.wav" >/dev/null \
      || fail ".$kind: rendering with the state sounds like rendering without it"
    ok ".$kind saved on x86_64 loads on aarch64 and the other way round, the same sound ($(cut -d' ' -f2- "$work/state-on-arm64.txt"))"
  done
}

step_lv2() {
  make_input
  command -v lv2apply >/dev/null || fail "lv2apply missing (scripts/install-deps.sh test)"
  # Debian's arm64 lv2apply, which the build step unpacks (its libraries are
  # multiarch packages, installed beside the x86_64 ones).
  local lv2apply_arm="$arm/tests/lilv-utils/usr/bin/lv2apply"
  [ -x "$lv2apply_arm" ] || fail "no arm64 lv2apply in $arm/tests/lilv-utils (run the build step)"
  # Each host sees only its own architecture's bundle.
  mkdir -p "$work/lv2-x86" "$work/lv2-arm64"
  ln -sfn "$x86/QV-DelayTX.lv2" "$work/lv2-x86/QV-DelayTX.lv2"
  ln -sfn "$arm/QV-DelayTX.lv2" "$work/lv2-arm64/QV-DelayTX.lv2"
  local c name opts n=0 args p
  for c in "${cases[@]:0:4}"; do
    name=${c%%|*}; opts=${c#*|}; n=$((n + 1))
    # qvhost's options as lv2apply's control values (lv2apply has no transport or block size).
    args=()
    set -- $opts
    while [ $# -gt 0 ]; do
      case "$1" in
        --param) p=$2; args+=(-c "${p%%=*}" "${p#*=}"); shift 2 ;;
        *) shift 2 ;;
      esac
    done
    LV2_PATH="$work/lv2-x86" lv2apply -i "$input" -o "$work/lv2-$n-x86.wav" "${args[@]}" urn:quarvel:qv-delay-tx \
      >/dev/null || fail "x86_64 lv2apply ($name)"
    LV2_PATH="$work/lv2-arm64" "${qemu[@]}" "$lv2apply_arm" -i "$input" -o "$work/lv2-$n-arm64.wav" "${args[@]}" \
      urn:quarvel:qv-delay-tx >/dev/null || fail "aarch64 lv2apply ($name)"
    "${wavtool[@]}" same "$work/lv2-$n-x86.wav" "$work/lv2-$n-arm64.wav" >"$work/lv2-$n.txt" \
      || fail "LV2, $name: $(cat "$work/lv2-$n.txt")"
    ok "LV2 through lv2apply, $name: $(cat "$work/lv2-$n.txt")"
  done
}

step_editor() {
  local shot_x="$work/editor-x86.png" shot_a="$work/editor-arm64.png"
  local settings=(--param fDelayLeft=0.3 --param fFeedbackRight=0.7 --param fPingPongModeButton=1 --param fFilterHPButton=1)
  rm -f "$shot_x" "$shot_a"
  # Each on a virtual X server of its own, the same size and depth.
  xvfb-run -a -s "-screen 0 1280x1024x24" "$x86/qvhost" editor "$x86/QV-DelayTX.so" "${settings[@]}" \
    --screenshot "$shot_x" >/dev/null || fail "x86_64 editor"
  xvfb-run -a -s "-screen 0 1280x1024x24" "${qemu[@]}" "$arm/qvhost" editor "$arm/QV-DelayTX.so" "${settings[@]}" \
    --screenshot "$shot_a" >/dev/null || fail "aarch64 editor"
  local size_x size_a differing
  size_x=$(identify -format '%wx%h' "$shot_x"); size_a=$(identify -format '%wx%h' "$shot_a")
  [ "$size_x" = "$size_a" ] || fail "the pictures have different sizes: $size_x on x86_64, $size_a on aarch64"
  differing=$(compare -metric AE "$shot_x" "$shot_a" null: 2>&1 || true)
  [ "$differing" = 0 ] || fail "$differing pixels of the aarch64 editor's picture differ from the x86_64 one's ($shot_a, $shot_x)"
  ok "the editor's picture on aarch64 is the x86_64 picture, pixel for pixel ($size_x)"
}

case "$step" in
  build) step_build ;;
  static) step_static ;;
  render) step_render ;;
  scenarios) step_scenarios "$@" ;;
  state) step_state ;;
  lv2) step_lv2 ;;
  editor) step_editor ;;
  *) echo "usage: $0 build|static|render|scenarios <vst2 host> <clap scenario> <vst3 host>|state|lv2|editor" >&2; exit 2 ;;
esac
