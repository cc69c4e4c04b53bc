// The game's run file upload (POST /files/truckinfo.bin with a session),
// served in front of Parse Server: the same checks as the file triggers in
// cloud/main.js, without Parse's general file route, which turns the file
// into base64 and back twice and builds the request's configuration several
// times. The file is written first; one statement then claims its content
// for the player and records what was read of it, and a file whose content
// another player claimed is removed again.
//
// Anything else sent to the files route (another name, the master key, a
// body in JSON, a session Parse Server does not know) goes on to Parse
// Server, which answers it as before.
'use strict';
const express = require('express');
const Parse = require('parse/node');
const { readRunFile } = require('./cloud/runFile');
const store = require('./cloud/store');
const { refuse } = require('./limits');
const { plainGameToken } = require('./gameRequest');

const RUN_FILE_NAME = 'truckinfo.bin';
const ROUTE = `/files/${RUN_FILE_NAME}`;
// Headers that ask Parse Server for something beyond a plain upload.
const ELSEWHERE = ['x-parse-master-key', 'x-parse-maintenance-key', 'authorization', 'x-parse-upload-mode',
  'x-parse-file-max-upload-size', 'x-parse-cloud-context'];

function answerError(res, code, message) {
  res.status(code === Parse.Error.INTERNAL_SERVER_ERROR ? 500 : 400).json({ code, error: message });
}

// configuration() is Parse Server's configuration of this app; session(config,
// token) the user of a session token (Parse Server's own look-up and cache).
function runFileUploads({ appId, clientKey, bodyLimit, limits, configuration, session }) {
  const raw = express.raw({ type: () => true, limit: bodyLimit });
  return async (req, res, next) => {
    const token = plainGameToken(req, { route: ROUTE, appId, clientKey, elsewhere: ELSEWHERE });
    if (!token) {
      next();
      return;
    }
    const config = configuration();
    let user;
    try {
      user = await session(config, token);
    } catch {
      user = null;
    }
    if (!user) {
      next();
      return;
    }
    if (!limits.allows(req.path, req.method, { user: user.id, ip: req.ip })) {
      refuse(res);
      return;
    }
    raw(req, res, async (error) => {
      if (error) {
        res.status(error.status || 400).json({ error: error.message });
        return;
      }
      const bytes = Buffer.isBuffer(req.body) ? req.body : Buffer.alloc(0);
      if (!bytes.length) {
        answerError(res, Parse.Error.FILE_SAVE_ERROR, 'Invalid file upload.');
        return;
      }
      const run = readRunFile(bytes);
      if (run.error) {
        answerError(res, Parse.Error.VALIDATION_ERROR, `not a run: ${run.error}`);
        return;
      }
      const files = config.filesController;
      let saved;
      try {
        saved = await files.createFile(config, RUN_FILE_NAME, bytes, req.headers['content-type'], {});
      } catch (failure) {
        const known = failure instanceof Parse.Error;
        answerError(res, known ? failure.code : Parse.Error.FILE_SAVE_ERROR,
          known ? failure.message : 'the file could not be stored');
        return;
      }
      let owner;
      try {
        owner = await store.storeRunFile(saved.name, user.id, run);
      } catch {
        owner = null;
      }
      if (owner !== user.id) {
        await Promise.resolve(files.deleteFile(config, saved.name)).catch(() => {});
        if (owner) answerError(res, Parse.Error.OPERATION_FORBIDDEN, 'this run is another player\'s');
        else answerError(res, Parse.Error.FILE_SAVE_ERROR, 'the file could not be stored');
        return;
      }
      res.status(201);
      res.set('Location', saved.url);
      res.json({ url: saved.url, name: saved.name });
    });
  };
}

module.exports = { runFileUploads, RUN_FILE_NAME };
