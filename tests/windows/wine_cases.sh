#!/usr/bin/env bash
# End-to-end cases of the Windows build, run under wine: the report file
# with CR LF line ends, every status message with its exit status, the
# refusal to write over the input, the console when there is none, and the
# report on the console of a pseudo-terminal.
#
#   tests/windows/wine_cases.sh PLOR.EXE BUILD-DIR
#
# The wine prefix is made in BUILD-DIR/wineprefix on first use.
set -u
exe=$(realpath "$1")
build=$(realpath "$2")
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
export WINEDEBUG=-all WINEPREFIX="$build/wineprefix"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

pass() { passed=$((passed + 1)); }
fail() {
  failed=$((failed + 1))
  echo "FAIL: $*"
}

# Runs plor.exe in $work in a session of its own (no console), stdout to
# $work/stdout; leaves the exit status in $status.
run() {
  (cd "$work" && setsid wine "$exe" "$@" < /dev/null > "$work/stdout" 2> "$work/stderr")
  status=$?
}

# Text with each line end turned into CR LF, as Windows writes text files.
crlf() { printf '%s' "${1//$'\n'/$'\r\n'}"; }

expect() { # name, expected stdout (LF line ends), expected status
  local name=$1 want_status=$3
  crlf "$2" > "$work/wanted"
  if cmp -s "$work/wanted" "$work/stdout" && [ "$status" = "$want_status" ]; then
    pass
  else
    fail "$name: status $status (wanted $want_status), standard output:"
    cat -A "$work/stdout"
  fi
}

usage=$'\nusage:\n    plor input-filename [output-filename]\n\n   if output-filename is omitted display appears \n   on the screen.\n\n'
normal_end=$'\n\nzelk:  normal termination.\n'
no_console=$'\nUnable to open console for output!\n\nzelk:  abnormal termination.\n'
# Sets $message to the failure message about what and whose name.
failure() { printf -v message '\nUnable to %s, "%s"!\n\nzelk:  abnormal termination.\n' "$1" "$2"; }

reset_texts() {
  cp "$source_dir/tests/data/now.txt" "$work/now.txt"
  cp "$source_dir/examples/pangram.txt" "$work/pangram.txt"
  cp "$source_dir/tests/data/empty.txt" "$work/empty.txt"
}

# A fresh prefix takes some seconds to set up; do it before the first case.
wine "$exe" < /dev/null > /dev/null 2>&1
reset_texts

case_reports_to_files() {
  local text golden
  for text in pangram now empty; do
    golden="$source_dir/tests/golden/$text.report"
    printf 'an older, longer report %.0s' {1..100} > "$work/out.txt"
    run "$text.txt" out.txt
    expect "report of $text.txt" "$normal_end" 0
    if cmp -s <(sed 's/$/\r/' "$golden") "$work/out.txt"; then pass; else fail "report of $text.txt differs from $golden with CR LF"; fi
  done
}

case_usage() {
  run
  expect "no argument" "$usage" 2
}

case_missing_input() {
  run absent.txt out2.txt
  failure 'open input file' absent.txt
  expect "missing input" "$message" 1
  if [ ! -e "$work/out2.txt" ]; then pass; else fail "missing input created the output file"; fi
}

case_output_in_missing_folder() {
  run now.txt 'nofolder\out.txt'
  failure 'open output file' 'nofolder\out.txt'
  expect "output in a missing folder" "$message" 1
}

case_same_file_is_refused() {
  mkdir -p "$work/sub"
  ln -f "$work/now.txt" "$work/hard.txt"
  ln -sf now.txt "$work/soft.txt"
  local name
  for name in now.txt 'sub\..\now.txt' 'NOW.TXT' hard.txt soft.txt; do
    run now.txt "$name"
    failure 'open output file' "$name"
    expect "output $name is the input" "$message" 1
  done
  if cmp -s "$source_dir/tests/data/now.txt" "$work/now.txt"; then pass; else fail "the input was changed"; fi
}

case_full_disk() {
  run now.txt /dev/full
  failure 'write output file' /dev/full
  expect "full disk" "$message" 1
}

case_no_console() {
  run now.txt
  expect "no console" "$no_console" 1
  run now.txt a.txt b.txt
  expect "three arguments, no console" "$no_console" 1
  if [ ! -e "$work/a.txt" ] && [ ! -e "$work/b.txt" ]; then pass; else fail "three arguments created a file"; fi
}

# wine draws the console with cursor controls and drops the spaces that end
# a line; compare what is left with the golden report likewise trimmed.
case_console_report() {
  (cd "$work" && setsid script -q -e -c "wine '$exe' pangram.txt > status.txt" /dev/null \
    < /dev/null > "$work/console.raw" 2>&1)
  status=$?
  local shown wanted
  shown=$(sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' -e 's/\r//g' -e 's/ *$//' "$work/console.raw")
  wanted=$(sed -e 's/ *$//' "$source_dir/tests/golden/pangram.report")
  if [ "$status" = 0 ] && [ "$shown" = "$wanted" ]; then pass; else
    fail "console report (status $status):"
    cat -A "$work/console.raw"
  fi
  crlf "$normal_end" > "$work/wanted"
  if cmp -s "$work/wanted" "$work/status.txt"; then pass; else fail "console run's standard output"; fi
}

for test_case in case_reports_to_files case_usage case_missing_input case_output_in_missing_folder \
  case_same_file_is_refused case_full_disk case_no_console case_console_report; do
  reset_texts
  "$test_case"
done

echo "wine: $passed passed, $failed failed"
[ "$failed" = 0 ]
