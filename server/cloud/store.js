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

async function recordRunFile(name, owner, run) {
  await database().query(
    `INSERT INTO tern_run_files (name, owner, samples, start_x, start_y, end_x, max_step)
     VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (name) DO NOTHING`,
    [name, owner, run.samples, run.startX, run.startY, run.endX, run.maxStep]);
  if (recentFiles.size >= RECENT_FILES) recentFiles.delete(recentFiles.keys().next().value);
  // Single precision, as the table keeps them.
  const f = Math.fround;
  recentFiles.set(name, {
    owner, samples: run.samples, startX: f(run.startX), startY: f(run.startY), endX: f(run.endX), maxStep: f(run.maxStep),
  });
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

module.exports = { claimContent, recordRunFile, runFileNamed, beatenShare, close };
