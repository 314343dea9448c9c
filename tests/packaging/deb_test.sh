#!/usr/bin/env bash
# The Debian package: CPack builds it from this build's install rules into a
# folder of the test's own, dpkg-deb unpacks it into a throw-away root, and
# the programs run from there with the table the package ships.
# Usage: deb_test.sh BUILD_DIR VERSION
set -u
. "$(dirname "$0")/../support/shell_check.sh"
build=$(realpath "$1")
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack"
  exit 1
fi
deb="$work/out/fanjian_${version}_amd64.deb"
[ -f "$deb" ] || { ls "$work/out"; echo "FAIL: no $deb"; exit 1; }
pass "built $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = fanjian ] && [ "$(field Version)" = "$version" ] && [ "$(field Architecture)" = amd64 ] ||
  fail "control: $(field Package) $(field Version) $(field Architecture)"
depends=$(field Depends)
for library in 'libqt6widgets6 ' 'libqt6gui6 ' 'libqt6core6 ' 'libicu[0-9]* ' 'libc6 ' 'libstdc++6 '; do
  grep -q "\(^\|, \)$library" <<< "$depends" || fail "Depends lacks $library: $depends"
done
grep -q 'fonts-noto-cjk' <<< "$(field Recommends)" || fail "Recommends: $(field Recommends)"
pass "control fields: Depends $depends"

root="$work/root"
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb -x"; exit 1; }
for file in usr/bin/fanjian usr/bin/fanjian-convert usr/bin/fanjian-make-table \
  usr/share/man/man1/fanjian.1.gz usr/share/man/man1/fanjian-convert.1.gz usr/share/man/man1/fanjian-make-table.1.gz \
  usr/share/applications/fanjian.desktop usr/share/icons/hicolor/scalable/apps/fanjian.svg \
  usr/share/icons/hicolor/{16x16,22x22,24x24,32x32,48x48,64x64,128x128,256x256}/apps/fanjian.png \
  usr/share/fanjian/Big5_GB.txt usr/share/doc/fanjian/copyright usr/share/doc/fanjian/changelog.gz; do
  [ -s "$root/$file" ] || fail "no $file in the package"
done
pass "files"

# The programs, from the unpacked root.
converted=$(printf '乾隆年間\n' | "$root/usr/bin/fanjian-convert" --table "$root/usr/share/fanjian/Big5_GB.txt")
[ "$converted" = "乾隆年间" ] && pass "fanjian-convert with the shipped table: $converted" ||
  fail "fanjian-convert gave '$converted'"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/fanjian" --version)" = "fanjian $version" ] ||
  fail "fanjian --version"

# The installed table maker writes the user's table by default.
home="$work/home"
mkdir -p "$home"
HOME=$home XDG_CONFIG_HOME= "$root/usr/bin/fanjian-make-table" > /dev/null 2>&1 &&
  [ -s "$home/.config/fanjian/Big5_GB.txt" ] && pass "fanjian-make-table writes ~/.config/fanjian/Big5_GB.txt" ||
  fail "fanjian-make-table: no ~/.config/fanjian/Big5_GB.txt"

desktop-file-validate "$root/usr/share/applications/fanjian.desktop" || fail "desktop entry"
for page in fanjian fanjian-convert fanjian-make-table; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 > /dev/null)
  [ -z "$warnings" ] || fail "$page.1: $warnings"
done
pass "desktop entry and man pages"

finish
