// The game's backend: Parse Server on PostgreSQL, listening on loopback only
// unless told otherwise. Every key and address comes from the environment;
// nothing secret is built in or logged. Run it under supervise.js, which
// restarts it and keeps its log bounded.
//
//   TERN_DATABASE_URI   postgres://user:password@127.0.0.1:PORT/db
//   TERN_APP_ID         application id (the client knows it)
//   TERN_CLIENT_KEY     client key (the client knows it)
//   TERN_MASTER_KEY     master key (server side and set-up script only)
//   TERN_PORT           port, default 1337
//   TERN_HOST           address to listen on, default 127.0.0.1
//   TERN_PUBLIC_URL     the address clients reach the server at (for file
//                       addresses), e.g. https://game.example/parse behind a
//                       TLS proxy or a load balancer; default the local one
//   TERN_TRUST_PROXY    addresses (comma-separated) of the proxies in front:
//                       a request from one of them is the client's whose
//                       address the proxy put last in X-Forwarded-For; from
//                       anywhere else that header is ignored. Default none.
//                       Every address, loopback too, has the same limits.
//   TERN_DATA_DIR       folder holding files/ (uploads), default the working
//                       directory; instances on one machine share one
//   TERN_S3_BUCKET      store uploads in this S3 bucket instead (instances on
//                       several machines); TERN_S3_REGION, TERN_S3_ENDPOINT
//                       (S3-compatible stores), TERN_S3_PREFIX, and the
//                       AWS_ACCESS_KEY_ID / AWS_SECRET_ACCESS_KEY credentials
//   TERN_FILES_URL      with S3: clients fetch files from this address
//                       (a file host) instead of through the server
//   TERN_STOP_SECONDS   how long a stop waits for requests in flight, default 10
'use strict';
const path = require('path');
const http = require('http');
const express = require('express');
const { ParseServer } = require('parse-server');
const { requestGuards } = require('./guards');
const { RequestLimits, trustedProxies } = require('./limits');
const { runFileUploads } = require('./upload');
const { runRows } = require('./runRows');
const { loginGuard } = require('./lockout');
const { WholeFileSystemAdapter } = require('./files');
const { QuietClientErrorsLogger } = require('./quietLogger');

function required(name) {
  const value = process.env[name];
  if (!value) {
    console.error(`backend: ${name} is not set`);
    process.exit(2);
  }
  return value;
}

function filesAdapter() {
  const bucket = process.env.TERN_S3_BUCKET;
  if (!bucket) {
    if (process.env.TERN_DATA_DIR) process.chdir(process.env.TERN_DATA_DIR);
    return new WholeFileSystemAdapter();
  }
  const S3Adapter = require('@parse/s3-files-adapter');
  const options = { bucket, region: process.env.TERN_S3_REGION || 'us-east-1' };
  if (process.env.TERN_S3_PREFIX) options.bucketPrefix = process.env.TERN_S3_PREFIX;
  if (process.env.TERN_S3_ENDPOINT) {
    options.s3overrides = { endpoint: process.env.TERN_S3_ENDPOINT, forcePathStyle: true };
  }
  if (process.env.TERN_FILES_URL) {
    options.directAccess = true;
    options.baseUrl = process.env.TERN_FILES_URL;
  }
  return new S3Adapter(options);
}

// Parse.Server builds the server's whole configuration afresh on every read,
// and the request limits read it several times for every request: a tenth
// of the server's time under load. The configuration does not change while
// the server runs; a copy at most a second old serves.
function cacheServerConfiguration(sdk) {
  const property = Object.getOwnPropertyDescriptor(sdk, 'Server');
  if (!property || !property.get || !property.configurable) return;
  let copy = null;
  let madeAt = 0;
  Object.defineProperty(sdk, 'Server', {
    get() {
      const now = Date.now();
      if (!copy || now - madeAt > 1000) {
        copy = property.get.call(sdk);
        madeAt = now;
      }
      return copy;
    },
    set(value) {
      copy = null;
      property.set.call(sdk, value);
    },
    configurable: true,
  });
}

// Parse Server keeps its request limits in its configuration of the app,
// where it looks for them on every request and every request in a batch:
// limits.js's take their place (one table of counters for every rule).
function installLimits(appId, limits) {
  const AppCache = require('parse-server/lib/cache').default;
  const { handleParseSession } = require('parse-server/lib/middlewares');
  const resolveSession = (request) => new Promise((resolve) => handleParseSession(request, null, resolve));
  AppCache.get(appId).rateLimits = limits.parseServerEntries(resolveSession);
}

// Parse Server's configuration of the app, as its routes build it for a
// request; one built at most a second ago serves.
function serverConfiguration(appId, mount) {
  const Config = require('parse-server/lib/Config');
  let config = null;
  let madeAt = 0;
  return () => {
    const now = Date.now();
    if (!config || now - madeAt > 1000) {
      config = Config.get(appId, mount);
      madeAt = now;
    }
    return config;
  };
}

// The user ({ id }) of a session token, by Parse Server's own look-up and
// its cache of sessions; null for an unknown or expired session. A session
// in the cache is answered from it directly, without the user object Parse
// Server builds from it (sessions are not extended on use here, which
// Parse Server's look-up would also do).
async function sessionUser(config, sessionToken) {
  const cached = config.extendSessionOnUse ? null : await config.cacheController.user.get(sessionToken);
  if (cached && typeof cached.objectId === 'string') {
    return cached.expiresAt && new Date(cached.expiresAt) < new Date() ? null : { id: cached.objectId };
  }
  const Auth = require('parse-server/lib/Auth');
  const auth = await Auth.getAuthForSessionToken({ config, sessionToken });
  return auth && auth.user ? { id: auth.user.id } : null;
}

// Parse Server logs every trigger and function that went well at "info",
// and builds each line (the whole row as JSON) before the logger drops it:
// below "info" those lines are not built at all.
function successLogLevel(level) {
  return ['info', 'debug', 'verbose', 'silly'].includes(level) ? 'info' : 'silent';
}

// The largest body a client needs: a run file of 2047 samples, base64 in JSON.
const BODY_LIMIT = '160kb';

async function main() {
  const host = process.env.TERN_HOST || '127.0.0.1';
  const port = Number(process.env.TERN_PORT || 1337);
  const mount = '/parse';
  const localURL = `http://${host}:${port}${mount}`;
  const logLevel = process.env.TERN_LOG_LEVEL || 'warn';
  const parse = new ParseServer({
    databaseURI: required('TERN_DATABASE_URI'),
    appId: required('TERN_APP_ID'),
    clientKey: required('TERN_CLIENT_KEY'),
    // Web and JavaScript clients present the same client key.
    javascriptKey: required('TERN_CLIENT_KEY'),
    masterKey: required('TERN_MASTER_KEY'),
    // The master key only works from this machine.
    masterKeyIps: ['127.0.0.1', '::1'],
    serverURL: localURL,
    publicServerURL: process.env.TERN_PUBLIC_URL || localURL,
    cloud: path.join(__dirname, 'cloud', 'main.js'),
    filesAdapter: filesAdapter(),
    maxUploadSize: BODY_LIMIT,
    logsFolder: null,
    // Clients never create classes or fields: the set-up script does.
    allowClientClassCreation: false,
    // The routes the game calls; everything else (schemas, installations,
    // roles, sessions, push, config, jobs, other classes) is for the master key.
    routeAllowList: [
      'classes/(GHTruckInfo3|GHGameInfo2|SystemConfig2)(/[A-Za-z0-9]+)?',
      'users', 'users/[A-Za-z0-9]+', 'login', 'logout', 'functions/beatPercent', 'batch',
    ],
    // Users are private: a user's record is readable by that user alone.
    enforcePrivateUsers: true,
    // The game's automatic users are anonymous ones; they upload run files.
    fileUpload: { enableForAnonymousUser: true, enableForAuthenticatedUser: true, enableForPublic: false },
    // The game asks for passwords of 6 to 20 characters.
    passwordPolicy: {
      validatorPattern: /^.{6,20}$/s,
      validationError: 'a password has 6 to 20 characters',
    },
    // Request limits are limits.js's, put in place once the server runs;
    // guessing is slowed down per account and address by lockout.js.
    rateLimit: [],
    // The game asks for pages of 100 rows and sends no batches; a client
    // that asks for more gets pages of 1000 and batches of 20.
    maxLimit: 1000,
    requestComplexity: {
      batchRequestLimit: 20, includeDepth: 10, includeCount: 100, subqueryDepth: 10, queryDepth: 10,
      graphQLDepth: 20, graphQLFields: 200,
    },
    readOnlyMasterKeyIps: ['127.0.0.1', '::1'],
    allowAggregationForReadOnlyMasterKey: false,
    logLevel,
    loggerAdapter: new QuietClientErrorsLogger({ logsFolder: null, logLevel }),
    // Refused client requests are the client's business, and would carry
    // whatever the client sent into the log.
    logLevels: {
      cloudFunctionError: 'verbose', triggerBeforeError: 'verbose',
      cloudFunctionSuccess: successLogLevel(logLevel), triggerAfter: successLogLevel(logLevel),
      triggerBeforeSuccess: successLogLevel(logLevel),
    },
  });
  await parse.start();
  cacheServerConfiguration(global.Parse);
  const appId = required('TERN_APP_ID');
  const limits = new RequestLimits();
  installLimits(appId, limits);

  const app = express();
  // Behind a proxy the client's address is the one it forwarded.
  app.set('trust proxy', trustedProxies(process.env.TERN_TRUST_PROXY));
  let stopping = false;
  // While stopping, no connection is kept open for another request.
  app.use((req, res, next) => {
    if (stopping) res.set('Connection', 'close');
    next();
  });
  // A load balancer stops sending requests to an instance that is stopping.
  app.get('/health', (req, res) => res.status(stopping ? 503 : 200).send(stopping ? 'stopping' : 'ok'));
  // The game's uploads (a run file, then its row) skip Parse Server's
  // general routes when they pass every check; the rest goes on to it.
  const configuration = serverConfiguration(appId, localURL);
  const clientKey = required('TERN_CLIENT_KEY');
  const uploads = runFileUploads({
    appId, clientKey, bodyLimit: BODY_LIMIT, limits, configuration, session: sessionUser,
  });
  const rows = runRows({
    appId, clientKey, publicURL: process.env.TERN_PUBLIC_URL || localURL, limits, configuration, session: sessionUser,
  });
  app.use(mount, requestGuards({ bodyLimit: BODY_LIMIT }), loginGuard(), uploads, rows, parse.app);

  const server = http.createServer(app);
  server.listen(port, host, () => console.log(`backend listening on ${host}:${port}${mount}`));

  // A stop answers the requests in flight, takes no new ones, then closes the database.
  const stop = async (signal) => {
    if (stopping) return;
    stopping = true;
    const began = Date.now();
    console.log(`backend: ${signal}, finishing requests in flight`);
    const deadline = setTimeout(() => {
      console.error('backend: requests still open at the deadline');
      process.exit(1);
    }, 1000 * Number(process.env.TERN_STOP_SECONDS || 10));
    deadline.unref();
    await new Promise((resolve) => {
      server.close(resolve);
      // Connections become idle as their last answers go out: close them then.
      const idle = setInterval(() => server.closeIdleConnections(), 100);
      idle.unref();
      server.closeIdleConnections();
    });
    const drained = Date.now() - began;
    await parse.handleShutdown().catch(() => {});
    console.log(`backend: stopped (requests drained in ${drained} ms, all closed in ${Date.now() - began} ms)`);
    process.exit(0);
  };
  process.on('SIGTERM', () => stop('SIGTERM'));
  process.on('SIGINT', () => stop('SIGINT'));
  // Under the supervisor: when it is gone, however it went, nobody logs or
  // restarts this process any more; stop as if told to.
  if (process.send) {
    process.on('disconnect', () => stop('the supervisor is gone'));
    process.channel.unref();
  }
}

// With the supervisor gone its pipes are too: output is then dropped.
for (const stream of [process.stdout, process.stderr]) stream.on('error', () => {});

main().catch((error) => {
  console.error('backend: start failed:', error.message);
  process.exit(1);
});
