// Keeps one backend process running: starts it, starts it again when it
// stops by itself (at once the first time, then after a pause that grows to
// two seconds while it keeps failing), and writes its output to a log that
// cannot grow without bound: long lines are cut and the log is rotated by
// size. A command that cannot be started at all is retried the same way.
// SIGTERM and SIGINT are passed on and end the supervision once the process
// has stopped. The process is told through a channel of its own when the
// supervisor goes away, however that happens (server/index.js then stops),
// so that no server runs on unlogged and unwatched; run the supervisor
// itself under the system's service manager (see the backend's document).
//
//   node supervise.js LOG -- node index.js
//   TERN_LOG_MAX_BYTES (default 10 MB a file), TERN_LOG_FILES (old files kept, default 4)
'use strict';
const fs = require('fs');
const { spawn } = require('child_process');

const separator = process.argv.indexOf('--');
const logPath = process.argv[2];
const command = process.argv.slice(separator + 1);
if (separator !== 3 || command.length === 0) {
  console.error('usage: node supervise.js LOG -- COMMAND...');
  process.exit(2);
}
const maxBytes = Number(process.env.TERN_LOG_MAX_BYTES || 10 * 1024 * 1024);
const keptFiles = Number(process.env.TERN_LOG_FILES || 4);
const MAX_LINE = 2000;

class RotatingLog {
  constructor(path) {
    this.path = path;
    this.open();
  }
  open() {
    this.fd = fs.openSync(this.path, 'a', 0o600);
    this.size = fs.fstatSync(this.fd).size;
  }
  rotate() {
    fs.closeSync(this.fd);
    for (let i = keptFiles; i >= 1; --i) {
      const from = i === 1 ? this.path : `${this.path}.${i - 1}`;
      if (fs.existsSync(from)) fs.renameSync(from, `${this.path}.${i}`);
    }
    if (keptFiles < 1) fs.rmSync(this.path, { force: true });
    this.open();
  }
  write(line) {
    const bytes = Buffer.from(`${line}\n`);
    // A full disk loses lines, not the supervisor.
    try {
      if (this.size > 0 && this.size + bytes.length > maxBytes) this.rotate();
      fs.writeSync(this.fd, bytes);
      this.size += bytes.length;
    } catch {
      this.lost = (this.lost || 0) + 1;
    }
  }
}

const log = new RotatingLog(logPath);
const note = (text) => log.write(`${new Date().toISOString()} supervisor: ${text}`);

// Splits a stream into lines, each cut to MAX_LINE characters.
function lines(stream) {
  let pending = '';
  let dropping = 0;
  stream.setEncoding('utf8');
  stream.on('data', (chunk) => {
    pending += chunk;
    let end;
    while ((end = pending.indexOf('\n')) >= 0) {
      const line = pending.slice(0, end);
      pending = pending.slice(end + 1);
      if (dropping) {
        log.write(`... (${dropping + line.length} more characters dropped)`);
        dropping = 0;
      } else {
        log.write(line.length > MAX_LINE ? `${line.slice(0, MAX_LINE)} ... (${line.length - MAX_LINE} more characters dropped)` : line);
      }
    }
    // A line that goes on and on is written once and then only counted.
    if (pending.length > MAX_LINE) {
      if (!dropping) log.write(pending.slice(0, MAX_LINE));
      dropping += pending.length - (dropping ? 0 : MAX_LINE);
      pending = '';
    }
  });
  // The last words of a process that ended without a newline.
  stream.on('end', () => {
    if (dropping) log.write(`... (${dropping + pending.length} more characters dropped)`);
    else if (pending) log.write(pending);
    pending = '';
    dropping = 0;
  });
}

let child = null;
let stopping = false;
let failures = 0;
let startedAt = 0;
// A process that ran this long is healthy: its next stop is no crash loop.
const HEALTHY_MS = 10000;
const MAX_PAUSE_MS = 2000;

function start() {
  startedAt = Date.now();
  let ended = false;
  child = spawn(command[0], command.slice(1), { stdio: ['ignore', 'pipe', 'pipe', 'ipc'] });
  lines(child.stdout);
  lines(child.stderr);
  const after = (what) => {
    if (ended) return;
    ended = true;
    child = null;
    if (stopping) {
      note(`stopped (${what})`);
      process.exit(0);
    }
    // The first stop after a healthy run starts it again at once; a process
    // that keeps failing waits 250 ms, then 500 ms ... up to two seconds.
    failures = Date.now() - startedAt > HEALTHY_MS ? 0 : failures + 1;
    const pause = failures === 0 ? 0 : Math.min(125 * 2 ** failures, MAX_PAUSE_MS);
    note(`the server stopped (${what}); starting it again in ${pause} ms`);
    setTimeout(start, pause);
  };
  // A command that cannot be run at all (missing, not executable).
  child.on('error', (error) => after(`could not start: ${error.message}`));
  // After its output has been read to the end.
  child.on('close', (code, signal) => after(signal || `exit ${code}`));
}

function stop(signal) {
  stopping = true;
  if (child) child.kill(signal);
  else process.exit(0);
}
process.on('SIGTERM', () => stop('SIGTERM'));
process.on('SIGINT', () => stop('SIGINT'));
note(`starting ${command.join(' ')}`);
start();
