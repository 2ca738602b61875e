#!/usr/bin/env bash
# Builds the libFuzzer targets of the C and the C++ CDR deserializers (clang,
# with AddressSanitizer and UndefinedBehaviorSanitizer) in build-fuzz/ and
# runs each for a bounded time, from a seed corpus of valid encodings of
# every structure. Fails when a fuzzer finds a crash, a leak or undefined
# behaviour; the input that shows it is left in build-fuzz/fuzz-artifacts/.
#
#   scripts/fuzz.sh [SECONDS]        default 60 each; e.g. scripts/fuzz.sh 3600
#
# Extra libFuzzer flags may follow the seconds, e.g. scripts/fuzz.sh 600 -jobs=4.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
shift || true
build="$root/build-fuzz"
if [ ! -f "$root/.deps/rosidl_typesupport_introspection/.extracted" ]; then
  "$root/scripts/setup.sh"
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTALVOREN_FUZZ=ON -DTALVOREN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzz_cdr_c fuzz_cdr_c_seeds fuzz_cdr_cpp

bin="$build/fuzz/typesupport_fastrtps_c"
seeds="$build/fuzz-seeds"
corpus="$build/fuzz-corpus"
artifacts="$build/fuzz-artifacts"
rm -rf "$seeds"
mkdir -p "$seeds" "$corpus" "$artifacts"
"$bin/fuzz_cdr_c_seeds" "$seeds"

"$bin/fuzz_cdr_c" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$artifacts/" "$@" "$corpus" "$seeds"

# The C++ readers, from the same seeds (the same table order and encodings).
mkdir -p "$corpus-cpp"
"$build/fuzz/typesupport_fastrtps_cpp/fuzz_cdr_cpp" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$artifacts/cpp-" "$@" "$corpus-cpp" "$seeds"
