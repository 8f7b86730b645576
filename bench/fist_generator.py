#!/usr/bin/python3
# A generator of human fists, written apart from plor's recorder and by its
# own rules, so that the decoder is measured on timing and sound it was not
# tuned on. A fist is a row of numbers: the speed at the start and at the
# end (a hand that slows or hurries drifts between them), the Farnsworth
# speed of its characters, its dah ratio (2.8 to 4.0), the spread of each
# element and gap (a normal jitter of 10 to 25 % of its length), its
# character gaps (3.5 to 6 units) and word gaps (7 to 12 units), the rise
# and fall of each element (2 to 8 ms, a raised cosine), the tone and its
# drift over the sending, and noise at a signal-to-noise ratio measured in
# 2500 Hz, as a receiver's SSB filter passes it.
#
#   bench/fist_generator.py FIST SNR SEED OUT.wav OUT.txt [CHARACTERS [FORM]]
#
# FIST is one of the names in FISTS below; SNR a number of dB or `clean`;
# FORM `pcm16` (16-bit mono, the default) or `float-inverted` (32-bit float,
# 30 dB down, in two channels of which the right is the left inverted).
# The text sent is written to OUT.txt: seeded groups of 2 to 7 characters.
# Needs numpy (Debian: python3-numpy). Its numbers (1.2 s a unit at 1 wpm,
# PARIS's 31 units of characters and 19 of gaps) are written here again on
# purpose: nothing of plor's is imported, so a fault in plor's timing is not
# shared by its judge.
import struct, sys, wave
import numpy as np

RATE = 22050

# The codes, written here as the generator's own table.
CODES = {
    'A': '.-', 'B': '-...', 'C': '-.-.', 'D': '-..', 'E': '.', 'F': '..-.', 'G': '--.', 'H': '....',
    'I': '..', 'J': '.---', 'K': '-.-', 'L': '.-..', 'M': '--', 'N': '-.', 'O': '---', 'P': '.--.',
    'Q': '--.-', 'R': '.-.', 'S': '...', 'T': '-', 'U': '..-', 'V': '...-', 'W': '.--', 'X': '-..-',
    'Y': '-.--', 'Z': '--..', '0': '-----', '1': '.----', '2': '..---', '3': '...--', '4': '....-',
    '5': '.....', '6': '-....', '7': '--...', '8': '---..', '9': '----.', '.': '.-.-.-', ',': '--..--',
    '/': '-..-.', '?': '..--..', '-': '-....-', '@': '.--.-.', '$': '...-..-',
}

# Each fist: start and end wpm, character wpm (None: the same as the
# speed), dah ratio, jitter CV, character gap and word gap in units, rise
# time in ms, tone at the start and its drift in Hz over the sending.
FISTS = {
    'paddle 22':        dict(wpm=22, end=22, chars=None, dah=3.0, jitter=0.10, cgap=3.5, wgap=7.5, rise=3, tone=650, drift=5),
    'straight key 16':  dict(wpm=16, end=16, chars=None, dah=3.4, jitter=0.15, cgap=4.5, wgap=9.0, rise=6, tone=700, drift=15),
    'heavy dahs 18':    dict(wpm=18, end=18, chars=None, dah=4.0, jitter=0.12, cgap=5.0, wgap=10.0, rise=5, tone=550, drift=10),
    'light dahs 20':    dict(wpm=20, end=20, chars=None, dah=2.8, jitter=0.12, cgap=3.5, wgap=7.0, rise=4, tone=800, drift=8),
    'Farnsworth 8/20':  dict(wpm=8, end=8, chars=20, dah=3.0, jitter=0.10, cgap=3.0, wgap=7.0, rise=4, tone=600, drift=5),
    'slowing 25 to 12': dict(wpm=25, end=12, chars=None, dah=3.2, jitter=0.12, cgap=4.0, wgap=8.0, rise=3, tone=750, drift=20),
    'loose gaps 15':    dict(wpm=15, end=15, chars=None, dah=3.3, jitter=0.15, cgap=6.0, wgap=12.0, rise=8, tone=500, drift=12),
    'rough hand 14':    dict(wpm=14, end=14, chars=None, dah=3.6, jitter=0.25, cgap=5.0, wgap=10.0, rise=7, tone=650, drift=25),
    'hurrying 12 to 20': dict(wpm=12, end=20, chars=None, dah=3.1, jitter=0.20, cgap=4.0, wgap=8.0, rise=2, tone=900, drift=15),
}

ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,/?-@$'


def sent_text(seed, characters):
    r = np.random.default_rng(seed)
    words, made = [], 0
    while made < characters:
        word = ''.join(ALPHABET[i] for i in r.integers(0, len(ALPHABET), r.integers(2, 8)))
        words.append(word)
        made += len(word)
    return ' '.join(words)


def key_timeline(fist, text, r):
    """The key's states as (down, seconds), from the fist's rules."""
    spans = []
    total = sum(len(w) for w in text.split())
    sent = 0

    def jittered(length):
        # A hand's lengths spread around their aim; none shorter than a
        # fifth of it, as a key cannot close and open at once.
        return length * max(0.2, 1 + fist['jitter'] * r.standard_normal())

    for w, word in enumerate(text.split()):
        for c, character in enumerate(word):
            share = sent / max(1, total - 1)
            wpm = fist['wpm'] + (fist['end'] - fist['wpm']) * share
            unit = 1.2 / (fist['chars'] or wpm)
            # Farnsworth: the gaps between characters and words stretch so
            # that the whole runs at the slower speed; inside a character
            # the unit is the character speed's.
            gap_unit = unit
            if fist['chars']:
                gap_unit = (60 / wpm - 31 * unit) / 19
            if c > 0:
                spans.append((False, jittered(fist['cgap'] * gap_unit)))
            elif w > 0:
                spans.append((False, jittered(fist['wgap'] * gap_unit)))
            for e, element in enumerate(CODES[character]):
                if e > 0:
                    spans.append((False, jittered(unit)))
                spans.append((True, jittered(unit * (fist['dah'] if element == '-' else 1))))
            sent += 1
    return spans


def render(fist, spans, snr, r):
    lead = 1.0
    seconds = lead * 2 + sum(s for _, s in spans)
    n = int(seconds * RATE)
    key = np.zeros(n)
    rise = max(1, int(fist['rise'] / 1000 * RATE))
    edge = 0.5 - 0.5 * np.cos(np.pi * np.arange(rise) / rise)
    at = lead
    for down, length in spans:
        if down:
            a, b = int(at * RATE), int((at + length) * RATE)
            key[a:b] = 1
            # The rise starts as the key closes and the fall as it opens.
            m = min(rise, b - a)
            key[a:a + m] = edge[:m]
            fall = min(rise, n - b)
            key[b:b + fall] = edge[::-1][:fall]
        at += length
    t = np.arange(n) / RATE
    # The tone drifts linearly; its phase is the integral of the frequency.
    hz = fist['tone'] + fist['drift'] * t / seconds
    phase = 2 * np.pi * np.cumsum(hz) / RATE
    amplitude = 0.5
    signal = amplitude * key * np.sin(phase)
    if snr is not None:
        # The tone's power, A^2/2, over the noise's power in 2500 Hz of the
        # band up to RATE / 2.
        noise_power = amplitude ** 2 / 2 / 10 ** (snr / 10) * (RATE / 2) / 2500
        signal = signal + np.sqrt(noise_power) * r.standard_normal(n)
    peak = np.max(np.abs(signal))
    if peak > 0.99:
        signal *= 0.99 / peak
    return np.round(signal * 32767).astype('<i2')


def write_float_inverted(path, samples):
    """The samples as a 32-bit float WAV 30 dB down, in two channels, the
    right the left inverted: as an SDR program or a miswired lead gives."""
    left = (samples.astype(np.float64) / 32768 * 10 ** (-30 / 20)).astype('<f4')
    frames = np.column_stack([left, -left]).tobytes()
    header = b'RIFF' + struct.pack('<I', 36 + len(frames)) + b'WAVEfmt ' + struct.pack(
        '<IHHIIHH', 16, 3, 2, RATE, RATE * 8, 8, 32) + b'data' + struct.pack('<I', len(frames))
    with open(path, 'wb') as f:
        f.write(header + frames)


def generate(name, snr, seed, wav, txt, characters=500, form='pcm16'):
    fist = FISTS[name]
    r = np.random.default_rng(seed * 1000 + sorted(FISTS).index(name))
    text = sent_text(seed, characters)
    samples = render(fist, key_timeline(fist, text, r), snr, r)
    if form == 'float-inverted':
        write_float_inverted(wav, samples)
    else:
        with wave.open(wav, 'wb') as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(samples.tobytes())
    with open(txt, 'w') as f:
        f.write(text + '\n')
    return text


if __name__ == '__main__':
    if len(sys.argv) not in (6, 7, 8) or sys.argv[1] not in FISTS:
        sys.exit('usage: fist_generator.py FIST SNR SEED OUT.wav OUT.txt [CHARACTERS [FORM]]\nfists: ' + ', '.join(FISTS))
    snr = None if sys.argv[2] == 'clean' else float(sys.argv[2])
    generate(sys.argv[1], snr, int(sys.argv[3]), sys.argv[4], sys.argv[5], int(sys.argv[6]) if len(sys.argv) > 6 else 500,
             sys.argv[7] if len(sys.argv) > 7 else 'pcm16')
