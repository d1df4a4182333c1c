#!/usr/bin/env bash
# Runs every test layer: native unit tests (ASan, UBSan), the look-up tests again under
# ThreadSanitizer; the shipped 32-bit DLL's build and the release zip made from it; the
# Windows unit tests and the stand-in editor under Wine and Xvfb, on the 64-bit twin and, where
# this machine executes 32-bit programs, on the shipped DLL itself; the bounded fuzz runs.
# Every layer runs even when an earlier one failed; each count below is read from what ran, and
# the exit status is non-zero when anything failed or a layer ran no test.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
fuzz_seconds=${FUZZ_SECONDS:-20}

bash scripts/setup.sh || exit 1
source scripts/xvfb.sh
source scripts/wine32.sh

# step TITLE: starts a step; the time each step took is printed at the end.
timings=()
current_step=""
step_start=$SECONDS
step() {
  [ -n "$current_step" ] && timings+=("$(printf '%5d s  %s' $((SECONDS - step_start)) "$current_step")")
  current_step=$*
  step_start=$SECONDS
  printf '\n== %s\n' "$*"
}

summary=()
all_passed=0
all_failed=0
# layer NAME PASSED FAILED [NOTE]: one summary line; a layer that ran nothing counts as failed.
layer() {
  local name=$1 passed=$2 failed=$3 note=${4:-}
  if [ $((passed + failed)) -eq 0 ]; then
    failed=1
    note=${note:-ran no test}
  fi
  summary+=("$name: $passed passed, $failed failed${note:+ ($note)}")
  all_passed=$((all_passed + passed))
  all_failed=$((all_failed + failed))
}

# junit_counts REPORT [--except NAME]: "PASSED FAILED SKIPPED" over the test cases of a JUnit
# report (ctest's, or the GoogleTest program's); no report holds none, an unreadable one is one
# failure.
junit_counts() {
  python3 scripts/junit.py counts "$@" || echo "0 1 0"
}

# skipped_note SKIPPED: the note for cases that were skipped or disabled, if any.
skipped_note() {
  if [ "${1:-0}" -gt 0 ]; then echo "$1 skipped"; fi
}

# run_ctest PRESET [JOBS]: the preset's tests, JOBS at a time (1), logged to build/PRESET/ctest.log,
# their results written to build/PRESET/ctest-junit.xml.
run_ctest() {
  local dir=build/$1
  rm -f "$dir/ctest-junit.xml"
  ctest --preset "$1" -j "${2:-1}" --no-tests=error --output-junit "$root/$dir/ctest-junit.xml" 2>&1 |
    tee "$dir/ctest.log"
}

# windows_layer PRESET NAME: counts what the preset's ctest under Wine ran. The one "unit" test
# runs the whole unit-test program, so its cases are counted from the program's XML report.
windows_layer() {
  local preset=$1 name=$2 dir=build/$1
  local report=$dir/ctest-junit.xml xml=$dir/tests/unit-results.xml
  local passed failed skipped unit note=""
  read -r passed failed skipped < <(junit_counts "$report" --except unit)
  unit=$(python3 scripts/junit.py status "$report" unit)
  if [ "$unit" = absent ]; then
    failed=$((failed + 1))
    note="the unit-test program did not run"
  else
    local cases_passed cases_failed cases_skipped
    read -r cases_passed cases_failed cases_skipped < <(junit_counts "$xml")
    passed=$((passed + cases_passed))
    failed=$((failed + cases_failed))
    skipped=$((skipped + cases_skipped))
    # A run that failed without a failing case (a crash, no report) is one failure of its own.
    if [ "$unit" != passed ] && [ "$cases_failed" -eq 0 ]; then
      failed=$((failed + 1))
      note="the unit-test program failed without a report"
    fi
  fi
  local hosts
  hosts=$(python3 scripts/junit.py named "$report" host.)
  if [ "${hosts:-0}" -eq 0 ]; then
    failed=$((failed + 1))
    note="${note:+$note; }no stand-in editor scenario ran"
  fi
  if [ "$skipped" -gt 0 ]; then note="${note:+$note; }$(skipped_note "$skipped")"; fi
  layer "$name" "$passed" "$failed" "$note"
}

# native_layer PRESET NAME [JOBS]: builds the preset and runs its tests natively.
native_layer() {
  local preset=$1 name=$2 jobs=${3:-1} passed failed skipped
  if cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset"; then
    run_ctest "$preset" "$jobs"
    read -r passed failed skipped < <(junit_counts "build/$preset/ctest-junit.xml")
    layer "$name" "$passed" "$failed" "$(skipped_note "$skipped")"
  else
    layer "$name" 0 1 "build failed"
  fi
}

step "native build and unit tests (ASan, UBSan)"
# Most of their time is spent waiting out stalls the stand-in plays, so twice the cores.
native_layer native "native unit tests" $(($(nproc) * 2))

step "native look-up tests (ThreadSanitizer)"
native_layer tsan "native look-up tests under TSan"

step "shipped DLL (i686): build/win32/Marigold.dll"
shipped_built=1
cmake --preset win32 >/dev/null && cmake --build --preset win32 || shipped_built=0

step "release zip: scripts/release.sh, then tests/e2e/check-release.sh on the zip"
release_passed=0
release_failed=0
release_note=""
if [ "$shipped_built" -eq 1 ] && bash scripts/release.sh 2>&1 | tee build/release.log; then
  zip=$(tail -n1 build/release.log | cut -d' ' -f1)
  bash tests/e2e/check-release.sh "$zip" build/win32/Marigold.dll i686-w64-mingw32-objdump |
    tee build/check-release.log
  release_status=$?
  read -r release_passed release_failed < <(sed -n \
    's/^check-release: \([0-9]*\) passed, \([0-9]*\) failed$/\1 \2/p' build/check-release.log)
  # A check that stopped before its summary is a failure of its own.
  if [ "$release_status" -ne 0 ] && [ "${release_failed:-0}" -eq 0 ]; then
    release_failed=1
    release_note="check-release.sh failed without a summary"
  fi
else
  release_note="the release did not build"
fi
layer "release zip" "${release_passed:-0}" "${release_failed:-0}" "$release_note"

step "Windows builds: the 64-bit twin, and the 32-bit tests of the shipped DLL"
start_xvfb
cmake/wine-prefix.sh
twin_built=0
if [ "$shipped_built" -eq 1 ] && cmake --preset win64 >/dev/null && cmake --build --preset win64; then
  twin_built=1
fi
shipped_layer="shipped 32-bit DLL under Wine"
runs_32bit=0
shipped_tests_built=0
if runs_32bit_code; then
  runs_32bit=1
  if [ "$shipped_built" -eq 1 ] && cmake --preset win32-tests >/dev/null &&
    cmake --build --preset win32-tests; then
    shipped_tests_built=1
  fi
fi

step "Windows unit tests and stand-in editor (Wine, Xvfb): the 64-bit twin and the shipped 32-bit DLL side by side"
# The two layers wait on Windows more than they compute: each gets a screen and a Wine prefix of
# its own, so neither sees the other's windows, files or keyboard.
rm -f build/win64/tests/unit-results.xml build/win32-tests/tests/unit-results.xml
shipped_run=""
if [ "$shipped_tests_built" -eq 1 ]; then
  echo "this machine runs 32-bit Windows programs: the scenarios load build/win32/Marigold.dll"
  (
    export XVFB_DISPLAY=$((${XVFB_DISPLAY:-97} + 1)) WINEPREFIX=$root/build/wineprefix-shipped
    start_xvfb
    cmake/wine-prefix.sh
    run_ctest win32-tests
  ) >build/win32-tests/layer.log 2>&1 &
  shipped_run=$!
fi
if [ "$twin_built" -eq 1 ]; then
  run_ctest win64
  windows_layer win64 "64-bit twin under wine64"
else
  layer "64-bit twin under wine64" 0 1 "build failed"
fi
if [ -n "$shipped_run" ]; then
  wait "$shipped_run"
  echo "-- the shipped 32-bit DLL (build/win32-tests/layer.log):"
  cat build/win32-tests/layer.log
  windows_layer win32-tests "$shipped_layer"
elif [ "$runs_32bit" -eq 1 ]; then
  layer "$shipped_layer" 0 1 "build failed"
else
  echo "this machine runs no 32-bit code (a 32-bit program under Wine did not return its exit code)"
  summary+=("$shipped_layer: skipped (this machine runs no 32-bit code)")
fi

step "fuzz targets, ${fuzz_seconds} s each, $(nproc) at a time"
# fuzz_target TARGET: one bounded run; new inputs go to build/fuzz/corpus, a crashing input to
# build/fuzz/artifacts, the verdict to build/fuzz/NAME.status.
fuzz_target() {
  local target=$1 name=${1#build/fuzz/fuzz/fuzz_}
  local corpus=build/fuzz/corpus/$name seeds=()
  mkdir -p "$corpus"
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  if "$target" -max_total_time="$fuzz_seconds" -print_final_stats=0 \
    -artifact_prefix="build/fuzz/artifacts/$name-" "$corpus" "${seeds[@]}" \
    >"build/fuzz/$name.log" 2>&1; then
    echo clean >"build/fuzz/$name.status"
  else
    echo failed >"build/fuzz/$name.status"
  fi
}
fuzz_passed=0
fuzz_failed=0
if cmake --preset fuzz >/dev/null && cmake --build --preset fuzz; then
  mkdir -p build/fuzz/artifacts
  rm -f build/fuzz/*.status
  targets=()
  for target in build/fuzz/fuzz/fuzz_*; do [ -x "$target" ] && targets+=("$target"); done
  # Each run is one thread: as many side by side as there are cores. Only the runs are waited
  # for (the screen started above is a child too).
  running=()
  for target in "${targets[@]}"; do
    if [ "${#running[@]}" -ge "$(nproc)" ]; then
      wait "${running[0]}"
      running=("${running[@]:1}")
    fi
    fuzz_target "$target" &
    running+=($!)
  done
  [ "${#running[@]}" -eq 0 ] || wait "${running[@]}"
  for target in "${targets[@]}"; do
    name=${target#build/fuzz/fuzz/fuzz_}
    if [ "$(cat "build/fuzz/$name.status" 2>/dev/null)" = clean ]; then
      fuzz_passed=$((fuzz_passed + 1))
      echo "fuzz $name: clean"
    else
      fuzz_failed=$((fuzz_failed + 1))
      echo "fuzz $name: FAILED (log build/fuzz/$name.log)"
      tail -40 "build/fuzz/$name.log"
    fi
  done
  layer "fuzz targets" "$fuzz_passed" "$fuzz_failed"
else
  layer "fuzz targets" 0 1 "build failed"
fi

step "summary"
printf '%s\n' "${timings[@]}"
printf '%s\n' "${summary[@]}"
echo "took ${SECONDS} s"
echo "all: ${all_passed} passed, ${all_failed} failed"
[ "$all_failed" -eq 0 ]
