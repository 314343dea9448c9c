#!/usr/bin/env bash
# Both programs' resources, as Windows reads them from the .exe files: the
# version strings (short descriptions that Task Manager shows), the icon's
# sizes and the manifest's keys.
# Environment: FANJIAN_WINE, FANJIAN_TEST_HELPER, FANJIAN_WINDOW_EXE, FANJIAN_CONVERT, FANJIAN_VERSION,
# FANJIAN_SOURCE_DIR.
set -u
wine=${FANJIAN_WINE:?}
helper=${FANJIAN_TEST_HELPER:?}
version=${FANJIAN_VERSION:?}
. "$(dirname "$0")/../support/shell_check.sh"

# "1.0" as the version resource has it: 1.0.0.0.
full_version=$version
while [ "$(tr -cd . <<< "$full_version" | wc -c)" -lt 3 ]; do full_version=$full_version.0; done

has() {  # has NAME TEXT PATTERN: the manifest holds PATTERN
  if grep -qF -- "$3" <<< "$2"; then pass "$1"; else fail "$1: no $3"; fi
}
# The copyright line of the licence that the programs are under.
copyright=$(grep -m1 '^Copyright' "${FANJIAN_SOURCE_DIR:?}/LICENSE")
supported_os=(35138b9a-5d96-4fbd-8e2d-a2440225f93a 4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38
  1f676c76-80e1-4239-95bb-83d0f6d0da78 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a)

for exe in "${FANJIAN_WINDOW_EXE:?}" "${FANJIAN_CONVERT:?}"; do
  name=$(basename "$exe")
  resources=$($wine "$helper" resources "$exe" | tr -d '\r')
  value() { sed -n "s/^$1=//p" <<< "$resources"; }
  manifest=$(sed -n '/^manifest:$/,$p' <<< "$resources")
  case "$name" in
    fanjian.exe) description="fanjian" ;;
    *) description="fanjian converter" ;;
  esac
  check "$name: FileDescription" "$description" "$(value FileDescription)"
  [ -n "$(value Comments)" ] && pass "$name: Comments" || fail "$name: no Comments"
  check "$name: FileVersion, ProductVersion" "$full_version $full_version" "$(value FileVersion) $(value ProductVersion)"
  check "$name: OriginalFilename" "$name" "$(value OriginalFilename)"
  check "$name: the icon's sizes" "16 20 24 32 40 48 64 256" "$(value icon)"
  # The 256-pixel image as PNG (Vista and later), the others as bitmaps,
  # which every Windows reads: all of them in less than 100 KB.
  check "$name: the icon's sizes stored as PNG" "256" "$(value icon-png)"
  [ "$(value icon-bytes)" -lt 100000 ] && pass "$name: the icon's images take $(value icon-bytes) bytes" ||
    fail "$name: the icon's images take $(value icon-bytes) bytes, 100000 or more"
  check "$name: LegalCopyright, the licence's" "$copyright" "$(value LegalCopyright)"
  has "$name: long paths" "$manifest" '<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>'
  for id in "${supported_os[@]}"; do has "$name: supportedOS $id" "$manifest" "<supportedOS Id=\"{$id}\"/>"; done
  has "$name: no elevation" "$manifest" '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>'
  has "$name: its version" "$manifest" "version=\"$full_version\""
done

manifest=$($wine "$helper" resources "$FANJIAN_WINDOW_EXE" | tr -d '\r' | sed -n '/^manifest:$/,$p')
has "fanjian.exe: per-monitor DPI awareness" "$manifest" \
  '<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>'
has "fanjian.exe: DPI awareness before Windows 10" "$manifest" \
  '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>'
has "fanjian.exe: common controls 6" "$manifest" 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"'
finish
