#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite. Pass a preset name (default,
# asan, tsan, debug) to test another build.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
scripts/install-deps.sh
cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset"
