#!/usr/bin/env bash
# The posting script of the README, run as it stands there (its /home/fido
# paths moved into a temporary directory) with crashmail's crashwrite: a
# clean run posts one message per report whose text is the report (CR LF
# turned into CR, code page 437 kept); a run that --strict refuses, or that
# ends with an error, posts nothing and says why on standard error. The
# manual page shows the same script.
#
#   posting_test.sh README MAN_PAGE WELKOR5 MAKE_SAMPLE
#
# Exit 77 (skipped) when crashwrite or perl is not installed.
set -u

readme=$1
page=$2
welkor5=$3
make_sample=$4
. "$(dirname "$0")/../testing/helpers.sh"

command -v crashwrite >/dev/null 2>&1 || skip "crashwrite not installed (Debian: crashmail)"
command -v perl >/dev/null 2>&1 || skip "perl not installed (it reads the packets)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The README's script: the sh block that starts with "#!/bin/sh".
awk '/^```sh$/ { block = 1; first = 1; next }
     /^```$/ { if (taken) exit; block = 0; next }
     block && first { first = 0; if ($0 != "#!/bin/sh") block = 0 }
     block { print; taken = 1 }' "$readme" >"$work/readme-script"
grep -q crashwrite "$work/readme-script" || fail "no posting script with crashwrite in $readme"

# The manual page shows the same lines (set as the reader sees them).
if command -v man >/dev/null 2>&1; then
  LC_ALL=C MANWIDTH=200 man -l "$page" 2>/dev/null |
    awk '/^ *#!\/bin\/sh$/ { match($0, /^ */); indent = RLENGTH; block = 1 }
         block && /^$/ { exit }
         block { print substr($0, indent + 1) }' >"$work/man-script"
  diff -u "$work/readme-script" "$work/man-script" >&2 || fail "the manual page's posting script differs from the README's"
else
  echo "man not installed: the manual page's copy is not compared"
fi

mkdir "$work/bin" "$work/stats" "$work/outpkt"
ln -s "$(readlink -f "$welkor5")" "$work/bin/welkor5"
sed "s|/home/fido|$work|g" "$work/readme-script" >"$work/post-files"
chmod +x "$work/post-files"

"$make_sample" "$work/allfix" v500 >/dev/null || fail "make_sample v500"
"$make_sample" "$work/allfix-pre500" pre500 >/dev/null || fail "make_sample pre500"

# Runs the script as cron would, with AF and a PATH that finds welkor5.
post() {
  (cd "$work" && env AF="$1" PATH="$work/bin:$PATH" ./post-files </dev/null >"$work/out" 2>"$work/err")
}
packets() { find "$work/outpkt" -type f | wc -l; }

# Runs that must post nothing: the directory of the other generation of
# Allfix and one without its statistics (both end with an error), and
# misconfigured or damaged ones that --strict refuses: no area list, no
# group list, an area list of the other generation, a STATFILE.FIX cut
# short and a NODEFILE.FIX cut inside a record.
cp -r "$work/allfix" "$work/allfix-nostat"
rm "$work"/allfix-nostat/[Ss][Tt][Aa][Tt][Ff][Ii][Ll][Ee].[Ii][Dd][Xx]
cp -r "$work/allfix" "$work/allfix-noareas"
rm "$work"/allfix-noareas/[Ff][Aa][Rr][Ee][Aa][Ss].[Ii][Dd][Xx]
cp -r "$work/allfix" "$work/allfix-nogroups"
rm "$work"/allfix-nogroups/[Gg][Rr][Pp][Ff][Ii][Ll][Ee].[Ii][Dd][Xx]
cp -r "$work/allfix" "$work/allfix-mixed"
rm "$work"/allfix-mixed/[Ff][Aa][Rr][Ee][Aa][Ss].[Ii][Dd][Xx]
cp "$work"/allfix-pre500/[Ff][Aa][Rr][Ee][Aa][Ss].[Ii][Dd][Xx] "$work/allfix-mixed/FAREAS.IDX"
cp -r "$work/allfix" "$work/allfix-cut"
truncate -s 1000 "$work"/allfix-cut/[Ss][Tt][Aa][Tt][Ff][Ii][Ll][Ee].[Ff][Ii][Xx]
cp -r "$work/allfix" "$work/allfix-nodecut"
truncate -s -100 "$work"/allfix-nodecut/[Nn][Oo][Dd][Ee][Ff][Ii][Ll][Ee].[Ff][Ii][Xx]
for allfix in allfix-pre500 allfix-nostat allfix-noareas allfix-nogroups allfix-mixed allfix-cut allfix-nodecut; do
  post "$work/$allfix"
  code=$?
  [ $code -ne 0 ] || fail "$allfix: the script ended with 0"
  [ "$(packets)" -eq 0 ] || fail "$allfix: a packet was written"
  grep -q 'nothing posted' "$work/err" && grep -q '^welkor5: ' "$work/err" \
    || { cat "$work/err"; fail "$allfix: standard error does not say why nothing was posted"; }
done

# The clean run: exit 0, silent, a packet for each report with the report
# as its text.
post "$work/allfix"
code=$?
[ $code -eq 0 ] && [ ! -s "$work/err" ] && [ ! -s "$work/out" ] \
  || { cat "$work/out" "$work/err"; fail "the clean run: exit $code, output above"; }
[ "$(packets)" -eq 2 ] || fail "the clean run wrote $(packets) packets"
grep -q Totally "$work/stats/F0000001.TXT" || fail "no report with totals"

# The message in a packet (FTS-0001): a 58-byte header, then the packed
# message (type 2, 12 bytes of addresses and flags, then the date, the
# recipient, the sender and the subject, each ending in NUL) and its text up
# to a NUL. The text: the AREA line, the kludge lines (starting with ^A),
# the report, then the tear line and the origin.
message_text() {
  perl -e '
    binmode STDIN; binmode STDOUT; local $/; my $p = <STDIN>;
    die "no message\n" unless substr($p, 58, 2) eq "\x02\x00";
    my @parts = split /\x00/, substr($p, 58 + 14), 6;
    my $text = $parts[4];
    $text =~ s/\AAREA:FILESTATS\r// or die "no AREA line\n";
    $text =~ s/\A(\x01[^\r]*\r)*//;
    $text =~ s/--- [^\r]*\r \* Origin: [^\r]*\r\z// or die "no tear line and origin at the end\n";
    print $text;
  ' <"$1"
}
posted=0
for report in F0000001.TXT N0000001.TXT; do
  perl -pe 'binmode STDIN; binmode STDOUT; s/\r\n/\r/g' <"$work/stats/$report" >"$work/expected"
  for packet in $(find "$work/outpkt" -type f); do
    message_text "$packet" >"$work/posted" || fail "the packet $packet cannot be read"
    cmp -s "$work/expected" "$work/posted" && posted=$((posted + 1))
  done
done
[ $posted -eq 2 ] || fail "the packets' texts are not the two reports with CR line ends"
LC_ALL=C grep -q $'\xc4' "$work/posted" || fail "no code page 437 line drawing in the posted text"
if grep -qa 'CHRS' $(find "$work/outpkt" -type f); then
  fail "a packet has a CHRS kludge, which the README says is not added"
fi

# A period without a file: no node report, so the older one of the clean run
# stays beside a file report of no files; --strict refuses that run and
# nothing more is posted.
cp -r "$work/allfix" "$work/allfix-nofiles"
: >"$(find "$work/allfix-nofiles" -maxdepth 1 -iname statfile.idx)"
: >"$(find "$work/allfix-nofiles" -maxdepth 1 -iname statfile.fix)"
older=$(cat "$work/stats/N0000001.TXT" "$work/stats/F0000001.TXT" | cksum)
post "$work/allfix-nofiles"
code=$?
[ $code -ne 0 ] || fail "the run that leaves an older node report: the script ended with 0"
[ "$(packets)" -eq 2 ] || fail "the run that leaves an older node report posted"
grep -q '^welkor5: no file was kept, so N0000001.TXT was not written; the older N0000001.TXT of ' "$work/err" \
  && grep -q 'nothing posted' "$work/err" || { cat "$work/err"; fail "standard error does not name the older node report"; }
[ "$(cat "$work/stats/N0000001.TXT" "$work/stats/F0000001.TXT" | cksum)" = "$older" ] \
  || fail "the refused run changed the reports"
exit 0
