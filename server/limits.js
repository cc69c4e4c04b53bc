// How fast one player or one address may call the backend. A player is its
// session's user; a request without a session counts for its address. Each
// instance counts its own requests (behind a load balancer of n instances a
// client gets up to n times as many). No address is exempt, this machine's
// included. A request's address is its peer's, or, from a proxy named in
// TERN_TRUST_PROXY, the one that proxy added last to X-Forwarded-For.
'use strict';

const MINUTE = 60 * 1000;

function rateLimits() {
  const limit = (requestPath, requestMethods, requestCount, requestTimeWindow, zone) => ({
    requestPath, requestMethods, requestTimeWindow, zone,
    requestCount,
    // (Parse Server would let 127.0.0.1 through otherwise.)
    includeInternalRequests: true,
    errorResponseMessage: 'too many requests, try again later',
  });
  return [
    // Sign-ups and new automatic users, per address (many players can share one).
    limit('/users', ['POST'], 60, 10 * MINUTE, 'ip'),
    // Logins per address, beside the lock of an account after wrong passwords.
    limit('/login', ['GET', 'POST'], 30, MINUTE, 'ip'),
    // Writes per player: run files and runs (a run takes the game a good ten
    // seconds), backups, and every write of one address together.
    limit('/files/{*name}', ['POST'], 20, MINUTE, 'user'),
    limit('/classes/GHTruckInfo3', ['POST'], 20, MINUTE, 'user'),
    limit('/classes/GHGameInfo2{/*id}', ['POST', 'PUT'], 30, MINUTE, 'user'),
    limit('/users/{*id}', ['PUT'], 30, MINUTE, 'user'),
    limit('{*path}', ['POST', 'PUT', 'DELETE'], 600, MINUTE, 'ip'),
    // The share of players beaten reads a whole level: asked once a finished run.
    limit('/functions/beatPercent', ['GET', 'POST'], 60, MINUTE, 'ip'),
  ];
}

// Express's "trust proxy" for the listed addresses: only the peer itself is
// looked at, and only one forwarded hop is taken from it.
function trustedProxies(list) {
  const proxies = new Set(String(list || '').split(',').map((address) => address.trim()).filter(Boolean));
  const plain = (address) => (address.startsWith('::ffff:') ? address.slice(7) : address);
  return (address, hop) => hop === 0 && proxies.has(plain(address));
}

module.exports = { rateLimits, trustedProxies };
