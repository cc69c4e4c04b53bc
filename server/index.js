// The game's backend: Parse Server on PostgreSQL, listening on loopback only
// unless told otherwise. Every key and address comes from the environment;
// nothing secret is built in or logged.
//
//   TERN_DATABASE_URI   postgres://user@127.0.0.1:PORT/db
//   TERN_APP_ID         application id (the client knows it)
//   TERN_CLIENT_KEY     client key (the client knows it)
//   TERN_MASTER_KEY     master key (server side and set-up script only)
//   TERN_PORT           port, default 1337
//   TERN_HOST           address to listen on, default 127.0.0.1
//   Uploaded files go to files/ under the working directory.
'use strict';
const path = require('path');
const express = require('express');
const { ParseServer, FileSystemAdapter } = require('parse-server');

function required(name) {
  const value = process.env[name];
  if (!value) {
    console.error(`backend: ${name} is not set`);
    process.exit(2);
  }
  return value;
}

// Parse Server stops with an uncaught error when a cloud trigger sees a file
// value given by name only, so object writes must name files with their url.
function refuseUnaddressedFiles() {
  const router = express.Router();
  const bodies = express.json({ type: () => true, limit: '4mb' });
  const unaddressed = (body) => {
    const pending = [body];
    while (pending.length) {
      const value = pending.pop();
      if (!value || typeof value !== 'object') continue;
      if (value.__type === 'File' && typeof value.url !== 'string') return true;
      for (const item of Object.values(value)) pending.push(item);
    }
    return false;
  };
  router.use(['/classes', '/batch', '/users'], bodies, (req, res, next) => {
    if (unaddressed(req.body)) {
      res.status(400).json({ code: 111, error: 'a file must be given with its url' });
      return;
    }
    next();
  });
  return router;
}

async function main() {
  const host = process.env.TERN_HOST || '127.0.0.1';
  const port = Number(process.env.TERN_PORT || 1337);
  const mount = '/parse';
  const server = new ParseServer({
    databaseURI: required('TERN_DATABASE_URI'),
    appId: required('TERN_APP_ID'),
    clientKey: required('TERN_CLIENT_KEY'),
    // Web and JavaScript clients present the same client key.
    javascriptKey: required('TERN_CLIENT_KEY'),
    masterKey: required('TERN_MASTER_KEY'),
    // The master key only works from this machine.
    masterKeyIps: ['127.0.0.1', '::1'],
    serverURL: `http://${host}:${port}${mount}`,
    cloud: path.join(__dirname, 'cloud', 'main.js'),
    filesAdapter: new FileSystemAdapter(),
    logsFolder: null,
    // Clients never create classes or fields: the set-up script does.
    allowClientClassCreation: false,
    // Users are private: a user's record is readable by that user alone.
    enforcePrivateUsers: true,
    // The game's automatic users are anonymous ones; they upload run files.
    fileUpload: { enableForAnonymousUser: true, enableForAuthenticatedUser: true, enableForPublic: false },
    logLevel: process.env.TERN_LOG_LEVEL || 'warn',
  });
  await server.start();
  const app = express();
  app.use(mount, refuseUnaddressedFiles(), server.app);
  app.get('/health', (req, res) => res.send('ok'));
  app.listen(port, host, () => console.log(`backend listening on ${host}:${port}${mount}`));
}

main().catch((error) => {
  console.error('backend: start failed:', error.message);
  process.exit(1);
});
