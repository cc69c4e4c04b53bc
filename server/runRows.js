// The game's run rows (POST /classes/GHTruckInfo3 with a session), written
// in front of Parse Server in one statement: the row a player's game sends
// after its run file, when it passes every check the row's trigger in
// cloud/main.js makes (the same functions), is inserted as Parse Server
// stores it, marked accepted; the database's best-run rule (setup.js) keeps
// the faster of a player's runs of a level within that insert.
//
// A row that fails any check, or holds anything else, goes on to Parse Server
// untouched, whose trigger refuses it with its reason; so does every request
// of another kind, and a row the database could not take for another reason
// than the best-run rule (the insert is undone; Parse Server answers).
'use strict';
const Parse = require('parse/node');
const { newObjectId } = require('parse-server/lib/cryptoUtils');
const { runFields } = require('./cloud/rows');
const { checkDrive, timeValueOf } = require('./cloud/runFile');
const store = require('./cloud/store');
const { refuse } = require('./limits');
const { plainGameToken } = require('./gameRequest');

const CLASS = 'GHTruckInfo3';
const ROUTE = `/classes/${CLASS}`;
const FIELDS = Object.keys(runFields);
const ELSEWHERE = ['x-parse-master-key', 'x-parse-maintenance-key', 'authorization', 'x-parse-cloud-context',
  'x-parse-request-id', 'x-parse-revocable-session'];
// Parse Server's answer to a row the unique indexes (or the best-run rule) refuse.
const DUPLICATE = { code: Parse.Error.DUPLICATE_VALUE, error: 'A duplicate value for a field with unique values was provided' };

const isPlainObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);
const hasOnly = (value, keys) => isPlainObject(value) && Object.keys(value).every((key) => keys.includes(key));

// The run file the row names, if the row is one the trigger would take as
// it is for this player; else null.
async function checkedRun(body, userId) {
  if (!hasOnly(body, [...FIELDS, 'ACL']) || Object.keys(body).length !== FIELDS.length + 1) return null;
  for (const field of FIELDS) {
    if (field !== 'User' && field !== 'File' && !runFields[field](body[field])) return null;
  }
  const { User: user, File: file, ACL: acl } = body;
  if (!hasOnly(user, ['__type', 'className', 'objectId']) || user.__type !== 'Pointer' || user.className !== '_User' ||
      user.objectId !== userId) {
    return null;
  }
  if (!hasOnly(file, ['__type', 'name', 'url']) || file.__type !== 'File' || typeof file.name !== 'string') return null;
  if (!hasOnly(acl, [userId, '*']) || Object.keys(acl).length !== 2 || !hasOnly(acl[userId], ['read', 'write']) ||
      acl[userId].read !== true || acl[userId].write !== true || !hasOnly(acl['*'], ['read']) || acl['*'].read !== true) {
    return null;
  }
  const run = await store.runFileNamed(file.name);
  if (!run || run.owner !== userId || body.Score !== timeValueOf(run.samples) || checkDrive(run, body.Level)) return null;
  return run;
}

// As upload.js: configuration() is Parse Server's configuration of the app,
// session(config, token) the user of a session token.
function runRows({ appId, clientKey, publicURL, limits, configuration, session }) {
  return async (req, res, next) => {
    const token = plainGameToken(req, { route: ROUTE, appId, clientKey, elsewhere: ELSEWHERE });
    if (!token) {
      next();
      return;
    }
    try {
      const user = await session(configuration(), token);
      if (!user || !(await checkedRun(req.body, user.id))) {
        next();
        return;
      }
      if (!limits.allows(req.path, req.method, { user: user.id, ip: req.ip })) {
        refuse(res);
        return;
      }
      const objectId = newObjectId();
      const createdAt = new Date().toISOString();
      const body = req.body;
      await store.insertRun({
        objectId, createdAt, readers: [user.id, '*'], writers: [user.id], level: body.Level, score: body.Score,
        truck: body.TruckIndex, wheel: body.WheelIndex, deviceType: body.DeviceType, user: user.id, file: body.File.name,
      });
      res.status(201);
      res.set('Location', `${publicURL}${ROUTE}/${objectId}`);
      res.json({ objectId, createdAt, Accepted: true });
    } catch (error) {
      if (error && error.code === '23505') res.status(400).json(DUPLICATE);
      else next();
    }
  };
}

module.exports = { runRows, checkedRun };
