# Sourced by the exported-symbol tests of the libraries, with the library as
# its argument: `symbols` holds what the library exports (demangled, from its
# dynamic symbol table, one a line); `count ERE` counts the symbols that
# match; `check WHAT EXPECTED ACTUAL` reports a count that differs from the
# expected one and sets `status` to 1.
symbols=$(nm -D --defined-only -C "$1" | cut -d' ' -f3-)
status=0
count() { grep -cE "$1" <<<"$symbols" || true; }
check() {
  local what=$1 expected=$2 actual=$3
  if [ "$actual" != "$expected" ]; then
    echo "$what: $actual exported, expected $expected" >&2
    status=1
  fi
}
