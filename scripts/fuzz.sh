#!/usr/bin/env bash
# Fuzzes one edge of the program with libFuzzer:
#   scripts/fuzz.sh TARGET [SECONDS]    one target, 300 s unless told
#   scripts/fuzz.sh --list              the targets
#   scripts/fuzz.sh --all SECONDS       every target that long, two at a time
#   scripts/fuzz.sh --build             builds them all, runs none
# Targets are tests/fuzz/<target>.cpp, with their seed corpus in
# tests/fuzz/corpus/<target>/ and, where it helps, the words worth trying in
# tests/fuzz/<target>.dict. The build is build-fuzz/, made with clang++,
# libFuzzer and the sanitizers; the plain build is left alone. What a run
# finds new stays in build-fuzz/corpus/<target>/; an input that breaks a
# property is saved under build-fuzz/artifacts/<target>/ and the run fails.
# Once it is fixed, copy that input into the seed corpus: the fuzz_<target>
# test replays it in every build from then on.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build-fuzz
targets() { ls tests/fuzz/corpus; }

build() {
  bash scripts/install-deps.sh
  export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
  cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DQ417_FUZZ=ON >/dev/null
  cmake --build "$build_dir" -j "$(nproc)" --target "$@" >/dev/null
}

# Whether clang++ can link a program against libFuzzer here.
can_fuzz() {
  command -v clang++ >/dev/null || return 1
  echo 'extern "C" int LLVMFuzzerTestOneInput(const char *, unsigned long) { return 0; }' |
    clang++ -x c++ -fsanitize=fuzzer - -o /dev/null 2>/dev/null
}

case "${1:-}" in
  ""|-h|--help) sed -n '2,/^set /{/^#/s/^# \{0,1\}//p}' "$0"; exit 64 ;;
  --list) targets; exit 0 ;;
  --build) build $(targets | sed 's/^/fuzz_/'); exit 0 ;;
  --all)
    if ! can_fuzz; then
      echo "fuzz: skipped, clang++ with libFuzzer is missing (Debian: clang libclang-rt-14-dev)"
      exit 0
    fi
    build $(targets | sed 's/^/fuzz_/')
    targets | Q417_FUZZ_BUILT=1 xargs -P 2 -I{} bash "$0" {} "${2:-60}"
    exit ;;
esac

target=$1
seconds=${2:-300}
if [ ! -d "tests/fuzz/corpus/$target" ]; then
  echo "fuzz: no target $target; there are: $(targets | tr '\n' ' ')" >&2
  exit 64
fi
# Already built (scripts/test.sh builds them all first, then runs two at once).
[ "${Q417_FUZZ_BUILT:-}" = 1 ] || build "fuzz_$target"

work=$build_dir/corpus/$target
artifacts=$build_dir/artifacts/$target
log=$build_dir/logs/$target.log
mkdir -p "$work" "$artifacts" "$(dirname "$log")"
export QT_QPA_PLATFORM=offscreen QT_ACCESSIBILITY=0
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export LSAN_OPTIONS=suppressions=$PWD/tests/fuzz/lsan.supp
options=(-max_total_time="$seconds" -timeout=25 -print_final_stats=1 -artifact_prefix="$artifacts/")
[ -f "tests/fuzz/$target.dict" ] && options+=(-dict="tests/fuzz/$target.dict")
status=0
"$build_dir/tests/fuzz/fuzz_$target" "${options[@]}" "$work" "tests/fuzz/corpus/$target" >"$log" 2>&1 || status=$?
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
if [ "$status" -ne 0 ]; then
  tail -n 60 "$log"
  echo "fuzz: $target broke a property after ${runs:-?} runs (status $status); the input is in $artifacts/, the log in $log" >&2
  exit 1
fi
echo "fuzz: $target: ${runs:-?} runs in $seconds s, nothing found ($(ls "$work" | wc -l) inputs in $work)"
