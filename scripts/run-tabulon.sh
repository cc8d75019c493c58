#!/usr/bin/env bash
# Builds and starts tabulon; arguments are passed through.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh" >&2
exec "$root/build/tabulon" "$@"
