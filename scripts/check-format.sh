#!/usr/bin/env bash
# Fails when a C++ source differs from what clang-format makes of it (.clang-format
# at the root). Generated sources (generated/ folders) are left as written.
# Reformat everything with: scripts/check-format.sh --fix
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' | grep -v '/generated/')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
else
  clang-format --dry-run -Werror "${files[@]}"
fi
