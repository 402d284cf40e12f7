#!/usr/bin/env bash
# Runs the same `create` on two copies of the fixture lab, once with the Linux runner and once
# with the Windows runner under Wine, and compares what they did: the printed results, the result
# files and every file of the labs (links byte for byte, hives, logs).
#   scripts/compare-windows-run.sh [LINUX_CLI] [WINDOWS_CLI_EXE]
set -euo pipefail
cd "$(dirname "$0")/.."
linux_cli="$(realpath "${1:-build/default/app/cli/linkwright-cli}")"
windows_cli="$(realpath "${2:-build/windows/app/cli/linkwright-cli.exe}")"
export WINEPREFIX="${WINEPREFIX:-$(realpath build/windows)/wineprefix}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# One run: program folder with the demo definition, then create on every machine of the lab.
# $1 = label, $2 = how to turn a build-machine path into the runner's path, rest = the runner.
run() {
  local label="$1" to_runner="$2"
  shift 2
  local dir="$work/$label"
  mkdir -p "$dir"
  cp -a tests/fixtures/lab-basic "$dir/lab"
  local lab program results failed
  lab="$("$to_runner" "$dir/lab")"
  program="$("$to_runner" "$dir/program")"
  results="$("$to_runner" "$dir/results.csv")"
  failed="$("$to_runner" "$dir/failed.fcl")"
  mkdir -p "$dir/program"
  "$@" --program-dir "$program" definitions add --demo >/dev/null
  local status=0
  "$@" --lab "$lab" --program-dir "$program" create --definition "Notepad Link" \
    --all-lab-machines --threads 1 --results "$results" --failed "$failed" \
    >"$dir/stdout.txt" 2>"$dir/stderr.txt" || status=$?
  echo "$status" >"$dir/status.txt"
  # The paths the runner printed (in its own form) and the elapsed time may differ.
  OUT="$("$to_runner" "$dir")" perl -pi -e \
    's/\r$//; s/Elapsed: [0-9.]+ s/Elapsed: T s/; if (s/\Q$ENV{OUT}\E/OUT/g) { tr|\\|/| }' \
    "$dir/stdout.txt" "$dir/stderr.txt"
}

as_linux() { printf '%s' "$1"; }
as_wine() { printf 'Z:%s' "$1" | tr '/' '\\'; }

run linux as_linux "$linux_cli"
run windows as_wine wine "$windows_cli"

differences=0
compare() {
  if ! diff -u "$work/linux/$1" "$work/windows/$1"; then differences=1; fi
}
compare status.txt
compare stdout.txt
compare results.csv
compare failed.fcl
if ! diff -r "$work/linux/lab" "$work/windows/lab"; then differences=1; fi

links=$(find "$work/linux/lab" -name '*.lnk' | wc -l)
machines=$(grep -c . "$work/linux/stdout.txt" || true)
if ((differences)); then
  echo "The Windows runner under Wine did not do what the Linux runner did (see above)."
  exit 1
fi
echo "Same results on both: exit code $(cat "$work/linux/status.txt"), $machines lines printed," \
  "$links links byte-identical, every lab file the same."
