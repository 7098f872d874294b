#!/usr/bin/env bash
# Writes every release artefact of the version in core/PluginIdentity.h into dist/:
#   QV-DelayTX-<version>-linux-x86_64.tar.gz   the four formats, qvhost, guide, presets, install.sh
#   QV-DelayTX-<version>-linux-aarch64.tar.gz  the same for 64-bit ARM (when build-arm64/ is there)
#   QV-DelayTX-<version>-windows.zip           both Windows architectures, unpack and copy
#   QV-DelayTX-<version>-windows-setup.exe     the Windows installer (NSIS)
#   qv-delay-tx_<version>_amd64.deb            the Debian package (and _arm64.deb with ARM)
#   SHA256SUMS                                 over all of them
# From a fresh clone it installs the Debian packages it needs and builds what
# is missing; build trees that are there and current (build/, build-win32/,
# build-win64/, build-win-vst3/, build-arm64/) are reused as they are.
# Two runs from the same commit give the same bytes: files are stamped with
# the commit's time (SOURCE_DATE_EPOCH), owned by root, in sorted order.
#   QV_BUILD_DIR       the Linux build tree (default: build)
#   QV_DIST_DIR        where the artefacts go (default: dist)
#   QV_RELEASE_ARM64   1: the ARM artefacts are required (scripts/build-arm64.sh
#                      builds build-arm64/ when that script exists); 0: left out;
#                      unset: made when build-arm64/ holds a complete build
#   QV_RELEASE_WINDOWS=0  leaves the Windows zip and installer out (no cross build)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
export LC_ALL=C TZ=UTC
umask 022

version=$(awk -F'[=;]' '/constexpr int version(Major|Minor|Patch) =/ { gsub(/ /, "", $2); v = v (v == "" ? "" : ".") $2 } END { print v }' \
  core/PluginIdentity.h)
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "release: no version in core/PluginIdentity.h" >&2; exit 1; }
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || stat -c %Y core/PluginIdentity.h)
fi
export SOURCE_DATE_EPOCH
build="$root/${QV_BUILD_DIR:-build}"
case "${QV_BUILD_DIR:-build}" in /*) build=$QV_BUILD_DIR ;; esac
dist="${QV_DIST_DIR:-$root/dist}"
mkdir -p "$dist"; dist=$(cd "$dist" && pwd)
say() { echo "release: $*"; }

# --- packages -------------------------------------------------------------------
scripts/install-deps.sh build lv2
want=(nsis pandoc lintian dpkg-dev zip gzip xz-utils)
missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  . scripts/apt-wait.sh
  qv_apt_get release update -qq || true
  qv_apt_get release install -y --no-install-recommends "${missing[@]}"
fi

# --- builds ---------------------------------------------------------------------
# The Linux tree: one the suite (or main-job.sh) configured is used as it is;
# a new one is configured for the release alone (no tests: their packages are
# not needed for a release, and scripts/run-tests.sh turns them on again).
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target QV-DelayTX QV-DelayTX_clap qv_vst3_bundle qv_lv2_bundle \
  qv-delaytx-ui qv-delaytx-ui-ttl qvhost
# The Windows modules (a no-op beyond a check when build-win*/ are current).
windows=${QV_RELEASE_WINDOWS:-1}
[ "$windows" = 1 ] && nice -n 10 scripts/build-windows.sh

arm=0
arm_complete() {
  local a="$root/build-arm64"
  [ -f "$a/QV-DelayTX.so" ] && [ -f "$a/QV-DelayTX.clap" ] && [ -x "$a/qvhost" ] \
    && [ -f "$a/QV-DelayTX.vst3/Contents/aarch64-linux/QV-DelayTX.so" ] && [ -f "$a/QV-DelayTX.lv2/manifest.ttl" ]
}
case "${QV_RELEASE_ARM64:-}" in
  1) if [ -x scripts/build-arm64.sh ]; then nice -n 10 scripts/build-arm64.sh; fi
     arm_complete || { echo "release: QV_RELEASE_ARM64=1 but build-arm64/ lacks a complete ARM build" >&2; exit 1; }
     arm=1 ;;
  0) ;;
  *) if arm_complete; then arm=1; say "build-arm64/ holds an ARM build: making the aarch64 artefacts too"; fi ;;
esac

# --- staging --------------------------------------------------------------------
stage="$dist/.stage"
rm -rf "$stage"
mkdir -p "$stage"
trap 'rm -rf "$stage"' EXIT
name="QV-DelayTX-$version"
# This version's artefacts of an earlier run go (an ARM build may have gone since).
rm -f "$dist/$name"-* "$dist"/qv-delay-tx_"$version"_*.deb "$dist/SHA256SUMS"

# The guide as one HTML page beside its pictures, titled with the version.
guide="$stage/guide"
mkdir -p "$guide"
tail -n +2 docs/guide.md | pandoc -f markdown -t html5 -s --metadata title="QV-Delay TX $version user guide" \
  --metadata lang=en -o "$guide/guide.html"
grep -o '([A-Za-z0-9_.-]*\.png)' docs/guide.md | tr -d '()' | sort -u | while read -r picture; do
  cp "docs/$picture" "$guide/"
done
# qvhost's manual page.
sed "s/@VERSION@/$version/" docs/qvhost.1.md | pandoc -f markdown -t man -s -o "$stage/qvhost.1"
# LICENSE, THIRD-PARTY.md and the presets, as they are in the tree.
presets=(presets/*.fxp presets/*.fxb presets/starter-set.txt)

# Plain copies of files that must not carry the build's folders' modes or extra bits.
normalise() {   # normalise <folder>: modes 755/644, every time the commit's
  find "$1" -type d -exec chmod 755 {} +
  find "$1" -type f -exec chmod 644 {} +
  find "$1" -type f \( -name '*.so' -o -name '*.clap' -o -name qvhost -o -name '*.sh' \) -exec chmod 755 {} +
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}
tarball() {   # tarball <folder in stage> <output>
  normalise "$stage/$1"
  tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner --format=gnu \
    -C "$stage" -cf - "$1" | gzip -9n > "$2"
}

# --- Linux tarball(s) -------------------------------------------------------------
# The one VST3 bundle of a Linux release carries every Linux architecture built.
linux_vst3="$stage/vst3-linux/QV-DelayTX.vst3"
mkdir -p "$linux_vst3/Contents"
cp -R "$build/QV-DelayTX.vst3/Contents/x86_64-linux" "$build/QV-DelayTX.vst3/Contents/Resources" "$linux_vst3/Contents/"
strip --strip-unneeded -R .comment "$linux_vst3/Contents/x86_64-linux/QV-DelayTX.so"
if [ $arm = 1 ]; then
  cp -R "$root/build-arm64/QV-DelayTX.vst3/Contents/aarch64-linux" "$linux_vst3/Contents/"
  aarch64-linux-gnu-strip --strip-unneeded -R .comment "$linux_vst3/Contents/aarch64-linux/QV-DelayTX.so"
fi

linux_tree() {   # linux_tree <folder> <build tree> <strip>
  local out="$stage/$1" from=$2 strip=$3
  mkdir -p "$out"/{LV2,VST3,CLAP,VST,presets}
  cp -R "$from/QV-DelayTX.lv2" "$out/LV2/"
  cp -R "$linux_vst3" "$out/VST3/"
  cp "$from/QV-DelayTX.clap" "$out/CLAP/"
  cp "$from/QV-DelayTX.so" "$out/VST/"
  cp "$from/qvhost" "$out/"
  "$strip" --strip-unneeded -R .comment "$out/LV2/QV-DelayTX.lv2/"*.so "$out/CLAP/QV-DelayTX.clap" "$out/VST/QV-DelayTX.so" "$out/qvhost"
  cp "$stage/qvhost.1" "$out/"
  cp "${presets[@]}" "$out/presets/"
  cp -R "$guide" "$out/guide"
  cp LICENSE THIRD-PARTY.md packaging/linux/INSTALL.txt packaging/linux/install.sh packaging/linux/uninstall.sh "$out/"
  sed -i "s/@VERSION@/$version/g" "$out/INSTALL.txt"
}
linux_tree "$name-linux-x86_64" "$build" strip
tarball "$name-linux-x86_64" "$dist/$name-linux-x86_64.tar.gz"
[ $arm = 1 ] && {
  linux_tree "$name-linux-aarch64" "$root/build-arm64" aarch64-linux-gnu-strip
  tarball "$name-linux-aarch64" "$dist/$name-linux-aarch64.tar.gz"
}

if [ "$windows" = 1 ]; then
# --- Windows zip ------------------------------------------------------------------
crlf() { sed 's/\r*$/\r/' "$1" > "$2"; }
win="$stage/$name-windows"
mkdir -p "$win/VST3/QV-DelayTX.vst3/Contents" "$win/x64" "$win/x86" "$win/presets"
cp -R build-win-vst3/QV-DelayTX.vst3/Contents/x86_64-win build-win-vst3/QV-DelayTX.vst3/Contents/x86-win \
  "$win/VST3/QV-DelayTX.vst3/Contents/"
# The module info and presets are the same for every platform: the Linux build wrote them.
cp -R "$build/QV-DelayTX.vst3/Contents/Resources" "$win/VST3/QV-DelayTX.vst3/Contents/"
cp build-win64/QV-DelayTX.dll build-win64/QV-DelayTX.clap "$win/x64/"
cp build-win32/QV-DelayTX.dll build-win32/QV-DelayTX.clap "$win/x86/"
cp "${presets[@]}" "$win/presets/"
cp -R "$guide" "$win/guide"
crlf LICENSE "$win/LICENSE.txt"
crlf THIRD-PARTY.md "$win/THIRD-PARTY.md"
sed "s/@VERSION@/$version/g" packaging/windows/INSTALL.txt > "$win/INSTALL.tmp"
crlf "$win/INSTALL.tmp" "$win/INSTALL.txt"; rm "$win/INSTALL.tmp"
normalise "$win"
rm -f "$dist/$name-windows.zip"
(cd "$stage" && find "$name-windows" -print | sort | zip -X -9 -q -@ "$dist/$name-windows.zip")

# --- Windows installer ------------------------------------------------------------
# The installer packs the staged Windows folder (the zip's contents).
makensis -V2 -NOCD -DVERSION="$version" -DSTAGE="$win" -DOUTFILE="$dist/$name-windows-setup.exe" \
  packaging/windows/installer.nsi >/dev/null
fi

# --- Debian package(s) ------------------------------------------------------------
maintainer="Quarvel <packages@quarvel.example.org>"
deb() {   # deb <debian arch> <linux tree in stage> <vst3 arch folder>
  local arch=$1 tree="$stage/$2" vst3arch=$3
  local pkg="$stage/deb-$arch" doc="usr/share/doc/qv-delay-tx"
  rm -rf "$pkg"
  mkdir -p "$pkg/DEBIAN" "$pkg/usr/lib/lv2" "$pkg/usr/lib/vst3/QV-DelayTX.vst3/Contents" "$pkg/usr/lib/clap" \
    "$pkg/usr/lib/vst" "$pkg/usr/bin" "$pkg/usr/share/man/man1" "$pkg/$doc" "$pkg/usr/share/qv-delay-tx/presets"
  cp -R "$tree/LV2/QV-DelayTX.lv2" "$pkg/usr/lib/lv2/"
  cp -R "$tree/VST3/QV-DelayTX.vst3/Contents/$vst3arch" "$tree/VST3/QV-DelayTX.vst3/Contents/Resources" \
    "$pkg/usr/lib/vst3/QV-DelayTX.vst3/Contents/"
  cp "$tree/CLAP/QV-DelayTX.clap" "$pkg/usr/lib/clap/"
  cp "$tree/VST/QV-DelayTX.so" "$pkg/usr/lib/vst/"
  cp "$tree/qvhost" "$pkg/usr/bin/"
  gzip -9n < "$tree/qvhost.1" > "$pkg/usr/share/man/man1/qvhost.1.gz"
  cp "${presets[@]}" "$pkg/usr/share/qv-delay-tx/presets/"
  cp -R "$guide/." "$pkg/$doc/"
  cp THIRD-PARTY.md "$pkg/$doc/"
  sed "s/@YEAR@/$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y)/" packaging/debian/copyright > "$pkg/$doc/copyright"
  printf 'qv-delay-tx (%s) unstable; urgency=medium\n\n  * Release %s.\n\n -- %s  %s\n' "$version" "$version" \
    "$maintainer" "$(date -u -R -d "@$SOURCE_DATE_EPOCH")" | gzip -9n > "$pkg/$doc/changelog.gz"
  # Depends from what the binaries need (dpkg-shlibdeps reads a control file of a source tree).
  local shl="$stage/shlibs-$arch"
  mkdir -p "$shl/debian"
  printf 'Source: qv-delay-tx\n\nPackage: qv-delay-tx\nArchitecture: %s\n' "$arch" > "$shl/debian/control"
  local depends
  depends=$(cd "$shl" && dpkg-shlibdeps -O -e"$pkg/usr/lib/vst/QV-DelayTX.so" -e"$pkg/usr/lib/clap/QV-DelayTX.clap" \
    -e"$pkg/usr/lib/vst3/QV-DelayTX.vst3/Contents/$vst3arch/QV-DelayTX.so" -e"$pkg/usr/bin/qvhost" \
    $(printf ' -e%s' "$pkg"/usr/lib/lv2/QV-DelayTX.lv2/*.so) 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
  [ -n "$depends" ] || { echo "release: dpkg-shlibdeps found no dependencies for $arch" >&2; exit 1; }
  local size; size=$(du -sk --exclude=DEBIAN "$pkg" | cut -f1)
  sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@DEPENDS@/$depends/" -e "s/@SIZE@/$size/" \
    -e "s/@MAINTAINER@/$maintainer/" packaging/debian/control > "$pkg/DEBIAN/control"
  (cd "$pkg" && find usr -type f -print0 | sort -z | xargs -0 md5sum) > "$pkg/DEBIAN/md5sums"
  normalise "$pkg"
  chmod 644 "$pkg/DEBIAN/control" "$pkg/DEBIAN/md5sums"
  # Shared objects in the package are modules, not libraries to run: 644 as Debian wants them.
  find "$pkg/usr/lib" -type f -exec chmod 644 {} +
  dpkg-deb --root-owner-group -Zxz --build "$pkg" "$dist/qv-delay-tx_${version}_$arch.deb" >/dev/null
}
deb amd64 "$name-linux-x86_64" x86_64-linux
[ $arm = 1 ] && deb arm64 "$name-linux-aarch64" aarch64-linux

# --- checksums ----------------------------------------------------------------------
(cd "$dist" && rm -f SHA256SUMS && sha256sum -- $(ls -1 "$name"-* qv-delay-tx_"$version"_*.deb | sort) > SHA256SUMS)
say "version $version, in $dist:"
(cd "$dist" && ls -l --time-style=+ $(awk '{ print $2 }' SHA256SUMS) SHA256SUMS | awk '{ printf "  %10d  %s\n", $5, $NF }')
