#!/usr/bin/env bash
# Builds what changed and runs every test suite.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ ! -f "$root/.deps/rosidl_typesupport_introspection/.extracted" ]; then
  "$root/scripts/setup.sh"
fi
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build"
# The C and the C++ CDR deserializers under libFuzzer for about a minute
# each (longer: scripts/fuzz.sh SECONDS).
"$root/scripts/fuzz.sh" 60
ctest --test-dir "$root/build" --output-on-failure -j "$(nproc)"
