#!/usr/bin/env bash
# The distributor's round trip: make a key, sign a package, and check it as the program would;
# a changed package or another key is refused, and an existing key is never overwritten.
# Usage: update-sign-test.sh PATH_TO_linkwright-update-sign
set -euo pipefail
tool="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$scratch"

public="$("$tool" keygen secret.key 2>/dev/null)"
[[ "$public" =~ ^[0-9a-f]{64}$ ]] || fail "keygen printed no public key: $public"
[[ "$(stat -c %a secret.key)" == 600 ]] || fail "the secret key is readable by others"
if "$tool" keygen secret.key 2>/dev/null; then fail "keygen overwrote a key"; fi

head -c 50000 /dev/urandom >linkwright_9.0_amd64.deb
"$tool" sign --key secret.key --version 9.0 --date 2026-12-01 -o version.json \
  linkwright_9.0_amd64.deb
grep -q '"url": "linkwright_9.0_amd64.deb"' version.json || fail "the address is not the file's name"
grep -q '"size": 50000' version.json || fail "the size is wrong"
grep -q "\"sha256\": \"$(sha256sum linkwright_9.0_amd64.deb | cut -c1-64)\"" version.json ||
  fail "the SHA-256 is wrong"
"$tool" verify --public-key "$public" version.json linkwright_9.0_amd64.deb >/dev/null ||
  fail "the signed package is refused"

other="$("$tool" keygen other.key 2>/dev/null)"
if "$tool" verify --public-key "$other" version.json linkwright_9.0_amd64.deb 2>/dev/null; then
  fail "another key's check passed"
fi
printf 'x' | dd of=linkwright_9.0_amd64.deb bs=1 seek=100 conv=notrunc 2>/dev/null
if "$tool" verify --public-key "$public" version.json linkwright_9.0_amd64.deb 2>/dev/null; then
  fail "a changed package passed"
fi
if "$tool" sign --key secret.key --version beta linkwright_9.0_amd64.deb 2>/dev/null; then
  fail "a version that is not dotted numbers was signed"
fi
echo "sign and verify agree"
