// The session token of a plain request of the game's client: a POST to
// `route` with the app's id, its client key and a session, and none of the
// headers in `elsewhere` that ask Parse Server for more. Null for anything
// else, which the routes in front of Parse Server hand on to it.
'use strict';

function plainGameToken(req, { route, appId, clientKey, elsewhere }) {
  const headers = req.headers;
  const token = headers['x-parse-session-token'];
  if (req.method !== 'POST' || req.path !== route || headers['x-parse-application-id'] !== appId ||
      (headers['x-parse-client-key'] !== clientKey && headers['x-parse-javascript-key'] !== clientKey) ||
      typeof token !== 'string' || !token || elsewhere.some((name) => name in headers)) {
    return null;
  }
  return token;
}

module.exports = { plainGameToken };
