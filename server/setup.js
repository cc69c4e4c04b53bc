// Creates the game's classes, their fields and permissions with the master
// key, locks every class the game does not use, and adds the indexes the
// game's queries need. Run it against a fresh database, and again after an
// update (running it again is harmless).
//
//   TERN_SERVER_URL=http://127.0.0.1:1337/parse TERN_APP_ID=... TERN_MASTER_KEY=... \
//   TERN_DATABASE_URI=postgres://... node setup.js
'use strict';
const { Client } = require('pg');

const serverURL = process.env.TERN_SERVER_URL;
const appId = process.env.TERN_APP_ID;
const masterKey = process.env.TERN_MASTER_KEY;
const databaseURI = process.env.TERN_DATABASE_URI;
if (!serverURL || !appId || !masterKey || !databaseURI) {
  console.error('setup: TERN_SERVER_URL, TERN_APP_ID, TERN_MASTER_KEY and TERN_DATABASE_URI must be set');
  process.exit(2);
}

const nobody = {};
const everyone = { '*': true };
const signedIn = { requiresAuthentication: true };
function locked() {
  return { find: {}, get: {}, count: {}, create: {}, update: {}, delete: {}, addField: {}, protectedFields: {} };
}

// Parse Server's own classes the game never touches: no client reads, writes
// or extends them (the server itself still uses sessions and roles).
const unused = ['_Installation', '_Role', '_Session', '_Product'];

// The server's bookkeeping of run files (server/cloud/store.js): what was
// read of each uploaded file, and who first uploaded each content.
const tables = [
  `CREATE TABLE IF NOT EXISTS tern_run_files (
     name text PRIMARY KEY, owner text NOT NULL, samples integer NOT NULL,
     start_x real NOT NULL, start_y real NOT NULL, end_x real NOT NULL, max_step real NOT NULL,
     created timestamptz NOT NULL DEFAULT now())`,
  `CREATE TABLE IF NOT EXISTS tern_run_claims (
     hash bytea PRIMARY KEY, owner text NOT NULL, created timestamptz NOT NULL DEFAULT now())`,
];

// One run a player, device type and level: the fastest. A new run takes the
// place of a slower one inside its own insert; a run no faster than the
// stored one is refused there (as a duplicate, code 137). The lock makes
// two uploads of one player and level at once wait for each other.
const bestRunRule = [
  `CREATE OR REPLACE FUNCTION tern_keep_best_run() RETURNS trigger AS $$
   DECLARE best double precision;
   BEGIN
     IF NEW."User" IS NULL THEN RETURN NEW; END IF;
     PERFORM pg_advisory_xact_lock(hashtext(NEW."User" || '/' || coalesce(NEW."DeviceType", '') || '/' ||
                                            coalesce(NEW."Level"::text, '')));
     SELECT min("Score") INTO best FROM "GHTruckInfo3"
       WHERE "User" = NEW."User" AND "DeviceType" IS NOT DISTINCT FROM NEW."DeviceType"
         AND "Level" IS NOT DISTINCT FROM NEW."Level";
     IF best IS NOT NULL AND NOT (NEW."Score" < best) THEN
       RAISE EXCEPTION 'a stored run of this level is as fast' USING ERRCODE = 'unique_violation';
     END IF;
     DELETE FROM "GHTruckInfo3" WHERE "User" = NEW."User"
       AND "DeviceType" IS NOT DISTINCT FROM NEW."DeviceType" AND "Level" IS NOT DISTINCT FROM NEW."Level";
     RETURN NEW;
   END $$ LANGUAGE plpgsql`,
  'DROP TRIGGER IF EXISTS tern_keep_best_run ON "GHTruckInfo3"',
  `CREATE TRIGGER tern_keep_best_run BEFORE INSERT ON "GHTruckInfo3"
   FOR EACH ROW EXECUTE FUNCTION tern_keep_best_run()`,
];

// Before the unique indexes: rows stored twice by older servers keep the
// newest backup and the fastest run.
const keepOneRowEach = [`
  DELETE FROM "GHGameInfo2" older USING "GHGameInfo2" newer
  WHERE older."User" = newer."User" AND older."DeviceType" = newer."DeviceType"
    AND (older."updatedAt" < newer."updatedAt"
         OR (older."updatedAt" = newer."updatedAt" AND older."objectId" < newer."objectId"))`, `
  DELETE FROM "GHTruckInfo3" slower USING "GHTruckInfo3" faster
  WHERE slower."User" = faster."User" AND slower."DeviceType" = faster."DeviceType"
    AND slower."Level" = faster."Level"
    AND (slower."Score" > faster."Score"
         OR (slower."Score" = faster."Score" AND slower."objectId" > faster."objectId"))`,
];

// Indexes of the game's queries: ghosts and percentiles by level and device
// type ordered by time (accepted runs only), one run per player, device type
// and level (also a player's own runs), one backup per player and device
// type, each run file stored once, and sessions found by their token.
const indexes = [
  'DROP INDEX IF EXISTS "GHTruckInfo3_ghosts"',
  'DROP INDEX IF EXISTS "GHTruckInfo3_owner"',
  `CREATE INDEX IF NOT EXISTS "GHTruckInfo3_accepted" ON "GHTruckInfo3" ("Level", "DeviceType", "Score")
   INCLUDE ("User") WHERE "Accepted" = true`,
  'CREATE UNIQUE INDEX IF NOT EXISTS "GHTruckInfo3_best" ON "GHTruckInfo3" ("User", "DeviceType", "Level")',
  'CREATE UNIQUE INDEX IF NOT EXISTS "GHTruckInfo3_file" ON "GHTruckInfo3" ("File")',
  'CREATE UNIQUE INDEX IF NOT EXISTS "GHGameInfo2_owner" ON "GHGameInfo2" ("User", "DeviceType")',
  'CREATE INDEX IF NOT EXISTS "_Session_token" ON "_Session" ("sessionToken")',
];

const classes = {
  // Recorded runs: anyone reads them (ghosts), a signed-in user adds its own.
  GHTruckInfo3: {
    fields: {
      Level: { type: 'Number' }, Score: { type: 'Number' },
      TruckIndex: { type: 'Number' }, WheelIndex: { type: 'Number' },
      User: { type: 'Pointer', targetClass: '_User' }, File: { type: 'File' },
      DeviceType: { type: 'String' },
      // Set by the server on the runs it checked (server/cloud/main.js).
      Accepted: { type: 'Boolean' },
    },
    classLevelPermissions: {
      find: everyone, get: everyone, count: everyone,
      create: signedIn, update: nobody, delete: nobody, addField: nobody,
    },
  },
  // Progress backups: each row readable and writable by its owner alone.
  GHGameInfo2: {
    fields: {
      DeviceType: { type: 'String' }, User: { type: 'Pointer', targetClass: '_User' },
      GetProducts: { type: 'Array' }, WheelIndex: { type: 'Number' },
      TruckIndex: { type: 'Number' }, Coins: { type: 'Number' }, Scores: { type: 'Array' },
    },
    classLevelPermissions: {
      find: signedIn, get: signedIn, count: nobody,
      create: signedIn, update: signedIn, delete: nobody, addField: nobody,
    },
  },
  // Remote configuration: read-only to clients.
  SystemConfig2: {
    fields: {
      GameName: { type: 'String' }, MinVer: { type: 'Number' }, MaxVer: { type: 'Number' },
      FunId: { type: 'Number' }, ParaInt1: { type: 'Number' }, ParaInt2: { type: 'Number' },
      ParaInt3: { type: 'Number' }, ParaInt4: { type: 'Number' },
      ParaStr1: { type: 'String' }, ParaStr2: { type: 'String' },
      ParaStr3: { type: 'String' }, ParaStr4: { type: 'String' },
    },
    classLevelPermissions: {
      find: everyone, get: everyone, count: everyone,
      create: nobody, update: nobody, delete: nobody, addField: nobody,
    },
  },
};

async function call(method, path, body) {
  const response = await fetch(`${serverURL}${path}`, {
    method,
    headers: {
      'X-Parse-Application-Id': appId,
      'X-Parse-Master-Key': masterKey,
      'Content-Type': 'application/json',
    },
    body: body ? JSON.stringify(body) : undefined,
  });
  const answer = await response.json().catch(() => ({}));
  return { status: response.status, answer };
}

async function ensureClass(className, definition) {
  const existing = await call('GET', `/schemas/${className}`);
  if (existing.status === 200) {
    const fields = {};
    for (const [name, type] of Object.entries(definition.fields)) {
      if (!existing.answer.fields || !existing.answer.fields[name]) fields[name] = type;
    }
    const result = await call('PUT', `/schemas/${className}`,
      { className, fields, classLevelPermissions: definition.classLevelPermissions });
    if (result.status !== 200) throw new Error(`${className}: ${JSON.stringify(result.answer)}`);
    return;
  }
  const result = await call('POST', `/schemas/${className}`, { className, ...definition });
  if (result.status !== 200 && result.status !== 201) {
    throw new Error(`${className}: ${JSON.stringify(result.answer)}`);
  }
}

async function main() {
  for (const [className, definition] of Object.entries(classes)) {
    await ensureClass(className, definition);
  }
  // The device identifier the game stores with every user.
  const users = await call('GET', '/schemas/_User');
  if (!users.answer.fields || !users.answer.fields.UUID) {
    const result = await call('PUT', '/schemas/_User',
      { className: '_User', fields: { UUID: { type: 'String' } } });
    if (result.status !== 200) throw new Error(`_User: ${JSON.stringify(result.answer)}`);
  }
  // Users are private (their rows' access lists); a client signs up and
  // changes its own user, and nobody adds fields to users.
  await call('PUT', '/schemas/_User', {
    className: '_User',
    classLevelPermissions: {
      find: everyone, get: everyone, count: nobody, create: everyone,
      update: everyone, delete: nobody, addField: nobody,
    },
  });
  for (const className of unused) {
    const existing = await call('GET', `/schemas/${className}`);
    const result = await call(existing.status === 200 ? 'PUT' : 'POST', `/schemas/${className}`,
      { className, classLevelPermissions: locked() });
    if (result.status !== 200 && result.status !== 201) {
      throw new Error(`${className}: ${JSON.stringify(result.answer)}`);
    }
  }
  const database = new Client({ connectionString: databaseURI });
  await database.connect();
  try {
    for (const statement of [...tables, ...keepOneRowEach, ...bestRunRule, ...indexes]) {
      await database.query(statement);
    }
  } finally {
    await database.end();
  }
  console.log('setup: classes ready');
}

main().catch((error) => {
  console.error('setup failed:', error.message);
  process.exit(1);
});
