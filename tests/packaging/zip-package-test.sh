#!/usr/bin/env bash
# Makes the Windows .zip of a cross build, unpacks it into an empty folder and runs
# linkwright-cli.exe from there under Wine: it must need nothing but what Windows has.
# Usage: zip-package-test.sh BUILD_DIR VERSION   (WINEPREFIX from the environment)
set -euo pipefail
build="$1"
version="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G ZIP -B "$scratch/out" >"$scratch/cpack.log" 2>&1) ||
  { cat "$scratch/cpack.log" >&2; fail "cpack could not make the .zip"; }
zip="$scratch/out/linkwright-$version-win64.zip"
[[ -f "$zip" ]] || fail "no $zip among: $(ls "$scratch/out")"
mkdir "$scratch/unpacked"
(cd "$scratch/unpacked" && cmake -E tar xf "$zip")
exe="$(find "$scratch/unpacked" -name linkwright-cli.exe)"
[[ -n "$exe" ]] || fail "the .zip holds no linkwright-cli.exe"
folder="$(dirname "$exe")"
for file in README.md LICENSE; do
  [[ -f "$folder/$file" ]] || fail "the .zip has no $file beside the program"
done

# Only Windows' own libraries are imported: no MinGW runtime DLL is needed.
imports="$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/.*DLL Name: //p' | tr 'A-Z' 'a-z')"
for runtime in libstdc++ libgcc libwinpthread; do
  if grep -q "^$runtime" <<<"$imports"; then fail "linkwright-cli.exe needs $runtime"; fi
done

cd "$folder"
said="$(wine ./linkwright-cli.exe --version | tr -d '\r')"
[[ "$said" == "linkwright-cli $version" ]] || fail "linkwright-cli.exe --version says: $said"
echo "the .zip of $version runs from an empty folder"
