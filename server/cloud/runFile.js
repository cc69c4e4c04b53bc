// The recording file of a run, read the way the game reads it: a 16-byte
// header (int32 sample count, int32 time value, int32 version 1, int32 0) and
// 48 bytes per sample (x, y, angle as float32 and an int32 0, for the chassis
// and both wheels), little-endian. A file is whole and plausible or refused.
'use strict';

const HEADER_SIZE = 16;
const SAMPLE_SIZE = 48;
const MAX_SAMPLES = 2047;
const MAX_SIZE = HEADER_SIZE + SAMPLE_SIZE * MAX_SAMPLES;
// Far beyond any level yet finite, as the game's reader allows.
const FAR_AWAY = 1.0e7;
const MAX_ANGLE = 1.0e7;
// A ghost needs two poses; fewer is no run.
const MIN_SAMPLES = 2;

// The time value the game stores for a run of n samples, in single precision
// like the game: int(float(n x 5) x (1/60) x 9).
function timeValueOf(samples) {
  const f = Math.fround;
  return Math.trunc(f(f(f(samples * 5) * f(1 / 60)) * 9));
}

// { samples } for a valid file, else { error }.
function readRunFile(bytes) {
  if (!Buffer.isBuffer(bytes)) return { error: 'no file data' };
  if (bytes.length < HEADER_SIZE) return { error: 'shorter than its header' };
  if (bytes.length > MAX_SIZE) return { error: 'larger than the longest run' };
  const n = bytes.readInt32LE(0);
  if (bytes.readInt32LE(8) !== 1) return { error: 'unknown version' };
  if (n < MIN_SAMPLES || n > MAX_SAMPLES) return { error: 'sample count out of range' };
  if (bytes.length !== HEADER_SIZE + SAMPLE_SIZE * n) return { error: 'length does not match the sample count' };
  for (let i = 0; i < n; ++i) {
    const record = HEADER_SIZE + SAMPLE_SIZE * i;
    for (let part = 0; part < 3; ++part) {
      const at = record + 16 * part;
      const x = bytes.readFloatLE(at), y = bytes.readFloatLE(at + 4), angle = bytes.readFloatLE(at + 8);
      if (!Number.isFinite(x) || !Number.isFinite(y) || !Number.isFinite(angle)) {
        return { error: 'a value is not a finite number' };
      }
      if (Math.abs(x) > FAR_AWAY || Math.abs(y) > FAR_AWAY || Math.abs(angle) > MAX_ANGLE) {
        return { error: 'a pose lies outside any level' };
      }
    }
  }
  return { samples: n };
}

module.exports = { readRunFile, timeValueOf, MAX_SIZE };
