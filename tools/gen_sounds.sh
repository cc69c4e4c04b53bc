#!/usr/bin/env bash
# Writes the game's sounds into resources/audio/ as MP3 files.
#
#     tools/gen_sounds.sh [output-dir]
#
# Every sound is synthesised with sox (mono, 44.1 kHz, 16-bit) and encoded
# with lame. Both run in their repeatable modes (sox -R seeds its noise the
# same way each run; lame writes no dates), so a rerun gives the same bytes.
# Effects are short and recognisable; the three music tracks are loops of a
# few seconds built from chords, encoded in stereo.
set -euo pipefail

OUT="${1:-$(cd "$(dirname "$0")/.." && pwd)/resources/audio}"
mkdir -p "$OUT"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

SOX=(sox -R -V1)
MONO=(-r 44100 -c 1 -b 16)

# Encodes WORK/name.wav to OUT/name.mp3 (constant bit rate, no replay-gain scan).
encode() {
    local name="$1" rate="$2" mode="$3"
    lame --quiet --noreplaygain -q 2 -b "$rate" -m "$mode" "$WORK/$name.wav" "$OUT/$name.mp3"
}

effect() {
    local name="$1"; shift
    "${SOX[@]}" -n "${MONO[@]}" "$WORK/$name.wav" "$@"
    encode "$name" 96 m
}

# A click: a 20 ms high tick with a sharp decay.
effect click synth 0.02 sine 2400 fade q 0.001 0.02 0.018 gain -3
# A star: a rising three-note chime.
"${SOX[@]}" -n "${MONO[@]}" "$WORK/s1.wav" synth 0.09 sine 1319 fade q 0.002 0.09 0.06
"${SOX[@]}" -n "${MONO[@]}" "$WORK/s2.wav" synth 0.09 sine 1568 fade q 0.002 0.09 0.06
"${SOX[@]}" -n "${MONO[@]}" "$WORK/s3.wav" synth 0.30 sine 2093 fade q 0.002 0.30 0.25
"${SOX[@]}" "$WORK/s1.wav" "$WORK/s2.wav" "$WORK/s3.wav" "$WORK/star.wav" gain -4
encode star 96 m
# Beeps: one, two and four short square-ish tones.
effect beep synth 0.25 square 880 lowpass 3000 fade q 0.005 0.25 0.03 gain -12
"${SOX[@]}" -n "${MONO[@]}" "$WORK/b1.wav" synth 0.12 square 660 lowpass 3000 fade q 0.005 0.12 0.02 gain -12
"${SOX[@]}" -n "${MONO[@]}" "$WORK/b2.wav" synth 0.12 square 990 lowpass 3000 fade q 0.005 0.12 0.02 gain -12
"${SOX[@]}" -n "${MONO[@]}" "$WORK/gap.wav" trim 0 0.04
"${SOX[@]}" "$WORK/b1.wav" "$WORK/gap.wav" "$WORK/b2.wav" "$WORK/beep2.wav"
encode beep2 96 m
"${SOX[@]}" "$WORK/b1.wav" "$WORK/gap.wav" "$WORK/b2.wav" "$WORK/gap.wav" \
    "$WORK/b1.wav" "$WORK/gap.wav" "$WORK/b2.wav" "$WORK/beep4.wav"
encode beep4 96 m
# A brake: a tyre squeal, a high wavering tone over hiss.
effect brake synth 0.6 sine 2600 pinknoise mix tremolo 9 30 fade q 0.02 0.6 0.2 gain -8
# A hit: a short low thump.
effect hit synth 0.18 sine 120-45 brownnoise mix fade q 0.002 0.18 0.15 gain -4
# A drop: a heavier, longer thud.
effect drop synth 0.35 sine 70-30 brownnoise mix fade q 0.002 0.35 0.3 gain -3
# Acceleration: an engine note rising in pitch.
effect accel synth 0.9 sawtooth 70-190 lowpass 900 fade q 0.05 0.9 0.2 gain -8
# The engine: a low hum of exactly 55 cycles a second for one second, so it loops seamlessly.
effect engine synth 1.0 sawtooth 55 sine mix 110 lowpass 600 gain -8
# Exposure: a rising whoosh.
effect expose synth 0.6 pinknoise bandpass 1200 2q fade q 0.3 0.6 0.25 gain 2
# A zombie hit: a squelch, a low growl and a noise burst.
effect hitzombie synth 0.4 sawtooth 90-60 brownnoise mix tremolo 18 80 lowpass 1500 fade q 0.005 0.4 0.3 gain -6

# Music: chord progressions, one second per chord, each chord a strummed set of
# plucked strings over a soft bass; loops of 4 or 8 seconds in stereo.
chord() {  # out seconds note...
    local out="$1" secs="$2"; shift 2
    local args=()
    for n in "$@"; do args+=(pluck "$n"); done
    "${SOX[@]}" -n -r 44100 -c 2 -b 16 "$out" synth "$secs" "${args[@]}" \
        fade q 0.005 "$secs" 0.08 gain -9
}
song() {  # name chords... (each chord as "A3 C4 E4")
    local name="$1"; shift
    local parts=() i=0
    for c in "$@"; do
        # shellcheck disable=SC2086
        chord "$WORK/$name-$i.wav" 1.0 $c
        parts+=("$WORK/$name-$i.wav")
        i=$((i + 1))
    done
    "${SOX[@]}" "${parts[@]}" "$WORK/$name.wav" reverb 20 50 40
    # The reverb tail is cut so the loop keeps its length.
    "${SOX[@]}" "$WORK/$name.wav" "$WORK/$name-cut.wav" trim 0 "$#"
    mv "$WORK/$name-cut.wav" "$WORK/$name.wav"
    encode "$name" 128 j
}
song menubgaudio "C3 C4 E4 G4" "A2 A3 C4 E4" "F2 F3 A3 C4" "G2 G3 B3 D4"
song menubgaudio2 "D3 D4 F#4 A4" "B2 B3 D4 F#4" "G2 G3 B3 D4" "A2 A3 C#4 E4"
song bgaudio "E3 E4 G4 B4" "C3 C4 E4 G4" "G2 G3 B3 D4" "D3 D4 F#4 A4" \
    "E3 E4 G4 B4" "C3 C4 E4 G4" "A2 A3 C4 E4" "B2 B3 D#4 F#4"
