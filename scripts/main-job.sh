#!/usr/bin/env bash
# The main job: build the plug-in and the host tool, install the module into
# the LinuxVST folder, the LV2 bundle into the LV2 folder, the VST3 bundle into
# the VST3 folder and the CLAP plug-in into the CLAP folder, show what a host
# sees when it loads each, and take a picture of the editor inside the host
# tool's window.
#   QV_VST_DIR   where to install the VST module (default: ~/.vst)
#   QV_LV2_DIR   where to install the LV2 bundle (default: ~/.lv2)
#   QV_VST3_DIR  where to install the VST3 bundle (default: ~/.vst3)
#   QV_CLAP_DIR  where to install the CLAP module (default: ~/.clap)
#   QV_BUILD_DIR build tree (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
# gui: Xvfb for the editor picture when there is no display; lv2: lv2info
scripts/install-deps.sh build gui lv2
build="${QV_BUILD_DIR:-build}"
vstdir="${QV_VST_DIR:-$HOME/.vst}"
lv2dir="${QV_LV2_DIR:-$HOME/.lv2}"
vst3dir="${QV_VST3_DIR:-$HOME/.vst3}"
clapdir="${QV_CLAP_DIR:-$HOME/.clap}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target QV-DelayTX qvhost qv_lv2_bundle qv_vst3_bundle qv-vst3-info QV-DelayTX_clap -j"$(nproc)"
mkdir -p "$vstdir"
install -m 0755 "$build/QV-DelayTX.so" "$vstdir/QV-DelayTX.so"
echo "Installed $vstdir/QV-DelayTX.so"
"$build/qvhost" info "$vstdir/QV-DelayTX.so"

# The LV2 bundle (binaries, descriptions, presets) replaces any older copy as a whole.
bundle="$lv2dir/QV-DelayTX.lv2"
mkdir -p "$lv2dir"
rm -rf "$bundle"
cp -R "$build/QV-DelayTX.lv2" "$bundle"
echo "Installed $bundle"
LV2_PATH="$lv2dir" lv2info urn:quarvel:qv-delay-tx

# The VST3 bundle replaces any older copy as a whole; its starter presets also go where
# hosts list a user's presets (presets/VENDOR/PLUG-IN beside the bundles).
vst3bundle="$vst3dir/QV-DelayTX.vst3"
vst3presets="$vst3dir/presets/Quarvel/QV-Delay TX"
mkdir -p "$vst3dir"
rm -rf "$vst3bundle" "$vst3presets"
cp -R "$build/QV-DelayTX.vst3" "$vst3bundle"
mkdir -p "$vst3presets"
cp "$build/QV-DelayTX.vst3/Contents/Resources/Presets/Quarvel/QV-Delay TX/"*.vstpreset "$vst3presets/"
echo "Installed $vst3bundle (presets in $vst3presets)"
"$build/qv-vst3-info" "$vst3bundle"

# The CLAP module, where CLAP hosts look for it.
mkdir -p "$clapdir"
install -m 0755 "$build/QV-DelayTX.clap" "$clapdir/QV-DelayTX.clap"
echo "Installed $clapdir/QV-DelayTX.clap"
"$build/qvhost" info "$clapdir/QV-DelayTX.clap"

# The editor as a host shows it: opened in qvhost's own window, saved once painted,
# at 100 % and at 200 % (the scale told as a host tells it), then side by side.
picture="$build/editor-in-host.png"
picture200="$build/editor-in-host-200.png"
scales="$build/editor-scales.png"
shoot() {
  if [ -n "${DISPLAY:-}" ]; then
    "$build/qvhost" editor "$vstdir/QV-DelayTX.so" --scale "$1" --screenshot "$2" >/dev/null
  else
    xvfb-run -a -s "-screen 0 1280x1024x24" \
      "$build/qvhost" editor "$vstdir/QV-DelayTX.so" --scale "$1" --screenshot "$2" >/dev/null
  fi
}
shoot 100% "$picture"
shoot 200% "$picture200"
convert "$picture" -background white -gravity north -extent 545x624 "$picture200" +append +repage "$scales"
echo "Editor picture: $picture (100 %), $picture200 (200 %), both side by side: $scales"

# Demo render: the plucks in demo/ (made by scripts/make-demo-signal.py)
# through a dotted-eighth ping-pong at 120 BPM, with a tail for the echoes.
demo="$build/demo-pingpong.wav"
"$build/qvhost" render "$vstdir/QV-DelayTX.so" demo/plucks.wav "$demo" \
  --tempo 120 --playing --tail 3 \
  --param fDelaySyncButton=1 --param fDelayDotButton=1 \
  --param fDelayLeft=0.5 --param fDelayRight=0.5 \
  --param fFeedbackLeft=0.45 --param fFeedbackRight=0.45 \
  --param fPingPongModeButton=1 --param fStereoModeButton=0 \
  --param fFilterFreqLeft=0.2 --param fFilterFreqRight=0.2 \
  --param fMixLeft=0.4 --param fMixRight=0.4
echo "Demo render (dotted-eighth ping-pong at 120 BPM): $demo"
