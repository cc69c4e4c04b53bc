// The server's own bookkeeping of run files, kept in plain tables beside
// Parse Server's (no client route reaches them), and the few reads of the
// game's rows that are cheaper said in SQL than through Parse's queries.
// setup.js creates the tables.
'use strict';
const { Pool } = require('pg');

let pool = null;
function database() {
  if (!pool) {
    pool = new Pool({ connectionString: process.env.TERN_DATABASE_URI, max: 4 });
    // A connection the database dropped is replaced on the next query.
    pool.on('error', () => {});
  }
  return pool;
}

// Claims a run file's content for a player; the player who claimed it first.
// One statement: two players uploading the same bytes at once get one owner.
async function claimContent(hash, owner) {
  const { rows } = await database().query(
    `INSERT INTO tern_run_claims (hash, owner) VALUES ($1, $2)
     ON CONFLICT (hash) DO UPDATE SET hash = EXCLUDED.hash RETURNING owner`, [hash, owner]);
  return rows[0].owner;
}

// The files this process recorded lately, by name: the game sends a file's
// row right after the file, most often to the same instance, whose check
// then needs no round trip to the database. Rows sent elsewhere, or after
// many other uploads, are checked against the table.
const RECENT_FILES = 4096;
const recentFiles = new Map();

function rememberRunFile(name, owner, run) {
  if (recentFiles.size >= RECENT_FILES) recentFiles.delete(recentFiles.keys().next().value);
  // Single precision, as the table keeps them.
  const f = Math.fround;
  recentFiles.set(name, {
    owner, samples: run.samples, startX: f(run.startX), startY: f(run.startY), endX: f(run.endX), maxStep: f(run.maxStep),
  });
}

async function recordRunFile(name, owner, run) {
  await database().query(
    `INSERT INTO tern_run_files (name, owner, samples, start_x, start_y, end_x, max_step)
     VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (name) DO NOTHING`,
    [name, owner, run.samples, run.startX, run.startY, run.endX, run.maxStep]);
  rememberRunFile(name, owner, run);
}

// Claims a stored run file's content for a player and records the file as
// that player's, in one statement; the content's owner: the player, or
// whoever claimed it first (the file is then not recorded).
async function storeRunFile(name, owner, run) {
  const { rows } = await database().query(
    `WITH claim AS (
       INSERT INTO tern_run_claims (hash, owner) VALUES ($1, $2)
       ON CONFLICT (hash) DO UPDATE SET hash = EXCLUDED.hash RETURNING owner),
     recorded AS (
       INSERT INTO tern_run_files (name, owner, samples, start_x, start_y, end_x, max_step)
       SELECT $3::text, owner, $4::integer, $5::real, $6::real, $7::real, $8::real FROM claim WHERE owner = $2
       ON CONFLICT (name) DO NOTHING)
     SELECT owner FROM claim`,
    [run.hash, owner, name, run.samples, run.startX, run.startY, run.endX, run.maxStep]);
  if (rows[0].owner === owner) rememberRunFile(name, owner, run);
  return rows[0].owner;
}

// What was read of an uploaded file when it was stored, or null.
async function runFileNamed(name) {
  const recent = recentFiles.get(name);
  if (recent) return recent;
  const { rows } = await database().query(
    'SELECT owner, samples, start_x, start_y, end_x, max_step FROM tern_run_files WHERE name = $1', [name]);
  if (!rows.length) return null;
  const row = rows[0];
  return {
    owner: row.owner, samples: row.samples, startX: row.start_x, startY: row.start_y,
    endX: row.end_x, maxStep: row.max_step,
  };
}

// Inserts a checked run row of the game's, accepted, as Parse Server keeps
// its rows (access lists as reader and writer arrays, the user and the file
// by name). The best-run rule of the table (setup.js) refuses a run no faster
// than the player's stored one: a unique violation, as for a file used twice.
async function insertRun(row) {
  await database().query(
    `INSERT INTO "GHTruckInfo3" ("objectId", "createdAt", "updatedAt", "_rperm", "_wperm", "Level", "Score",
       "TruckIndex", "WheelIndex", "DeviceType", "User", "File", "Accepted")
     VALUES ($1, $2, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, true)`,
    [row.objectId, row.createdAt, row.readers, row.writers, row.level, row.score, row.truck, row.wheel,
      row.deviceType, row.user, row.file]);
}

// The share (0..1) of a level's accepted runs on one device type slower
// than the given time value; each player keeps one run a level.
async function beatenShare(level, deviceType, score) {
  const { rows } = await database().query(
    `SELECT count(*) FILTER (WHERE "Score" > $3) AS beaten, count(*) AS players FROM "GHTruckInfo3"
     WHERE "Level" = $1 AND "DeviceType" = $2 AND "Accepted" = true`, [level, deviceType, score]);
  const players = Number(rows[0].players);
  return players === 0 ? 0 : Number(rows[0].beaten) / players;
}

async function close() {
  if (pool) await pool.end().catch(() => {});
  pool = null;
}

module.exports = { claimContent, recordRunFile, storeRunFile, runFileNamed, insertRun, beatenShare, close };
