// The texts of --help, but for its options' lines, and of --version.
#pragma once

#ifndef PLOR_VERSION
#error "PLOR_VERSION must give the version, as the build does"
#endif

namespace plor::status {

// The help before the options' lines.
inline constexpr const char* HelpHead =
    "Usage: plor [OPTION]... INPUT [OUTPUT]\n"
    "  or:  plor --compose=SEED [OPTION]... OUTPUT\n"
    "  or:  plor --decode [--tone=HZ] INPUT [OUTPUT]\n"
    "Compose, check, record, grade or decode the text of a Morse code examination.\n"
    "\n"
    "With no option, plor writes a report on the exam text INPUT: every character\n"
    "the test sends, folded to capitals, in numbered rows of 25 slots under a\n"
    "column ruler (a digit and each of , . ? take two slots); whether the text\n"
    "holds all 43 characters the exam requires (A-Z, 0-9 and . , / ? - @ $) and,\n"
    "if not, which are there and which are missing; the test's length in slots\n"
    "and its sending time at 5, 13 and 20 words per minute.\n"
    "\n"
    "Options may come before or after the files (before them only with\n"
    "POSIXLY_CORRECT set); -- ends them, so a file named -x is -- -x or ./-x.\n";

// What comes after the options' lines, which the table of options writes
// (optionsHelp in command_line.hpp).
inline constexpr const char* HelpTail =
    "\n"
    "INPUT or COPY - is standard input (one of them only). The report or the\n"
    "grading goes to OUTPUT, or to standard output if OUTPUT is -, or to the\n"
    "console (the terminal) if there is no OUTPUT or more than one. A recording\n"
    "and a composed exam need OUTPUT. No OUTPUT is ever written over an input.\n"
    "Status messages go to standard output, or to standard error when the output\n"
    "goes to standard output.\n"
    "\n"
    "Exit status: 0 when the report, recording, grading, exam or decoded text was\n"
    "written in full (a decoding that finds no Morse code ends with 1);\n"
    "1 when a file could not be opened, read or written (a copy of a session among\n"
    "them), or a message could not be written; 2 for a mistake on the command line\n"
    "(usage shown).\n";

// The text is one literal, joined by the compiler from the pieces around PLOR_VERSION, so the
// build must define that macro as a quoted string: the #ifndef above tells only whether it is
// defined, and a bare number would not compile here. The space between "plor " and the macro's
// name must stay, since a name written right against a closing quote is read as a literal's
// suffix. As the constant is inline in a header, every source file that includes it must be built
// with the same PLOR_VERSION, or its definitions would differ. The newlines are part of the text,
// the last one included.
inline constexpr const char* VersionText =
    "plor " PLOR_VERSION
    "\n"
    "Copyright (c) 2026 The plor developers. MIT License: see the LICENSE file.\n";

}  // namespace plor::status
