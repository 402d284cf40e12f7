#!/usr/bin/env bash
# Builds Linkwright for Windows with MinGW-w64 and runs the Windows tests under Wine: the core
# suites on the lab, the Win32 backend suite (with its link comparison through lnkinfo), the .zip
# package unpacked and run from an empty folder, and the
# comparison of a `create` run with the Linux runner's (which needs build/default; pass
# --no-compare to leave it out).
set -euo pipefail
cd "$(dirname "$0")/.."
compare=1
[[ "${1:-}" == "--no-compare" ]] && compare=0
scripts/install-deps.sh
cmake --preset windows
cmake --build --preset windows
# The .zip a Windows user gets is made and run among the tests; a configuration that lost it
# must not pass unnoticed.
ctest --preset windows -N | grep -q 'package_zip' || { echo "package_zip is not a test" >&2; exit 1; }
ctest --preset windows
if ((compare)); then
  cmake --preset default >/dev/null
  cmake --build --preset default --target linkwright-cli
  scripts/compare-windows-run.sh build/default/app/cli/linkwright-cli \
    build/windows/app/cli/linkwright-cli.exe
fi
