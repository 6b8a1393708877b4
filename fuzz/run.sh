#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for the given time, several at
# once. The working corpus lives outside the repository, in
# ../fuzz-corpus/<target>/ beside it (FUZZ_CORPUS moves it); it starts from
# the seeds and regression inputs of fuzz/corpus/<target>/, which the test
# suite replays, and is minimised in place at the end. fuzz/corpus/ is not
# written: a crash, once fixed, goes there by hand, minimised
# (fuzz_<target> -minimize_crash=1 FILE), with the fix. Crashes, hangs and
# reports land in build-fuzz/findings/<target>/; after one, the target starts
# again until its time is up.
#
#   fuzz/run.sh [SECONDS-PER-TARGET] [TARGET...]     (default: 60, every target)
#   JOBS=4 fuzz/run.sh 1800 png settings
#   FUZZ_BUILD=/elsewhere/build fuzz/run.sh ...   (build and findings folder; default build-fuzz)
#   FUZZ_CORPUS=/elsewhere/corpus fuzz/run.sh ...   (working corpus; default ../fuzz-corpus)
#   CPU_MINUTES=30 fuzz/run.sh 3600 ...   (each target stops once it has used that much CPU
#                                          time, or at the time given, whichever comes first:
#                                          on a busy machine wall time says little)
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
jobs=${JOBS:-$(nproc)}
build=${FUZZ_BUILD:-build-fuzz}
corpus=${FUZZ_CORPUS:-../fuzz-corpus}

bash fuzz/install-fuzz-deps.sh || exit 1
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANE_FUZZ=ON -DTOLVANE_BUILD_TESTS=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null || exit 1
targets=("$@")
if ((${#targets[@]} == 0)); then
  for source in fuzz/targets/*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}" >/dev/null || exit 1

# Seeds that are not ours to keep in the repository, used when present.
extra_seeds() {
  case $1 in
    png|plain_png) [ -d /usr/share/doc/libsixel-examples/examples/images/pngsuite ] &&
           echo /usr/share/doc/libsixel-examples/examples/images/pngsuite/*/ ;;
  esac
  true
}

# Pictures need room; for the rest libFuzzer's own choice (from the corpus) is faster.
max_len() {
  case $1 in
    png | picture | plain_png) echo -max_len=65536 ;;
  esac
}

# A small quarantine keeps memory (and page faults) down: twice the speed.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1:quarantine_size_mb=16:malloc_context_size=10:fast_unwind_on_malloc=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
run_one() {
  local target=$1 work="$corpus/$1" findings="$build/findings/$1"
  mkdir -p "$work" "$findings" "fuzz/corpus/$target"
  local end=$((SECONDS + seconds)) runs=0 execs=0 stops=0 cpu=0 log
  local cpu_goal=$((${CPU_MINUTES:-0} * 60)) slice
  while ((SECONDS < end)) && { ((cpu_goal == 0)) || awk -v c="$cpu" -v g="$cpu_goal" 'BEGIN { exit !(c < g) }'; }; do
    log="$findings/run-$runs.log"
    slice=$((end - SECONDS))
    ((cpu_goal > 0 && slice > 300)) && slice=300
    /usr/bin/time -f '%U %S' -o "$findings/run-$runs.cpu" "$build/fuzz_$target" "$work" "fuzz/corpus/$target" $(extra_seeds "$target") \
      -max_total_time=$slice -timeout=10 -rss_limit_mb=4096 $(max_len "$target") \
      -artifact_prefix="$findings/" -print_final_stats=1 >"$log" 2>&1 || ((stops++))
    # "Done N runs" at a normal end; otherwise the last "#N" status line.
    local done_runs
    done_runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log" | tail -n 1)
    [ -n "$done_runs" ] || done_runs=$(grep -oE '^#[0-9]+' "$log" | tail -n 1 | tr -d '#')
    execs=$((execs + ${done_runs:-0}))
    cpu=$(awk -v sum="$cpu" 'NF == 2 { sum += $1 + $2 } END { print sum }' "$findings/run-$runs.cpu")
    ((runs++))
  done
  local merged="$build/merged/$target"
  rm -rf "$merged" && mkdir -p "$merged"
  "$build/fuzz_$target" -merge=1 "$merged" "$work" >"$findings/merge.log" 2>&1
  if [ -n "$(ls -A "$merged")" ]; then
    rm -rf "$work" && mv "$merged" "$work"
  fi
  echo "$target: $((SECONDS - end + seconds)) s, $(awk -v s="$cpu" 'BEGIN { printf "%.1f", s / 60 }') CPU-minutes, $execs executions, $stops stops (crash, hang or report)," \
    "$(find "$findings" -maxdepth 1 -type f ! -name '*.log' ! -name '*.cpu' | wc -l) saved findings," \
    "corpus $(ls "$work" | wc -l) files, $(grep -oE 'cov: [0-9]+' "$log" | tail -n 1 | cut -d' ' -f2) edges"
}

running=0
for target in "${targets[@]}"; do
  run_one "$target" &
  if ((++running >= jobs)); then wait -n; ((running--)); fi
done
wait
