// The recording file of a run, read the way the game reads it: a 16-byte
// header (int32 sample count, int32 time value, int32 version 1, int32 0) and
// 48 bytes per sample (x, y, angle as float32 and an int32 0, for the chassis
// and both wheels), little-endian.
//
// A file is taken only when it could be a drive: every value finite, the
// wheels at the truck's own distance from the chassis, no sample moving the
// chassis further than the fastest truck can, and fewer samples than the run
// clock allows. Where it starts and ends is kept, so that the run naming a
// level can be checked against that level (checkDrive).
'use strict';
const crypto = require('crypto');
const limits = require('./runLimits.json');

const HEADER_SIZE = 16;
const SAMPLE_SIZE = 48;
// The game's recorder holds 2047 samples; the run clock ends a run before.
const MAX_SAMPLES = 2047;
const MAX_SIZE = HEADER_SIZE + SAMPLE_SIZE * MAX_SAMPLES;
const MAX_ANGLE = 1.0e7;

// The time value the game stores for a run of n samples, in single precision
// like the game: int(float(n x 5) x (1/60) x 9).
function timeValueOf(samples) {
  const f = Math.fround;
  return Math.trunc(f(f(f(samples * 5) * f(1 / 60)) * 9));
}

const levelLimits = Object.values(limits.levels);
// What no level allows, whichever level the run will name.
const ANY_LEVEL = {
  minSamples: Math.min(...levelLimits.map((level) => level.minSamples)),
  maxStep: Math.max(...levelLimits.map((level) => level.maxStep)),
};
let passes = 1;
while (timeValueOf(passes + 1) < limits.timeOut) ++passes;
// The most samples of a run that finished before the clock ran out.
const MAX_PASS_SAMPLES = passes;
const [MIN_WHEEL, MAX_WHEEL] = limits.wheelDistance;

const FLOATS_PER_SAMPLE = SAMPLE_SIZE / 4;
const LITTLE_ENDIAN = new Uint8Array(new Float32Array([1]).buffer)[3] === 0x3f;

// The samples' values as floats, FLOATS_PER_SAMPLE a sample (the int32
// fields read as floats are never looked at): a typed array reads them
// several times faster than reading each from the buffer.
function samplesOf(bytes, n) {
  const values = new Float32Array(FLOATS_PER_SAMPLE * n);
  if (LITTLE_ENDIAN) {
    new Uint8Array(values.buffer).set(bytes.subarray(HEADER_SIZE, HEADER_SIZE + SAMPLE_SIZE * n));
  } else {
    for (let i = 0; i < values.length; ++i) values[i] = bytes.readFloatLE(HEADER_SIZE + 4 * i);
  }
  return values;
}

// { samples, hash, startX, startY, endX, maxStep } for a file that could be a
// drive of some level, else { error }.
function readRunFile(bytes) {
  if (!Buffer.isBuffer(bytes)) return { error: 'no file data' };
  if (bytes.length < HEADER_SIZE) return { error: 'shorter than its header' };
  if (bytes.length > MAX_SIZE) return { error: 'larger than the longest run' };
  const n = bytes.readInt32LE(0);
  if (bytes.readInt32LE(8) !== 1) return { error: 'unknown version' };
  if (n < 1 || n > MAX_SAMPLES) return { error: 'sample count out of range' };
  if (bytes.length !== HEADER_SIZE + SAMPLE_SIZE * n) return { error: 'length does not match the sample count' };
  if (n > MAX_PASS_SAMPLES) return { error: 'longer than the run clock allows' };
  if (n < ANY_LEVEL.minSamples) return { error: 'faster than any truck drives a level' };
  const values = samplesOf(bytes, n);
  let maxStep = 0;
  let px = 0, py = 0;
  for (let i = 0; i < n; ++i) {
    const at = FLOATS_PER_SAMPLE * i;
    const x = values[at], y = values[at + 1], angle = values[at + 2];
    const rx = values[at + 4], ry = values[at + 5], ra = values[at + 6];
    const fx = values[at + 8], fy = values[at + 9], fa = values[at + 10];
    // NaN and infinities fail every comparison below.
    if (!(Math.abs(angle) <= MAX_ANGLE && Math.abs(ra) <= MAX_ANGLE && Math.abs(fa) <= MAX_ANGLE)) {
      return { error: 'a value is not a plausible number' };
    }
    const rear = Math.hypot(rx - x, ry - y), front = Math.hypot(fx - x, fy - y);
    if (!(rear >= MIN_WHEEL && rear <= MAX_WHEEL && front >= MIN_WHEEL && front <= MAX_WHEEL)) {
      return { error: `sample ${i}: a wheel is not where the truck holds it` };
    }
    if (i > 0) {
      const step = Math.hypot(x - px, y - py);
      if (!(step <= ANY_LEVEL.maxStep)) return { error: `sample ${i}: faster than any truck` };
      if (step > maxStep) maxStep = step;
    }
    px = x;
    py = y;
  }
  return {
    samples: n,
    hash: crypto.createHash('sha256').update(bytes).digest(),
    startX: values[0],
    startY: values[1],
    endX: px,
    maxStep,
  };
}

// Why a file read by readRunFile is no drive of the level, or null.
function checkDrive(run, level) {
  const limit = limits.levels[String(level)];
  if (!limit) return 'no such level';
  if (!(run.startX >= limit.start.minX && run.startX <= limit.start.maxX && Math.abs(run.startY - limit.start.y) <= limit.start.slackY)) {
    return 'the run does not start at the level\'s start';
  }
  // The run ends at most one sample's drive before the truck crosses the line.
  if (!(run.endX >= limit.finishX - run.maxStep - 1)) return 'the run does not reach the level\'s finish';
  if (run.maxStep > limit.maxStep) return 'faster than the fastest truck on this level';
  if (run.samples < limit.minSamples) return 'faster than the fastest truck drives this level';
  return null;
}

module.exports = { readRunFile, checkDrive, timeValueOf, MAX_SIZE, MAX_PASS_SAMPLES };
