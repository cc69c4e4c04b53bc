// Cloud functions of the game's backend.
'use strict';

// "beatPercent": the share (0..1) of a level's stored runs on one device type
// that the given time value beats (a smaller time value is faster).
Parse.Cloud.define('beatPercent', async (request) => {
  const level = Number(request.params.level);
  const deviceType = String(request.params.devicetype || '');
  const score = Number(request.params.score);
  if (!Number.isInteger(level) || level < 1 || level > 70 || !Number.isFinite(score) ||
      (deviceType !== 'iPad' && deviceType !== 'iPhone')) {
    throw new Parse.Error(Parse.Error.INVALID_QUERY, 'bad parameters');
  }
  const runs = () => new Parse.Query('GHTruckInfo3')
    .equalTo('Level', level)
    .equalTo('DeviceType', deviceType);
  const total = await runs().count({ useMasterKey: true });
  if (total === 0) return 0;
  const slower = await runs().greaterThan('Score', score).count({ useMasterKey: true });
  return slower / total;
});

// Rows of a player's own: a client may only write rows that name itself as
// "User" and whose access list is the one of the class: the owner writes, and
// everyone (runs) or nobody else (backups) reads. The trigger checks rather
// than rewrites the row, so that a row holding a file is stored as sent.
function ownRow(className, publicRead) {
  Parse.Cloud.beforeSave(className, (request) => {
    if (request.master) return;
    const user = request.user;
    const owner = request.object.get('User');
    if (!user || !owner || owner.id !== user.id) {
      throw new Parse.Error(Parse.Error.OPERATION_FORBIDDEN, 'a row must belong to its writer');
    }
    const acl = request.object.getACL();
    const expected = { [user.id]: { read: true, write: true } };
    if (publicRead) expected['*'] = { read: true };
    if (!acl || JSON.stringify(sorted(acl.toJSON())) !== JSON.stringify(sorted(expected))) {
      throw new Parse.Error(Parse.Error.OPERATION_FORBIDDEN, 'a row must carry its owner\'s access list');
    }
  });
}

function sorted(object) {
  return Object.keys(object).sort().reduce((out, key) => {
    out[key] = object[key];
    return out;
  }, {});
}

ownRow('GHTruckInfo3', true);
ownRow('GHGameInfo2', false);
