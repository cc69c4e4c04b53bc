#!/usr/bin/env bash
# Writes the game's sounds into resources/audio/ as MP3 files.
#
#     tools/gen_sounds.sh [output-dir]
#     tools/gen_sounds.sh --check    # exit 1 when resources/audio differs from a fresh run
#
# Every sound is synthesised with sox (mono, 44.1 kHz, 16-bit) and encoded
# with lame. Both run in their repeatable modes (sox -R seeds its noise the
# same way each run; lame writes no dates), so a rerun gives the same bytes.
# Effects are short and recognisable; the three music tracks are 32-second
# loops built from chords, encoded in stereo.
set -euo pipefail

if [ "${1:-}" = --check ]; then
    exec /usr/bin/python3 "$(dirname "$0")/check_generated.py" "$0"
fi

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

# Music: loops of 32 seconds in stereo, long enough not to be heard repeating.
# Each bar is one chord: a plucked bass note held for the bar, an arpeggio of
# the chord in eighth notes (a different figure in the second half) and a
# melody in quarter notes picked from the chord's tones an octave up, with
# rests. The melody's picks come from bash's generator seeded per song, so a
# rerun writes the same notes.
#
# Notes are semitones from A4 (sox's %n); chords are written "C", "Am", "F#m".
root_of() {  # chord -> semitones of its root in octave 4
    local letter="${1:0:1}" sharp=0 semis
    [[ "${1:1:1}" == "#" ]] && sharp=1
    case "$letter" in
        C) semis=-9 ;; D) semis=-7 ;; E) semis=-5 ;; F) semis=-4 ;;
        G) semis=-2 ;; A) semis=0 ;; B) semis=2 ;;
    esac
    echo $((semis + sharp))
}
third_of() {  # chord -> 3 (minor) or 4 (major)
    [[ "$1" == *m ]] && echo 3 || echo 4
}
# WORK/<kind>_<semitones>_<seconds>.wav, made once: a plucked note or a rest ("r").
note() {  # kind semitones seconds -> path
    local kind="$1" n="$2" secs="$3"
    local path="$WORK/${kind}_${n/-/m}_${secs}.wav"
    if [[ ! -f "$path" ]]; then
        if [[ "$n" == r ]]; then
            "${SOX[@]}" -n -r 44100 -c 2 -b 16 "$path" trim 0 "$secs"
        else
            local gain
            case "$kind" in bass) gain=-6 ;; arp) gain=-12 ;; *) gain=-9 ;; esac
            "${SOX[@]}" -n -r 44100 -c 2 -b 16 "$path" synth "$secs" pluck "%$n" \
                fade q 0.004 "$secs" 0.06 gain "$gain"
        fi
    fi
    echo "$path"
}
song() {  # name seed bar-seconds chords...
    local name="$1" seed="$2" bar="$3"; shift 3
    local eighth quarter bars=$# i=0
    eighth=$(awk -v b="$bar" 'BEGIN { print b / 8 }')
    quarter=$(awk -v b="$bar" 'BEGIN { print b / 4 }')
    local bass=() arp=() melody=()
    local first=(0 1 2 3 2 1 2 3) second=(0 2 1 3 0 3 2 1)
    RANDOM=$seed
    for c in "$@"; do
        local r t
        r=$(root_of "$c")
        t=$(third_of "$c")
        bass+=("$(note bass $((r - 24)) "$bar")")
        local tones=($((r - 12)) $((r - 12 + t)) $((r - 5)) "$r")
        local figure=("${first[@]}")
        (( i >= bars / 2 )) && figure=("${second[@]}")
        for k in "${figure[@]}"; do arp+=("$(note arp "${tones[$k]}" "$eighth")"); done
        local high=("$r" $((r + t)) $((r + 7)) $((r + 12)))
        for beat in 0 1 2 3; do
            if (( beat > 0 && RANDOM % 4 == 0 )); then
                melody+=("$(note lead r "$quarter")")
            else
                local pick=$((RANDOM % 4))   # drawn here: a subshell would reseed the generator
                melody+=("$(note lead "${high[$pick]}" "$quarter")")
            fi
        done
        i=$((i + 1))
    done
    "${SOX[@]}" "${bass[@]}" "$WORK/$name-bass.wav"
    "${SOX[@]}" "${arp[@]}" "$WORK/$name-arp.wav"
    "${SOX[@]}" "${melody[@]}" "$WORK/$name-lead.wav"
    "${SOX[@]}" -m "$WORK/$name-bass.wav" "$WORK/$name-arp.wav" "$WORK/$name-lead.wav" \
        "$WORK/$name.wav" reverb 20 50 40
    # The reverb tail is cut so the loop keeps its length.
    "${SOX[@]}" "$WORK/$name.wav" "$WORK/$name-cut.wav" trim 0 "$(awk -v b="$bar" -v n="$bars" 'BEGIN { print b * n }')"
    mv "$WORK/$name-cut.wav" "$WORK/$name.wav"
    encode "$name" 128 j
}
song menubgaudio 11 2.0 C Am F G C Em F G Am F C G F G C C
song menubgaudio2 23 2.0 D Bm G A D F#m G A Bm G D A G A D D
song bgaudio 37 1.6 Em C G D Em C Am B C D Em Em Am C D B Em C G D
