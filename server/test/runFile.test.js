// The run file reader against a real drive: the game's own recording of
// level 1 (data/level1-tour.bin, the program's scripted tour: 341 samples,
// time value 255) is a drive of every level, and the same recording
// tampered with in each way a forger would is not.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { readRunFile, checkDrive, timeValueOf } = require('../cloud/runFile');

const tour = fs.readFileSync(path.join(__dirname, 'data', 'level1-tour.bin'));
const samples = tour.readInt32LE(0);
const at = (i, part, field) => 16 + 48 * i + 16 * part + 4 * field;
function changed(change) {
  const bytes = Buffer.from(tour);
  change(bytes);
  return bytes;
}
// Every pose from sample `from` on moved by dx.
const shifted = (from, dx) => changed((bytes) => {
  for (let i = from; i < samples; ++i) {
    for (let part = 0; part < 3; ++part) bytes.writeFloatLE(bytes.readFloatLE(at(i, part, 0)) + dx, at(i, part, 0));
  }
});
// The first n samples, as a shorter file.
const cut = (n) => changed(() => {}).subarray(0, 16 + 48 * n);

test('the game\'s own drive is taken for every level', () => {
  const run = readRunFile(tour);
  assert.strictEqual(run.error, undefined);
  assert.strictEqual(timeValueOf(run.samples), 255);
  for (let level = 1; level <= 70; ++level) assert.strictEqual(checkDrive(run, level), null, `level ${level}`);
});

test('a tampered drive is refused', () => {
  const files = {
    'skips ahead 400 px': shifted(200, 400),
    'a wheel left behind': changed((bytes) => bytes.writeFloatLE(bytes.readFloatLE(at(100, 1, 0)) - 50, at(100, 1, 0))),
    'a wheel inside the chassis': changed((bytes) => {
      bytes.writeFloatLE(bytes.readFloatLE(at(100, 0, 0)) + 10, at(100, 2, 0));
      bytes.writeFloatLE(bytes.readFloatLE(at(100, 0, 1)) - 10, at(100, 2, 1));
    }),
    'a position that is no number': changed((bytes) => bytes.writeFloatLE(NaN, at(5, 0, 0))),
  };
  for (const [what, bytes] of Object.entries(files)) {
    const run = readRunFile(bytes);
    assert.ok(run.error, what);
  }
  const halfway = cut(170);
  halfway.writeInt32LE(170, 0);
  const drives = {
    'stops half-way': halfway,
    'starts 2000 px in': shifted(0, 2000),
  };
  for (const [what, bytes] of Object.entries(drives)) {
    const run = readRunFile(bytes);
    assert.ok(run.error || checkDrive(run, 1), what);
  }
});
