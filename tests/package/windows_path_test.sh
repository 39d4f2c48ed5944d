#!/usr/bin/env bash
# The Windows installer and the system PATH, under wine: installed,
# installed again over itself, over an earlier version, and uninstalled,
# with a short PATH, one of more than 4,000 characters and one that already
# holds Welkor's folder. After each step PATH is the value before it, byte
# for byte, with Welkor's folder added once at its end (installed) or taken
# out (uninstalled); a silent uninstall returns when it has finished.
#
#   windows_path_test.sh BUILD [EARLIER]   (BUILD: the cross-build, after cpack)
#
# The earlier version is EARLIER, an installer of a release, or else this
# tree's programs in the installer that version 1.11.0 shipped: CPack's own
# NSIS script, the system PATH chosen. Wine runs
# in the caller's prefix (WINEPREFIX), which this test changes. Exit 77
# (skipped) without wine.
set -u

build=$(cd "$1" && pwd)
command -v wine >/dev/null 2>&1 || { echo "wine not installed"; exit 77; }
[ -n "${WINEPREFIX:-}" ] || { echo "WINEPREFIX not set"; exit 77; }
export WINEDEBUG=-all

fail() {
  echo "FAILED: $*"
  exit 1
}
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
installer=$build/welkor-$version-win64.exe
[ -f "$installer" ] || fail "no installer $installer"
drive=$WINEPREFIX/drive_c
home="$drive/Program Files/Welkor"
folder='C:\Program Files\Welkor\bin'
environment='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
vendorKey='HKLM\Software\Welkor developers\Welkor'
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The earlier installer, made once from the same files.
if [ -n "${2:-}" ]; then
  earlier=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
else
  mkdir "$work/earlier-modules"
  printf 'message("${CMAKE_ROOT}")' >"$work/root.cmake"
  sed '/^\[Field 2\]/,/^\[/ s/^State=1/State=0/; /^\[Field 3\]/,/^\[/ s/^State=0/State=1/' \
    "$(cmake -P "$work/root.cmake" 2>&1)/Modules/Internal/CPack/NSIS.InstallOptions.ini.in" \
    >"$work/earlier-modules/NSIS.InstallOptions.ini.in"
  (cd "$build" && cpack -G NSIS -B "$work/earlier" -D CPACK_MODULE_PATH="$work/earlier-modules" \
    -D CPACK_PROJECT_CONFIG_FILE= -D CPACK_PACKAGE_VERSION=1.11.0 -D CPACK_PACKAGE_FILE_NAME=welkor-earlier \
    -D CPACK_NSIS_MODIFY_PATH=ON -D CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL=ON \
    -D "CPACK_NSIS_MENU_LINKS=welkor-windows.txt;Welkor guide for Windows" >"$work/earlier.log" 2>&1) \
    || fail "the earlier installer: $(tail -5 "$work/earlier.log")"
  earlier=$work/earlier/welkor-earlier.exe
fi

# The OEM code page, that of reg's output and of the .BAT files cmd reads.
codepage=$(wine reg query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v OEMCP </dev/null 2>/dev/null \
  | sed -n 's/.*REG_SZ *//p' | tr -dc '0-9')
codepage=${codepage:-437}
# The system PATH as the registry holds it, and set to $1.
system_path() {
  wine reg query "$environment" /v PATH /reg:64 </dev/null 2>/dev/null | tr -d '\r' | iconv -f "CP$codepage" -t UTF-8 \
    | sed -n 's/^    PATH    REG_EXPAND_SZ    //p'
}
set_system_path() {
  wine reg add "$environment" /v PATH /t REG_EXPAND_SZ /d "$1" /f /reg:64 >/dev/null 2>&1 </dev/null || fail "reg add PATH"
  [ "$(system_path)" = "$1" ] || fail "PATH not set to $1"
}
# run_bat LINE: one program run as a sysop runs it from a command prompt,
# START /WAIT (a prompt waits for no windows program else), in a .BAT file
# run by cmd (wine would quote a command line given to cmd /c); its exit
# status as its own.
run_bat() {
  printf '@START "" /WAIT %s\r\n@EXIT /B %%ERRORLEVEL%%\r\n' "$1" | iconv -f UTF-8 -t "CP$codepage" >"$drive/step.bat"
  (cd "$drive" && wine cmd /c 'C:\step.bat' </dev/null >/dev/null 2>&1)
}
install() { run_bat "\"Z:$(printf '%s' "$1" | tr / '\\')\" /S ${2:-}" || fail "the silent install $1 ended with $?"; }
# The uninstall a script waits for: in place (_?=), so that it has finished
# when it returns. Only the uninstaller itself may stay behind: Windows
# moves a program that runs, wine does not, and it goes with the folder.
uninstall() {
  local where="${1:-C:\\Program Files\\Welkor}" left
  run_bat "\"$where\\Uninstall.exe\" /S _?=$where" || fail "the silent uninstall ended with $?"
  local home="$drive/$(printf '%s' "${where#C:\\}" | tr '\\' /)"
  left=$(cd "$home" 2>/dev/null && find . -mindepth 1 ! -name Uninstall.exe | tr '\n' ' ')
  [ -z "$left" ] || fail "the uninstall returned with $left still there"
  ! wine reg query "$vendorKey" /reg:64 >/dev/null 2>&1 </dev/null || fail "the vendor's key stays"
  rm -rf "$home"
}
# entries PATH: how often Welkor's folder stands in it.
entries() { printf '%s' "$1" | tr ';' '\n' | grep -cixF "$folder"; }
# expect WHAT VALUE: PATH is VALUE.
expect() {
  local now
  now=$(system_path)
  if [ "$now" != "$2" ]; then
    fail "$1: PATH is ${#now} characters, not ${#2}; $(diff <(tr ';' '\n' <<<"$2") <(tr ';' '\n' <<<"$now") | head -10 | tr '\n' ' ')"
  fi
}

[ ! -e "$home" ] || fail "Welkor is installed in this prefix already"
default=$(system_path)
[ -n "$default" ] || fail "no system PATH to start from"
[ "$(entries "$default")" = 0 ] || fail "the system PATH holds Welkor's folder already: $default"
long=$default
for ((i = 1; ${#long} <= 4000; i++)); do long+=";D:\\Tools\\Package $i\\bin"; done
holding="$default;$folder;C:\\Tools"
report=()
for case in short long holding; do
  case $case in
    short) before=$default installed="$default;$folder" after=$default ;;
    long) before=$long installed="$long;$folder" after=$long ;;
    holding) before=$holding installed=$holding after="$default;C:\\Tools" ;;
  esac
  set_system_path "$before"
  install "$installer"
  expect "$case PATH, installed" "$installed"
  [ "$(entries "$(system_path)")" = 1 ] || fail "$case PATH: Welkor's folder not there once"
  install "$installer"
  expect "$case PATH, installed again" "$installed"
  uninstall
  expect "$case PATH, uninstalled" "$after"
  report+=("$case PATH: ${#before} characters, ${#installed} installed and installed again, ${#after} uninstalled")
done

# Over the earlier version, which added the folder to a short PATH; the
# sysop's PATH has grown long since.
set_system_path "$default"
install "$earlier" '/D=C:\Program Files\Welkor'  # where it went; CPack's script, made here, takes Program Files (x86) under wine
expect "the earlier version, installed" "$default;$folder"
ls "$drive"/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Welkor/Uninstall.lnk >/dev/null 2>&1 \
  || fail "the earlier version made no Start menu folder"
set_system_path "$long;$folder;C:\\Later"
install "$installer"
expect "over the earlier version" "$long;$folder;C:\\Later"
[ ! -e "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Welkor/Uninstall.lnk" ] \
  || fail "the earlier version's Start menu entry stays"
[ -f "$home/welkor-windows.txt" ] && [ -f "$home/bin/welkor5.exe" ] && [ ! -e "$home/README.md" ] \
  || fail "over the earlier version: $(cd "$home" && find . | tr '\n' ' ')"
wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Welkor' /v DisplayVersion /reg:64 </dev/null 2>/dev/null \
  | grep -q "$version" || fail "the uninstall key does not name $version"
uninstall
expect "over the earlier version, uninstalled" "$long;C:\\Later"
grown="$long;$folder;C:\\Later" after="$long;C:\\Later"
report+=("over the earlier version: PATH grown to ${#grown} characters kept as it was, ${#after} uninstalled")

# The earlier version in another folder: its uninstaller runs first, and
# its entry goes; the new folder's comes once.
set_system_path "$default"
install "$earlier" '/D=C:\Old Welkor'
expect "the earlier version in C:\\Old Welkor" "$default;C:\\Old Welkor\\bin"
install "$installer" '/D=C:\Program Files\Welkor'
expect "moved from C:\\Old Welkor" "$default;$folder"
[ ! -e "$drive/Old Welkor" ] || fail "left in C:\\Old Welkor: $(cd "$drive/Old Welkor" && find . | tr '\n' ' ')"
uninstall
expect "moved, uninstalled" "$default"

# A folder with a letter beyond ASCII: the entry as Windows spells it.
install "$installer" '/D=C:\Müll\Welkor'
expect "installed in C:\\Müll\\Welkor" "$default;C:\\Müll\\Welkor\\bin"
uninstall 'C:\Müll\Welkor'
expect "uninstalled from C:\\Müll\\Welkor" "$default"

# No PATH entry, once chosen, is kept by a silent install over it.
install "$installer"
wine reg add "$vendorKey" /v AddToPath /t REG_DWORD /d 0 /f /reg:64 >/dev/null 2>&1 </dev/null
set_system_path "$long"
install "$installer"
expect "installed again without a PATH entry" "$long"
uninstall
expect "uninstalled without a PATH entry" "$long"

# The uninstall from Windows's list of programs: it copies itself away and
# returns at once; everything goes, the uninstaller and the folder too.
set_system_path "$default"
install "$installer"
run_bat '"C:\Program Files\Welkor\Uninstall.exe" /S' || fail "the uninstall from the list ended with $?"
for _ in $(seq 150); do [ -e "$home" ] || break; sleep 0.2; done
[ ! -e "$home" ] || fail "left after the uninstall: $(cd "$home" && find . | tr '\n' ' ')"
expect "uninstalled from the list" "$default"
rm -f "$drive/step.bat"
printf '%s\n' "${report[@]}"
echo "PATH kept byte for byte through installs, upgrades and uninstalls"
