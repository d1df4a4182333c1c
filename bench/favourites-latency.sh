#!/usr/bin/env bash
# Latency of the favourites command under Wine: OnCommand to the menu on the screen with 100,
# 1,000 and 10,000 favourites, with favourites on a slow share, a healthy share, a share over a
# VPN, a stalled drive and a stalled folder of C: (the wrong states counted), each against a bare
# popup of the same file in the same run (the ratio) and the floor of reading the file and testing
# its paths; where the time goes; then how long the DLL stays mapped after FreeLibrary.
# Runs the stand-in editor's favourites-latency mode on the shipped 32-bit DLL (where this machine
# runs 32-bit code: presets win32 and win32-tests) and on the 64-bit twin (preset win64).
# MARIGOLD_BENCH_DLL32 / MARIGOLD_BENCH_DLL64 name other DLLs to measure instead (an earlier
# build, for a comparison in the same run).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/xvfb.sh
source scripts/wine32.sh
start_xvfb
cmake/wine-prefix.sh
dos() { echo "Z:$(realpath "$1" | tr / '\\')"; }
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(/usr/lib/wine/wine64 --version)"
if runs_32bit_code; then
  cmake --preset win32 >/dev/null
  cmake --build --preset win32 --target Marigold >/dev/null
  cmake --preset win32-tests >/dev/null
  cmake --build --preset win32-tests --target stand_in_editor >/dev/null
  dll=${MARIGOLD_BENCH_DLL32:-build/win32/Marigold.dll}
  echo "== 32-bit: $dll"
  MARIGOLD_PLUGIN_DLL=$(dos "$dll") cmake/wine-run.sh build/win32-tests/StandInEditor.exe \
    favourites-latency
else
  echo "== 32-bit: not run (this machine runs no 32-bit code)"
fi
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target stand_in_editor >/dev/null
dll=${MARIGOLD_BENCH_DLL64:-build/win64/Marigold.dll}
echo "== 64-bit twin: $dll"
MARIGOLD_PLUGIN_DLL=$(dos "$dll") cmake/wine-run.sh build/win64/StandInEditor.exe favourites-latency
