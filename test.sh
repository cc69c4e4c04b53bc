#!/usr/bin/env bash
# Sets up the machine, builds the engine and the game with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test. Without a display the tests
# run on a virtual one (Xvfb), so the windowed ones (real windows, typing, the
# video player, the web view) run too instead of skipping themselves.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/check-format.sh
BUILD=build/test
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1" \
  -DTERN_SANITIZE=address >/dev/null
cmake --build "$BUILD"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$BUILD"
# Entries without a time-out of their own get an hour.
TESTS=(ctest --output-on-failure -j "$(nproc)" --timeout 3600)
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "${TESTS[@]}"
fi
exec "${TESTS[@]}"
