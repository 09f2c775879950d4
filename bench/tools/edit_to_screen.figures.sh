#!/usr/bin/env bash
# edit-to-screen: from saving a one-line change of a C# script to the first frame that runs it in
# velmor dev (headless), the median of several edits, with the median compile, pack, reload and
# scene parts as velmor dev measures them. There is no peer: the goal is 1,000 ms.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
velmor="$root/build/tools/velmor"
work="$(mktemp -d)"
pid=
cleanup() { [[ -n $pid ]] && kill "$pid" 2>/dev/null; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
"$velmor" new "$work/game" >/dev/null
"$velmor" dev "$work/game" --headless --timeout 300 >"$work/dev.txt" 2>&1 &
pid=$!
wait_for() { # PATTERN COUNT: until the output holds COUNT lines matching PATTERN
  for _ in $(seq 1 3000); do
    [[ $(grep -c -- "$1" "$work/dev.txt" || true) -ge $2 ]] && return 0
    sleep 0.01
  done
  echo "edit-to-screen: velmor dev did not print \"$1\"" >&2; tail -20 "$work/dev.txt" >&2; exit 1
}
wait_for "velmor dev: build 1 runs" 1
edits=7
for i in $(seq 2 $((edits + 1))); do
  sed -i "s/return speed[^;]*;/return speed * $i;/" "$work/game/content/Scripts/Hero.cs"
  wait_for "velmor dev: build [0-9]* on screen" $((i - 1))
  sleep 0.3
done
grep -E "velmor dev: build [0-9]+ on screen" "$work/dev.txt" | sed -E 's/.* on screen ([0-9]+) ms .*compile ([0-9]+) ms, pack ([0-9]+) ms, reload ([0-9]+) ms, scene ([0-9]+) ms.*/\1 \2 \3 \4 \5/' >"$work/figures.txt"
median() { cut -d' ' -f"$1" "$work/figures.txt" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
total=$(median 1)
ratio=$(awk -v t="$total" 'BEGIN { printf "%.2f", t / 1000 }')
echo "edit-to-screen: ours $total ms, peer n/a, ratio $ratio (goal <= 1.00; ratio to the goal of 1,000 ms; median of $edits edits: compile $(median 2) ms, pack $(median 3) ms, reload $(median 4) ms, scene $(median 5) ms)"
