#!/usr/bin/env bash
# Runs marigold-check (a native program, or a Windows .exe under Wine) on a settings file with
# each kind of problem: one diagnostic per problem line in FILE:LINE form with --lines, exit 1;
# the default report names the file once and the problems by line; --json parses; --lang ja
# speaks Japanese; what cannot be read (missing, a folder, beyond the plug-in's limits, no settings
# file beside a checker started without one) exits 2 with the reason; --help, --version and a
# wrong option answer as a command line does; --history lists the versions kept and --restore N
# puts one back byte for byte only after a yes, keeping the current content first.
set -u
checker=$1
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if [[ $checker == *.exe ]]; then
  run() { "$here/cmake/wine-run.sh" "$checker" "$@"; }
  drive=${WINEPREFIX:-$here/build/wineprefix}/drive_c
  "$here/cmake/wine-prefix.sh" >/dev/null 2>&1
  folder=$drive/MgCheckTool
  file='C:\MgCheckTool\Marigolds_Setting.txt'
else
  run() { MARIGOLD_DRIVE_ROOT=$work "$checker" "$@"; }
  folder=$work/C/MgCheckTool
  file=$folder/Marigolds_Setting.txt
fi
rm -rf "$folder"
mkdir -p "$folder/docs"
printf 'notes\r\n' >"$folder/notes.txt"
# Lines 1-5 are ordinary; each later line has one problem.
printf '%s\r\n' 'Notes	C:\MgCheckTool\notes.txt /l 3' 'C:\MgCheckTool\docs' '-' \
  'Group' '	C:\MgCheckTool\notes.txt' \
  'Gone	C:\MgCheckTool\gone.txt' 'relative\todo.txt' 'C:/MgCheckTool/notes.txt' \
  'a	b	c' '' 'Head' '			deep' 'Again	C:\MgCheckTool\docs' >"$folder/Marigolds_Setting.txt"
problem_lines="6 7 8 9 10 11 12 13"

log=$work/out.txt
run --lines --lang en "$file" >"$log" 2>&1
status=$?
[ "$status" -eq 1 ] || fail "exit status $status, expected 1"
for line in $problem_lines; do
  count=$(grep -cF "$file:$line: " "$log")
  [ "$count" -eq 1 ] || fail "line $line has $count diagnostics, expected 1"
done
lines=$(grep -cE '^.*:[0-9]+: (warning|note): ' "$log")
[ "$lines" -eq 8 ] || fail "$lines diagnostics with a line, expected 8"
grep -q '^  Folder docs #2$' "$log" || fail "the tree shows the folder entry"
grep -q '^  Gone #6 grayed$' "$log" || fail "the tree shows the missing entry grayed"

run --lang ja "$file" >"$work/people.txt" 2>&1
[ "$(grep -cF "$file" "$work/people.txt")" -eq 1 ] || fail "the report names the file once"
grep -E '^[0-9]+ 行目 (警告|注記): ' "$work/people.txt" | sed 's/ .*//' | sort -nc ||
  fail "the report gives the problems in line order"

run --json --lang en "$file" >"$work/out.json" 2>"$work/out.err"
python3 -m json.tool "$work/out.json" >/dev/null || fail "--json does not parse"
python3 - "$work/out.json" <<'PY' || fail "--json holds the tree and the diagnostics"
import json, sys
report = json.load(open(sys.argv[1], encoding="utf-8"))
assert report["exit"] == 1
assert sorted(d["line"] for d in report["diagnostics"] if d["line"]) == [6, 7, 8, 9, 10, 11, 12, 13]
assert report["tree"][0] == {"caption": "Notes", "id": 1, "line": 1, "state": "enabled"}
assert next(d for d in report["diagnostics"] if d["line"] == 11)["because"] == 12
PY

for lang in "--lang ja" "--lang=ja"; do
  run --lines $lang "$file" >"$work/ja.txt" 2>&1
  grep -q "この行は無視され" "$work/ja.txt" || fail "$lang speaks Japanese"
  grep -q '^  Gone #6 灰色$' "$work/ja.txt" || fail "$lang marks the tree in Japanese"
done

for help in --help -h; do
  run --lang ja "$help" >"$work/help.txt" 2>&1
  status=$?
  [ "$status" -eq 0 ] || fail "$help exits with $status, expected 0"
  grep -q "^使い方: marigold-check" "$work/help.txt" || fail "$help --lang ja is Japanese"
done
run --lang en --help >"$work/help.txt" 2>&1
grep -q "^usage: marigold-check" "$work/help.txt" || fail "--help --lang en is English"
run --version >"$work/version.txt" 2>&1
status=$?
grep -qE '^marigold-check [0-9]+\.[0-9]+\.[0-9]+\s*$' "$work/version.txt" && [ "$status" -eq 0 ] ||
  fail "--version prints the version number and exits with 0"
run --lang en --bogus >"$work/bogus.txt" 2>&1
status=$?
[ "$status" -eq 2 ] && grep -q "unknown option --bogus" "$work/bogus.txt" ||
  fail "an unknown option exits with 2 and names it"

if [[ $checker != *.exe ]]; then
  # A Linux file outside the drive root is read as well; the paths inside it still map.
  printf 'Outside\tC:\\MgCheckTool\\notes.txt\r\n' >"$work/outside.txt"
  run --lang en "$work/outside.txt" >"$work/outside.log" 2>&1
  grep -q '^  Outside #1$' "$work/outside.log" || fail "a file outside the drive root is checked"
fi

# What cannot be read exits 2 with the reason: the system's, or the plug-in's reader's limits.
if [[ $checker == *.exe ]]; then in='C:\MgCheckTool\'; else in=$folder/; fi
long=$(printf 'a%.0s' {1..260})
while IFS='|' read -r what name reason; do
  run --lang en "$in$name" >"$work/unreadable.txt" 2>&1
  status=$?
  [ "$status" -eq 2 ] || fail "$what exits with $status, expected 2"
  grep -q "$reason" "$work/unreadable.txt" || fail "$what names the reason"
done <<EOF
a missing file|none.txt|cannot read the file: .
a folder|docs|docs is a folder, not a file: drop the settings file itself
a path of 260 characters|$long|cannot read the file: .*260 characters
EOF

# Started without a FILE where no editor is (a double-click in the unpacked zip): it says how to
# give it the settings file instead of naming a path that does not exist.
bare=$folder/bare
mkdir -p "$bare"
cp "$checker" "$bare/"
for lang in en ja; do
  (cd "$bare" && checker=$bare/$(basename "$checker") && run --lang $lang) >"$work/bare.txt" 2>&1
  status=$?
  [ "$status" -eq 2 ] || fail "no FILE nor settings file ($lang) exits with $status, expected 2"
  grep -qE 'drop the settings file on marigold-check|設定ファイルを marigold-check.exe のアイコン' \
    "$work/bare.txt" || fail "no FILE nor settings file ($lang): says to drop the file on it"
done

# Versions: one placed as a person would find it, then restored, declined and undone.
vfile=${in}History.txt
printf 'kept\r\nsame\r\n' >"$folder/History.txt"
run --lang en --history "$vfile" >"$work/history.txt" 2>&1
status=$?
vfolder=$(grep -o '[A-Za-z]:\\.*\\versions\\.*[^[:space:]]' "$work/history.txt" | tr -d '\r')
[ "$status" -eq 0 ] && [ -n "$vfolder" ] || fail "--history without versions names the folder"
if [[ $checker == *.exe ]]; then
  vnative=$drive/$(printf '%s' "${vfolder:3}" | tr '\\' '/')
else
  vnative=$work/${vfolder:0:1}/$(printf '%s' "${vfolder:3}" | tr '\\' '/')
fi
rm -rf "$vnative"
mkdir -p "$vnative"
printf 'old\r\nsame\r\nmore\r\n' >"$vnative/2026-12-13 22.41.07 登録前.txt"
printf 'older\r\n' >"$vnative/2026-12-12 08.00.00 外部の変更.txt"
run --lang en --history "$vfile" >"$work/history.txt" 2>&1
grep -qE '^ +1  2026-12-13 22\.41\.07  before a registration  −1 \+2' "$work/history.txt" &&
  grep -qE '^ +2  2026-12-12 08\.00\.00  changed outside the plug-in  −2 \+1' "$work/history.txt" ||
  fail "--history lists the versions newest first with why and lines"
run --lang ja --history "$vfile" >"$work/history.txt" 2>&1
grep -qE '^ +1  2026-12-13 22\.41\.07  登録前  −1 \+2' "$work/history.txt" ||
  fail "--history --lang ja speaks Japanese"
while IFS='|' read -r what answer; do
  printf "$answer" | run --lang en --restore 1 "$vfile" >"$work/restore.txt" 2>&1
  status=$?
  [ "$status" -eq 1 ] || fail "--restore answered $what exits $status, expected 1"
done <<EOF
with nothing|
with no|n\n
with a word|sure\n
EOF
cmp -s "$folder/History.txt" <(printf 'kept\r\nsame\r\n') || fail "a declined restore changed the file"
# Wine's runner gives the program no input: there a yes is --yes.
if [[ $checker == *.exe ]]; then yes=--yes; else yes=; fi
printf 'y\n' | run --lang en --restore 1 $yes "$vfile" >"$work/restore.txt" 2>&1
status=$?
[ "$status" -eq 0 ] && cmp -s "$folder/History.txt" <(printf 'old\r\nsame\r\nmore\r\n') ||
  fail "--restore 1 answered y puts the version back byte for byte"
run --lang en --restore 1 --yes "$vfile" >"$work/restore.txt" 2>&1
cmp -s "$folder/History.txt" <(printf 'kept\r\nsame\r\n') || fail "--restore 1 --yes undoes a restore"
run --lang en --restore 9 "$vfile" >"$work/restore.txt" 2>&1
status=$?
[ "$status" -eq 2 ] && grep -q 'lists (1 to 4), not 9' "$work/restore.txt" ||
  fail "--restore of a number not listed exits 2 and names the range"

if [ "$failures" -ne 0 ]; then
  echo "--- report:"
  cat "$log"
  exit 1
fi
echo "marigold-check: every check passed"
