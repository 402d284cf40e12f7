#!/usr/bin/env bash
# Installs what is missing, builds, and runs Linkwright on its demo network: a simulated Windows
# network (a "lab") generated on first use in the user's data folder. Then the headless runner
# creates the demo shortcut on every machine of it, scans the network into the machine tree's
# file and queues its reachable machines, and the window opens on the same network (tree, queue
# and demo definition ready) when there is a display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target linkwright-labgen linkwright-cli linkwright

data="${XDG_DATA_HOME:-$HOME/.local/share}/linkwright"
program="$data/program"
# The demo lab the window also starts on when no lab is chosen (generated on first use).
lab="$(build/default/tools/labgen/linkwright-labgen demo)"
build/default/tools/labgen/linkwright-labgen tour "$lab"

cli=build/default/app/cli/linkwright-cli
echo
"$cli" --program-dir "$program" definitions add --demo
echo
# Some machines of the demo network are off or locked down, so a few failures are expected
# (exit code 1); anything worse stops the script.
status=0
"$cli" --lab "$lab" --program-dir "$program" create --definition "Notepad Link" \
  --all-lab-machines --threads 10 --failed "$data/failed-create.fcl" \
  --results "$data/results-create.csv" || status=$?
if ((status > 1)); then exit "$status"; fi
echo
link="$(find "$lab" -name 'Notepad.lnk' -print -quit)"
echo "One of the shortcuts created: $link"
echo "Re-apply to the machines that failed: $cli --lab \"$lab\" --program-dir \"$program\" reapply \"$data/failed-create.fcl\" --definition \"Notepad Link\""

# The window starts with the scanned tree (Machines.nml of its program folder) and this queue.
echo
"$cli" --lab "$lab" --program-dir "$program" scan network --options all \
  --out "$program/Machines.nml"
queue="$data/demo-queue.mdf"
"$cli" --lab "$lab" --program-dir "$program" queue add --out "$queue" \
  --from-nml "$program/Machines.nml"

window=(build/default/gui/window/linkwright --lab "$lab" --program-dir "$program" --queue "$queue")
echo
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  echo "Opening the window: ${window[*]}"
  echo "Press \"&Execute Action\" > \"Create ShortCut on Selected Machines\" and pick \"Notepad Link\"."
  "${window[@]}"
else
  echo "No display here. On a desktop, open the window with:"
  echo "  ${window[*]}"
  echo "or try it on a virtual display: xvfb-run -a ${window[*]}"
fi
