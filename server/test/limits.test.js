// Request limits: which rules a request counts against, whose counter (the
// player's or the address's), windows that pass, the hook Parse Server
// calls for requests and batched requests, and a counter table that stays
// bounded however many addresses call.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { RequestLimits } = require('../limits');

const MINUTE = 60 * 1000;

function clocked(options = {}) {
  const clock = { now: 1000 };
  const limits = new RequestLimits({ now: () => clock.now, ...options });
  return { clock, limits };
}

// How many of n requests a limiter lets through.
function passed(n, request) {
  let allowed = 0;
  for (let i = 0; i < n; ++i) allowed += request() ? 1 : 0;
  return allowed;
}

test('each request counts against the rules of its path and method, per player or address', () => {
  const { clock, limits } = clocked();
  const upload = (user, ip) => () => limits.allows('/files/truckinfo.bin', 'POST', { user, ip });
  // 20 run files a player a minute; another player on the same address has its own.
  assert.strictEqual(passed(25, upload('alice', '10.0.0.1')), 20);
  assert.strictEqual(passed(25, upload('bob', '10.0.0.1')), 20);
  // Without a player the address is counted.
  assert.strictEqual(passed(25, upload(null, '10.0.0.2')), 20);
  // Reads are not limited there.
  assert.strictEqual(passed(30, () => limits.allows('/files/truckinfo.bin', 'GET', { user: 'alice', ip: '10.0.0.1' })), 30);
  // The window passes.
  clock.now += MINUTE;
  assert.strictEqual(passed(25, upload('alice', '10.0.0.1')), 20);

  // All writes of one address together: 600 a minute, whichever players send them.
  const { limits: fresh } = clocked();
  let allowed = 0;
  for (let i = 0; i < 700; ++i) allowed += fresh.allows('/files/truckinfo.bin', 'POST', { user: `p${i}`, ip: '10.0.0.3' });
  assert.strictEqual(allowed, 600);
});

test('Parse Server\'s hook counts requests and batched requests, not the master key\'s', async () => {
  const { limits } = clocked();
  const entries = limits.parseServerEntries(async (request) => {
    request.resolved = (request.resolved || 0) + 1;
    request.auth = { user: { id: request.info.sessionToken === 'r:alice' ? 'alice' : undefined } };
  });
  const runRows = entries.find((entry) => entry.path.test('/classes/GHTruckInfo3'));
  const request = (method, extra = {}) => ({
    method, config: { ip: '10.0.0.9' }, info: { sessionToken: 'r:alice' }, ...extra,
  });
  const results = async (n, make) => {
    let refused = 0;
    for (let i = 0; i < n; ++i) {
      await runRows.handler(make()).catch((error) => {
        assert.deepStrictEqual(error, { code: 100, message: 'too many requests, try again later' });
        ++refused;
      });
    }
    return refused;
  };
  // The player's session is resolved once for the request and counted by player.
  const first = request('POST');
  await runRows.handler(first);
  assert.strictEqual(first.resolved, 1);
  // A PUT inside a batch is a POST too; the master key is never counted.
  assert.strictEqual(await results(19, () => request('PUT', { _batchOriginalMethod: 'POST' })), 0);
  assert.strictEqual(await results(5, () => request('POST', { auth: { isMaster: true } })), 0);
  assert.strictEqual(await results(3, () => request('POST')), 3);
  // GETs are not this rule's; an unknown session counts for its address.
  assert.strictEqual(await results(3, () => request('GET')), 0);
  assert.strictEqual(await results(25, () => request('POST', { info: { sessionToken: 'r:nobody' } })), 5);
});

test('the table of counters stays bounded and keeps the newest', () => {
  const { clock, limits } = clocked({ maxCounters: 1000 });
  for (let i = 0; i < 5000; ++i) limits.allows('/login', 'POST', { ip: `10.1.${i >> 8}.${i & 255}` });
  assert.ok(limits.counters.size <= 1000);
  // The newest address still has its count (30 log-ins a minute).
  assert.strictEqual(passed(40, () => limits.allows('/login', 'POST', { ip: '10.1.19.135' })), 29);
  // Counters whose window passed are dropped first.
  clock.now += 10 * MINUTE;
  limits.prune(clock.now);
  assert.strictEqual(limits.counters.size, 0);
});
