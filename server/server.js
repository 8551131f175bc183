// The game's server side: the REST server (Parse Server) with the game's
// cloud functions (cloud/main.js) over a PostgreSQL database. It listens on
// 127.0.0.1 only; players reach it through an HTTPS front (a reverse proxy
// on this machine, adding X-Forwarded-For) that forwards to it, since the
// game sends its keys and session token with every call. Every value comes in through the environment, none is built
// in (README.md, "Running the game's server"):
//
//   BACKEND_PORT          port on 127.0.0.1
//   BACKEND_APP_ID        application id (the game's backend.applicationId)
//   BACKEND_REST_KEY      REST key (the game's backend.restApiKey)
//   BACKEND_MASTER_KEY    master key; accepted from this machine only
//   BACKEND_DATABASE_URI  postgres://user:password@host:port/database
//   BACKEND_LOGS_DIR      folder for the server's log files
//   BACKEND_LOG_LEVEL     optional, default "warn"
//
// The test suite runs this same file (tests/backend/start.sh), with keys
// drawn for each run.
//
// The REST root is mounted at "/1", so a client whose root URL is
// "http://127.0.0.1:<port>/" reaches a cloud function N at "1/functions/N".
'use strict';

const path = require('path');

function required(name) {
  const value = process.env[name];
  if (!value) {
    console.error(`server.js: ${name} is not set`);
    process.exit(2);
  }
  return value;
}

// The server's logger opens its files as soon as it is loaded, so the folder
// has to be known before the require.
process.env.PARSE_SERVER_LOGS_FOLDER = required('BACKEND_LOGS_DIR');
const { ParseServer } = require('parse-server');

const host = '127.0.0.1';
const port = Number(required('BACKEND_PORT'));
const mountPath = '/1';

// Only the game's cloud functions write these classes: clients with the REST
// key may neither read nor change them directly (an empty permission is
// master key only).
const closed = { find: {}, get: {}, count: {}, create: {}, update: {}, delete: {}, addField: {} };
const schema = {
  definitions: [
    {
      className: 'Highscore',
      fields: {
        owner: { type: 'Pointer', targetClass: '_User' },
        username: { type: 'String' },
        level: { type: 'Number' },
        levelTime: { type: 'Number' },
      },
      indexes: { levelTime: { level: 1, levelTime: 1 } },
      classLevelPermissions: closed,
    },
    {
      className: 'Device',
      fields: {
        owner: { type: 'Pointer', targetClass: '_User' },
        platform: { type: 'String' },
        deviceToken: { type: 'String' },
        timezone: { type: 'Number' },
        HighScore: { type: 'Number' },
        NumSessions: { type: 'Number' },
        TotalScore: { type: 'Number' },
        NumberPurchases: { type: 'Number' },
        Language: { type: 'String' },
      },
      classLevelPermissions: closed,
    },
  ],
  // Other classes may still come and go (the master key in later tests).
  strict: false,
  deleteExtraFields: false,
  recreateModifiedFields: false,
  lockSchemas: false,
};

ParseServer.startApp({
  appId: required('BACKEND_APP_ID'),
  masterKey: required('BACKEND_MASTER_KEY'),
  restAPIKey: required('BACKEND_REST_KEY'),
  databaseURI: required('BACKEND_DATABASE_URI'),
  cloud: path.join(__dirname, 'cloud', 'main.js'),
  host,
  port,
  mountPath,
  serverURL: `http://${host}:${port}${mountPath}`,
  masterKeyIps: ['127.0.0.1', '::1'],
  // Behind an HTTPS front on this machine every connection is local, which
  // would let the master key in from anywhere: a request the front forwards
  // is judged by the client address it adds (X-Forwarded-For), and only a
  // front on this machine is believed.
  trustProxy: 'loopback',
  allowClientClassCreation: false,
  enableAnonymousUsers: false,
  schema,
  logLevel: process.env.BACKEND_LOG_LEVEL || 'warn',
  // Log files go where the operator (or the test run) says, never into the
  // source tree.
  logsFolder: required('BACKEND_LOGS_DIR'),
}).catch((err) => {
  console.error('server.js: the backend did not start:', err && err.message ? err.message : err);
  process.exit(1);
});
