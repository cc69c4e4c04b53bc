// The supervisor against commands that fail: one that cannot be started,
// one that keeps crashing (its pauses), and one whose last line has no
// newline; and a supervised process learning that its supervisor is gone.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');

const SUPERVISOR = path.join(__dirname, '..', 'supervise.js');

function supervise(log, command) {
  return spawn(process.execPath, [SUPERVISOR, log, '--', ...command], { stdio: 'ignore' });
}

async function until(done, seconds = 20) {
  const end = Date.now() + seconds * 1000;
  while (!done()) {
    if (Date.now() > end) return false;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return true;
}

function stopped(child) {
  return new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
}

const read = (file) => (fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : '');

test('a command that keeps failing is retried with growing pauses and keeps its last words', async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tern-supervise-'));
  const log = path.join(folder, 'server.log');
  const supervisor = supervise(log, [process.execPath, '-e', 'process.stdout.write("last words"); process.exit(3)']);
  try {
    const restarts = () => read(log).match(/starting it again in \d+ ms/g) || [];
    assert.ok(await until(() => restarts().length >= 6), read(log));
    assert.deepStrictEqual(restarts().slice(0, 6).map((line) => Number(line.match(/\d+/)[0])),
      [250, 500, 1000, 2000, 2000, 2000]);
    assert.match(read(log), /^last words$/m);
    assert.match(read(log), /exit 3/);
  } finally {
    supervisor.kill('SIGTERM');
    assert.deepStrictEqual(await stopped(supervisor), { code: 0, signal: null });
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

test('a command that cannot be started does not stop the supervisor', async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tern-supervise-'));
  const log = path.join(folder, 'server.log');
  const supervisor = supervise(log, [path.join(folder, 'no-such-program')]);
  try {
    assert.ok(await until(() => (read(log).match(/could not start/g) || []).length >= 2), read(log));
    assert.strictEqual(supervisor.exitCode, null);
  } finally {
    supervisor.kill('SIGTERM');
    assert.deepStrictEqual(await stopped(supervisor), { code: 0, signal: null });
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

test('a supervised process hears that its supervisor was killed', async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tern-supervise-'));
  const log = path.join(folder, 'server.log');
  const flag = path.join(folder, 'gone');
  // What server/index.js does, in a few lines.
  const child = `process.channel.unref(); process.on('disconnect', () => {
    require('fs').writeFileSync(${JSON.stringify(flag)}, 'x'); process.exit(0); });
    console.log('up ' + process.pid); setInterval(() => {}, 1000);`;
  const supervisor = supervise(log, [process.execPath, '-e', child]);
  try {
    assert.ok(await until(() => /^up \d+$/m.test(read(log))), read(log));
    const pid = Number(read(log).match(/^up (\d+)$/m)[1]);
    supervisor.kill('SIGKILL');
    assert.ok(await until(() => fs.existsSync(flag)), 'the process did not hear of it');
    assert.ok(await until(() => { try { process.kill(pid, 0); return false; } catch { return true; } }));
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});
