#!/usr/bin/env bash
# A network of Samba machines for the SMB backend's tests, in a network namespace of its own where
# only the loopback interface exists: nothing started here can reach or be reached from outside.
#
#   scripts/samba-network.sh check                 exit 0 when this host can run the network, else
#                                                  77 with the reason on standard error
#   scripts/samba-network.sh start DIR [MACHINES]  start MACHINES (default 4) machines in DIR
#   scripts/samba-network.sh exec DIR -- CMD ...   run CMD inside the network as its client
#   scripts/samba-network.sh machine DIR NAME -- CMD ...
#                                                  run CMD on machine NAME (e.g. net registry)
#   scripts/samba-network.sh stop DIR              stop every process of the network, by PID
#   scripts/samba-network.sh run DIR MACHINES -- CMD ...
#                                                  start, run CMD as a client, stop; CMD's status
#
# Machine K is SMB0K at 127.0.0.(10+K), workgroup LABNET. Each runs smbd only (no nmbd, no
# winbind) with its own smb.conf, passdb, registry and private/lock/state/cache/pid/log folders
# under DIR/machines/NAME, in a mount namespace of its own where /etc/passwd and /etc/group hold
# its users, /run is its own and /run/utmp lists who is logged on. Users: Administrator (in
# BUILTIN\Administrators through a group mapping) and jsmith (no rights), with passwords drawn
# at start and written to DIR/network.env, which the tests read. The shares C$ and ADMIN$ serve a
# folder tree shaped like a Windows system drive.
#
# Clients run in a mount namespace of their own too: /etc/hosts names the machines (and SMBDOWN,
# an address where nothing listens), /etc/samba/smb.conf and $HOME/.smb/smb.conf are the network's
# client configuration (name resolution through the hosts file only, no broadcast).
set -euo pipefail

self="$(readlink -f "$0")"
workgroup=LABNET
down_address=127.0.0.99

die() {
  echo "samba-network: $*" >&2
  exit 1
}

machine_name() { printf 'SMB%02d' "$1"; }
machine_address() { echo "127.0.0.$((10 + $1))"; }

# Why this host cannot run the network, or nothing.
cannot_run() {
  if [[ $(id -u) -ne 0 ]]; then
    echo "the Samba test network needs root (smbd, network and mount namespaces)"
  elif ! command -v ip >/dev/null || ! command -v unshare >/dev/null || ! command -v nsenter >/dev/null; then
    echo "ip, unshare or nsenter is missing (iproute2, util-linux)"
  elif ! command -v smbd >/dev/null || ! command -v smbpasswd >/dev/null || ! command -v net >/dev/null; then
    echo "Samba is not installed (scripts/install-deps.sh installs samba and smbclient)"
  elif ! unshare --net --mount true 2>/dev/null; then
    echo "this process may not create network and mount namespaces"
  elif ! ip netns add "lwsmbcheck$$" 2>/dev/null; then
    echo "this process may not create named network namespaces (ip netns add)"
  else
    ip netns del "lwsmbcheck$$"
  fi
}

namespace_of() { cat "$1/netns"; }

write_machine_conf() {
  local dir="$1" name="$2" address="$3"
  cat >"$dir/smb.conf" <<EOF
[global]
  netbios name = $name
  workgroup = $workgroup
  server role = standalone server
  server string = Samba test machine $name
  interfaces = $address/8
  bind interfaces only = yes
  smb ports = 445
  disable netbios = yes
  server min protocol = SMB2_02
  server signing = auto
  passdb backend = tdbsam:$dir/private/passdb.tdb
  private dir = $dir/private
  lock directory = $dir/lock
  state directory = $dir/state
  cache directory = $dir/cache
  pid directory = $dir/pid
  ncalrpc dir = /run/samba/ncalrpc
  log file = $dir/log/%m.log
  log level = 1
  max log size = 0
  logging = file
  load printers = no
  printing = bsd
  printcap name = /dev/null
  disable spoolss = yes
  map to guest = never
  restrict anonymous = 2
  usershare path =
  obey pam restrictions = no
  unix password sync = no
  name resolve order = host
  store dos attributes = yes

[C\$]
  path = $dir/C
  read only = no
  browseable = no
  valid users = @lwadmins
  admin users = @lwadmins

[ADMIN\$]
  path = $dir/C/Windows
  read only = no
  browseable = no
  valid users = @lwadmins
  admin users = @lwadmins
EOF
}

# The folders of a Windows system drive a run looks at.
make_system_drive() {
  local c="$1"
  mkdir -p "$c/Windows/System32" "$c/Windows/Temp" "$c/Program Files" "$c/Program Files (x86)" \
    "$c/ProgramData/Microsoft/Windows/Start Menu/Programs/Startup" \
    "$c/Users/Public/Desktop" "$c/Users/Public/Documents" \
    "$c/Users/Administrator/Desktop" "$c/Users/Administrator/Documents" \
    "$c/Users/Administrator/AppData/Roaming/Microsoft/Windows/Start Menu/Programs" \
    "$c/Users/jsmith/Desktop" "$c/Users/jsmith/AppData/Roaming"
  printf 'Windows NT\r\n' >"$c/Windows/win.ini"
  : >"$c/Users/Administrator/NTUSER.DAT"
  : >"$c/Users/jsmith/NTUSER.DAT"
}

random_password() {
  # Letters and digits plus a sign Windows' complexity rules want; never printed by this script.
  printf '%s#7' "$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 16)"
}

# Runs inside the machine's own network and mount namespaces (re-entered through "_boot"): makes
# the private /run and /etc files, the users and the registry, then starts smbd as a daemon.
boot_machine() {
  local dir="$1"
  mount -t tmpfs -o mode=0755 lwsmb-run /run
  mkdir -p /run/samba/ncalrpc
  : >/run/utmp
  mount --bind "$dir/etc/passwd" /etc/passwd
  mount --bind "$dir/etc/group" /etc/group
  mount --bind "$dir/etc/hosts" /etc/hosts
  [[ -e /etc/samba/smb.conf ]] && mount --bind "$dir/smb.conf" /etc/samba/smb.conf
  local conf="$dir/smb.conf"
  # shellcheck disable=SC1091
  source "$dir/../../network.env"
  printf '%s\n%s\n' "$LW_SMB_ADMIN_PASSWORD" "$LW_SMB_ADMIN_PASSWORD" |
    smbpasswd -c "$conf" -s -a Administrator >/dev/null
  printf '%s\n%s\n' "$LW_SMB_USER_PASSWORD" "$LW_SMB_USER_PASSWORD" |
    smbpasswd -c "$conf" -s -a jsmith >/dev/null
  net -s "$conf" groupmap add sid=S-1-5-32-544 unixgroup=lwadmins type=builtin \
    ntgroup=Administrators >/dev/null
  "$self" _seed "$dir"
  exec smbd -D -s "$conf"
}

# Registry values the runs read: who used the machine and where its folders are. Imported from
# .reg text, the one way `net registry` writes REG_EXPAND_SZ.
seed_registry() {
  local dir="$1" conf="$1/smb.conf"
  local sid
  sid="$(pdbedit -s "$conf" -L -v -u Administrator | sed -n 's/^User SID: *//p')"
  echo "$sid" >"$dir/administrator.sid"
  local profiles='HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion\ProfileList'
  local shell='HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders'
  local logonui='HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Authentication\LogonUI'
  local user_shell='Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders'
  local name number
  name="$(basename "$dir")"
  number=$((10#${name#SMB}))
  {
    echo 'REGEDIT4'
    echo
    echo "[$profiles]"
    echo "\"ProfilesDirectory\"=hex(2):$(reg_expand_hex '%SystemDrive%\Users')"
    echo
    echo "[$profiles\\$sid]"
    echo "\"ProfileImagePath\"=hex(2):$(reg_expand_hex '%SystemDrive%\Users\Administrator')"
    echo
    echo "[$shell]"
    echo '"Common Desktop"="C:\\Users\\Public\\Desktop"'
    echo '"Common Programs"="C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"'
    echo
    echo "[$logonui]"
    echo "\"LastLoggedOnSAMUser\"=\"$name\\\\Administrator\""
    echo
    # The administrator is logged on at every machine but each fourth, where nobody is: there the
    # last user's hive would have to be loaded, which Samba does not serve. A logged-on user's
    # hive is under HKEY_USERS with its "_Classes" companion, as Windows mounts them.
    if ((number % 4 != 0)); then
      echo "[HKEY_USERS\\${sid}_Classes]"
      echo
      echo "[HKEY_USERS\\$sid\\$user_shell]"
      echo '"Desktop"="C:\\Users\\Administrator\\Desktop"'
      echo '"Programs"="C:\\Users\\Administrator\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"'
      echo
    fi
    echo  # the reader takes a value only once the next line begins
  } >"$dir/seed.reg"
  net -s "$conf" registry import "$dir/seed.reg" >/dev/null
  # A value whose answer takes several RPC fragments (too long a line for the .reg reader).
  local test='HKLM\SOFTWARE\Linkwright Test'
  net -s "$conf" registry createkey "$test" >/dev/null
  net -s "$conf" registry setvalue "$test" Large sz "$(printf 'Linkwright%.0s' $(seq 600))" >/dev/null
}

# The REG_EXPAND_SZ bytes of a text in REGEDIT4's hex form: the text in the file's single-byte
# code page with its terminating NUL (version 5 files would take UTF-16 here).
reg_expand_hex() {
  printf '%s\0' "$1" | od -An -v -tx1 | tr -s ' \n' ' ' | sed 's/^ //; s/ $//; s/ /,/g'
}

start_network() {
  local dir="$1" count="${2:-4}"
  local reason
  reason="$(cannot_run)"
  if [[ -n $reason ]]; then
    echo "SKIP: $reason" >&2
    exit 77
  fi
  [[ $count =~ ^[0-9]+$ && $count -ge 1 && $count -le 80 ]] || die "between 1 and 80 machines"
  if [[ -e $dir/netns ]]; then
    echo "samba-network: stopping the network left in $dir" >&2
    stop_network "$dir"
  fi
  mkdir -p "$dir"
  dir="$(readlink -f "$dir")"
  rm -rf "$dir/machines" "$dir/client"
  mkdir -p "$dir/machines" "$dir/client/.smb"

  local namespace="lwsmb$$"
  ip netns add "$namespace"
  echo "$namespace" >"$dir/netns"
  ip -n "$namespace" link set lo up

  {
    echo "LW_SMB_WORKGROUP=$workgroup"
    echo "LW_SMB_ADMIN_USER=Administrator"
    echo "LW_SMB_ADMIN_PASSWORD='$(random_password)'"
    echo "LW_SMB_USER=jsmith"
    echo "LW_SMB_USER_PASSWORD='$(random_password)'"
    echo "LW_SMB_DOWN_MACHINE=SMBDOWN"
    local names=()
    for ((k = 1; k <= count; k++)); do names+=("$(machine_name "$k")"); done
    echo "LW_SMB_MACHINES=\"${names[*]}\""
  } >"$dir/network.env"
  chmod 600 "$dir/network.env"

  {
    echo "127.0.0.1 localhost"
    for ((k = 1; k <= count; k++)); do
      echo "$(machine_address "$k") $(machine_name "$k") $(machine_name "$k" | tr 'A-Z' 'a-z')"
    done
    echo "$down_address SMBDOWN smbdown"
  } >"$dir/client/hosts"

  cat >"$dir/client/.smb/smb.conf" <<EOF
[global]
  workgroup = $workgroup
  name resolve order = host
  disable netbios = yes
  client min protocol = SMB2_02
  client signing = required
  client ipc signing = required
  log level = 0
  lock directory = $dir/client/lock
  state directory = $dir/client/state
  cache directory = $dir/client/cache
  private dir = $dir/client/private
  ncalrpc dir = $dir/client/ncalrpc
EOF
  mkdir -p "$dir/client/lock" "$dir/client/state" "$dir/client/cache" "$dir/client/private"

  for ((k = 1; k <= count; k++)); do
    local name address mdir
    name="$(machine_name "$k")"
    address="$(machine_address "$k")"
    mdir="$dir/machines/$name"
    mkdir -p "$mdir"/{etc,private,lock,state,cache,pid,log,C}
    chmod 700 "$mdir/private"
    cp /etc/passwd "$mdir/etc/passwd"
    cp /etc/group "$mdir/etc/group"
    cp "$dir/client/hosts" "$mdir/etc/hosts"
    grep -q '^lwadmins:' "$mdir/etc/group" || echo "lwadmins:x:3000:Administrator" >>"$mdir/etc/group"
    grep -q '^Administrator:' "$mdir/etc/passwd" ||
      echo "Administrator:x:3000:3000:Administrator:/nonexistent:/usr/sbin/nologin" >>"$mdir/etc/passwd"
    grep -q '^jsmith:' "$mdir/etc/passwd" ||
      echo "jsmith:x:3001:3001:John Smith:/nonexistent:/usr/sbin/nologin" >>"$mdir/etc/passwd"
    make_system_drive "$mdir/C"
    write_machine_conf "$mdir" "$name" "$address"
    ip -n "$namespace" addr add "$address/8" dev lo 2>/dev/null || true
  done
  # The machines set themselves up (users, registry) side by side; each ends by starting smbd.
  local boots=()
  for ((k = 1; k <= count; k++)); do
    ip netns exec "$namespace" unshare --mount --propagation private "$self" _boot \
      "$dir/machines/$(machine_name "$k")" >"$dir/machines/$(machine_name "$k")/log/boot.log" 2>&1 &
    boots+=($!)
  done
  local failed=()
  for ((k = 1; k <= count; k++)); do
    wait "${boots[k - 1]}" || failed+=("$(machine_name "$k")")
  done
  if ((${#failed[@]})); then
    for name in "${failed[@]}"; do cat "$dir/machines/$name/log/boot.log" >&2; done
    stop_network "$dir"
    die "machines that did not start: ${failed[*]}"
  fi
  wait_until_serving "$dir" "$count"
}

smbd_pid() {
  local pidfile
  pidfile="$(ls "$1"/pid/smbd*.pid 2>/dev/null | head -n 1)"
  [[ -n $pidfile ]] && cat "$pidfile"
}

# Every machine answers an SMB2 session with the administrator: the daemons are up and the
# first connection (which starts the RPC helpers' parent) is behind us.
wait_until_serving() {
  local dir="$1" count="$2"
  # shellcheck disable=SC1091
  source "$dir/network.env"
  for ((k = 1; k <= count; k++)); do
    local name
    name="$(machine_name "$k")"
    local tries=0
    until run_client "$dir" smbclient -s "$dir/client/.smb/smb.conf" -m SMB3 \
      -U "$workgroup\\Administrator%$LW_SMB_ADMIN_PASSWORD" "//$name/C\$" -c 'ls' >/dev/null 2>&1; do
      tries=$((tries + 1))
      if ((tries > 100)); then
        stop_network "$dir"
        die "machine $name does not answer (see $dir/machines/$name/log)"
      fi
      sleep 0.2
    done
    # The RPC services start on demand, all of them with the first pipe: start them now, so no
    # test waits for them (winreg, then the service manager's and the LSA's helpers).
    local user="$workgroup\\Administrator%$LW_SMB_ADMIN_PASSWORD"
    run_client "$dir" net rpc registry enumerate 'HKLM' -S "$name" -U "$user" >/dev/null 2>&1 || true
    run_client "$dir" net rpc service status RemoteRegistry -S "$name" -U "$user" >/dev/null 2>&1 || true
    run_client "$dir" net rpc info -S "$name" -U "$user" >/dev/null 2>&1 || true
  done
}

# Runs a command inside the network as a client, in a mount namespace of its own.
run_client() {
  local dir="$1"
  shift
  ip netns exec "$(namespace_of "$dir")" unshare --mount --propagation private \
    "$self" _client "$dir" "$@"
}

client_body() {
  local dir="$1"
  shift
  mount --bind "$dir/client/hosts" /etc/hosts
  [[ -e /etc/samba/smb.conf ]] && mount --bind "$dir/client/.smb/smb.conf" /etc/samba/smb.conf
  export HOME="$dir/client" LINKWRIGHT_SMB_NETWORK="$dir"
  exec "$@"
}

run_on_machine() {
  local dir="$1" name="$2"
  shift 2
  local pid
  pid="$(smbd_pid "$dir/machines/$name")" || die "machine $name is not running"
  nsenter --target "$pid" --net --mount -- "$@"
}

# True while the process runs (a zombie waiting for its parent has ended).
process_runs() {
  local state
  state="$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" || return 1
  [[ -n $state && $state != Z && $state != X ]]
}

stop_network() {
  local dir="$1"
  [[ -e $dir/netns ]] || return 0
  local namespace
  namespace="$(namespace_of "$dir")"
  if ip netns list | grep -qw "$namespace"; then
    # Every process whose network is this namespace: the daemons, their RPC helpers and any
    # client left behind. Asked to end first, then made to; each is watched by its PID until it
    # has gone.
    local signal pid
    for signal in TERM KILL; do
      local pids=()
      mapfile -t pids < <(ip netns pids "$namespace" 2>/dev/null || true)
      ((${#pids[@]})) || break
      kill -s "$signal" "${pids[@]}" 2>/dev/null || true
      for _ in $(seq 50); do
        local left=0
        for pid in "${pids[@]}"; do process_runs "$pid" && left=1; done
        ((left)) || break
        sleep 0.1
      done
    done
    ip netns del "$namespace"
  fi
  rm -f "$dir/netns"
}

command="${1:-}"
shift || true
case "$command" in
  check)
    reason="$(cannot_run)"
    if [[ -n $reason ]]; then
      echo "SKIP: $reason" >&2
      exit 77
    fi
    ;;
  start) start_network "$@" ;;
  stop) stop_network "$1" ;;
  exec)
    dir="$1"
    shift
    [[ ${1:-} == -- ]] && shift
    if [[ ! -e $dir/netns ]]; then
      reason="$(cannot_run)"
      if [[ -n $reason ]]; then
        echo "SKIP: $reason" >&2
        exit 77
      fi
      die "no network runs in $dir: start it first"
    fi
    run_client "$dir" "$@"
    ;;
  machine)
    dir="$1" name="$2"
    shift 2
    [[ ${1:-} == -- ]] && shift
    run_on_machine "$dir" "$name" "$@"
    ;;
  run)
    dir="$1" count="$2"
    shift 2
    [[ ${1:-} == -- ]] && shift
    reason="$(cannot_run)"
    if [[ -n $reason ]]; then
      echo "SKIP: $reason" >&2
      exit 77
    fi
    trap 'stop_network "$dir"' EXIT
    start_network "$dir" "$count"
    status=0
    run_client "$dir" "$@" || status=$?
    exit "$status"
    ;;
  _boot) boot_machine "$@" ;;
  _seed) seed_registry "$@" ;;
  _client) client_body "$@" ;;
  *)
    sed -n '2,/^set -euo/p' "$self" | sed '$d; s/^# \{0,1\}//'
    exit 2
    ;;
esac
