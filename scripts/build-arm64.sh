#!/usr/bin/env bash
# Cross-builds the plug-in for 64-bit ARM Linux (aarch64) on this x86_64 Debian
# machine, into build-arm64/ with the same names as build/:
#   QV-DelayTX.so                           VST 2.4
#   QV-DelayTX.vst3/Contents/aarch64-linux/ VST3 (with the starter presets in Contents/Resources)
#   QV-DelayTX.clap                         CLAP
#   QV-DelayTX.lv2/                         LV2 (DSP and UI binaries, descriptions, presets)
#   qvhost                                  the command-line host
# Adds the arm64 architecture to dpkg, installs Debian's cross compiler, qemu-user
# and the arm64 libraries the build needs (skipping what is present), then
# configures with cmake/aarch64-linux-gnu.cmake and builds.
#   QV_ARM64_BUILD_DIR   build tree (default: build-arm64)
#   QV_ARM64_TESTS=1     also build the test programs tests/arm64/ runs under qemu
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build="${QV_ARM64_BUILD_DIR:-$root/build-arm64}"

# Paths below the checkout are hashed relative to it, so a fresh clone in
# another folder on the same machine reuses the compiled objects.
# The locale is part of ccache's hash too: one fixed locale for every caller.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" LC_ALL=C
export DEBIAN_FRONTEND=noninteractive

# --- packages ---------------------------------------------------------------
scripts/install-deps.sh build
# The build machine's tools, then the arm64 libraries (lv2-dev's headers are
# the same for every architecture: the native package serves).
native=(g++-aarch64-linux-gnu binutils-aarch64-linux-gnu qemu-user)
arm64=(libc6-dev libstdc++-12-dev libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev
  libxres-dev libfreetype-dev libpng-dev libjpeg-dev zlib1g-dev libsndfile1-dev)
# The tests (tests/arm64/) run Debian's arm64 lv2apply, unpacked there; its
# libraries are multiarch packages, installed here.
[ "${QV_ARM64_TESTS:-0}" = 1 ] && arm64+=(liblilv-0-0 libserd-0-0 libsord-0-0 libsratom-0-0)
missing=()
for p in "${native[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
for p in "${arm64[@]}"; do
  dpkg-query -W -f='${Status}' "$p:arm64" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p:arm64")
done
if [ ${#missing[@]} -gt 0 ]; then
  . scripts/apt-wait.sh
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    qv_dpkg build-arm64 --add-architecture arm64
  fi
  qv_apt_get build-arm64 update -qq || true
  qv_apt_get build-arm64 install -y --no-install-recommends "${missing[@]}"
fi

# --- the build --------------------------------------------------------------
toolchain="$root/cmake/aarch64-linux-gnu.cmake"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF -DQV_ARM64_TEST_PROGRAMS="${QV_ARM64_TESTS:-0}" >/dev/null
targets=(QV-DelayTX QV-DelayTX_clap QV-DelayTX-vst3 qv-delaytx-dsp qv-delaytx-ui qv-delaytx-ui-ttl qvhost
  qv-lv2-ttl qv-vst3-presets)
[ "${QV_ARM64_TESTS:-0}" = 1 ] && targets+=(qv_arm64_scenario_host qv_arm64_clap_scenario qv_arm64_vst3_render)
cmake --build "$build" --target "${targets[@]}" -j"$(nproc)"

# The LV2 descriptions and the VST3 starter presets come from two small
# programs of the build (the same calls as lv2/CMakeLists.txt and
# vst3/CMakeLists.txt make in a native build); here they are aarch64 programs,
# run through qemu-user. What they write is the same on every architecture.
presets=()
while IFS= read -r f; do presets+=("$f"); done < <(find "$root/presets" -maxdepth 1 -name '*.fxp' | LC_ALL=C sort)
qemu-aarch64 "$build/lv2/qv-lv2-ttl" "$build/QV-DelayTX.lv2" --with-ui "${presets[@]}" >/dev/null
vst3presets="$build/QV-DelayTX.vst3/Contents/Resources/Presets"
rm -rf "$vst3presets"
qemu-aarch64 "$build/vst3/qv-vst3-presets" "$vst3presets/Quarvel/QV-Delay TX" "${presets[@]}" >/dev/null

# The tests (tests/arm64/) also run Debian's arm64 lv2apply under qemu: only
# unpacked here, since installing it would replace the x86_64 one.
if [ "${QV_ARM64_TESTS:-0}" = 1 ] && [ ! -x "$build/tests/lilv-utils/usr/bin/lv2apply" ]; then
  rm -rf "$build/tests/lilv-utils" && mkdir -p "$build/tests/lilv-utils"
  (cd "$build/tests/lilv-utils" && apt-get download -qq lilv-utils:arm64 && dpkg-deb -x lilv-utils_*_arm64.deb . \
    && rm lilv-utils_*_arm64.deb)
fi

for f in QV-DelayTX.so QV-DelayTX.clap QV-DelayTX.vst3/Contents/aarch64-linux/QV-DelayTX.so \
         QV-DelayTX.lv2/qv-delaytx-dsp.so QV-DelayTX.lv2/qv-delaytx-ui.so QV-DelayTX.lv2/manifest.ttl qvhost; do
  [ -f "$build/$f" ] || { echo "build-arm64: $build/$f is missing" >&2; exit 1; }
  echo "Built $build/$f ($(stat -c %s "$build/$f") bytes)"
done
