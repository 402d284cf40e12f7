#!/usr/bin/env bash
# Makes the Debian package and the .tar.gz of a build, unpacks the package into a scratch folder
# (nothing is installed on the machine) and runs both programs from there: their version, their
# help, and the window on Qt's offscreen platform for a few seconds.
# Usage: deb-package-test.sh BUILD_DIR VERSION
set -euo pipefail
build="$1"
version="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G "DEB;TGZ" -B "$scratch/out" >"$scratch/cpack.log" 2>&1) ||
  { cat "$scratch/cpack.log" >&2; fail "cpack could not make the packages"; }
deb="$scratch/out/linkwright_${version}_$(dpkg --print-architecture).deb"
[[ -f "$deb" ]] || fail "no $deb among: $(ls "$scratch/out")"
tgz="$(ls "$scratch"/out/linkwright-"$version"-*.tar.gz)"
tar -tzf "$tgz" | grep -q '/bin/linkwright-cli$' || fail "$tgz has no bin/linkwright-cli"

# dpkg-shlibdeps found what the programs link: Qt for the window, libsodium for both.
depends="$(dpkg-deb -f "$deb" Depends)"
for library in libqt6widgets6 libqt6network6 libsodium; do
  [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
[[ "$(dpkg-deb -f "$deb" Version)" == "$version" ]] || fail "the package's version is not $version"

dpkg-deb -x "$deb" "$scratch/root"
usr="$scratch/root/usr"
for file in bin/linkwright bin/linkwright-cli share/applications/linkwright.desktop \
  share/icons/hicolor/48x48/apps/linkwright.png share/icons/hicolor/256x256/apps/linkwright.png \
  share/icons/hicolor/scalable/apps/linkwright.svg share/doc/linkwright/README.md \
  share/doc/linkwright/LICENSE; do
  [[ -f "$usr/$file" ]] || fail "the package has no /usr/$file"
done
grep -qx 'Exec=linkwright' "$usr/share/applications/linkwright.desktop" ||
  fail "the desktop entry does not start linkwright"

# No display and no home of the user's: the programs keep everything in the scratch folder.
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY
[[ "$("$usr/bin/linkwright-cli" --version)" == "linkwright-cli $version" ]] ||
  fail "linkwright-cli --version says: $("$usr/bin/linkwright-cli" --version 2>&1)"
[[ "$("$usr/bin/linkwright" --version)" == "linkwright $version" ]] ||
  fail "linkwright --version says: $("$usr/bin/linkwright" --version 2>&1)"
"$usr/bin/linkwright-cli" --help | grep -q 'create' || fail "linkwright-cli --help lists no create"
"$usr/bin/linkwright" --help | grep -q '^Usage: linkwright' || fail "linkwright --help has no usage"

# The window starts (making its demo lab) and is still running when the time is up.
status=0
QT_QPA_PLATFORM=offscreen timeout 8 "$usr/bin/linkwright" >"$scratch/window.log" 2>&1 || status=$?
if [[ $status -ne 124 ]]; then
  cat "$scratch/window.log" >&2
  fail "the window ended on its own with status $status"
fi
[[ -d "$XDG_DATA_HOME/linkwright/demo-lab" ]] || fail "the window did not get as far as its demo lab"
# An installed program keeps the user's files in the user's folders, never beside itself.
[[ "$(ls -A "$usr/bin")" == $'linkwright\nlinkwright-cli' ]] ||
  fail "the program wrote into its bin folder: $(ls -A "$usr/bin")"
echo "Depends: $depends"
echo "the package of $version installs and runs"
