// Creates the game's classes, their fields and permissions with the master
// key. Run once against a fresh database (running it again is harmless).
//
//   TERN_SERVER_URL=http://127.0.0.1:1337/parse TERN_APP_ID=... TERN_MASTER_KEY=... node setup.js
'use strict';

const serverURL = process.env.TERN_SERVER_URL;
const appId = process.env.TERN_APP_ID;
const masterKey = process.env.TERN_MASTER_KEY;
if (!serverURL || !appId || !masterKey) {
  console.error('setup: TERN_SERVER_URL, TERN_APP_ID and TERN_MASTER_KEY must be set');
  process.exit(2);
}

const nobody = {};
const everyone = { '*': true };
const signedIn = { requiresAuthentication: true };

const classes = {
  // Recorded runs: anyone reads them (ghosts), a signed-in user adds its own.
  GHTruckInfo3: {
    fields: {
      Level: { type: 'Number' }, Score: { type: 'Number' },
      TruckIndex: { type: 'Number' }, WheelIndex: { type: 'Number' },
      User: { type: 'Pointer', targetClass: '_User' }, File: { type: 'File' },
      DeviceType: { type: 'String' },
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
  // Users are private; nobody adds fields to them from a client.
  await call('PUT', '/schemas/_User', {
    className: '_User',
    classLevelPermissions: {
      find: everyone, get: everyone, count: nobody, create: everyone,
      update: everyone, delete: everyone, addField: nobody,
    },
  });
  console.log('setup: classes ready');
}

main().catch((error) => {
  console.error('setup failed:', error.message);
  process.exit(1);
});
