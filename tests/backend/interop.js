// A second, independent client of the game's backend: the Parse JavaScript
// SDK. It logs in as a player our client signed up, reads what our client
// wrote (a backup and a run file) and writes what our client then reads (a
// changed backup and a run of another level, from a run file and its time value).
//
//   node interop.js SERVER_URL APP_ID CLIENT_KEY NAME PASSWORD COINS RUN_LEVEL RUN_FILE NEW_LEVEL NEW_FILE NEW_SCORE
'use strict';
const fs = require('fs');
const path = require('path');
const Parse = require(path.join(__dirname, '../../server/node_modules/parse/node'));

const [url, appId, clientKey, name, password, coins, runLevel, runPath, newLevel, newPath, newScore] = process.argv.slice(2);

function fail(message) {
  console.error(`interop: ${message}`);
  process.exit(1);
}

async function main() {
  Parse.initialize(appId, clientKey);
  Parse.serverURL = url;
  // One player in this process: requests carry the logged-in user's session.
  Parse.User.enableUnsafeCurrentUser();
  const user = await Parse.User.logIn(name, password).catch((e) => fail(`log in: ${e.message}`));

  const backup = await new Parse.Query('GHGameInfo2').equalTo('User', user).equalTo('DeviceType', 'iPad').first()
    .catch((e) => fail(`backup query: ${e.message}`));
  if (!backup) fail('no backup');
  if (backup.get('Coins') !== Number(coins)) fail(`coins ${backup.get('Coins')} instead of ${coins}`);
  if (backup.get('GetProducts').length !== 64 || backup.get('Scores').length !== 70) fail('backup arrays');

  const run = await new Parse.Query('GHTruckInfo3').equalTo('Level', Number(runLevel)).equalTo('User', user).first();
  if (!run) fail('no run');
  const bytes = Buffer.from(await (await fetch(run.get('File').url())).arrayBuffer());
  if (!bytes.equals(fs.readFileSync(runPath))) fail('run file differs');

  backup.set('Coins', Number(coins) + 1);
  await backup.save().catch((e) => fail(`backup save: ${e.message}`));

  const file = await new Parse.File('truckinfo.bin', { base64: fs.readFileSync(newPath).toString('base64') }).save()
    .catch((e) => fail(`file save: ${e.message}`));
  const acl = new Parse.ACL(user);
  acl.setPublicReadAccess(true);
  const row = new Parse.Object('GHTruckInfo3');
  row.set({ Level: Number(newLevel), Score: Number(newScore), TruckIndex: 6, WheelIndex: 2, User: user, File: file,
            DeviceType: 'iPad' });
  row.setACL(acl);
  await row.save().catch((e) => fail(`run save: ${e.message}`));
  console.log('interop: ok');
}

main().catch((error) => fail(`${error.message} (${error.code})`));
