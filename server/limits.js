// How fast one player or one address may call the backend. A player is its
// session's user; a request without a session counts for its address. Each
// instance counts its own requests (behind a load balancer of n instances a
// client gets up to n times as many). No address is exempt, this machine's
// included; requests with the master key are not counted. A request's address
// is its peer's, or, from a proxy named in TERN_TRUST_PROXY, the one that
// proxy added last to X-Forwarded-For.
//
// One table of counters serves every rule: Parse Server asks it through the
// hook it has for its own limits (for each request and each request inside
// a batch), and the server's own upload route asks it directly.
'use strict';
const { pathToRegexp } = require('path-to-regexp');

const MINUTE = 60 * 1000;
const MESSAGE = 'too many requests, try again later';
// Parse's code for a refused request, answered with HTTP status 429.
const CONNECTION_FAILED = 100;

// Paths are relative to the server's mount, written as Express writes routes.
const RULES = [
  // Sign-ups and new automatic users, per address (many players can share one).
  { path: '/users', methods: ['POST'], count: 60, windowMs: 10 * MINUTE, zone: 'ip' },
  // Logins per address, beside the lock of an account after wrong passwords.
  { path: '/login', methods: ['GET', 'POST'], count: 30, windowMs: MINUTE, zone: 'ip' },
  // Writes per player: run files and runs (a run takes the game a good ten
  // seconds), backups, and every write of one address together.
  { path: '/files/{*name}', methods: ['POST'], count: 20, windowMs: MINUTE, zone: 'user' },
  { path: '/classes/GHTruckInfo3', methods: ['POST'], count: 20, windowMs: MINUTE, zone: 'user' },
  { path: '/classes/GHGameInfo2{/*id}', methods: ['POST', 'PUT'], count: 30, windowMs: MINUTE, zone: 'user' },
  { path: '/users/{*id}', methods: ['PUT'], count: 30, windowMs: MINUTE, zone: 'user' },
  { path: '{*path}', methods: ['POST', 'PUT', 'DELETE'], count: 600, windowMs: MINUTE, zone: 'ip' },
  // The share of players beaten reads a whole level: asked once a finished run.
  { path: '/functions/beatPercent', methods: ['GET', 'POST'], count: 60, windowMs: MINUTE, zone: 'ip' },
];

class RequestLimits {
  constructor({ rules = RULES, now = Date.now, maxCounters = 200000 } = {}) {
    this.rules = rules.map((rule, index) => ({
      ...rule, index, methods: new Set(rule.methods), regexp: pathToRegexp(rule.path).regexp,
    }));
    this.now = now;
    this.maxCounters = maxCounters;
    this.counters = new Map();  // rule index and key -> { hits, resetAt }
  }

  // Counts one request against a rule for a key (an address or a user id);
  // false once the rule's count for its window is exceeded.
  take(rule, key) {
    const id = `${rule.index}\n${key}`;
    const now = this.now();
    let counter = this.counters.get(id);
    if (!counter || counter.resetAt <= now) {
      this.counters.delete(id);
      if (this.counters.size >= this.maxCounters) this.prune(now);
      counter = { hits: 0, resetAt: now + rule.windowMs };
      this.counters.set(id, counter);
    }
    counter.hits += 1;
    return counter.hits <= rule.count;
  }

  // Drops the counters whose window has passed; when too many keys are live
  // at once the oldest windows go (a map keeps its insertion order).
  prune(now) {
    for (const [id, counter] of this.counters) {
      if (counter.resetAt <= now) this.counters.delete(id);
    }
    for (const id of this.counters.keys()) {
      if (this.counters.size < this.maxCounters * 0.9) break;
      this.counters.delete(id);
    }
  }

  // The rules that apply to a request of these methods to this path.
  rulesFor(path, methods) {
    return this.rules.filter((rule) => rule.regexp.test(path) && methods.some((m) => rule.methods.has(m)));
  }

  // Counts a plain request of a signed-in user (or none) from an address
  // against every rule that applies; false when any of them refuses it.
  allows(path, method, { user, ip }) {
    let allowed = true;
    for (const rule of this.rulesFor(path, [method])) {
      if (!this.take(rule, rule.zone === 'user' && user ? user : ip)) allowed = false;
    }
    return allowed;
  }

  // Entries for Parse Server's list of limits: it tests each one's path and
  // calls its handler, which throws to refuse. resolveSession(request)
  // finds the request's user the way Parse Server does.
  parseServerEntries(resolveSession) {
    return this.rules.map((rule) => ({
      path: rule.regexp,
      requestCount: rule.count,
      requestMethods: [...rule.methods],
      includeInternalRequests: true,
      errorResponseMessage: MESSAGE,
      handler: async (request) => {
        const methods = [request.method];
        // A request inside a batch is also a POST.
        if (request._batchOriginalMethod) methods.push(request._batchOriginalMethod);
        if (!methods.some((method) => rule.methods.has(method)) || (request.auth && request.auth.isMaster)) return;
        let key = request.config.ip;
        if (rule.zone === 'user' && request.info && request.info.sessionToken) {
          if (!request.auth) await resolveSession(request);
          if (request.auth && request.auth.user && request.auth.user.id) key = request.auth.user.id;
        }
        if (!this.take(rule, key)) throw { code: CONNECTION_FAILED, message: MESSAGE };
      },
    }));
  }
}

// The answer to a refused request, as Parse Server gives it.
function refuse(res) {
  res.status(429).json({ code: CONNECTION_FAILED, error: MESSAGE });
}

// Express's "trust proxy" for the listed addresses: only the peer itself is
// looked at, and only one forwarded hop is taken from it.
function trustedProxies(list) {
  const proxies = new Set(String(list || '').split(',').map((address) => address.trim()).filter(Boolean));
  const plain = (address) => (address.startsWith('::ffff:') ? address.slice(7) : address);
  return (address, hop) => hop === 0 && proxies.has(plain(address));
}

module.exports = { RequestLimits, RULES, refuse, trustedProxies };
