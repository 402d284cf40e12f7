#!/usr/bin/env bash
# Reads each pair of links the Win32 suite wrote (the shell's IShellLinkW and our writer, same
# fields) back with lnkinfo, the independent reader, and compares the fields both must carry.
# Not compared: the target's attributes, size and times, which Wine's shell leaves 0 where
# Windows and our writer record what the target has. lnkinfo 20181227 prints the target's size
# as "Show Window value" and "Hot Key value", so those two are compared as the header's bytes.
# Windows saves a minimized window (SW_SHOWMINIMIZED, 2) as SW_SHOWMINNOACTIVE (7), as our writer
# does; Wine's shell keeps the 2, so its 2 is read as 7.
set -euo pipefail
folder="$1"
fields='^\s*(Local path|Description|Relative path|Working directory|Command line arguments|Icon location|Icon index)\s*:'
fields_of() {
  lnkinfo "$1" | grep -E "$fields"
  # ShowCommand (4 bytes) and HotKey (2 bytes) of the header.
  printf 'Show command and hot key\t: %s\n' "$(od -An -tx1 -j 60 -N 6 "$1" | tr -s ' ')"
}
shopt -s nullglob
pairs=0 failed=0
for shell in "$folder"/*.shell.lnk; do
  ours="${shell%.shell.lnk}.ours.lnk"
  name="$(basename "${shell%.shell.lnk}")"
  if [[ ! -f "$ours" ]]; then
    echo "$name: our writer left no link"
    failed=1
    continue
  fi
  if ! diff -u --label "$name (IShellLinkW)" --label "$name (ours)" \
    <(fields_of "$shell" | sed 's/^\(Show command.*: *\)02 /\107 /') <(fields_of "$ours"); then
    failed=1
  fi
  pairs=$((pairs + 1))
done
if ((pairs == 0)); then
  echo "no links to compare in $folder"
  exit 1
fi
echo "$pairs link pairs compared"
exit "$failed"
