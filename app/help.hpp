// The texts of --help and --version.
#pragma once

#ifndef PLOR_VERSION
#error "PLOR_VERSION must give the version, as the build does"
#endif

namespace plor::status {

inline constexpr const char* HelpText =
    "Usage: plor [OPTION]... INPUT [OUTPUT]\n"
    "Check, record or grade the text of a Morse code examination.\n"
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
    "      --record=SPEED  write OUTPUT as a recording of the text in Morse code;\n"
    "                      SPEED is S or S/C, the overall and the character speed\n"
    "                      in words per minute, 1 <= S <= C <= 60 (C: 15, or S\n"
    "                      if S is more)\n"
    "      --format=NAME   the recording's format: wav, flac, ogg, opus or mp3\n"
    "                      (without it, OUTPUT's extension; else wav)\n"
    "      --tone=HZ       the tone of a recording (750; 200 to 3000)\n"
    "      --rate=HZ       the sample rate of a recording (22050, MP3 11025;\n"
    "                      8000 to 96000)\n"
    "      --rise=MS       the rise and fall of each element of a recording, in\n"
    "                      milliseconds (5; 0 to 20, 0 is hard keying)\n"
    "      --noise=DB      noise in a recording: DB is the tone's power over the\n"
    "                      noise's in 2500 Hz (-10 to 40)\n"
    "      --fading=PERIOD[/DEPTH][/random]\n"
    "                      the recording's signal fades by DEPTH percent (80;\n"
    "                      1 to 100) once every PERIOD seconds (1 to 120), or at\n"
    "                      random about as often\n"
    "      --qrm=OFFSET[/DB]\n"
    "                      a second station in a recording, OFFSET Hz above the\n"
    "                      tone (below with -; 20 to 1000), DB against it\n"
    "                      (-6; -30 to 10)\n"
    "      --jitter=PCT    a recording as from a hand key: each element and gap\n"
    "                      off by a random share of a unit, PCT percent of a\n"
    "                      unit its deviation (1 to 18)\n"
    "      --word-space=N  N more units in every word gap of a recording (1 to 50)\n"
    "      --seed=N        the seed of a recording's random conditions (1; 0 to\n"
    "                      4294967295)\n"
    "      --grade=COPY    grade the candidate's copy COPY against the test INPUT:\n"
    "                      the copy under the listing, the longest solid copy,\n"
    "                      the errors, and the speeds it passes at\n"
    "  -h, --help          show this help and exit\n"
    "  -V, --version       show the version and exit\n"
    "\n"
    "INPUT or COPY - is standard input (one of them only). The report or the\n"
    "grading goes to OUTPUT, or to standard output if OUTPUT is -, or to the\n"
    "console (the terminal) if there is no OUTPUT or more than one. A recording\n"
    "needs OUTPUT. No OUTPUT is ever written over an input. Status messages go to\n"
    "standard output, or to standard error when the report goes to standard output.\n"
    "\n"
    "Exit status: 0 when the report, recording or grading was written in full;\n"
    "1 when a file could not be opened, read or written, or a message could not be\n"
    "written; 2 for a mistake on the command line (usage shown).\n";

inline constexpr const char* VersionText =
    "plor " PLOR_VERSION "\n"
    "Copyright (c) 2026 The plor developers. MIT License: see the LICENSE file.\n";

}  // namespace plor::status
