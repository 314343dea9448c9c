#!/usr/bin/env bash
# The Debian package: CPack builds it from this build's install rules into a
# folder of the test's own, dpkg-deb unpacks it into a throw-away root, and
# the programs run from there with the table the package ships.
# Usage: deb_test.sh BUILD_DIR VERSION [FORTIFIED]
#   FORTIFIED  0 for a build without fortified calls (the sanitizers' build):
#              the fortified calls and lintian's hardening tags are not checked
set -u
. "$(dirname "$0")/../support/shell_check.sh"
. "$(dirname "$0")/../support/shipped_table.sh"
build=$(realpath "$1")
version=$2
fortified=${3:-1}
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
recommends=$(field Recommends)
for package in fonts-noto-cjk opencc libopencc-data qt6-translations-l10n; do
  grep -q "\(^\|, \| \)$package\(,\|$\| \)" <<< "$recommends" || fail "Recommends lacks $package: $recommends"
done
pass "control fields: Depends $depends"

root="$work/root"
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb -x"; exit 1; }
id=org.fanjian.fanjian
# No placeholder address (RFC 2606's example domains) in any file or field.
placeholders=$( { dpkg-deb -I "$deb"; find "$root" -type f -name '*.gz' -exec zcat {} +; grep -rIh '' "$root"; } |
  grep -Eio '[a-z0-9.@-]*example\.(org|com|net)[^ ]*' | sort -u | tr '\n' ' ')
check "no placeholder address" "" "$placeholders"
for file in usr/bin/fanjian usr/bin/fanjian-convert usr/bin/fanjian-make-table \
  usr/share/man/man1/fanjian.1.gz usr/share/man/man1/fanjian-convert.1.gz usr/share/man/man1/fanjian-make-table.1.gz \
  usr/share/applications/$id.desktop usr/share/icons/hicolor/scalable/apps/$id.svg \
  usr/share/icons/hicolor/{16x16,22x22,24x24,32x32,48x48,64x64,128x128,256x256}/apps/$id.png \
  usr/share/fanjian/Big5_GB.txt usr/share/fanjian/tables/{t2s,tw2s,tw2sp,hk2s,s2t}.txt usr/share/doc/fanjian/copyright usr/share/doc/fanjian/changelog.gz \
  usr/share/metainfo/$id.metainfo.xml \
  usr/share/bash-completion/completions/fanjian-convert usr/share/bash-completion/completions/fanjian-make-table \
  usr/share/locale/{zh_CN,zh_SG,zh_TW,zh_HK,zh_MO}/LC_MESSAGES/fanjian.mo; do
  [ -s "$root/$file" ] || fail "no $file in the package"
done
pass "files"

# The table: UTF-8 with a byte order mark, which every editor keeps.
check_shipped_table "the package's table" "$root/usr/share/fanjian/Big5_GB.txt"

# The programs, from the unpacked root.
converted=$(printf '乾隆年間\n' | "$root/usr/bin/fanjian-convert" --table "$root/usr/share/fanjian/Big5_GB.txt")
[ "$converted" = "乾隆年间" ] && pass "fanjian-convert with the shipped table: $converted" ||
  fail "fanjian-convert gave '$converted'"
check "fanjian-convert finds the package's catalogue" "fanjian-convert: 未知的选项 --bogus" \
  "$(LC_ALL=zh_CN.UTF-8 "$root/usr/bin/fanjian-convert" --bogus 2>&1 | head -n 1)"
check "fanjian-make-table finds the package's catalogue" "fanjian-make-table: 未知的選項 --bogus" \
  "$(LC_ALL=zh_TW.UTF-8 "$root/usr/bin/fanjian-make-table" --bogus 2>&1 | head -n 1)"
# The ready-made tables, as the man page of fanjian-make-table says; t2s is
# the starter table.
. "$(dirname "$0")/../support/conversion_tables.sh"
deb_convert() { "$root/usr/bin/fanjian-convert" --table "$root/usr/share/fanjian/tables/$1.txt" "$2" 2>&1; }
check_conversion_tables "the package's" deb_convert "$work"
check "the package's t2s.txt is its Big5_GB.txt" yes \
  "$(cmp -s "$root/usr/share/fanjian/tables/t2s.txt" "$root/usr/share/fanjian/Big5_GB.txt" && echo yes)"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/fanjian" --version | head -n 1)" = "fanjian $version" ] ||
  fail "fanjian --version"

# The installed table maker writes the user's table by default.
home="$work/home"
mkdir -p "$home"
HOME=$home XDG_CONFIG_HOME= "$root/usr/bin/fanjian-make-table" > /dev/null 2>&1 &&
  [ -s "$home/.config/fanjian/Big5_GB.txt" ] && pass "fanjian-make-table writes ~/.config/fanjian/Big5_GB.txt" ||
  fail "fanjian-make-table: no ~/.config/fanjian/Big5_GB.txt"

desktop=$root/usr/share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "desktop entry"
# Named after the id, with the icon of the same name; the command is fanjian.
for line in "Icon=$id" 'Exec=fanjian %F'; do grep -qx "$line" "$desktop" || fail "desktop entry lacks $line"; done
for page in fanjian fanjian-convert fanjian-make-table; do
  # Also in the C locale, where troff has no Chinese glyphs: a character it
  # cannot show is a warning, and the page gives code points instead.
  for locale in C.UTF-8 C; do
    warnings=$(LC_ALL=$locale MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 > /dev/null)
    [ -z "$warnings" ] || fail "$page.1 in $locale: $warnings"
  done
  text=$(LC_ALL=C MANWIDTH=80 man -l "$root/usr/share/man/man1/$page.1.gz" 2> /dev/null)
  grep -qx 'EXAMPLES' <<< "$text" || fail "$page.1 has no EXAMPLES"
  # Debian's opencc has no manual page.
  grep -q 'opencc(1)' <<< "$text" && fail "$page.1 names opencc(1)"
  # The version and a date mandoc reads, from the build.
  zcat "$root/usr/share/man/man1/$page.1.gz" > "$work/$page.1"
  lint=$(mandoc -T lint -W warning "$work/$page.1" 2>&1)
  [ -z "$lint" ] || fail "mandoc: $lint"
  footer=$(MANWIDTH=80 mandoc -T utf8 "$work/$page.1" | tail -n 1 | tr -s ' ')
  grep -Eq "^fanjian $version [0-9]{4}-[0-9]{2}-[0-9]{2} " <<< "$footer" || fail "$page.1's footer: $footer"
done
pass "desktop entry and man pages: $footer"

# The metainfo: valid for software centres with no hint even at the pedantic
# level and no override, the desktop entry's id (reverse DNS), both programs,
# and the id of earlier builds.
metainfo=$root/usr/share/metainfo/$id.metainfo.xml
appstreamcli validate --pedantic --no-net "$metainfo" > "$work/appstream.log" 2>&1 &&
  ! grep -q '^[EWIP]: ' "$work/appstream.log" || { cat "$work/appstream.log"; fail "appstreamcli validate --pedantic"; }
for item in "<id>$id</id>" "<launchable type=\"desktop-id\">$id.desktop</launchable>" '<binary>fanjian</binary>' \
  '<replaces>' '<id>fanjian</id>' \
  '<binary>fanjian-convert</binary>' '<summary xml:lang="zh-CN">' "<release version=\"$version\""; do
  grep -qF "$item" "$metainfo" || fail "metainfo lacks $item"
done
pass "metainfo"

# The copyright: MIT for the code, OpenCC's Apache-2.0 for the starter
# table, the OFL for the icon's outline; DEP-5 with source paths.
copyright=$root/usr/share/doc/fanjian/copyright
stanzas=$(awk '/^Files:/ { files = substr($0, 8) } /^License:/ && files { print files "|" substr($0, 10); files = "" }' "$copyright")
check "copyright stanzas" $'*|MIT\nsrc/*/fanjian.svg|OFL-1.1\n*/Big5_GB.txt|Apache-2.0\n*/tables/*.txt|Apache-2.0' "$stanzas"
grep -q '^Copyright: 2010-2022 BYVoid' "$copyright" || fail "copyright: no OpenCC notice"
grep -q 'unstated' "$copyright" && fail "copyright: a licence is unstated"
pass "copyright"

# Hardening: PIE, full RELRO with BIND_NOW, the stack protector, fortified calls.
for program in fanjian fanjian-convert; do
  binary=$root/usr/bin/$program
  readelf -h "$binary" | grep -q 'Type:.*DYN' || fail "$program: not PIE"
  readelf -lW "$binary" | grep -q GNU_RELRO || fail "$program: no RELRO"
  readelf -dW "$binary" | grep -q 'FLAGS.*BIND_NOW\|FLAGS_1.*NOW' || fail "$program: no BIND_NOW"
  symbols=$(readelf --dyn-syms -W "$binary")
  grep -q '__stack_chk_fail' <<< "$symbols" || fail "$program: no stack protector"
  [ "$fortified" -eq 0 ] || grep -Eq '__[a-z_]+_chk@|__open_2@' <<< "$symbols" || fail "$program: no fortified calls"
done
pass "hardening"

# lintian --pedantic: no tag but those the package's overrides explain.
if [ "$fortified" -eq 0 ]; then
  echo "SKIP lintian: a build without fortified calls"
elif command -v lintian > /dev/null; then
  tags=$(lintian --pedantic --display-info "$deb" 2>&1 | grep -v '^running with root privileges')
  [ -z "$tags" ] && pass "lintian --pedantic" || fail "lintian: $tags"
else
  fail "no lintian (scripts/install-deps --test installs it)"
fi

finish
