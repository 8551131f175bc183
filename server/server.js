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
//   BACKEND_SESSION_LENGTH_S  optional: sessions unused this many seconds
//                         expire. Unset (the default), sessions never
//                         expire: the game keeps its one session for the
//                         life of the install and never signs in again.
//   BACKEND_RATE_WINDOW_S     optional, default 60: the rate limits' window
//   BACKEND_RATE_ACCOUNTS     optional, default 5: account creations per
//                         window and client address
//   BACKEND_RATE_UPLOADS      optional, default 30: best-time uploads per
//                         window and user
//   BACKEND_RATE_DEVICES      optional, default 30: device registrations per
//                         window and session
//   BACKEND_RATE_REDIS_URL    optional, redis://host:port: the limits are
//                         counted there, across every server process that
//                         names the same address (else each process counts
//                         its own)
//
// The server keeps nothing of the game in its own memory (every record is
// in PostgreSQL), so several processes can serve one database behind one
// front; only the rate limits are per process unless Redis counts them.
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

// A whole number above 0 from the environment; `fallback` when unset.
function positiveInteger(name, fallback) {
  const value = process.env[name];
  if (value === undefined || value === '') return fallback;
  const n = Number(value);
  if (!Number.isSafeInteger(n) || n <= 0) {
    console.error(`server.js: ${name} must be a whole number above 0`);
    process.exit(2);
  }
  return n;
}

// The address is a setting and may carry a password: it is never printed.
function redisUrl() {
  const value = process.env.BACKEND_RATE_REDIS_URL;
  if (!value) return undefined;
  if (!/^rediss?:\/\//.test(value)) {
    console.error('server.js: BACKEND_RATE_REDIS_URL must be a redis:// or rediss:// address');
    process.exit(2);
  }
  return value;
}

// The server's logger opens its files as soon as it is loaded, so the folder
// has to be known before the require.
process.env.PARSE_SERVER_LOGS_FOLDER = required('BACKEND_LOGS_DIR');
const { ParseServer } = require('parse-server');

const host = '127.0.0.1';
// How long a stopping server waits for the requests under way, in ms.
const kStopGraceMs = 5000;
const port = Number(required('BACKEND_PORT'));
const mountPath = '/1';

const sessionLengthS = positiveInteger('BACKEND_SESSION_LENGTH_S', undefined);
const sessions =
  sessionLengthS === undefined
    ? { expireInactiveSessions: false }
    : { expireInactiveSessions: true, sessionLength: sessionLengthS, extendSessionOnUse: true };

// Requests are counted by the client address the front adds
// (X-Forwarded-For, trustProxy below); the server's own and unforwarded
// local requests are not limited. Under Redis every limit shares one key
// space (Parse Server gives them no prefix of their own), so each counts by
// a key of a different kind: accounts by address, best times by user,
// devices by session.
const rateWindowMs = positiveInteger('BACKEND_RATE_WINDOW_S', 60) * 1000;
const rateStore = redisUrl();
function limit(requestPath, requestCount, zone, requestMethods) {
  const rule = {
    requestPath,
    requestTimeWindow: rateWindowMs,
    requestCount,
    zone,
    errorResponseMessage: 'Too many requests; try again later.',
  };
  if (requestMethods) rule.requestMethods = requestMethods;
  if (rateStore) rule.redisUrl = rateStore;
  return rule;
}
const accounts = positiveInteger('BACKEND_RATE_ACCOUNTS', 5);
const uploads = positiveInteger('BACKEND_RATE_UPLOADS', 30);
const devices = positiveInteger('BACKEND_RATE_DEVICES', 30);
const rateLimit = [
  limit('/functions/CreateUser', accounts, 'ip'),
  // The REST sign-up makes accounts too.
  limit('/users', accounts, 'ip', ['POST']),
  limit('/functions/uploadHighscore', uploads, 'user'),
  limit('/functions/registerAndroidDevice', devices, 'session'),
  limit('/functions/registerIOSDevice', devices, 'session'),
];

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
    // The game registers devices through its own functions: no client
    // makes, reads or changes an installation with the REST key alone.
    { className: '_Installation', classLevelPermissions: closed },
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
  ...sessions,
  rateLimit,
  // Options whose defaults Parse Server will change, set to the coming
  // value so that a start warns of none: no file URLs are taken, page
  // headers are encoded, the read-only master key (none is set) is local
  // only, queries and batches have bounds, protected fields are protected
  // for their owner and in write replies too, triggers see whole objects,
  // and installations deduplicated by token keep the caller's permissions.
  fileUpload: { allowedFileUrlDomains: [] },
  pages: { encodePageParamHeaders: true },
  readOnlyMasterKeyIps: ['127.0.0.1', '::1'],
  requestComplexity: {
    includeDepth: 10,
    includeCount: 100,
    subqueryDepth: 10,
    queryDepth: 10,
    graphQLDepth: 20,
    graphQLFields: 200,
    batchRequestLimit: 100,
  },
  protectedFieldsOwnerExempt: false,
  protectedFieldsTriggerExempt: true,
  protectedFieldsSaveResponseExempt: false,
  installation: { duplicateDeviceTokenActionEnforceAuth: true },
})
  .then((server) => {
    // Parse Server stops listening on SIGTERM and SIGINT but keeps its
    // database (and Redis) connections, so the process would not end by
    // itself: it ends once the requests under way are answered, or after
    // kStopGraceMs at the latest.
    for (const signal of ['SIGTERM', 'SIGINT']) {
      process.once(signal, () => {
        server.server.once('close', () => process.exit(0));
        setTimeout(() => process.exit(0), kStopGraceMs).unref();
      });
    }
  })
  .catch((err) => {
    console.error('server.js: the backend did not start:', err && err.message ? err.message : err);
    process.exit(1);
  });
