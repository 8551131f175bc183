// The game's cloud functions. Request bodies arrive as `request.params`; what
// a function returns becomes the reply's `result` member, and a thrown
// Parse.Error becomes a reply with `code` and `error` members (status 400).
//
// Accounts: "CreateUser" makes a user and hands back its session token. The
// best-time and device functions act for the signed-in user (the
// "X-Parse-Session-Token" header); the name shown in best-time lists is the
// account's own, whatever name a client sends. Every write of a user name,
// by a cloud function or by the REST routes (PUT /1/users/<id>), passes the
// same check in the user class's beforeSave trigger.
//
// Nothing here is kept in the process between requests: several server
// processes may serve one database.
'use strict';

/* global Parse */

const crypto = require('crypto');

// How many entries a best-time list holds at most.
const kListSize = 10;
// The game's levels are 0 to 90.
const kMaxLevel = 90;
// Level times above a day are not plausible runs.
const kMaxLevelTime = 86400;
// Longest player name, in characters (code points), as everyone's lists show it.
const kMaxNameLength = 64;
// Characters that reorder how the text around them is shown (embeddings,
// overrides, isolates, marks): a name with one can turn every other entry
// of a list around.
const kBidiControls = /[\u061C\u200E\u200F\u202A-\u202E\u2066-\u2069]/u;
// C0 and C1 controls, NUL and escape among them (the database refuses NUL).
const kControls = /\p{Cc}/u;

function fail(message) {
  throw new Parse.Error(Parse.Error.VALIDATION_ERROR, message);
}

// Whole numbers only: "3" or 2.5 is not a level.
function levelOf(params) {
  const level = params.level;
  if (!Number.isInteger(level) || level < 0 || level > kMaxLevel) {
    fail(`level must be a whole number from 0 to ${kMaxLevel}`);
  }
  return level;
}

// Seconds as a JSON number, cut to hundredths as the game keeps them, and
// only then checked: 0.004 s would otherwise pass and be stored as 0.
function levelTimeOf(value) {
  if (typeof value !== 'number' || !Number.isFinite(value)) fail('levelTime must be a number of seconds');
  const t = Math.floor(value * 100 + 1e-9) / 100;
  if (!(t > 0 && t <= kMaxLevelTime)) {
    fail(`levelTime must be above 0 and at most ${kMaxLevelTime} seconds, in hundredths`);
  }
  return t;
}

function signedIn(request) {
  if (!request.user) {
    throw new Parse.Error(Parse.Error.INVALID_SESSION_TOKEN, 'a signed-in user is needed');
  }
  return request.user;
}

// Text that can be stored and shown as it is: well-formed (no lone
// surrogate), no U+FFFD (what the request decoder leaves of invalid UTF-8),
// no control character, at most maxLength characters.
function plainText(value, name, maxLength) {
  if (typeof value !== 'string' || value.length === 0) fail(`${name} must be a non-empty text`);
  if (!value.isWellFormed() || value.includes('\uFFFD')) fail(`${name} must be valid UTF-8 text`);
  if ([...value].length > maxLength) fail(`${name} must be at most ${maxLength} characters`);
  if (kControls.test(value)) fail(`${name} must not hold control characters`);
  return value;
}

// A player name, on every path that writes one (the trigger below).
function playerName(value) {
  const name = plainText(value, 'username', kMaxNameLength);
  if (kBidiControls.test(name)) fail('username must not hold text-direction control characters');
  return name;
}

function text(value, name, maxLength) {
  if (typeof value !== 'string' || value.length === 0 || value.length > maxLength) {
    fail(`${name} must be a non-empty text of at most ${maxLength} characters`);
  }
  return value;
}

function numberOr(value, fallback) {
  const n = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
  return typeof n === 'number' && Number.isFinite(n) ? n : fallback;
}

// Names are checked here too, before anything is written, though the
// trigger below would refuse them the same way.
Parse.Cloud.define('CreateUser', async (request) => {
  const username = playerName(request.params.username);
  const password = text(request.params.password, 'password', 128);
  const user = new Parse.User();
  user.set('username', username);
  user.set('password', password);
  // Sign-ups made from cloud code get no session unless they name an
  // installation of their own; the game sends none, so each account gets one.
  await user.signUp(null, { useMasterKey: true, installationId: crypto.randomUUID() });
  return { sessionToken: user.getSessionToken(), objectId: user.id, username };
});

// Every path that writes a user's name: the sign-up above, the REST sign-up
// (POST /1/users) and a user's change of their own record.
Parse.Cloud.beforeSave(Parse.User, (request) => {
  const user = request.object;
  if (!request.original || user.dirty('username')) playerName(user.get('username'));
});

Parse.Cloud.define('uploadHighscore', async (request) => {
  const user = signedIn(request);
  const level = levelOf(request.params);
  const levelTime = levelTimeOf(request.params.levelTime);
  const query = new Parse.Query('Highscore');
  query.equalTo('owner', user);
  query.equalTo('level', level);
  let entry = await query.first({ useMasterKey: true });
  if (!entry) {
    entry = new Parse.Object('Highscore');
    entry.set('owner', user);
    entry.set('level', level);
  } else if (entry.get('levelTime') <= levelTime) {
    return { level, levelTime: entry.get('levelTime'), improved: false };
  }
  entry.set('levelTime', levelTime);
  entry.set('username', user.get('username'));
  await entry.save(null, { useMasterKey: true });
  return { level, levelTime, improved: true };
});

// The fastest entries of a level, keyed "0", "1", ... in ascending time.
async function bestTimes(request) {
  const level = levelOf(request.params);
  if (request.params.levelTime !== undefined) levelTimeOf(request.params.levelTime);
  const query = new Parse.Query('Highscore');
  query.equalTo('level', level);
  query.ascending('levelTime');
  query.addAscending('createdAt');
  query.limit(kListSize);
  const rows = await query.find({ useMasterKey: true });
  const list = {};
  rows.forEach((row, i) => {
    const entry = { levelTime: row.get('levelTime') };
    if (row.get('username')) entry.username = row.get('username');
    list[String(i)] = entry;
  });
  return list;
}

Parse.Cloud.define('downloadHighscore', bestTimes);

// This backend keeps no social graph: the list is the level's general one.
Parse.Cloud.define('downloadHighscoreFB', async (request) => {
  if (request.params.facebookId !== undefined) text(String(request.params.facebookId), 'facebookId', 64);
  return bestTimes(request);
});

// A device record belongs to the account that first registered it; only
// that account may register the same device again. Knowing a device's token
// is not enough to take its record over.
async function registerDevice(request, platform) {
  const user = signedIn(request);
  const p = request.params;
  const deviceToken = plainText(p.deviceToken, 'deviceToken', 4096);
  // Kept to its first 16 characters, as a language tag needs no more.
  const language =
    p.Language === undefined || p.Language === ''
      ? 'en'
      : [...plainText(p.Language, 'Language', 256)].slice(0, 16).join('');
  const query = new Parse.Query('Device');
  query.equalTo('deviceToken', deviceToken);
  query.equalTo('platform', platform);
  let device = await query.first({ useMasterKey: true });
  if (device) {
    const owner = device.get('owner');
    if (!owner || owner.id !== user.id) {
      throw new Parse.Error(Parse.Error.OPERATION_FORBIDDEN, 'this device is registered to another account');
    }
  } else {
    device = new Parse.Object('Device');
    device.set('owner', user);
    device.set('platform', platform);
    device.set('deviceToken', deviceToken);
  }
  device.set('timezone', numberOr(p.timezone, 0));
  device.set('HighScore', numberOr(p.HighScore, 0));
  device.set('NumSessions', numberOr(p.NumSessions, 0));
  device.set('TotalScore', numberOr(p.TotalScore, 0));
  device.set('NumberPurchases', numberOr(p.NumberPurchases, 0));
  device.set('Language', language);
  await device.save(null, { useMasterKey: true });
  return { registered: true, platform };
}

Parse.Cloud.define('registerAndroidDevice', (request) => registerDevice(request, 'android'));
Parse.Cloud.define('registerIOSDevice', (request) => registerDevice(request, 'ios'));
