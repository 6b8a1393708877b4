#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for the given time, several at
# once. New inputs go to a work folder; at the end each target's corpus is
# merged back, minimised, into fuzz/corpus/<target>/, which the test suite
# replays. Crashes, hangs and reports land in build-fuzz/findings/<target>/.
#
#   fuzz/run.sh [SECONDS-PER-TARGET] [TARGET...]     (default: 60, every target)
#   JOBS=8 fuzz/run.sh 1800 png settings
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
jobs=${JOBS:-$(nproc)}
build=build-fuzz

bash fuzz/install-fuzz-deps.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANE_FUZZ=ON -DTOLVANE_BUILD_TESTS=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
targets=("$@")
if ((${#targets[@]} == 0)); then
  for source in fuzz/targets/*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}" >/dev/null

# Seeds that are not ours to keep in the repository, used when present.
extra_seeds() {
  case $1 in
    png) [ -d /usr/share/doc/libsixel-examples/examples/images/pngsuite ] &&
           echo /usr/share/doc/libsixel-examples/examples/images/pngsuite/*/ ;;
  esac
  true
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
run_one() {
  local target=$1 work="$build/work/$1" findings="$build/findings/$1"
  mkdir -p "$work" "$findings" "fuzz/corpus/$target"
  # -fork keeps going after a finding, so one bug does not end the whole run.
  "$build/fuzz_$target" "$work" "fuzz/corpus/$target" $(extra_seeds "$target") \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=65536 \
    -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -artifact_prefix="$findings/" -print_final_stats=1 >"$findings/log.txt" 2>&1 || true
  local merged="$build/merged/$target"
  rm -rf "$merged" && mkdir -p "$merged"
  "$build/fuzz_$target" -merge=1 "$merged" "fuzz/corpus/$target" "$work" >>"$findings/log.txt" 2>&1 || true
  if [ -n "$(ls -A "$merged")" ]; then
    rm -rf "fuzz/corpus/$target" && mv "$merged" "fuzz/corpus/$target"
  fi
  # Fork mode reports "#EXECUTIONS: ... oom/timeout/crash: O/T/C ..." as it goes.
  local last
  last=$(grep -E '^#[0-9]+: ' "$findings/log.txt" | tail -n 1 || true)
  echo "$target: ${seconds} s; executions ${last%%:*}; oom/timeout/crash $(sed -n \
    's|.*oom/timeout/crash: \([0-9/]*\).*|\1|p' <<<"$last"); corpus $(ls "fuzz/corpus/$target" | wc -l) files"
}

running=0
for target in "${targets[@]}"; do
  run_one "$target" &
  if ((++running >= jobs)); then wait -n; ((running--)); fi
done
wait
