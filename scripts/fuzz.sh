#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz") and runs each on its checked-in corpus.
#   scripts/fuzz.sh [SECONDS] [TARGET...]     default: 25 seconds each, every target
# SECONDS 0 replays the corpus once and searches nothing: the deterministic check CI runs.
# New inputs go to build/fuzz/new-corpus/<target>, crashes to build/fuzz/findings/<target>; the
# checked-in corpus under tests/fuzz/corpus is only read. Fails on the first finding.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-25}"
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(table_stream definition_csv list_view reg_hive lab_json rpc_pdu)
fi

cmake --preset fuzz >/dev/null
binaries=()
for target in "${targets[@]}"; do binaries+=("fuzz_${target}"); done
cmake --build --preset fuzz --target "${binaries[@]}"

for target in "${targets[@]}"; do
  work="build/fuzz/new-corpus/${target}"
  findings="build/fuzz/findings/${target}"
  mkdir -p "$work" "$findings"
  echo "== fuzz_${target}: ${seconds} s"
  if ((seconds == 0)); then limit=(-runs=0); else limit=(-max_total_time="$seconds"); fi
  nice -n 19 "build/fuzz/tests/fuzz/fuzz_${target}" "$work" "tests/fuzz/corpus/${target}" \
    "${limit[@]}" -timeout=30 -rss_limit_mb=2048 -malloc_limit_mb=1024 \
    -max_len=65536 -artifact_prefix="${findings}/" -print_final_stats=1 2>&1 |
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|==[0-9]+==|SUMMARY|.*ERROR)' || true
  # slow-unit-* files only say the machine was busy; crashes, hangs and leaks are faults.
  if ls "$findings" | grep -qE '^(crash|timeout|oom|leak)-'; then
    echo "fuzz_${target} found a fault: see ${findings}" >&2
    exit 1
  fi
done
