#!/usr/bin/env bash
# frame-game: one frame of the sample's round in full play (physics, UI, interpreted components,
# offscreen drawing), the median over the scripted round. update-rules: the start of an install on
# version 1 of the rules, from the start button to version 2 running after --publish 2, over loopback
# without a throttle. Prints the demo's own figure lines.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
round="$root/samples/app/round-input.json"
"$root/build/tools/velmor" demo --data "$data" --fresh --port 0 --throttle 0 --headless --input "$round" --play 30 --frame-figure | grep -E '^frame-game: '
"$root/build/tools/velmor" demo --data "$data" --port 0 --throttle 0 --publish 2 --play 0 --figures | grep -E '^update-rules: '
