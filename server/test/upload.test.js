// The run file upload route in front of Parse Server: a player's drive is
// stored and claimed, a file whose content another player claimed (or that
// the database could not record) is removed again, files that are no drive
// are never written, and every request it does not serve goes on to Parse
// Server untouched.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const http = require('http');
const express = require('express');
const store = require('../cloud/store');
const { runFileUploads } = require('../upload');
const { RequestLimits } = require('../limits');

const tour = fs.readFileSync(path.join(__dirname, 'data', 'level1-tour.bin'));
const APP = 'app-id';
const KEY = 'client-key';
const users = { 'r:alice': { id: 'alice' }, 'r:bob': { id: 'bob' } };

async function withServer(run) {
  const stored = new Map();
  const claims = new Map();
  let databaseDown = false;
  let named = 0;
  const filesController = {
    async createFile(config, name, data) {
      const saved = `${++named}_${name}`;
      stored.set(saved, Buffer.from(data));
      return { name: saved, url: `http://files/${saved}` };
    },
    async deleteFile(config, name) {
      stored.delete(name);
    },
  };
  const storeRunFile = store.storeRunFile;
  store.storeRunFile = async (name, owner, runRead) => {
    if (databaseDown) throw new Error('the database is gone');
    const key = runRead.hash.toString('hex');
    if (!claims.has(key)) claims.set(key, owner);
    return claims.get(key);
  };
  const app = express();
  app.use('/parse', runFileUploads({
    appId: APP, clientKey: KEY, bodyLimit: '160kb', limits: new RequestLimits(),
    configuration: () => ({ filesController }),
    session: async (config, token) => users[token] || null,
  }), (req, res) => res.status(299).json({ parse: true }));
  const server = http.createServer(app);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const post = async (body, headers = {}, name = 'truckinfo.bin') => {
    const response = await fetch(`http://127.0.0.1:${server.address().port}/parse/files/${name}`, {
      method: 'POST', body,
      headers: { 'X-Parse-Application-Id': APP, 'X-Parse-Client-Key': KEY, 'Content-Type': 'application/octet-stream', ...headers },
    });
    return { status: response.status, body: await response.json() };
  };
  try {
    await run({ post, stored, setDatabaseDown: (down) => { databaseDown = down; } });
  } finally {
    store.storeRunFile = storeRunFile;
    server.close();
  }
}

test('a drive is stored for its first player only; a refused file leaves nothing', () => withServer(async ({ post, stored, setDatabaseDown }) => {
  const alice = { 'X-Parse-Session-Token': 'r:alice' };
  const bob = { 'X-Parse-Session-Token': 'r:bob' };
  const first = await post(tour, alice);
  assert.strictEqual(first.status, 201);
  assert.deepStrictEqual([...stored.keys()], [first.body.name]);
  assert.deepStrictEqual(stored.get(first.body.name), tour);
  assert.strictEqual(first.body.url, `http://files/${first.body.name}`);

  // The same bytes from another player: refused, and that copy removed.
  assert.deepStrictEqual(await post(tour, bob), { status: 400, body: { code: 119, error: 'this run is another player\'s' } });
  // No drive, or no database to claim it in: nothing stays.
  const notARun = await post(Buffer.from(tour.subarray(0, 100)), bob);
  assert.strictEqual(notARun.status, 400);
  assert.strictEqual(notARun.body.code, 142);
  const other = Buffer.from(tour);
  other.writeFloatLE(other.readFloatLE(20) + 1, 20);
  setDatabaseDown(true);
  assert.strictEqual((await post(other, bob)).body.code, 130);
  assert.deepStrictEqual([...stored.keys()], [first.body.name]);
  setDatabaseDown(false);
  assert.strictEqual((await post(other, bob)).status, 201);
  assert.strictEqual(stored.size, 2);
}));

test('what the route does not serve goes on to Parse Server', () => withServer(async ({ post, stored }) => {
  const alice = { 'X-Parse-Session-Token': 'r:alice' };
  const cases = [
    ['no session', {}],
    ['an unknown session', { 'X-Parse-Session-Token': 'r:mallory' }],
    ['the master key', { ...alice, 'X-Parse-Master-Key': 'guess' }],
    ['another application', { ...alice, 'X-Parse-Application-Id': 'other' }],
    ['a wrong client key', { ...alice, 'X-Parse-Client-Key': 'wrong' }],
  ];
  for (const [what, headers] of cases) {
    assert.deepStrictEqual(await post(tour, headers), { status: 299, body: { parse: true } }, what);
  }
  assert.strictEqual((await post(tour, alice, 'other.bin')).status, 299);
  assert.strictEqual(stored.size, 0);
}));
