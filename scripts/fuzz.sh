#!/bin/sh
# Builds the fuzz targets (clang, libFuzzer, address and undefined-behaviour
# sanitizers) in build-fuzz/ and runs each for SECONDS (default 60) on seeds
# made from the data folder of the ordinary build (made first if missing).
#   scripts/fuzz.sh [SECONDS] [TARGET...]
# New inputs the fuzzer finds go to build-fuzz/corpus/<target>; a crash
# stops the script with the reproducer named in the fuzzer's report
# (replay it with: build-fuzz/fuzz/fuzz_<target> FILE).
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=${*:-"bitmap targa texture wav xfile path placement blocks sprite_bank palette"}
build=${FUZZ_BUILD:-build-fuzz}
data=${FUZZ_DATA:-build/data}
jobs=${JOBS:-2}

sh scripts/install-deps.sh
if [ ! -f "$data/.stamp" ]; then
    cmake -S . -B build
    cmake --build build -j "$jobs" --target data_folder
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKELVARA_FUZZ=ON -DKELVARA_TESTS=OFF -DKELVARA_BENCH=OFF
fi
set --
for t in $targets; do set -- "$@" "fuzz_$t"; done
cmake --build "$build" -j "$jobs" --target "$@"

sh scripts/fuzz-seeds.sh "$data" "$build/seeds" >/dev/null
# The targets work in folders of their own: every path they are given is whole.
build=$(cd "$build" && pwd)
here=$(pwd)
KELVARA_FUZZ_DATA=$(cd "$data" && pwd)
export KELVARA_FUZZ_DATA
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
status=0
for t in $targets; do
    corpus="$build/corpus/$t"
    mkdir -p "$corpus" "$build/crashes"
    dict=""
    case $t in
        xfile | blocks) dict=$here/fuzz/dict/xfile.dict ;;
        wav) dict=$here/fuzz/dict/wav.dict ;;
        bitmap | texture) dict=$here/fuzz/dict/bitmap.dict ;;
        path | placement) dict=$here/fuzz/dict/text.dict ;;
    esac
    limit=""
    [ "$t" = xfile ] && limit=-max_len=65536
    log="$build/fuzz_$t.log"
    printf 'fuzz %-12s %ss ... ' "$t" "$seconds"
    if "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -close_fd_mask=2 -timeout=20 -rss_limit_mb=2560 \
        -artifact_prefix="$build/crashes/${t}-" ${dict:+-dict=$dict} $limit "$corpus" "$build/seeds/$t" >"$log" 2>&1; then
        grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE)' "$log" | tail -n 1 | sed 's/^/ok: /'
    else
        status=1
        echo "FAILED (log: $log)"
        grep -E 'ERROR|runtime error|SUMMARY|Test unit written' "$log" | head -n 8
    fi
done
exit $status
