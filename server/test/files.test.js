// A write that fails half-way (a full disk) refuses the upload with the file
// save error and leaves no file, whole or torn; other writes go on.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');

test('a full disk refuses the file and leaves nothing behind', async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tern-files-'));
  const previous = process.cwd();
  process.chdir(folder);
  const writeFile = fs.promises.writeFile;
  try {
    const { WholeFileSystemAdapter } = require('../files');
    const adapter = new WholeFileSystemAdapter();
    let full = true;
    fs.promises.writeFile = async (file, data, options) => {
      if (!full) return writeFile(file, data, options);
      await writeFile(file, data.subarray(0, data.length >> 1), options);
      throw Object.assign(new Error('no space left on device'), { code: 'ENOSPC' });
    };
    await assert.rejects(adapter.createFile('a_truckinfo.bin', Buffer.alloc(4096, 7)),
      (error) => error.code === 130 && /no room/.test(error.message));
    assert.deepStrictEqual(fs.readdirSync(path.join(folder, 'files')), []);

    full = false;
    await adapter.createFile('b_truckinfo.bin', Buffer.alloc(4096, 7));
    assert.deepStrictEqual(fs.readdirSync(path.join(folder, 'files')), ['b_truckinfo.bin']);
    assert.strictEqual(fs.statSync(path.join(folder, 'files', 'b_truckinfo.bin')).size, 4096);
  } finally {
    fs.promises.writeFile = writeFile;
    process.chdir(previous);
    fs.rmSync(folder, { recursive: true, force: true });
  }
});
