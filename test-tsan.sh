#!/usr/bin/env bash
# Builds the engine, the game and the backend client with ThreadSanitizer (in
# build/tsan) and runs the tests of the code that runs on several threads: the
# thread pool, the node heap, sprite runs and batches, the task pools, async
# file and texture loading, sound, downloads and the backend client.
#
#     ./test-tsan.sh             # build and run them
#     ./test-tsan.sh --no-build  # run them on what is built
set -euo pipefail
cd "$(dirname "$0")"
BUILD=build/tsan
if [ "${1:-}" != --no-build ]; then
  ./scripts/install-deps.sh
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1" \
    -DTERN_SANITIZE=thread -DTERN_BUILD_BENCH=OFF >/dev/null
  cmake --build "$BUILD" --target tern_core_tests tern_gl_tests tern_backend_tests
fi

# Every report fails the run. Mesa's software rasteriser and the audio and
# HTTP libraries are not built with the sanitizer: what they do inside is
# invisible to it, and it sees only their calls into our code.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 history_size=4 suppressions=$PWD/tests/tsan.supp"
export TERN_TEST_DATA="$PWD/tests/data"
export TERN_RESOURCES="$PWD/resources"

run() {
  echo "== $*"
  "$@"
}
# Engine code without GL: the pool, the heap, task pools, async files,
# sound and downloads (whole executable: it is small).
run "$BUILD/tests/tern_core_tests"
# Threads under a GL context: sprite runs and batches, async texture loading
# (also while the Director ends).
run "$BUILD/tests/tern_gl_tests" --gtest_filter='SpriteRun*:SpriteBatch*:TextureCache*:DirectorFrame*:*Async*'
# The backend client against a local Parse Server (its requests run on a worker thread).
run "$BUILD/tests/tern_backend_tests" --gtest_filter='ParseBackend*:ParseRest*'
echo "ThreadSanitizer: no reports"
