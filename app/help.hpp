// The texts of --help and --version.
#pragma once

#ifndef PLOR_VERSION
#error "PLOR_VERSION must give the version, as the build does"
#endif

namespace plor::status {

inline constexpr const char* HelpText =
    "Usage: plor [OPTION]... INPUT [OUTPUT]\n"
    "  or:  plor --compose=SEED [OPTION]... OUTPUT\n"
    "Compose, check, record or grade the text of a Morse code examination.\n"
    "\n"
    "With no option, plor writes a report on the exam text INPUT: every character\n"
    "the test sends, folded to capitals, in numbered rows of 25 slots under a\n"
    "column ruler (a digit and each of , . ? take two slots); whether the text\n"
    "holds all 43 characters the exam requires (A-Z, 0-9 and . , / ? - @ $) and,\n"
    "if not, which are there and which are missing; the test's length in slots\n"
    "and its sending time at 5, 13 and 20 words per minute.\n"
    "\n"
    "Options may come before or after the files (before them only with\n"
    "POSIXLY_CORRECT set); -- ends them, so a file named -x is -- -x or ./-x.\n"
    "  -u, --unsent        note on standard error every character of the text\n"
    "                      that the test does not send, as FILE:LINE:COLUMN\n"
    "      --record=SPEED  write OUTPUT as a WAV file of the text in Morse code;\n"
    "                      SPEED is S or S/C, the overall and the character speed\n"
    "                      in words per minute, 1 <= S <= C <= 60 (C: 15, or S\n"
    "                      if S is more)\n"
    "      --tone=HZ       the tone of a recording (750; 200 to 3000)\n"
    "      --rate=HZ       the sample rate of a recording (22050; 8000 to 96000)\n"
    "      --rise=MS       the rise and fall of each element of a recording, in\n"
    "                      milliseconds (5; 0 to 20, 0 is hard keying)\n"
    "      --grade=COPY    grade the candidate's copy COPY against the test INPUT:\n"
    "                      the copy under the listing, the longest solid copy,\n"
    "                      the errors, and the speeds it passes at\n"
    "      --compose=SEED  write OUTPUT as a new exam text, a QSO holding all 43\n"
    "                      characters, as long as the test lasts; SEED is a whole\n"
    "                      number, and the same SEED gives the same text\n"
    "      --speed=S       the speed of a composed test (5; 5 to 40 wpm)\n"
    "      --minutes=M     the length of a composed test (5; 1 to 60), at least\n"
    "                      the 120 slots that the 43 characters need\n"
    "      --quiz=QUIZ     write ten questions on the composed text, and their\n"
    "                      answers, to QUIZ\n"
    "  -h, --help          show this help and exit\n"
    "  -V, --version       show the version and exit\n"
    "\n"
    "INPUT or COPY - is standard input (one of them only). The report or the\n"
    "grading goes to OUTPUT, or to standard output if OUTPUT is -, or to the\n"
    "console (the terminal) if there is no OUTPUT or more than one. A recording\n"
    "and a composed exam need OUTPUT. No OUTPUT is ever written over an input.\n"
    "Status messages go to standard output, or to standard error when the output\n"
    "goes to standard output.\n"
    "\n"
    "Exit status: 0 when the report, recording, grading or exam was written in full;\n"
    "1 when a file could not be opened, read or written, or a message could not be\n"
    "written; 2 for a mistake on the command line (usage shown).\n";

inline constexpr const char* VersionText =
    "plor " PLOR_VERSION "\n"
    "Copyright (c) 2026 The plor developers. MIT License: see the LICENSE file.\n";

}  // namespace plor::status
