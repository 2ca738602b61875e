#!/usr/bin/env bash
# Sets up the machine (Debian packages, introspection headers) and builds
# every library, stand-in, test, benchmark and fuzzer into build/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build"
