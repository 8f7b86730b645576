#!/usr/bin/env bash
# End-to-end cases of the Windows build, run under wine: the report file
# with CR LF line ends, every status message with its exit status, the
# options, standard input and output, devices, the refusal to write over the
# input (also when it is handed over as a standard stream), the console when there is none, the report on the console of a
# pseudo-terminal, recordings and gradings the same as the Linux build's,
# the outputs compared with each other by identity, and an output through a
# link that keeps the link.
#
#   tests/windows/wine_cases.sh PLOR.EXE BUILD-DIR LINUX-PLOR
#
# The wine prefix is made in BUILD-DIR/wineprefix on first use.
set -u
exe=$(realpath "$1")
build=$(realpath "$2")
linux_plor=$(realpath "$3")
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
# After an option error: the short usage line and the pointer to --help.
short_usage=$'Usage: plor [OPTION]... INPUT [OUTPUT]\nTry \'plor --help\' for the options.\n'
normal_end=$'\n\nzelk:  normal termination.\n'
no_console=$'\nUnable to open console for output!\nplor has no terminal to show it on: name an output file, or - for standard output.\n\nzelk:  abnormal termination.\n'
# The reasons a refusal gives, on a line of their own.
no_such_file='There is no such file or folder.'
an_input='It is also an input of this run, and an output never overwrites what the run reads.'
output_is_an_input='Standard output writes to an input of this run.'
another_output='It is the same file as another output of this run.'
# Sets $message to the failure message about what and whose name, and why.
failure() { printf -v message '\nUnable to %s, "%s"!\n%s\nzelk:  abnormal termination.\n' "$1" "$2" "${3:+$3$'\n'}"; }

reset_texts() {
  cp "$source_dir/tests/data/now.txt" "$work/now.txt"
  cp "$source_dir/examples/practice.txt" "$work/practice.txt"
  cp "$source_dir/tests/data/practice-copy.txt" "$work/copy.txt"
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
  failure 'open input file' absent.txt "$no_such_file"
  expect "missing input" "$message" 1
  if [ ! -e "$work/out2.txt" ]; then pass; else fail "missing input created the output file"; fi
}

case_output_in_missing_folder() {
  run now.txt 'nofolder\out.txt'
  failure 'open output file' 'nofolder\out.txt' "$no_such_file"
  expect "output in a missing folder" "$message" 1
}

case_same_file_is_refused() {
  mkdir -p "$work/sub"
  ln -f "$work/now.txt" "$work/hard.txt"
  ln -sf now.txt "$work/soft.txt"
  local name
  for name in now.txt 'sub\..\now.txt' 'NOW.TXT' hard.txt soft.txt; do
    run now.txt "$name"
    failure 'open output file' "$name" "$an_input"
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

# Runs plor.exe as run does, with standard input from $work/stdin.
run_with_input() {
  (cd "$work" && setsid wine "$exe" "$@" < "$work/stdin" > "$work/stdout" 2> "$work/stderr")
  status=$?
}

same_as_file() { # name, expected file (LF line ends), actual file
  if cmp -s <(sed 's/$/\r/' "$2") "$3"; then pass; else fail "$1: $3 differs from $2 with CR LF"; fi
}

case_options() {
  run --help
  if [ "$status" = 0 ] && grep -q -- '--record=SPEED' "$work/stdout"; then pass; else fail "--help (status $status)"; fi
  run -V
  if [ "$status" = 0 ] && grep -q '^plor [0-9]' "$work/stdout"; then pass; else fail "-V (status $status)"; fi
  run --bogus now.txt
  expect "unknown option" "plor: unrecognized option '--bogus'"$'\n'"$short_usage" 2
  run --tone=800 now.txt out.txt
  expect "--tone without --record" "plor: '--tone' needs '--record' or '--decode'"$'\n'"$short_usage" 2
}

case_standard_streams() {
  cp "$work/pangram.txt" "$work/stdin"
  run_with_input - -
  same_as_file "report from standard input to standard output" "$source_dir/tests/golden/pangram.report" "$work/stdout"
  crlf "$normal_end" > "$work/wanted"
  if cmp -s "$work/wanted" "$work/stderr"; then pass; else fail "status of - - is not on standard error"; cat -A "$work/stderr"; fi
}

case_devices_are_not_the_input() {
  run NUL out.txt
  expect "NUL as input" "$normal_end" 0
  same_as_file "report of NUL" "$source_dir/tests/golden/empty.report" "$work/out.txt"
  run now.txt NUL
  expect "NUL as output" "$normal_end" 0
}

case_unsent_notes() {
  printf 'a(b\n=' > "$work/marks.txt"
  run -u marks.txt out.txt
  crlf $'marks.txt:1:2: "(" is not sent\nmarks.txt:2:1: "=" is not sent\n' > "$work/wanted"
  if [ "$status" = 0 ] && cmp -s "$work/wanted" "$work/stderr"; then pass; else fail "--unsent notes (status $status):"; cat -A "$work/stderr"; fi
}

# A file handed over as standard input or standard output shows no volume
# under wine, only its file identity: it is still known for the input. Runs
# "$@" (plor.exe and its arguments, with the redirections of the case) in
# $work, and wants it refused, the message about $shown on $stream, and
# practice.txt untouched.
refused() { # name, shown name, stream with the message, why, shell command
  local name=$1 shown=$2 stream=$3
  (cd "$work" && setsid bash -c "$5" bash "$exe" 2> "$work/stderr")
  status=$?
  failure 'open output file' "$shown" "$4"
  crlf "$message" > "$work/wanted"
  if [ "$status" = 1 ] && cmp -s "$work/wanted" "$work/$stream"; then pass; else
    fail "$name: status $status (wanted 1), $stream:"
    cat -A "$work/$stream"
  fi
  if cmp -s "$source_dir/examples/practice.txt" "$work/practice.txt"; then pass; else
    fail "$name: practice.txt was changed"
    reset_texts
  fi
}

case_standard_streams_that_are_the_input() {
  refused "report over the text on standard input" practice.txt stdout "$an_input" \
    'wine "$1" - practice.txt < practice.txt > stdout'
  refused "recording onto standard output opened on the text" - stderr "$output_is_an_input" \
    'wine "$1" --record=5 practice.txt - < /dev/null 1<> practice.txt'
  refused "grading over the copy on standard input" practice.txt stdout "$an_input" \
    'wine "$1" --grade=- copy.txt practice.txt < practice.txt > stdout'
  refused "report appended to its text" - stderr "$output_is_an_input" \
    'wine "$1" practice.txt - < /dev/null >> practice.txt'
  refused "report to the name of standard output, which is the text" practice.txt stderr "$output_is_an_input" \
    'wine "$1" practice.txt practice.txt < /dev/null >> practice.txt'
}

# The same command makes the same bytes on both systems.
case_recording_is_the_linux_recording() {
  local speed
  for speed in 13 5/18 20/20; do
    (cd "$work" && "$linux_plor" --record=$speed --rise=4 --rate=11025 practice.txt linux.wav > /dev/null)
    run --record=$speed --rise=4 --rate=11025 practice.txt windows.wav
    if [ "$status" = 0 ] && cmp -s "$work/linux.wav" "$work/windows.wav"; then pass; else fail "recording at $speed differs from the Linux build's (status $status)"; fi
  done
  cp "$work/now.txt" "$work/stdin"
  run_with_input --record=13 - -
  (cd "$work" && "$linux_plor" --record=13 now.txt linux.wav > /dev/null)
  if [ "$status" = 0 ] && cmp -s "$work/linux.wav" "$work/stdout"; then pass; else fail "recording to standard output (status $status)"; fi
  run --record=13 now.txt now.txt
  failure 'open output file' now.txt "$an_input"
  expect "recording over its input" "$message" 1
}

# The band conditions draw from plor's own generator and use only basic
# floating-point operations: the same bytes on both systems, for every seed.
case_band_conditions_are_the_linux_recording() {
  local seed
  local conditions=(--record=13/18 --noise=3 --fading=5/60/random --qrm=-300/-8 --jitter=9 --word-space=2)
  for seed in 1 77; do
    (cd "$work" && "$linux_plor" "${conditions[@]}" --seed=$seed practice.txt linux.wav > /dev/null)
    run "${conditions[@]}" --seed=$seed practice.txt windows.wav
    if [ "$status" = 0 ] && cmp -s "$work/linux.wav" "$work/windows.wav"; then pass; else fail "band conditions at seed $seed differ from the Linux build's (status $status)"; fi
  done
}

# The Windows build records WAV only: another format is a mistake of the
# command line, and nothing is written.
case_recording_formats() {
  run -V
  if [ "$status" = 0 ] && grep -q 'Records WAV; built without FLAC (libFLAC), Ogg Vorbis (libvorbisenc), Opus (libopusenc), MP3 (LAME)\.' "$work/stdout"; then pass; else fail "-V does not tell the formats (status $status)"; fi
  run --record=13 now.txt out.mp3
  expect "MP3 on Windows" "plor: this plor was built without MP3, so it cannot record in it (see 'plor --version')"$'\n'"$short_usage" 2
  run --record=13 --format=flac now.txt out.wav
  expect "FLAC on Windows" "plor: this plor was built without FLAC, so it cannot record in it (see 'plor --version')"$'\n'"$short_usage" 2
  if [ ! -e "$work/out.mp3" ] && [ ! -e "$work/out.wav" ]; then pass; else fail "a refused format wrote a file"; fi
}

# The Windows build has no libsndfile: it decodes PCM WAV by plor's own
# reader, and refuses other audio with a clear message.
case_decoding() {
  (cd "$work" && "$linux_plor" --record=20 practice.txt practice.wav > /dev/null)
  run --decode practice.wav decoded.txt
  if [ "$status" = 0 ] && grep -q '^Decoded .* characters at 20.0 wpm, characters at 20.0 wpm, tone 750 Hz' "$work/stdout" &&
     (cd "$work" && "$linux_plor" --decode practice.wav - 2>/dev/null | cmp -s - <(tr -d '\r' < decoded.txt)); then
    pass
  else
    fail "decoding a WAV (status $status)"
  fi
  printf 'fLaC not audio that this build reads' > "$work/fake.flac"
  run --decode fake.flac decoded.txt
  printf -v message '\nUnable to decode input file, "%s"!\nThis plor was built without libsndfile: it decodes PCM WAV and key logs only.\n\nzelk:  abnormal termination.\n' fake.flac
  expect "audio other than WAV without libsndfile" "$message" 1
}

case_grading() {
  run --grade=copy.txt practice.txt grade.txt
  expect "grading" "$normal_end" 0
  same_as_file "grading report" "$source_dir/tests/golden/practice.grade" "$work/grade.txt"
  run --grade=copy.txt practice.txt copy.txt
  failure 'open output file' copy.txt "$an_input"
  expect "grading over the copy" "$message" 1
}

# A composed exam and its quiz are the golden ones, line feeds and all, and
# the same bytes as the Linux build's at any length; a quiz over the text is
# refused.
case_composed_exam_is_the_linux_exam() {
  run --compose=7 exam.txt --quiz=quiz.txt
  if [ "$status" = 0 ] && cmp -s "$source_dir/tests/golden/compose-7.txt" "$work/exam.txt" &&
    cmp -s "$source_dir/tests/golden/compose-7.quiz" "$work/quiz.txt"; then pass; else
    fail "composed exam 7 differs from the golden one (status $status)"; fi
  (cd "$work" && "$linux_plor" --compose=2027 --speed=40 --minutes=60 linux.txt --quiz=linux.quiz > /dev/null)
  run --compose=2027 --speed=40 --minutes=60 windows.txt --quiz=windows.quiz
  if [ "$status" = 0 ] && cmp -s "$work/linux.txt" "$work/windows.txt" &&
    cmp -s "$work/linux.quiz" "$work/windows.quiz"; then pass; else
    fail "composed exam of an hour differs from the Linux build's (status $status)"; fi
  # The same name in other letters is the same name on Windows, refused as
  # the command line refuses one name twice.
  run --compose=7 exam.txt --quiz=EXAM.TXT
  expect "quiz over the text" "plor: QUIZ and OUTPUT cannot be the same file"$'\n'"$short_usage" 2
  # A text sheet works everywhere; this build has no cairo, and says so.
  run --compose=7 exam.txt --sheet=sheet.txt
  if [ "$status" = 0 ] && cmp -s "$source_dir/tests/golden/compose-7.sheet" "$work/sheet.txt"; then pass; else
    fail "composed sheet 7 differs from the golden one (status $status)"; fi
  run --compose=7 exam.txt --sheet=sheet.pdf
  if [ "$status" = 2 ] && grep -q 'built without cairo' "$work/stdout"; then pass; else
    fail "a PDF sheet in a build without cairo is not refused (status $status)"; fi
}

# Every output against every other by identity, on Windows too: .\name and
# a name in other letters reach the same file. The old files stay as they
# were; nothing of the run is written.
case_outputs_are_compared_by_identity() {
  printf 'old exam\r\n' > "$work/exam.txt"
  printf 'old gradings\r\n' > "$work/grade.txt"
  local name
  mkdir -p "$work/sub"
  for name in '.\exam.txt' 'sub\..\EXAM.TXT'; do
    run --compose=7 exam.txt "--quiz=$name"
    if [ "$status" != 0 ]; then pass; else fail "quiz $name over the text: status 0"; fi
  done
  ln -f "$work/exam.txt" "$work/hard.txt"
  run --compose=7 exam.txt --quiz=hard.txt
  failure 'open quiz file' hard.txt "$another_output"
  expect "quiz hard.txt is the text" "$message" 1
  for name in '.\grade.txt' 'GRADE.TXT'; do
    run --grade=copy.txt --grade=copy.txt "--summary=$name" practice.txt grade.txt
    if [ "$status" != 0 ]; then pass; else fail "CSV $name over the gradings: status 0"; fi
  done
  if [ "$(cat "$work/exam.txt")" = $'old exam\r' ] && [ "$(cat "$work/grade.txt")" = $'old gradings\r' ]; then pass; else
    fail "an old file was replaced"; fi
  # The null device twice is refused as /dev/null twice is on Linux.
  run --grade=copy.txt --grade=copy.txt --summary=NUL practice.txt nul
  expect "NUL twice" "plor: the summary CSV and OUTPUT cannot be the same file"$'\n'"$short_usage" 2
}

# Whole numbers past 32 bits in the status lines, written with %llu: the
# Windows C library must know it.
case_long_numbers_in_status_lines() {
  run --compose=12345678901234 big.txt
  if [ "$status" = 0 ] && grep -q '^Composed exam 12345678901234: [0-9]* slots' "$work/stdout"; then pass; else
    fail "the seed past 32 bits (status $status):"; cat -A "$work/stdout"; fi
  printf 'a(b\n=' > "$work/marks.txt"
  run --record=13 marks.txt marks.wav
  if [ "$status" = 0 ] && grep -q '^2 characters of marks.txt are not sent' "$work/stdout"; then pass; else
    fail "the count of unsent characters (status $status):"; cat -A "$work/stdout"; fi
}

# An output reached through a symbolic link replaces the file the link
# leads to; the link stays a link.
case_output_through_a_link_keeps_the_link() {
  mkdir -p "$work/sub"
  printf 'old report\n' > "$work/sub/target.txt"
  ln -sf sub/target.txt "$work/link.txt"
  run now.txt link.txt
  expect "report through a link" "$normal_end" 0
  if [ -L "$work/link.txt" ]; then pass; else fail "the link was replaced by a file"; fi
  if cmp -s <(sed 's/$/\r/' "$source_dir/tests/golden/now.report") "$work/sub/target.txt"; then pass; else
    fail "the link's file does not hold the report"; fi
}

for test_case in case_reports_to_files case_usage case_missing_input case_output_in_missing_folder \
  case_same_file_is_refused case_full_disk case_no_console case_console_report case_options \
  case_standard_streams case_standard_streams_that_are_the_input case_devices_are_not_the_input \
  case_unsent_notes \
  case_recording_is_the_linux_recording case_band_conditions_are_the_linux_recording case_recording_formats \
  case_decoding case_grading case_composed_exam_is_the_linux_exam case_outputs_are_compared_by_identity \
  case_output_through_a_link_keeps_the_link case_long_numbers_in_status_lines; do
  reset_texts
  "$test_case"
done

echo "wine: $passed passed, $failed failed"
[ "$failed" = 0 ]
