#!/usr/bin/env bash
# linkwright-cli --network smb end to end on the Samba test network (run inside it by
# scripts/samba-network.sh exec): a Normal, a File Copy and a Directory Copy definition created
# and removed on four machines with three workers, the links read back from the servers' folders
# with lnkinfo and over SMB with smbclient, the same runs on a lab shaped like the network
# (lab-like-samba.py) giving the same lines, a failed run taken up again by `reapply`, and the
# alternate credentials of the machines' domain standing in for a default logon without rights.
#
# Expected differences from the lab, checked as such: SMB04 has nobody logged on, so a link for
# the user needs the last user's hive loaded, which Samba does not serve (RegLoadKey faults): the
# Normal definition (the user's desktop) fails there and succeeds on the lab. SMBDOWN (an
# address where nothing listens) is only queued on the network.
set -euo pipefail
cli="$(readlink -f "$1")"
here="$(dirname "$(readlink -f "$0")")"
net="${LINKWRIGHT_SMB_NETWORK:?run inside the Samba test network}"
# shellcheck disable=SC1091
source "$net/network.env"
read -r -a all <<<"$LW_SMB_MACHINES"
((${#all[@]} >= 4)) || { echo "the network needs 4 machines" >&2; exit 1; }
machines=("${all[@]:0:4}")
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

base=(--program-dir "$work/program" --config-dir "$work/config")
smb() { "$cli" --network smb "${base[@]}" "$@"; }
lab() { "$cli" --lab "$work/lab" "${base[@]}" "$@"; }
# Each machine's result line, by machine, and the counts without the time.
outcome() { grep -E '^\[(ok|failed)\]' | sort -k2,2 || true; }
summary() { grep '^Succeeded:' | sed 's/  Elapsed:.*//'; }
set_logon() { printf '%s\n' "$2" | "$cli" "${base[@]}" credentials add --default "$LW_SMB_WORKGROUP" --user "$1" >/dev/null; }

python3 "$here/lab-like-samba.py" "$work/lab" "${machines[@]}"
"$cli" "${base[@]}" definitions add --demo >/dev/null
# The copied links: the demo link as the lab writes it.
python3 "$here/lab-like-samba.py" "$work/seedlab" SMB01
"$cli" --lab "$work/seedlab" "${base[@]}" create LABNET\\SMB01 --definition "Notepad Link" \
  --failed "$work/seed.fcl" >/dev/null
mkdir -p "$work/source" "$work/folder"
cp "$work/seedlab/SMB01/C/Users/Administrator/Desktop/Notepad.lnk" "$work/source/Editor.lnk"
cp "$work/source/Editor.lnk" "$work/folder/First.lnk"
cp "$work/source/Editor.lnk" "$work/folder/Second.lnk"
"$cli" "${base[@]}" definitions add --kind filecopy --name "Copied Link" \
  --location rsfCommonDesktopDirectory --source-file "$work/source/Editor.lnk" >/dev/null
"$cli" "${base[@]}" definitions add --kind dircopy --name "Copied Folder" \
  --location rsfCommonPrograms --source-dir "$work/folder" >/dev/null
set_logon Administrator "$LW_SMB_ADMIN_PASSWORD"
printf 'username = Administrator\npassword = %s\ndomain = %s\n' "$LW_SMB_ADMIN_PASSWORD" \
  "$LW_SMB_WORKGROUP" >"$work/smbclient.auth"
chmod 600 "$work/smbclient.auth"

server() { echo "$net/machines/$1/C/$2"; }
# The link on machine $1 at C:\$2, checked by the independent reader and against $3 (a file
# its bytes must equal, or a text lnkinfo must show).
check_link() {
  local file
  file="$(server "$1" "$2")"
  [[ -f $file ]] || { fail "$1: no link at C:\\$2"; return; }
  local info
  info="$(lnkinfo "$file" 2>&1)" || fail "$1: lnkinfo refuses C:\\$2: $info"
  if [[ -f $3 ]]; then
    cmp -s "$file" "$3" || fail "$1: C:\\$2 differs from $3"
  elif ! grep -q "$3" <<<"$info"; then
    fail "$1: C:\\$2 does not show $3: $info"
  fi
}

# The runs compare "changed" with the lab's: no link of these definitions is left from before.
programs="ProgramData/Microsoft/Windows/Start Menu/Programs"
for m in "${machines[@]}"; do
  rm -rf "$(server "$m" Users/Administrator/Desktop/Notepad.lnk)" \
    "$(server "$m" Users/Public/Desktop/Editor.lnk)" "$(server "$m" "$programs/folder")"
done

run_definition() {
  local kind="$1" name="$2"
  shift 2
  local queue=("${machines[@]/#/LABNET\\}")
  local onNetwork onLab
  onNetwork="$(smb create "${queue[@]}" LABNET\\SMBDOWN --definition "$name" --kind "$kind" \
    --threads 3 --failed "$work/failed-$kind.fcl")" && fail "$kind: create did not report SMBDOWN"
  onLab="$(lab create "${queue[@]}" --definition "$name" --kind "$kind" --threads 3 \
    --failed "$work/labfailed-$kind.fcl")" || true
  grep -q '^\[failed\] LABNET\\SMBDOWN  Cannot Connect to Remote Registry Service$' <<<"$onNetwork" ||
    fail "$kind: SMBDOWN's line: $onNetwork"
  local expected
  expected="$(outcome <<<"$onLab")"
  if [[ $kind == normal ]]; then
    # The expected difference: the user's desktop of a machine where nobody is logged on.
    expected="$(sed 's|^\[ok\]     LABNET\\SMB04  changed: wrote .*|[failed] LABNET\\SMB04  Failed to Create ShortCut - Notepad Link - No user'"'"'s folder to place it in: nobody is logged on and the last user'"'"'s profile could not be loaded|' <<<"$expected")"
  fi
  local got
  got="$(outcome <<<"$onNetwork" | grep -v SMBDOWN)"
  [[ $got == "$expected" ]] || fail "$kind: the network's lines differ from the lab's:
--- network
$got
--- lab (with the expected difference)
$expected"
  echo "$onNetwork"
}

# Normal: the user's desktop.
run_definition normal "Notepad Link"
for m in SMB01 SMB02 SMB03; do
  check_link "$m" "Users/Administrator/Desktop/Notepad.lnk" 'notepad.exe'
done
[[ ! -e $(server SMB04 Users/Administrator/Desktop/Notepad.lnk) ]] || fail "SMB04 got a link"
# Read back over SMB too: the bytes the share gives are the server's file.
smbclient -A "$work/smbclient.auth" -m SMB3 //SMB02/C\$ \
  -c 'get "Users\Administrator\Desktop\Notepad.lnk" '"$work/over-smb.lnk" >/dev/null 2>&1 ||
  fail "smbclient cannot read the link back"
cmp -s "$work/over-smb.lnk" "$(server SMB02 Users/Administrator/Desktop/Notepad.lnk)" ||
  fail "the link read over SMB differs from the server's file"

# File Copy: the public desktop, every machine.
run_definition filecopy "Copied Link"
for m in "${machines[@]}"; do
  check_link "$m" "Users/Public/Desktop/Editor.lnk" "$work/source/Editor.lnk"
done
# Directory Copy: the common programs folder, every machine.
run_definition dircopy "Copied Folder"
for m in "${machines[@]}"; do
  check_link "$m" "$programs/folder/First.lnk" "$work/folder/First.lnk"
  check_link "$m" "$programs/folder/Second.lnk" "$work/folder/Second.lnk"
done

# Remove: every link goes, as on the lab.
for definition in "normal|Notepad Link" "filecopy|Copied Link" "dircopy|Copied Folder"; do
  kind="${definition%%|*}" name="${definition#*|}"
  onNetwork="$(smb remove "${machines[@]/#/LABNET\\}" --definition "$name" --kind "$kind" \
    --threads 3 --failed "$work/removed-$kind.fcl")" || true
  onLab="$(lab remove "${machines[@]/#/LABNET\\}" --definition "$name" --kind "$kind" \
    --threads 3 --failed "$work/labremoved-$kind.fcl")" || true
  expected="$(outcome <<<"$onLab")"
  got="$(outcome <<<"$onNetwork")"
  if [[ $kind == normal ]]; then
    # SMB04 never had the link on the network; on the lab it is deleted.
    got="$(grep -v SMB04 <<<"$got")"
    expected="$(grep -v SMB04 <<<"$expected")"
  fi
  [[ $got == "$expected" ]] || fail "remove $kind: the network's lines differ from the lab's:
$got
---
$expected"
done
for m in "${machines[@]}"; do
  for link in "Users/Administrator/Desktop/Notepad.lnk" "Users/Public/Desktop/Editor.lnk" \
    "$programs/folder/First.lnk" "$programs/folder/Second.lnk"; do
    [[ ! -e $(server "$m" "$link") ]] || fail "$m: C:\\$link is still there after remove"
  done
done

# A run under a user without rights fails everywhere; once the logon is put right, reapply of
# its failed computers list finishes the job and leaves only the machine that is down.
set_logon "$LW_SMB_USER" "$LW_SMB_USER_PASSWORD"
refused="$(smb create "${machines[@]/#/LABNET\\}" LABNET\\SMBDOWN --definition "Copied Link" \
  --kind filecopy --threads 3 --failed "$work/refused.fcl")" && fail "a user without rights succeeded"
[[ $(grep -c '^\[failed\]' <<<"$refused") -eq 5 ]] || fail "not every machine refused: $refused"
set_logon Administrator "$LW_SMB_ADMIN_PASSWORD"
again="$(smb reapply "$work/refused.fcl" --definition "Copied Link" --kind filecopy --threads 3 \
  --failed "$work/still.fcl")" && fail "reapply reached SMBDOWN"
[[ $(grep -c '^\[ok\]' <<<"$again") -eq 4 ]] || fail "reapply did not finish the machines: $again"
grep -q '^Succeeded: 4  Failed: 1  Changed: 4' <<<"$again" || fail "reapply's summary: $again"
for m in "${machines[@]}"; do
  check_link "$m" "Users/Public/Desktop/Editor.lnk" "$work/source/Editor.lnk"
done

# The alternate credentials of the machines' domain reach them where the default logon cannot.
set_logon "$LW_SMB_USER" "$LW_SMB_USER_PASSWORD"
printf '%s\n' "$LW_SMB_ADMIN_PASSWORD" |
  "$cli" "${base[@]}" credentials add LABNET --user "$LW_SMB_WORKGROUP\\Administrator" >/dev/null
alternate="$(smb remove "${machines[@]/#/LABNET\\}" --definition "Copied Link" --kind filecopy \
  --threads 3 --alt-credentials --failed "$work/cleanup.fcl")" ||
  fail "the remove with the alternate credentials failed: $alternate"
for m in "${machines[@]}"; do
  [[ ! -e $(server "$m" Users/Public/Desktop/Editor.lnk) ]] || fail "$m: the copied link stayed"
done

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "the SMB runs match the lab's (apart from the expected differences)"
