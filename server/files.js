// Uploaded files in a folder (files/ under the working directory), written
// so that a failed write leaves nothing behind: each file is written whole
// under a temporary name and then renamed into place. A full disk or any
// other write error refuses that upload (code 130, as any failed file save)
// and nothing else: the server goes on serving.
'use strict';
const fs = require('fs');
const crypto = require('crypto');
const { FileSystemAdapter } = require('parse-server');
const Parse = require('parse/node');

const NO_ROOM = new Set(['ENOSPC', 'EDQUOT', 'EFBIG']);

class WholeFileSystemAdapter extends FileSystemAdapter {
  async createFile(filename, data) {
    const target = this._getLocalFilePath(filename);
    const temporary = `${target}.${crypto.randomUUID()}.part`;
    try {
      await fs.promises.writeFile(temporary, data, { flag: 'wx' });
      await fs.promises.rename(temporary, target);
    } catch (error) {
      await fs.promises.rm(temporary, { force: true }).catch(() => {});
      throw new Parse.Error(Parse.Error.FILE_SAVE_ERROR,
        NO_ROOM.has(error.code) ? 'the server has no room for files' : 'the file could not be stored');
    }
    return data;
  }
}

module.exports = { WholeFileSystemAdapter };
