#!/usr/bin/env bash
# Installs the Debian packages a build or test run needs, skipping what is present.
# Usage: scripts/install-deps.sh [build|test|gui|lv2|ardour|docs|hardening|all]...
# While another package manager holds the package locks it waits, up to
# QV_APT_LOCK_WAIT seconds (600), saying for whom (scripts/apt-wait.sh).
set -euo pipefail
. "$(dirname "$0")/apt-wait.sh"
build_pkgs=(g++ cmake ninja-build pkg-config ccache libx11-dev libxext-dev libxrandr-dev
  libxinerama-dev libxcursor-dev libfreetype-dev libpng-dev libjpeg-dev zlib1g-dev
  fonts-liberation juce-modules-source-data libsndfile1-dev lv2-dev)
# lv2: the LV2 tools hosts use to find, show and run the plug-in (lv2ls, lv2info,
# lv2apply), lv2_validate's checker, and lilv for the tests' own LV2 host
lv2_pkgs=(lv2-dev lilv-utils sordi liblilv-dev)
test_pkgs=(libgtest-dev libgmock-dev libbenchmark-dev "${lv2_pkgs[@]}")
gui_pkgs=(xvfb xauth x11-apps xdotool imagemagick x11-utils libxres-dev)
ardour_pkgs=(ardour zam-plugins lsp-plugins-vst)
# docs: the guide's pictures (plots of renders, labelled editor crops)
docs_pkgs=(gnuplot-nox imagemagick fonts-liberation python3 xvfb xauth)
# hardening: clang with its sanitizer and libFuzzer runtimes (TSan runs with GCC's)
hardening_pkgs=(clang-14 libclang-rt-14-dev)
want=()
[ $# -eq 0 ] && set -- build
for group in "$@"; do
  case "$group" in
    build) want+=("${build_pkgs[@]}") ;;
    test) want+=("${build_pkgs[@]}" "${test_pkgs[@]}" "${gui_pkgs[@]}") ;;
    gui) want+=("${gui_pkgs[@]}") ;;
    lv2) want+=("${lv2_pkgs[@]}") ;;
    ardour) want+=("${ardour_pkgs[@]}") ;;
    docs) want+=("${docs_pkgs[@]}") ;;
    hardening) want+=("${hardening_pkgs[@]}") ;;
    all) want+=("${build_pkgs[@]}" "${test_pkgs[@]}" "${gui_pkgs[@]}" "${lv2_pkgs[@]}" "${ardour_pkgs[@]}" "${docs_pkgs[@]}"
      "${hardening_pkgs[@]}") ;;
    *) echo "install-deps: unknown group '$group'" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
qv_apt_get install-deps update -qq || true
qv_apt_get install-deps install -y --no-install-recommends "${missing[@]}"
