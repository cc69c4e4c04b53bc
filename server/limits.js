// How fast one player or one address may call the backend. A player is its
// session's user; a request without a session counts for its address. Each
// instance counts its own requests (behind a load balancer of n instances a
// client gets up to n times as many). Parse Server exempts requests from
// 127.0.0.1 itself (local tools, benchmarks); a proxy must forward the
// client's address (X-Forwarded-For) from an address in TERN_TRUST_PROXY.
'use strict';

const MINUTE = 60 * 1000;

function rateLimits() {
  const limit = (requestPath, requestMethods, requestCount, requestTimeWindow, zone) => ({
    requestPath, requestMethods, requestTimeWindow, zone,
    requestCount,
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

module.exports = { rateLimits };
