#!/usr/bin/env bash
# The layer check passes on the emulator's sources and refuses an include that reaches up a layer.
set -u
check="$1"; sim="$2"
fail() { echo "FAIL: $*"; exit 1; }

out=$(/usr/bin/python3 "$check" "$sim" 2>&1) || fail "the emulator's own sources were refused: $out"

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/core" "$tree/board"
echo '#include "board/board.hpp"' >"$tree/core/time.hpp"
echo '#include "core/time.hpp"' >"$tree/board/board.hpp"
out=$(/usr/bin/python3 "$check" "$tree" 2>&1) && fail "a core header including board/ passed"
case "$out" in
  *"core/time.hpp:1: layer 'core' must not include 'board/'"*) ;;
  *) fail "unexpected message: $out" ;;
esac
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "the allowed include was refused too: $out"
echo ok
