// Parse Server's log, without an error line for every request a client got
// refused (a wrong password, a row out of range, a route the game does not
// use): those are the client's mistakes, not the server's, and anyone could
// fill the log with them. They are logged at "info"; errors of the server's
// own (code 1, internal) stay errors.
'use strict';
const { WinstonLoggerAdapter } = require('parse-server/lib/Adapters/Logger/WinstonLoggerAdapter');

const INTERNAL_SERVER_ERROR = 1;
// The details Parse Server logs of the permission errors it answers.
const REFUSALS = ['Permission denied', 'Route not allowed', 'Clients aren\'t allowed', 'This user is not allowed'];

class QuietClientErrorsLogger extends WinstonLoggerAdapter {
  log(level, message, ...rest) {
    const error = rest[0];
    const refused = (message === 'Parse error: ' && error && error.code !== INTERNAL_SERVER_ERROR) ||
      (typeof message === 'string' && REFUSALS.some((start) => message.startsWith(start)));
    if (level === 'error' && refused) level = 'info';
    return super.log(level, message, ...rest);
  }
}

module.exports = { QuietClientErrorsLogger };
