#!/usr/bin/env bash
# Sets up the machine, builds the program optimised and runs it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
BUILD=build/release
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTERN_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD" --target tern-app
exec "$BUILD/tern-app" "$@"
