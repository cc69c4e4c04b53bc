// Checks made on every client request before Parse Server sees it. Parse
// Server turns some well-formed but unsaved references into objects inside
// cloud triggers and stops with an uncaught error ("Cannot create a pointer to
// an unsaved ParseObject"): such values are refused here, wherever they sit in
// the body (objects, arrays, batch sub-requests, operations, queries).
'use strict';
const express = require('express');

const PARSE_ERROR = { INVALID_JSON: 107, INCORRECT_TYPE: 111, FILE_SAVE_ERROR: 130 };

// The first reason the value can not be handed to Parse Server, or null.
function unsafeValue(root) {
  const pending = [root];
  let seen = 0;
  while (pending.length) {
    const value = pending.pop();
    if (!value || typeof value !== 'object') continue;
    // Bodies are bounded in size, but not in nesting: keep the walk bounded too.
    if (++seen > 200000) return 'the request is too deeply built';
    switch (value.__type) {
      case 'Pointer':
        if (typeof value.objectId !== 'string' || value.objectId === '' ||
            typeof value.className !== 'string') {
          return 'a pointer must name its class and objectId';
        }
        break;
      case 'Object':
        // Whole objects inside a write are never needed by the game.
        return 'objects may only be referenced by pointers';
      case 'File':
        if (typeof value.name !== 'string' || typeof value.url !== 'string') {
          return 'a file must be given with its name and url';
        }
        break;
      default:
        break;
    }
    for (const item of Object.values(value)) {
      if (item && typeof item === 'object') pending.push(item);
    }
  }
  return null;
}

function parseWhere(query) {
  if (!query || typeof query.where !== 'string') return query && query.where;
  try {
    return JSON.parse(query.where);
  } catch {
    return undefined;  // Parse Server answers malformed queries itself
  }
}

// Batches hold row writes only: a log-in or sign-up inside one would pass
// the checks made on those routes.
function unsafeBatch(req) {
  if (req.path !== '/batch' || !req.body || !Array.isArray(req.body.requests)) return null;
  const rows = /^(\/parse)?\/classes\/[A-Za-z0-9_]+(\/[A-Za-z0-9]+)?$/;
  return req.body.requests.every((sub) => sub && typeof sub.path === 'string' && rows.test(sub.path))
    ? null : 'a batch holds row requests only';
}

// A router mounted in front of Parse Server on the same path.
function requestGuards({ bodyLimit }) {
  const router = express.Router();
  const json = express.json({ type: () => true, limit: bodyLimit });
  router.use((req, res, next) => {
    // Streamed file uploads skip the checks made on buffered ones.
    if (req.get('X-Parse-Upload-Mode') && req.get('X-Parse-Upload-Mode') !== 'buffer') {
      res.status(400).json({ code: PARSE_ERROR.FILE_SAVE_ERROR, error: 'streamed uploads are not accepted' });
      return;
    }
    if (req.path.startsWith('/files')) {
      next();
      return;
    }
    json(req, res, (error) => {
      if (error) {
        // Answered here so that nothing of the body reaches the log.
        const tooLarge = error.type === 'entity.too.large';
        res.status(tooLarge ? 413 : 400).json({
          code: PARSE_ERROR.INVALID_JSON,
          error: tooLarge ? 'the request is too large' : 'invalid JSON',
        });
        return;
      }
      const reason = unsafeValue(req.body) || unsafeValue(parseWhere(req.query)) || unsafeBatch(req);
      if (reason) {
        res.status(400).json({ code: PARSE_ERROR.INCORRECT_TYPE, error: reason });
        return;
      }
      next();
    });
  });
  return router;
}

module.exports = { requestGuards, unsafeValue };
