// Run rows written in front of Parse Server: only a row exactly as the game
// sends it for its own drive is taken there; every other row (which Parse
// Server's trigger then refuses with its reason) is not.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const store = require('../cloud/store');
const { readRunFile } = require('../cloud/runFile');
const { checkedRun } = require('../runRows');

const tour = readRunFile(fs.readFileSync(path.join(__dirname, 'data', 'level1-tour.bin')));

test('only the game\'s own row for its own drive is taken', async () => {
  const files = { 'a_truckinfo.bin': { ...tour, owner: 'alice' }, 'b_truckinfo.bin': { ...tour, owner: 'bob' } };
  const runFileNamed = store.runFileNamed;
  store.runFileNamed = async (name) => files[name] || null;
  try {
    const row = () => ({
      Level: 1, Score: 255, TruckIndex: 3, WheelIndex: 5, DeviceType: 'iPad',
      User: { __type: 'Pointer', className: '_User', objectId: 'alice' },
      File: { __type: 'File', name: 'a_truckinfo.bin', url: 'http://files/a_truckinfo.bin' },
      ACL: { alice: { read: true, write: true }, '*': { read: true } },
    });
    assert.ok(await checkedRun(row(), 'alice'));
    const changes = {
      'another player\'s session': (r) => { r.User.objectId = 'bob'; },
      'another player\'s file': (r) => { r.File.name = 'b_truckinfo.bin'; },
      'an unknown file': (r) => { r.File.name = 'c_truckinfo.bin'; },
      'a score not the file\'s': (r) => { r.Score = 254; },
      'a level it does not drive': (r) => { r.Level = 71; },
      'a fraction': (r) => { r.TruckIndex = 1.5; },
      'an operation': (r) => { r.Score = { __op: 'Increment', amount: 1 }; },
      'a field more': (r) => { r.Accepted = true; },
      'a field less': (r) => { delete r.WheelIndex; },
      'an access list for others too': (r) => { r.ACL['*'].write = true; },
      'an access list for a role': (r) => { r.ACL['role:admins'] = { read: true }; },
      'a private row': (r) => { delete r.ACL['*']; },
      'a pointer to another class': (r) => { r.User.className = 'GHGameInfo2'; },
      'a file given as a pointer': (r) => { r.File = { __type: 'Pointer', className: '_User', objectId: 'alice' }; },
    };
    for (const [what, change] of Object.entries(changes)) {
      const changed = row();
      change(changed);
      assert.strictEqual(await checkedRun(changed, 'alice'), null, what);
    }
    assert.strictEqual(await checkedRun(row(), 'bob'), null, 'another player');
  } finally {
    store.runFileNamed = runFileNamed;
  }
});
