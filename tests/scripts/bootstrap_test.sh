#!/usr/bin/env bash
# The bootstrap stays silent when everything is installed, and fails with one clear line when a
# package is missing and it may not install (not root, no sudo).
set -u
bootstrap="$1"
fail() { echo "FAIL: $*"; exit 1; }

out=$("$bootstrap" 2>&1) || fail "bootstrap failed on a complete machine: $out"
[ -z "$out" ] || fail "bootstrap printed on a complete machine: $out"

# A dpkg-query that reports one package as absent, and no sudo on PATH.
shim=$(mktemp -d)
trap 'rm -rf "$shim"' EXIT
cat >"$shim/dpkg-query" <<'SH'
#!/bin/sh
for last; do :; done
[ "$last" = libunicorn-dev ] && exit 1
echo installed
SH
# A copy, so that the unprivileged user can read it wherever the checkout lies.
cp "$bootstrap" "$shim/bootstrap"
chmod 755 "$shim" "$shim/dpkg-query" "$shim/bootstrap"
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
else
  as_user=()
fi
out=$("${as_user[@]}" env PATH="$shim:/usr/bin:/bin" bash "$shim/bootstrap" 2>&1)
rc=$?
[ $rc -ne 0 ] || fail "bootstrap exited 0 although it could not install"
echo "$out" | grep -q "cannot install libunicorn-dev" || fail "message does not name the package: $out"
echo "1 passed, 0 failed"
