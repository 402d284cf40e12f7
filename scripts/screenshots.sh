#!/usr/bin/env bash
# Writes pictures of the main window (empty and with a queue of the demo lab), the machine tree
# (a scan in progress, detail rows, red machines, the Filtering and Options tabs), the settings
# dialog on both tabs, the IP range dialog, the shortcut database window with its three editors
# and the picker, the alternate credentials dialogs, the live update settings and the update
# check's dialogs (a newer version found, its download, no update), the help window,
# Add Machine(s), the disconnected machines after a ping run, the IP-range review window, runs
# with their results (the change of each machine, a cancelled run's failed computers) into
# docs/screenshots/. Needs no display: the windows are drawn on Qt's offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target linkwright-screenshots
QT_QPA_PLATFORM=offscreen build/default/tools/screenshots/linkwright-screenshots docs/screenshots
