#!/usr/bin/env bash
# Runs the fuzzers, built with ASan + UBSan and coverage, for a short while
# each, and prints every target's executions and rate:
#   chunk_reader  state chunks straight into the processor, in this process
#   chunk         state chunks through the whole module's effSetChunk
#   dispatcher    scripts of host calls through the whole module
#   engine        the SIMD engine against its plain reading
# Settings (environment):
#   QV_FUZZ_SECONDS   seconds for every target (default: 30, 15, 45 and 30,
#                     about two minutes together)
#   QV_FUZZ_TARGETS   which targets (default: all four, in the order above)
#   QV_FUZZ_MAX_LEN   largest chunk input (default 4096; 0: as large as the
#                     largest seed, i.e. whole banks; slower, for long runs)
#   QV_FUZZ_WORKERS   processes for the dispatcher (default: one per core); its
#                     whole-module scripts are the slowest inputs of the four, so
#                     it takes the whole machine; the rate printed is the sum
#   QV_ASAN_BUILD_DIR the sanitizer tree shared with scripts/run-sanitizers.sh
# A longer run, e.g. an hour of the chunk reader:
#   QV_FUZZ_SECONDS=3600 QV_FUZZ_TARGETS=chunk_reader scripts/run-fuzzers.sh
# The working corpus grows in <tree>/fuzz-corpus/<target>; inputs that crash,
# hang (10 s) or break a rule land in <tree>/fuzz-artifacts/<target>/. Copy
# those into fuzz/regressions/<kind>/ (fuzz_regression_tests replays them)
# and fix the cause.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
build="${QV_ASAN_BUILD_DIR:-build-asan}"
# Absolute, as every path below: the dispatcher's processes run in a folder
# of their own.
[[ "$build" = /* ]] || build="$root/$build"
max_len="${QV_FUZZ_MAX_LEN:-4096}"
read -r -a targets <<< "${QV_FUZZ_TARGETS:-chunk_reader chunk dispatcher engine}"

t0=$SECONDS
[ -f "$build/CMakeCache.txt" ] || QV_ASAN_BUILD_DIR="$build" scripts/run-sanitizers.sh configure-asan
cmake --build "$build" -j"$(nproc)" --target QV-DelayTX "${targets[@]/#/fuzz_}"
echo "run-fuzzers: build $((SECONDS - t0)) s"

export ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QV_MODULE="$build/QV-DelayTX.so"

status=0
for target in "${targets[@]}"; do
    case "$target" in
        chunk_reader|chunk) kind=chunk; seconds=30; [ "$target" = chunk ] && seconds=15 ;;
        dispatcher)         kind=dispatcher; seconds=45 ;;
        engine)             kind=engine; seconds=30 ;;
        *) echo "run-fuzzers: unknown target '$target'" >&2; exit 2 ;;
    esac
    seconds="${QV_FUZZ_SECONDS:-$seconds}"
    corpus="$build/fuzz-corpus/$target"
    artifacts="$build/fuzz-artifacts/$target"
    mkdir -p "$corpus" "$artifacts"
    options=(-max_total_time="$seconds" -timeout=10 -artifact_prefix="$artifacts/" -print_final_stats=1)
    case "$kind" in
        chunk)
            # No leak check after every input (JUCE's string pool keeps every
            # new attribute name, which made libFuzzer run a tenth of the
            # inputs twice); LeakSanitizer still checks at the end.
            options+=(-dict="$root/fuzz/chunk.dict" -detect_leaks=0)
            [ "$max_len" != 0 ] && options+=(-max_len="$max_len") ;;
        dispatcher)
            # Up to the script's 64 steps; no leak check after every input,
            # as for the chunks (LeakSanitizer still checks at the end).
            options+=(-max_len=512 -detect_leaks=0) ;;
    esac
    seeds=()
    for d in "$root/fuzz/corpus/$kind" "$root/fuzz/regressions/$kind"; do
        [ -d "$d" ] && seeds+=("$d")
    done
    log="$build/fuzz-$target.log"
    logs=("$log")
    workers=1
    if [ "$target" = dispatcher ]; then
        workers="${QV_FUZZ_WORKERS:-$(nproc)}"
    fi
    command=(env DISPLAY=:4093 "$build/fuzz/fuzz_$target")
    t1=$SECONDS
    # No display: the dispatcher makes editor components, never windows.
    # Unset, DISPLAY would send JUCE to ":0.0", where another program's X
    # server may sit (and go away mid-run); no server has this number.
    if [ "$workers" -gt 1 ]; then
        # Several processes on one corpus (each takes up what the others
        # found); libFuzzer writes worker N's log to fuzz-N.log in the
        # directory it runs in.
        jobdir="$build/fuzz-$target-jobs"
        rm -rf "$jobdir"
        mkdir -p "$jobdir"
        logs=()
        for ((w = 0; w < workers; ++w)); do logs+=("$jobdir/fuzz-$w.log"); done
        run() { (cd "$jobdir" && "${command[@]}" "${options[@]}" -jobs="$workers" -workers="$workers" "$corpus" "${seeds[@]}") >"$log" 2>&1; }
    else
        run() { "${command[@]}" "${options[@]}" "$corpus" "${seeds[@]}" >"$log" 2>&1; }
    fi
    if run; then
        result="no failure"
    else
        result="FAILED (see $build/fuzz-$target*.log and $artifacts)"
        status=1
        for l in "${logs[@]}"; do [ -f "$l" ] && tail -40 "$l"; done
    fi
    runs=0; rate=0; cov=""
    for l in "${logs[@]}"; do
        r="$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$l" 2>/dev/null | grep -Eo '[0-9]+$' || true)"
        e="$(grep -Eo 'stat::average_exec_per_sec: *[0-9]+' "$l" 2>/dev/null | grep -Eo '[0-9]+$' || true)"
        runs=$((runs + ${r:-0})); rate=$((rate + ${e:-0}))
        c="$(grep -Eo 'cov: [0-9]+' "$l" 2>/dev/null | tail -1 || true)"
        [ -n "$c" ] && cov="$c"
    done
    each=""
    [ "$workers" -gt 1 ] && each=" in $workers processes"
    echo "run-fuzzers: $target: $runs executions in $((SECONDS - t1)) s ($rate execs/s$each), $cov, $result"
done
exit $status
