// Password guessing, answered so that only the guesser pays:
// - wrong passwords are counted per account name and address: after ten in
//   five minutes that address gets every log-in to that name refused (the
//   right password too) until the five minutes have passed;
// - wrong passwords to one name from all addresses together only slow its
//   log-ins down (a growing wait before each answer, a few seconds at most),
//   so that nobody can lock a player out;
// - names are counted whether or not they exist, and a refusal is the same
//   answer as a wrong password, so the answers tell no names apart.
// Each instance counts its own requests.
'use strict';

const INVALID_LOGIN = { code: 101, error: 'Invalid username/password.' };

function loginGuard({
  perAddress = 10, windowMs = 5 * 60 * 1000, accountSlowAfter = 30, stepMs = 100, maxDelayMs = 3000,
  maxEntries = 100000, now = Date.now,
} = {}) {
  const failures = new Map();  // key -> { count, since }

  const current = (key) => {
    const entry = failures.get(key);
    if (entry && now() - entry.since > windowMs) {
      failures.delete(key);
      return 0;
    }
    return entry ? entry.count : 0;
  };
  const count = (key) => {
    const entry = failures.get(key);
    if (entry && now() - entry.since <= windowMs) {
      entry.count += 1;
      return;
    }
    failures.delete(key);
    if (failures.size >= maxEntries) {
      // The oldest entries go first (a map keeps its insertion order).
      for (const [old, value] of failures) {
        if (failures.size < maxEntries * 0.9 && now() - value.since <= windowMs) break;
        failures.delete(old);
      }
    }
    failures.set(key, { count: 1, since: now() });
  };

  return (req, res, next) => {
    if (req.path !== '/login' || (req.method !== 'POST' && req.method !== 'GET')) {
      next();
      return;
    }
    const source = req.method === 'GET' ? req.query : req.body;
    const name = source && typeof source.username === 'string' ? source.username : '';
    const accountKey = `a\n${name}`;
    const addressKey = `p\n${name}\n${req.ip}`;
    if (current(addressKey) >= perAddress) {
      res.status(404).json(INVALID_LOGIN);
      return;
    }
    res.on('finish', () => {
      if (res.statusCode === 404) {
        count(addressKey);
        count(accountKey);
      } else if (res.statusCode === 200) {
        failures.delete(addressKey);
      }
    });
    const excess = current(accountKey) - accountSlowAfter;
    if (excess < 0) next();
    else setTimeout(next, Math.min(maxDelayMs, (excess + 1) * stepMs));
  };
}

module.exports = { loginGuard, INVALID_LOGIN };
