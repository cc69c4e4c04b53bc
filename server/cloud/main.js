// Cloud code of the game's backend: the "beatPercent" function and the checks
// on every row and file a client writes.
'use strict';
const { readRunFile, checkDrive, timeValueOf } = require('./runFile');
const { runFields, backupFields, badField, LEVELS } = require('./rows');
const store = require('./store');

const RUN_FILE_NAME = 'truckinfo.bin';

const forbidden = (message) => new Parse.Error(Parse.Error.OPERATION_FORBIDDEN, message);
const invalid = (message) => new Parse.Error(Parse.Error.VALIDATION_ERROR, message);

// "beatPercent": the share (0..1) of a level's players on one device type
// whose run (each keeps its best) the given time value beats (a smaller
// value is faster). Only accepted runs count.
Parse.Cloud.define('beatPercent', async (request) => {
  const level = Number(request.params.level);
  const deviceType = String(request.params.devicetype || '');
  const score = Number(request.params.score);
  if (!Number.isInteger(level) || level < 1 || level > LEVELS || !Number.isFinite(score) ||
      (deviceType !== 'iPad' && deviceType !== 'iPhone')) {
    throw new Parse.Error(Parse.Error.INVALID_QUERY, 'bad parameters');
  }
  return store.beatenShare(level, deviceType, score);
});

// The bytes of an uploaded file (the files route hands them over in base64).
async function fileBytes(file) {
  if (file._source && file._source.format === 'buffer') return file._source.buffer;
  if (typeof file._data === 'string') return Buffer.from(file._data, 'base64');
  return Buffer.from((await file.getData()) || '', 'base64');
}

// What was read of each file on its way in, for its bookkeeping once stored.
const readFiles = new WeakMap();

// Run files: only the game's recording file, of a drive a truck could make,
// and only its first uploader's (a downloaded ghost is not one's own run).
Parse.Cloud.beforeSave(Parse.File, async (request) => {
  if (request.master) return;
  if (!request.user) throw forbidden('files are uploaded by players');
  const file = request.file;
  if (file.name() !== RUN_FILE_NAME) throw invalid(`only ${RUN_FILE_NAME} is stored`);
  const run = readRunFile(await fileBytes(file));
  if (run.error) throw invalid(`not a run: ${run.error}`);
  const owner = await store.claimContent(run.hash, request.user.id);
  if (owner !== request.user.id) throw forbidden('this run is another player\'s');
  readFiles.set(file, run);
});

Parse.Cloud.afterSave(Parse.File, async (request) => {
  if (request.master || !request.user) return;
  const run = readFiles.get(request.file) || readRunFile(await fileBytes(request.file));
  if (run.error) return;
  await store.recordRunFile(request.file.name(), request.user.id, run);
});

// A row of a player's own: it names its writer as "User", carries the class's
// access list (the owner writes; everyone (runs) or nobody else (backups)
// reads) and changes only through plain values. The trigger checks rather
// than rewrites the row, so that a row holding a file is stored as sent.
function checkOwnRow(request, publicRead) {
  const user = request.user;
  const owner = request.object.get('User');
  if (!user || !owner || owner.id !== user.id) throw forbidden('a row must belong to its writer');
  const acl = request.object.getACL();
  const expected = { [user.id]: { read: true, write: true } };
  if (publicRead) expected['*'] = { read: true };
  if (!acl || JSON.stringify(sorted(acl.toJSON())) !== JSON.stringify(sorted(expected))) {
    throw forbidden('a row must carry its owner\'s access list');
  }
  for (const key of request.object.dirtyKeys()) {
    const op = request.object.op(key);
    if (op && !(op instanceof Parse.Op.Set)) throw invalid(`${key} can only be set`);
  }
}

function sorted(object) {
  return Object.keys(object).sort().reduce((out, key) => {
    out[key] = object[key];
    return out;
  }, {});
}

Parse.Cloud.beforeSave('GHTruckInfo3', async (request) => {
  if (request.master) return;
  if (request.original) throw forbidden('runs are never changed');
  checkOwnRow(request, true);
  const field = badField(request.object, runFields);
  if (field) throw invalid(`bad ${field}`);
  const file = request.object.get('File');
  if (!(file instanceof Parse.File)) throw invalid('bad File');
  const run = await store.runFileNamed(file.name());
  if (!run || run.owner !== request.user.id) throw invalid('File was not uploaded by this player');
  if (request.object.get('Score') !== timeValueOf(run.samples)) throw invalid('Score does not match the run file');
  const why = checkDrive(run, request.object.get('Level'));
  if (why) throw invalid(why);
  // Kept apart from runs stored by other means (the master key, older
  // servers): only these are anyone's ghost or count in the percentiles.
  // The database keeps one run a player, device type and level, the fastest
  // (setup.js): a slower one is refused there, atomically.
  request.object.set('Accepted', true);
});

// Players read accepted runs only.
Parse.Cloud.beforeFind('GHTruckInfo3', (request) => {
  if (request.master) return;
  request.query.equalTo('Accepted', true);
});

Parse.Cloud.beforeSave('GHGameInfo2', (request) => {
  if (request.master) return;
  checkOwnRow(request, false);
  const original = request.original;
  if (original && (original.get('DeviceType') !== request.object.get('DeviceType') ||
                   !original.get('User') || original.get('User').id !== request.object.get('User').id)) {
    throw forbidden('a backup keeps its owner and device type');
  }
  const field = badField(request.object, backupFields);
  if (field) throw invalid(`bad ${field}`);
});
