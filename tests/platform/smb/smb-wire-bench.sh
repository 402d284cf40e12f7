#!/usr/bin/env bash
# The SMB wire benchmark on the Samba test network: a create of the demo link on every machine
# with its round trips counted on the wire, then the remove that leaves the machines as they
# were. Fails when the benchmark cannot count (no packet seen) or a machine that should succeed
# fails.
set -euo pipefail
bench="$1"
net="${LINKWRIGHT_SMB_NETWORK:?run inside the Samba test network}"
# shellcheck disable=SC1091
source "$net/network.env"
read -r -a machines <<<"$LW_SMB_MACHINES"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
for action in create remove; do
  out="$(printf '%s\n' "$LW_SMB_ADMIN_PASSWORD" |
    "$bench" "${machines[@]}" --domain "$LW_SMB_WORKGROUP" --action "$action" \
      --user "$LW_SMB_WORKGROUP\\Administrator" --workers 4 --folder "$work")"
  echo "$action:"
  echo "$out"
  # Every machine but each fourth (nobody logged on) has the administrator's desktop.
  grep -Eq '^    user logged on +[0-9]+ machines  mean +[1-9]' <<<"$out" || status=1
  grep -q 'winreg WRITE' <<<"$out" || status=1
done
exit "$status"
