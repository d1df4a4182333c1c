#!/usr/bin/env bash
# Latency of the finder box under Wine, with real keyboard input: the key typed in the menu to
# the box shown with 1,000 favourites, each keystroke's refill with 10,000, beside the menu's own
# appearance in the same run. Builds the 64-bit stand-in editor (preset win64) and runs its
# finder-latency mode. The model alone, against a plain search: build/bench/bench/bench_favourites_finder.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/xvfb.sh
start_xvfb
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target Marigold stand_in_editor
cmake/wine-prefix.sh
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(/usr/lib/wine/wine64 --version)"
cmake/wine-run.sh build/win64/StandInEditor.exe finder-latency
