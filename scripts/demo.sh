#!/usr/bin/env bash
# Installs what is missing, builds, and runs Linkwright on its demo network: a simulated Windows
# network (a "lab") generated on first use in the user's data folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target linkwright-labgen

data="${XDG_DATA_HOME:-$HOME/.local/share}/linkwright"
lab="$data/demo-lab"
if [[ ! -f "$lab/lab.json" ]]; then
  mkdir -p "$data"
  build/default/tools/labgen/linkwright-labgen generate --machines 30 --seed 1 "$lab"
fi
build/default/tools/labgen/linkwright-labgen tour "$lab"
