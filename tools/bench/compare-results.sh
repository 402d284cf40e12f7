#!/usr/bin/env bash
# Runs the headless runner of an earlier commit and the one of this tree on the same generated
# labs and compares what they did: the per-machine results (status rows, fail reasons, fetched
# variables), the failed computers, and the bytes of every file and folder of the lab afterwards
# (the links written and removed). Both runs of a pair start from one copy of the lab.
#
#   tools/bench/compare-results.sh [--old REV] [--machines N] [--seeds "1 2"] [--workers "1 30"]
#                                  [--work DIR]
#
# The old commit is checked out in a worktree under the work folder (build/compare by default)
# and built there with its default preset; this tree's runner is built in build/default
# (configure it first with `cmake --preset default`). Exits 0 when every run matched, 1 on
# the first difference, which it prints. Takes a few minutes; not part of ctest.
#
# The labs run at time scale 0. Faults that strike after a number of calls (refuseAfterCalls,
# offlineAfterCalls) strike at a different step when a program makes fewer calls, so their
# thresholds are moved to 1 or 2 calls: both programs then meet the fault in the calls they
# share (the ping and the service manager), and still reach every other step of a faulty machine
# the same way.
set -euo pipefail

old_rev=0fe0e9f
machines=300
seeds="1 2"
workers="1 30"
repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
work="$repo/build/compare"

while (($#)); do
  case "$1" in
    --old) old_rev=$2; shift 2 ;;
    --machines) machines=$2; shift 2 ;;
    --seeds) seeds=$2; shift 2 ;;
    --workers) workers=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done

# Shortcut definitions whose destinations take different roads: a per-user folder, a common
# one, a profile function, an OS-dependent one, a re-pointed one and the share's root.
definitions=(
  "Notepad Link|rsfDeskTop|%windir%\\notepad.exe"
  "Common Link|rsfCommonDesktopDirectory|C:\\WINDOWS\\notepad.exe"
  "Launch Link|rsfQuickLaunch|%windir%\\system32\\calc.exe"
  "Program Link|rsfProgramFiles|%ProgramFiles%\\Tool\\tool.exe"
  "Startup Link|rsfStartup|%windir%\\explorer.exe"
  "Root Link|rsfRecent|%windir%\\regedit.exe"
)

old_src="$work/old-src"
# The old tree builds with its own default preset, laid out as every tree is, so that the shared
# compiler cache serves most of it.
old_build="$old_src/build/default"
new_build="$repo/build/default"
old_cli="$old_build/app/cli/linkwright-cli"
new_cli="$new_build/app/cli/linkwright-cli"

mkdir -p "$work"
echo "== building $old_rev in $old_src"
if [[ ! -e "$old_src/.git" ]]; then
  git -C "$repo" worktree add --detach "$old_src" "$old_rev" >/dev/null
else
  git -C "$old_src" checkout --quiet --detach "$old_rev"
fi
(cd "$old_src" && cmake --preset default >/dev/null &&
  cmake --build --preset default --target linkwright-cli -j2 >/dev/null)
echo "== building this tree in $new_build"
cmake --build "$new_build" --target linkwright-cli -j2 >/dev/null

# Everything a run leaves in the lab: each folder, and each file with its bytes' digest.
manifest() {
  (cd "$1" && find . -type d | LC_ALL=C sort && find . -type f -print0 | LC_ALL=C sort -z |
    xargs -0 sha256sum)
}

# The run's document without what may differ between equal runs: the order in which machines
# finished and the time taken.
results() {
  jq -S '{action, definition, machines: (.machines | sort_by(.domain, .machine)),
          summary: (.summary | del(.elapsedSeconds))}' "$1"
}

fail() {
  echo "DIFFERENT: $1" >&2
  exit 1
}

# run PROGRAM-NAME CLI RUN-FOLDER ACTION [DEFINITION]
run() {
  local name=$1 cli=$2 folder=$3 action=$4 definition=${5:-}
  local out="$folder/$name-$action${definition:+-${definition// /_}}"
  local args=(--lab "$folder/$name/lab" --program-dir "$folder/$name/program"
              --config-dir "$folder/$name/config" --json "$action" --all-lab-machines
              --threads "$thread_count" --failed "$out.fcl")
  [[ -n $definition ]] && args+=(--definition "$definition")
  "$cli" "${args[@]}" >"$out.json" 2>"$out.err" || [[ $? -eq 1 ]] ||
    fail "$name $action $definition exited badly: $(cat "$out.err")"
  results "$out.json" >"$out.results"
  manifest "$folder/$name/lab" >"$out.files"
}

# compare RUN-FOLDER ACTION [DEFINITION]: runs both programs and compares them.
compare() {
  local folder=$1 action=$2 definition=${3:-}
  run old "$old_cli" "$folder" "$action" "$definition"
  run new "$new_cli" "$folder" "$action" "$definition"
  local suffix="$action${definition:+-${definition// /_}}"
  diff -u "$folder/old-$suffix.results" "$folder/new-$suffix.results" ||
    fail "per-machine results of $action $definition ($folder)"
  diff -u "$folder/old-$suffix.files" "$folder/new-$suffix.files" ||
    fail "lab files after $action $definition ($folder)"
  # With one worker the failed computers are listed in the same order: their files must match.
  if [[ $thread_count == 1 ]]; then
    cmp "$folder/old-$suffix.fcl" "$folder/new-$suffix.fcl" ||
      fail "failed computers of $action $definition ($folder)"
  fi
  local summary
  summary=$(jq -r '.summary | "\(.succeeded) succeeded, \(.failed) failed"' \
    "$folder/new-$suffix.json")
  echo "   same: $action ${definition:-(all variables)}: $summary"
}

for seed in $seeds; do
  lab="$work/labs/seed-$seed"
  rm -rf "$lab"
  "$new_cli" lab generate --machines "$machines" --seed "$seed" "$lab" >/dev/null
  jq '.timeScale = 0
      | .machines |= map(if .faults then
          .faults |= (if .refuseAfterCalls then .refuseAfterCalls = 1 + .refuseAfterCalls % 2
                      else . end
                    | if .offlineAfterCalls then .offlineAfterCalls = 1 + .offlineAfterCalls % 2
                      else . end)
        else . end)' "$lab/lab.json" >"$lab/lab.json.new"
  mv "$lab/lab.json.new" "$lab/lab.json"
  for thread_count in $workers; do
    folder="$work/runs/seed-$seed-workers-$thread_count"
    echo "== seed $seed, $machines machines, $thread_count worker(s)"
    rm -rf "$folder"
    for name in old new; do
      mkdir -p "$folder/$name/program" "$folder/$name/config"
      cp -a "$lab" "$folder/$name/lab"
      cli=$old_cli
      [[ $name == new ]] && cli=$new_cli
      for entry in "${definitions[@]}"; do
        IFS='|' read -r title location target <<<"$entry"
        "$cli" --program-dir "$folder/$name/program" definitions add --name "$title" \
          --location "$location" --target "$target" --link-name "$title" >/dev/null
      done
    done
    compare "$folder" fetch
    for entry in "${definitions[@]}"; do
      compare "$folder" create "${entry%%|*}"
    done
    for entry in "${definitions[@]}"; do
      compare "$folder" remove "${entry%%|*}"
    done
  done
done
echo "All runs gave the same results."
