#!/usr/bin/env bash
# Installs everything the build and the tests need, idempotently:
#  - Debian packages (compilers, CMake, Ninja, GoogleTest, Google Benchmark,
#    the ROS 2 runtime libraries, Fast-CDR, Fast DDS, Debian's Python 3 with
#    its headers and pytest, valgrind, clang for the fuzzer);
#  - the introspection headers and static libraries, taken from Debian's
#    .deb without installing it (the package also ships interface code
#    generators, which this project never installs): only usr/include and
#    the .a files are extracted, into .deps/ of this checkout.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  librcutils-dev librosidl-runtime-c-cpp-dev librosidl-typesupport-interface-dev
  libfastcdr-dev libfastrtps-dev
  python3-dev python3-pytest
  valgrind clang libclang-rt-14-dev
)

sudo_if_needed() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_if_needed apt-get update
  sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Introspection records: headers and static archives only.
prefix="$root/.deps/rosidl_typesupport_introspection"
stamp="$prefix/.extracted"
if [ ! -f "$stamp" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  (cd "$work" && apt-get download librosidl-typesupport-introspection-c-cpp-dev >/dev/null 2>&1) || {
    sudo_if_needed apt-get update
    (cd "$work" && apt-get download librosidl-typesupport-introspection-c-cpp-dev)
  }
  deb=$(ls "$work"/*.deb)
  mkdir -p "$work/x"
  dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$work/x" --wildcards './usr/include/*' './usr/lib/*/*.a'
  rm -rf "$prefix"
  mkdir -p "$prefix/include" "$prefix/lib"
  cp -r "$work/x/usr/include/." "$prefix/include/"
  cp "$work"/x/usr/lib/*/*.a "$prefix/lib/"
  touch "$stamp"
fi
echo "setup complete"
