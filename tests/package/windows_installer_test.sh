#!/usr/bin/env bash
# The Windows installer under wine, as the guide for Windows tells a sysop
# to use it:
# - installed silently (/S): the programs and the guide under Program Files,
#   the folder on the system PATH, the uninstaller in Windows's list;
# - a new cmd finds welkor-sample and welkor5 on the PATH and makes the
#   reports of the sample;
# - the guide's nightly .BAT file, cut out of the guide as it stands, run
#   whole by cmd for each outcome: ERRORLEVEL 0 after a clean run and a
#   posting, 1 when the posting failed, 99 when the run was refused (also
#   by --strict for a remark), 129 and 130, 9009 with cmd's own message
#   when welkor5 is not on the PATH;
# - the guide's schtasks line as cmd splits it (wine's schtasks cannot
#   make a task from the command line: see below);
# - uninstalled silently as the guide says: when it returns, no file, no
#   PATH entry, no registry key, no Start menu entry is left.
# The PATH through installs, upgrades and uninstalls: windows_path_test.sh.
#
#   windows_installer_test.sh INSTALLER GUIDE STAND_IN
#
# STAND_IN (tools/stand_in.cc) ends with the exit code it is given: the
# .BAT file's branches for a closed window (129) and Ctrl+C (130) are run
# with it in welkor5's place.
#
# Wine runs in the caller's prefix (WINEPREFIX), which this test changes
# (it installs and uninstalls there). Exit 77 (skipped) without wine.
set -u

installer=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
guide=$2
standIn=$3
command -v wine >/dev/null 2>&1 || { echo "wine not installed"; exit 77; }
[ -n "${WINEPREFIX:-}" ] || { echo "WINEPREFIX not set"; exit 77; }
export WINEDEBUG=-all

fail() {
  echo "FAILED: $*"
  exit 1
}
drive=$WINEPREFIX/drive_c
home="$drive/Program Files/Welkor"
environment='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
uninstallKey='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Welkor'
system_path() { wine reg query "$environment" /v PATH /reg:64 2>/dev/null | tr -d '\r'; }
# cmd_run COMMANDS: a new cmd, as from the Start menu, in C:\; its output
# (CR LF turned into LF) on standard output, its exit status as its own.
cmd_run() { (cd "$drive" && wine cmd /c "$1" 2>&1 | tr -d '\r'; exit "${PIPESTATUS[0]}"); }

rm -rf "$drive/WELKOR" "$drive/ALLFIX"

# Install.
wine "$installer" /S || fail "the silent install ended with $?"
for file in bin/welkor.exe bin/welkor5.exe bin/welkor2.exe bin/welkor52.exe bin/welkor-sample.exe \
    welkor-windows.txt LICENSE.txt CHANGES.txt Uninstall.exe; do
  [ -f "$home/$file" ] || fail "the install lacks $file"
done
system_path | grep -qi 'C:\\Program Files\\Welkor\\bin' || fail "the PATH lacks Welkor's folder: $(system_path)"
wine reg query "$uninstallKey" /reg:64 >/dev/null 2>&1 || fail "no uninstall key $uninstallKey"
ls "$drive"/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Welkor/*.lnk >/dev/null 2>&1 \
  || fail "no Start menu entry"

# The programs from the PATH of a new cmd: the guide's first run.
said=$(cmd_run 'welkor-sample C:\WELKOR\SAMPLE v500 && mkdir C:\WELKOR\REPORTS && welkor5 -G1 -D30 -N -AC:\WELKOR\SAMPLE -SC:\WELKOR\REPORTS >NUL') \
  || fail "the first run from the PATH: $said"
[ -s "$drive/WELKOR/REPORTS/F0000001.TXT" ] && [ -s "$drive/WELKOR/REPORTS/N0000001.TXT" ] \
  || fail "the first run wrote no reports: $said"
[[ $said == *"welkor-sample: the v500 sample is in C:\\WELKOR\\SAMPLE"* ]] || fail "welkor-sample said: $said"

# /? sends a Windows sysop to the guide, which is installed with CR LF line
# ends, not to man.
said=$(cmd_run 'welkor5 /?') || fail "welkor5 /? ended with $?: $said"
[[ $said == *"More: welkor-windows.txt"* && $said != *"man welkor"* ]] || fail "welkor5 /? said: $said"
# ... in Windows's words, with every exit code.
[[ $said == *"welkor5 /? | --help | --version"* && $said == *"ERRORLEVEL"* && $said != *"standard error"* \
  && $said == *"99 when the run is refused"* && $said == *"129"* && $said == *"130 after Ctrl+C"* ]] || fail "welkor5 /? said: $said"
# welkor-sample under its own name: help for /? and --help, and for no
# arguments (with 2), its version, a line when it has written the sample.
for ask in '/?' '--help'; do
  said=$(cmd_run "welkor-sample $ask") || fail "welkor-sample $ask ended with $?: $said"
  [[ $said == "Usage: welkor-sample DIRECTORY pre500|v500"*"Exit code:"* ]] || fail "welkor-sample $ask said: $said"
done
said=$(cmd_run 'welkor-sample')
code=$?
[[ $code = 2 && $said == "Usage: welkor-sample "* ]] || fail "welkor-sample without arguments: $code, $said"
said=$(cmd_run 'welkor-sample --version') || fail "welkor-sample --version ended with $?"
[ "$said" = "welkor-sample (Welkor) $(sed -n 's/^Welkor \([^ ]*\) on Windows.*/\1/p' "$guide" | tr -d '\r')" ] \
  || fail "welkor-sample --version said: $said"
for text in "$home"/*.txt; do
  [ "$(grep -c $'\r$' "$text")" = "$(wc -l <"$text")" ] || fail "$(basename "$text") has lines without CR LF"
done
[ ! -e "$home/README.md" ] || fail "the POSIX README is installed"

# The guide's .BAT file, from "@ECHO OFF" to the blank line after it.
sed -n '/^@ECHO OFF\r\?$/,/^\r\?$/p' "$guide" | sed '/^\r\?$/d; s/\r\?$/\r/' >"$drive/WELKOR/WELKOR.BAT"
grep -q 'welkor5 --strict -G1 -D7' "$drive/WELKOR/WELKOR.BAT" || fail "no .BAT file found in $guide"
wine "$home/bin/welkor-sample.exe" 'C:\ALLFIX' v500 >/dev/null || fail "welkor-sample C:\\ALLFIX"
rm -f "$drive"/WELKOR/REPORTS/*
said=$(cmd_run 'C:\WELKOR\WELKOR.BAT') || fail "the .BAT file after a clean run: ERRORLEVEL $?: $said"
[[ $said == *"reports ready in C:\\WELKOR\\REPORTS"* && $said != *failed* ]] || fail "the .BAT file said: $said"
[ -s "$drive/WELKOR/REPORTS/F0000001.TXT" ] || fail "the .BAT file wrote no report"
[ -s "$drive/WELKOR/SCREEN.TXT" ] && [ ! -s "$drive/WELKOR/ERRORS.TXT" ] || fail "SCREEN.TXT or ERRORS.TXT"
# SCREEN.TXT as TYPE shows it: the console's code page (here, without a
# console, the OEM code page: 437 in wine's English prefix), CR LF line
# ends, the screen's lines drawn.
codepage=$(wine reg query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v OEMCP </dev/null 2>/dev/null \
  | sed -n 's/.*REG_SZ *//p' | tr -dc '0-9')
! grep -qv $'\r$' "$drive/WELKOR/SCREEN.TXT" || fail "SCREEN.TXT has lines without CR LF"
screenText=$(iconv -f "CP${codepage:-437}" -t UTF-8 "$drive/WELKOR/SCREEN.TXT" | tr -d '\r')
[[ $screenText == *"┌"*"Done."* ]] || fail "SCREEN.TXT in code page $codepage reads: $screenText"
# A group that Allfix does not list: a remark, which --strict turns into a
# refusal; the reports of the clean run stay.
cp "$drive/WELKOR/REPORTS/F0000001.TXT" "$drive/WELKOR/clean.txt"
sed -i 's/ -G1 / -G77 /' "$drive/WELKOR/WELKOR.BAT"
said=$(cmd_run 'C:\WELKOR\WELKOR.BAT')
[ $? = 99 ] || fail "the .BAT file after a run with remarks: ERRORLEVEL not 99: $said"
[[ $said == *"refused the run; nothing posted"*"group 77 is not listed"*"--strict refused the run"* ]] \
  || fail "the .BAT file after remarks said: $said"
cmp -s "$drive/WELKOR/REPORTS/F0000001.TXT" "$drive/WELKOR/clean.txt" || fail "a refused run replaced the report"
[ ! -e "$drive/WELKOR/REPORTS/F0000077.TXT" ] || fail "a refused run left F0000077.TXT"
rm "$drive/WELKOR/clean.txt"
# No statistics: refused with 99.
sed -i 's/ -G77 / -G1 /' "$drive/WELKOR/WELKOR.BAT"
find "$drive/ALLFIX" -iname STATFILE.IDX -delete  # the sample spells some names in lower case
said=$(cmd_run 'C:\WELKOR\WELKOR.BAT')
[ $? = 99 ] || fail "the .BAT file after a refused run: ERRORLEVEL not 99: $said"
[[ $said == *"refused the run; nothing posted"*"STATFILE.IDX not found"* ]] || fail "the .BAT file after a refusal said: $said"
wine "$home/bin/welkor-sample.exe" 'C:\ALLFIX' v500 >/dev/null || fail "welkor-sample C:\\ALLFIX"

# A path that the code page cannot hold whole, in ERRORS.TXT: every
# character it has, CR LF.
printf '@welkor5 -G1 -D7 "-AC:\\ALLFIX" "-SC:\\Fidø Müll\\Reports" 2> C:\\WELKOR\\ERRORS.TXT\r\n' \
  | iconv -f UTF-8 -t "CP${codepage:-437}//TRANSLIT" >"$drive/WELKOR/NONASCII.BAT"
cmd_run 'C:\WELKOR\NONASCII.BAT' >/dev/null
errorsText=$(iconv -f "CP${codepage:-437}" -t UTF-8 "$drive/WELKOR/ERRORS.TXT" | tr -d '\r')
[[ $errorsText == *"Müll"* ]] && ! grep -qv $'\r$' "$drive/WELKOR/ERRORS.TXT" \
  || fail "ERRORS.TXT of a run with a non-ASCII path: $errorsText"
rm "$drive/WELKOR/NONASCII.BAT"

# The posting: its line in the .BAT file given a poster that succeeds, and
# one that fails.
cp "$drive/WELKOR/WELKOR.BAT" "$drive/WELKOR/guide.bat"
grep -q '^REM POSTER ' "$drive/WELKOR/WELKOR.BAT" || fail "no poster's line in the .BAT file"
sed -i 's/^REM POSTER .*/CMD \/C EXIT 0\r/' "$drive/WELKOR/WELKOR.BAT"
said=$(cmd_run 'C:\WELKOR\WELKOR.BAT') || fail "the .BAT file after a posting: ERRORLEVEL $?: $said"
sed -i 's/^CMD \/C EXIT 0/CMD \/C EXIT 3/' "$drive/WELKOR/WELKOR.BAT"
said=$(cmd_run 'C:\WELKOR\WELKOR.BAT')
[ $? = 1 ] || fail "the .BAT file after a failed posting: ERRORLEVEL not 1: $said"
[[ $said == *"posting F0000001.TXT failed"* ]] || fail "the .BAT file after a failed posting said: $said"
cp "$drive/WELKOR/guide.bat" "$drive/WELKOR/WELKOR.BAT"
# Ended from outside: welkor5 is a stand-in that ends with 129 or 130.
# (ENDED.BAT hands over to WELKOR.BAT without CALL: wine's cmd gives 1
# after a CALLed file's EXIT /B.)
mkdir -p "$drive/STANDIN"
cp "$standIn" "$drive/STANDIN/welkor5.exe"
for ended in 129:"closed window, a logoff or a shutdown" 130:"stopped by Ctrl+C or Ctrl+Break"; do
  printf '@SET PATH=C:\\STANDIN;%%PATH%%\r\n@SET STAND_IN_EXIT=%s\r\n@C:\\WELKOR\\WELKOR.BAT\r\n' \
    "${ended%%:*}" >"$drive/WELKOR/ENDED.BAT"
  said=$(cmd_run 'C:\WELKOR\ENDED.BAT')
  code=$?
  [ $code = "${ended%%:*}" ] || fail "the .BAT file after ${ended%%:*}: ERRORLEVEL $code: $said"
  [[ $said == *"${ended#*:}; nothing posted"* && $said != *"refused"* ]] || fail "the .BAT file after ${ended%%:*} said: $said"
done
# Not on the PATH: cmd's code 9009 (seen here modulo 256: wine hands the
# exit code to Linux, which keeps 8 bits) and cmd's own message.
printf '@SET PATH=C:\\windows\\system32;C:\\windows\r\n@C:\\WELKOR\\WELKOR.BAT\r\n' >"$drive/WELKOR/ENDED.BAT"
said=$(cmd_run 'C:\WELKOR\ENDED.BAT')
code=$?
[ $code = $((9009 % 256)) ] || fail "the .BAT file without welkor5 on the PATH: ERRORLEVEL $code: $said"
[[ $said == *"not found; nothing posted. cmd said:"*"welkor5 --strict"*"on the PATH"* ]] \
  || fail "the .BAT file without welkor5 on the PATH said: $said"
rm -r "$drive/STANDIN" "$drive/WELKOR/ENDED.BAT" "$drive/WELKOR/guide.bat"

# The schtasks line. Wine's schtasks makes tasks only from XML (/xml) and
# runs none, so the line is given, as cmd splits it, to a stand-in that
# prints its arguments, and each is checked against Windows's own options.
line=$(grep -a '^schtasks /create' "$guide" | tr -d '\r')
[ -n "$line" ] || fail "no schtasks line in $guide"
printf '@ECHO OFF\r\n:NEXT\r\nIF "%%~1"=="" GOTO :EOF\r\nECHO [%%~1]\r\nSHIFT\r\nGOTO NEXT\r\n' >"$drive/WELKOR/schtasks.bat"
printf '@ECHO OFF\r\n%s\r\n' "$line" >"$drive/WELKOR/TASK.BAT"  # as typed: wine would escape its quotes
words=$(cd "$drive/WELKOR" && wine cmd /c 'C:\WELKOR\TASK.BAT' | tr -d '\r' | tr '\n' ' ')
expected='[/create] [/tn] [Welkor nightly] [/tr] [C:\WELKOR\WELKOR.BAT] [/sc] [daily] [/st] [06:30] [/ru] [SYSTEM] '
[ "$words" = "$expected" ] || fail "cmd splits the schtasks line into $words"
rm "$drive/WELKOR/schtasks.bat" "$drive/WELKOR/TASK.BAT"

# Uninstall as the guide says, waiting for it (the uninstaller itself may
# stay: wine cannot move a program that runs, as Windows does).
printf '@%s\r\n' "$(grep -a 'start "" /wait .*Uninstall.exe' "$guide" | sed 's/^ *//' | tr -d '\r')" >"$drive/UNINST.BAT"
grep -q '_?=' "$drive/UNINST.BAT" || fail "no uninstall line in $guide"
cmd_run 'C:\UNINST.BAT' >/dev/null || fail "the silent uninstall ended with $?"
rm "$drive/UNINST.BAT"
left=$(cd "$home" 2>/dev/null && find . -mindepth 1 ! -name Uninstall.exe | tr '\n' ' ')
[ -z "$left" ] || fail "left after the uninstall: $left"
rm -rf "$home"
! system_path | grep -qi 'Welkor' || fail "the PATH keeps Welkor's folder: $(system_path)"
! wine reg query "$uninstallKey" /reg:64 >/dev/null 2>&1 || fail "the uninstall key stays"
! wine reg query 'HKLM\Software\Welkor developers' /reg:64 >/dev/null 2>&1 || fail "the vendor's key stays"
[ ! -e "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Welkor" ] || fail "the Start menu entry stays"
rm -rf "$drive/WELKOR" "$drive/ALLFIX"
echo "installed, ran from the PATH and the guide's .BAT file, uninstalled"
