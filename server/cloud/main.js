// Cloud code of the game's backend: the "beatPercent" function and the checks
// on every row and file a client writes.
'use strict';
const { readRunFile, timeValueOf } = require('./runFile');
const { runFields, backupFields, badField, LEVELS } = require('./rows');

// Uploaded run files and their uploaders, readable by the master key alone:
// a run row may only name a file its own writer uploaded.
const RUN_FILES = 'RunFile';
const RUN_FILE_NAME = 'truckinfo.bin';

const forbidden = (message) => new Parse.Error(Parse.Error.OPERATION_FORBIDDEN, message);
const invalid = (message) => new Parse.Error(Parse.Error.VALIDATION_ERROR, message);

// "beatPercent": the share (0..1) of a level's players on one device type
// whose best stored run the given time value beats (a smaller value is
// faster). Each player counts once, however many runs it stored.
Parse.Cloud.define('beatPercent', async (request) => {
  const level = Number(request.params.level);
  const deviceType = String(request.params.devicetype || '');
  const score = Number(request.params.score);
  if (!Number.isInteger(level) || level < 1 || level > LEVELS || !Number.isFinite(score) ||
      (deviceType !== 'iPad' && deviceType !== 'iPhone')) {
    throw new Parse.Error(Parse.Error.INVALID_QUERY, 'bad parameters');
  }
  const bests = await new Parse.Query('GHTruckInfo3').aggregate([
    { $match: { Level: level, DeviceType: deviceType } },
    { $group: { _id: '$User', best: { $min: '$Score' } } },
  ], { useMasterKey: true });
  if (bests.length === 0) return 0;
  return bests.filter((player) => player.best > score).length / bests.length;
});

async function fileBytes(file) {
  if (file._source && file._source.format === 'buffer') return file._source.buffer;
  return Buffer.from((await file.getData()) || '', 'base64');
}

// Run files: only the game's recording file, whole and plausible.
Parse.Cloud.beforeSave(Parse.File, async (request) => {
  if (request.master) return;
  if (!request.user) throw forbidden('files are uploaded by players');
  const file = request.file;
  if (file.name() !== RUN_FILE_NAME) throw invalid(`only ${RUN_FILE_NAME} is stored`);
  const run = readRunFile(await fileBytes(file));
  if (run.error) throw invalid(`not a run file: ${run.error}`);
});

Parse.Cloud.afterSave(Parse.File, async (request) => {
  if (request.master || !request.user) return;
  const record = new Parse.Object(RUN_FILES);
  const { samples } = readRunFile(await fileBytes(request.file));
  record.set({ Name: request.file.name(), User: request.user.id, Samples: samples });
  record.setACL(new Parse.ACL());
  await record.save(null, { useMasterKey: true });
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
  const uploaded = await new Parse.Query(RUN_FILES).equalTo('Name', file.name())
    .first({ useMasterKey: true });
  if (!uploaded || uploaded.get('User') !== request.user.id) throw invalid('File was not uploaded by this player');
  const score = request.object.get('Score');
  if (score !== timeValueOf(uploaded.get('Samples'))) throw invalid('Score does not match the run file');
  // The game stores a run only when it beats a ghost faster than the
  // player's record, so each new run of a level is the player's fastest:
  // nobody piles up slow runs to become everyone's ghost.
  const notFaster = await new Parse.Query('GHTruckInfo3')
    .equalTo('User', request.user)
    .equalTo('DeviceType', request.object.get('DeviceType'))
    .equalTo('Level', request.object.get('Level'))
    .lessThanOrEqualTo('Score', score)
    .first({ useMasterKey: true });
  if (notFaster) throw invalid('a new run must be faster than the player\'s stored ones');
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
