#!/usr/bin/env bash
# All tests: builds everything with tests and benchmarks in the build tree,
# then runs the whole suite (GUI tests under a virtual X server, the Ardour
# integration test included), then the hardening runs below.
#   QV_BUILD_DIR   build tree (default: build)
#   QV_SKIP_ARDOUR=1  leave out the Ardour test (it needs ardour installed)
#   QV_HARDENING=0  leave out the fuzzers and the sanitizer builds
#   QV_RELEASE_CHECK=0  leave out the release check (tests/release/release-tests.sh)
#   QV_SKIP_ARM64=1   leave out the aarch64 cross build and its checks under qemu-user
#                     (tests/arm64: about 7 minutes with nothing cached, 2 to 3 with ccache)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
groups=(test)
[ "${QV_SKIP_ARDOUR:-0}" = 1 ] || groups+=(ardour)
[ "${QV_HARDENING:-1}" = 1 ] && groups+=(hardening)
scripts/install-deps.sh "${groups[@]}"
build="${QV_BUILD_DIR:-build}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=ON -DQV_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
exclude=()
[ "${QV_SKIP_ARDOUR:-0}" = 1 ] && exclude=(-LE ardour)
cd "$build"
# The editor's size the user chose (a settings file under the XDG config
# folder) and the desktop's scale stay out of the tests: each test that needs
# them sets its own.
export XDG_CONFIG_HOME="$PWD/test-config"
unset GDK_SCALE
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j2 --timeout 600 "${exclude[@]}"

# The release check: scripts/release.sh into <build>/release-check/dist, each
# artefact installed and used as a user would (tests/release/release-tests.sh).
# On the trees built above it adds about six minutes; QV_RELEASE_CHECK=0 leaves it out.
if [ "${QV_RELEASE_CHECK:-1}" = 1 ]; then
  (cd "$root" && QV_BUILD_DIR="$build" tests/release/release-tests.sh)
fi

# Hardening, in trees of their own (build-asan, build-tsan): the whole suite
# under ASan + UBSan, the four fuzzers for about two minutes together in that tree, and the
# concurrency tests under TSan. From a fresh clone on a 2-core machine, with
# nothing cached, they add about 14 minutes (ASan build 6.5 min, its tests 2,
# fuzzers 2, TSan build 3, its tests 1).
# All three run even when one fails, so one CI run shows every finding.
if [ "${QV_HARDENING:-1}" = 1 ]; then
  cd "$root"
  failed=()
  scripts/run-sanitizers.sh asan || failed+=(asan)
  scripts/run-fuzzers.sh || failed+=(fuzzers)
  scripts/run-sanitizers.sh tsan || failed+=(tsan)
  if [ ${#failed[@]} -gt 0 ]; then
    echo "run-tests: hardening failed: ${failed[*]}" >&2
    exit 1
  fi
fi
