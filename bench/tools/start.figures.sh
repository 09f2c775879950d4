#!/usr/bin/env bash
# cold-start and warm-start: the demo from the start button to the open game scene, with the content
# downloaded over loopback (cold) and already current (warm). Prints the demo's own figure lines.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
"$root/build/tools/velmor" demo --data "$data" --fresh --port 0 --throttle 0 --play 0 --figures | grep -E '^cold-start: '
"$root/build/tools/velmor" demo --data "$data" --port 0 --throttle 0 --play 0 --figures | grep -E '^warm-start: '
