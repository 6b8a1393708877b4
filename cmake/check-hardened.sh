#!/usr/bin/env bash
# Checks that a binary carries the protections of the hardened build:
# position-independent, full RELRO (read-only relocations, bound at start),
# stack protector and fortified libc calls.
set -euo pipefail
binary=$1
failed=0
check() { if eval "$2"; then echo "ok: $1"; else echo "MISSING: $1"; failed=1; fi; }
headers=$(readelf -hdlW "$binary")
symbols=$(readelf --dyn-syms -W "$binary")
check "PIE" 'grep -q "Type: *DYN" <<<"$headers"'
check "RELRO" 'grep -q "GNU_RELRO" <<<"$headers"'
check "bound at start (full RELRO)" 'grep -qE "BIND_NOW|FLAGS_1.*NOW" <<<"$headers"'
check "stack protector" 'grep -q "__stack_chk_fail" <<<"$symbols"'
check "fortified calls" 'grep -qE "__[a-z_]+_chk" <<<"$symbols"'
check "no executable stack" '! readelf -lW "$binary" | grep -A1 GNU_STACK | grep -q RWE'
exit $failed
