#!/usr/bin/env bash
# The outputs of a run against every other file of the run, by identity: one
# table of pairs (OUTPUT, QUIZ, CSV, the texts, standard output and standard
# error), each pair tried with the second named in every way that leads to
# the first's file (the name, ./name, a symbolic link, a hard link,
# /dev/fd/N), for each job that has both. Every such run is refused before
# any work, and the file keeps its text (a standard stream appended to it
# may add a message at its end, never replace what was there). Then the
# standard streams closed at start and named as files, standard output and
# standard error as one regular file, and /dev/fd links to a file and to a
# deleted file.
#
#   tests/cli/output_identity.sh PLOR SOURCE-DIR
set -u
plor=$(realpath "$1")
source_dir=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
passed=0
failed=0

fail() {
  failed=$((failed + 1))
  echo "FAIL: $*"
}

fresh() {
  rm -rf "$work"/* "$work"/.plor-* 2>/dev/null
  printf 'CQ CQ DE W1AW 73\n' > t.txt
  cp "$source_dir/examples/practice.txt" same.txt
  cp same.txt keep.txt
  cp "$source_dir/tests/data/practice-copy.txt" c1.txt
  cp c1.txt c2.txt
  ln -s same.txt link.txt
  ln same.txt hard.txt
}

# The ways of naming same.txt a second time; "fd" is /dev/fd/3 with
# descriptor 3 open on it, for reading so that nothing is written through it.
ways=(name ./name link hard fd)
alias_of() {
  case $1 in
    name) echo same.txt ;;
    ./name) echo ./same.txt ;;
    link) echo link.txt ;;
    hard) echo hard.txt ;;
    fd) echo /dev/fd/3 ;;
  esac
}

# Runs `command` (with SAME and ALIAS put in) and expects a refusal: a
# failing exit status, same.txt still beginning with its old text, no new
# file left, and the text and copies as they were.
expect_refused() { # label, command
  local label=$1 status
  (bash -c "$2" 3<same.txt) > stdout.log 2> stderr.log
  status=$?
  local size
  size=$(stat -c %s keep.txt)
  if [ "$status" = 0 ]; then
    fail "$label: exit status 0"
  elif ! cmp -s <(head -c "$size" same.txt) keep.txt; then
    fail "$label: same.txt replaced"
  elif ls -A | grep -q '^\.plor-'; then
    fail "$label: a new file was left"
  else
    passed=$((passed + 1))
  fi
}

expect_written() { # label, command
  local label=$1 status
  (bash -c "$2" 3<same.txt) > stdout.log 2> stderr.log
  status=$?
  if [ "$status" != 0 ]; then
    fail "$label: exit status $status"
    cat stdout.log stderr.log
  else
    passed=$((passed + 1))
  fi
}

# job | the pair | the command, with SAME for the first and ALIAS for the second
table=(
  "report|OUTPUT~TEXT|\"$plor\" ALIAS SAME"
  "record|OUTPUT~TEXT|\"$plor\" --record=20 ALIAS SAME"
  "grade|OUTPUT~TEXT|\"$plor\" --grade=c1.txt ALIAS SAME"
  "grade|OUTPUT~COPY|\"$plor\" --grade=ALIAS t.txt SAME"
  "grade|CSV~TEXT|\"$plor\" --grade=c1.txt --grade=c2.txt --summary=SAME ALIAS out.txt"
  "grade|CSV~COPY|\"$plor\" --grade=c1.txt --grade=ALIAS --summary=SAME t.txt out.txt"
  "grade|CSV~OUTPUT|\"$plor\" --grade=c1.txt --grade=c2.txt --summary=SAME t.txt ALIAS"
  "compose|QUIZ~OUTPUT|\"$plor\" --compose=7 --quiz=SAME ALIAS"
  "report|OUTPUT~STDERR|\"$plor\" t.txt SAME 2>>ALIAS"
  "record|OUTPUT~STDERR|\"$plor\" --record=20 t.txt SAME 2>>ALIAS"
  "grade|OUTPUT~STDERR|\"$plor\" --grade=c1.txt t.txt SAME 2>>ALIAS"
  "grade|CSV~STDERR|\"$plor\" -u --grade=c1.txt --grade=c2.txt --summary=SAME t.txt out.txt 2>>ALIAS"
  "grade|CSV~STDOUT|\"$plor\" --grade=c1.txt --grade=c2.txt --summary=SAME t.txt out.txt >>ALIAS"
  "grade|CSV~STDOUT(-)|\"$plor\" --grade=c1.txt --grade=c2.txt --summary=SAME t.txt - >>ALIAS"
  "compose|QUIZ~STDERR|\"$plor\" --compose=7 --quiz=SAME out.txt 2>>ALIAS"
  "compose|QUIZ~STDOUT(-)|\"$plor\" --compose=7 --quiz=SAME - >>ALIAS"
)

for row in "${table[@]}"; do
  IFS='|' read -r job pair command <<< "$row"
  for way in "${ways[@]}"; do
    fresh
    run=${command//ALIAS/$(alias_of "$way")}
    expect_refused "$job $pair by $way" "${run//SAME/same.txt}"
  done
  # Apart, each pair runs: the second is another file with the same text.
  fresh
  cp same.txt other.txt
  run=${command//ALIAS/other.txt}
  expect_written "$job $pair apart" "${run//SAME/same.txt}"
done

# A standard stream closed at start and named as a file holds only the
# null device that plor put there: refused as "-" is.
closed=(
  "report|OUTPUT=/dev/stdout|\"$plor\" t.txt /dev/stdout >&-"
  "grade|CSV=/dev/stderr|\"$plor\" --grade=c1.txt --grade=c2.txt --summary=/dev/stderr t.txt same.txt 2>&-"
  "grade|COPY=/dev/fd/0|\"$plor\" --grade=/dev/fd/0 t.txt same.txt <&-"
  "report|TEXT=/dev/stdin|\"$plor\" /dev/stdin same.txt <&-"
  "compose|QUIZ=/proc/self/fd/2|\"$plor\" --compose=7 --quiz=/proc/self/fd/2 same.txt 2>&-"
)
for row in "${closed[@]}"; do
  IFS='|' read -r job what command <<< "$row"
  fresh
  expect_refused "$job $what closed" "$command"
done

# Standard output and standard error as one regular file, with the output
# on standard output: the messages would land inside it. A pipe that both
# share is read as it comes, and is not refused.
shared=(
  "report|\"$plor\" t.txt -"
  "record|\"$plor\" --record=20 t.txt -"
  "grade|\"$plor\" --grade=c1.txt t.txt -"
  "compose|\"$plor\" --compose=3 -"
)
for row in "${shared[@]}"; do
  IFS='|' read -r job command <<< "$row"
  fresh
  expect_refused "$job OUTPUT - with 2>&1 into a file" "$command >>same.txt 2>&1"
  fresh
  expect_written "$job OUTPUT - with 2>&1 into a pipe" "$command 2>&1 | cat >/dev/null"
done

# /dev/fd/3 open on a file writes that file, its links followed by the
# kernel; on a deleted file it is written in place, and no file is ever
# made from the link's text ("o3.txt (deleted)").
fresh
printf 'old\n' > o3.txt
expect_written "CSV=/dev/fd/3 on a file" \
  "\"$plor\" --grade=c1.txt --grade=c2.txt --summary=/dev/fd/3 t.txt out.txt 3<o3.txt"
if ! head -1 o3.txt | grep -q ','; then fail "CSV=/dev/fd/3: o3.txt holds no CSV"; fi
if [ -L o3.txt ] || ls | grep -q deleted; then fail "CSV=/dev/fd/3: a file made from the link's text"; fi
fresh
printf 'old\n' > o3.txt
expect_written "CSV=/dev/fd/3 on a deleted file" \
  "exec 3<o3.txt; rm o3.txt; \"$plor\" --grade=c1.txt --grade=c2.txt --summary=/dev/fd/3 t.txt out.txt"
if ls -A | grep -q 'deleted\|^\.plor-\|o3'; then fail "CSV=/dev/fd/3 on a deleted file: a file was made"; fi

# A named pipe as OUTPUT and again as the quiz: the quiz is kept apart by
# what was opened, never by reading OUTPUT back, which a pipe would not
# allow (it went down the exam's pipe).
fresh
mkfifo exam.fifo
(cat exam.fifo > fifo.log &)
expect_refused "compose QUIZ~OUTPUT through a named pipe" "\"$plor\" --compose=7 --quiz=./exam.fifo exam.fifo"
sleep 0.1
if grep -q 'NZ7VF' fifo.log 2>/dev/null; then fail "the exam went down the pipe of a refused run"; fi

# An output written in place (a file with other hard links) reached through
# a symbolic link is emptied first: no tail of the longer old text is left.
fresh
head -c 100000 /dev/zero | tr '\0' 'e' > long.txt
ln long.txt long-hard.txt
ln -s long.txt long-link.txt
expect_written "in place through a link" "\"$plor\" t.txt long-link.txt"
"$plor" t.txt wanted.txt > /dev/null
if ! cmp -s long.txt wanted.txt; then fail "in place through a link: not the report alone"; fi
if [ ! -L long-link.txt ]; then fail "in place through a link: the link was replaced"; fi

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
