// The game's cloud functions. Request bodies arrive as `request.params`; what
// a function returns becomes the reply's `result` member, and a thrown
// Parse.Error becomes a reply with `code` and `error` members (status 400).
//
// Accounts: "CreateUser" makes a user and hands back its session token. The
// best-time and device functions act for the signed-in user (the
// "X-Parse-Session-Token" header); the name shown in best-time lists is the
// account's own, whatever name a client sends.
'use strict';

/* global Parse */

const crypto = require('crypto');

// How many entries a best-time list holds at most.
const kListSize = 10;
// Largest level id a client may name.
const kMaxLevel = 1000;
// Level times above a day are not plausible runs.
const kMaxLevelTime = 86400;

function fail(message) {
  throw new Parse.Error(Parse.Error.VALIDATION_ERROR, message);
}

function levelOf(params) {
  const level = typeof params.level === 'string' && params.level.trim() !== '' ? Number(params.level) : params.level;
  if (!Number.isInteger(level) || level < 0 || level > kMaxLevel) fail('level must be a level id');
  return level;
}

// Seconds, truncated to hundredths as the game keeps them; number or numeric text.
function levelTimeOf(value) {
  const t = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
  if (typeof t !== 'number' || !Number.isFinite(t) || t <= 0 || t > kMaxLevelTime) {
    fail('levelTime must be a positive number of seconds');
  }
  return Math.floor(t * 100 + 1e-9) / 100;
}

function signedIn(request) {
  if (!request.user) {
    throw new Parse.Error(Parse.Error.INVALID_SESSION_TOKEN, 'a signed-in user is needed');
  }
  return request.user;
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

Parse.Cloud.define('CreateUser', async (request) => {
  const username = text(request.params.username, 'username', 64);
  const password = text(request.params.password, 'password', 128);
  const user = new Parse.User();
  user.set('username', username);
  user.set('password', password);
  // Sign-ups made from cloud code get no session unless they name an
  // installation of their own; the game sends none, so each account gets one.
  await user.signUp(null, { useMasterKey: true, installationId: crypto.randomUUID() });
  return { sessionToken: user.getSessionToken(), objectId: user.id, username };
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

async function registerDevice(request, platform) {
  const p = request.params;
  const deviceToken = text(p.deviceToken, 'deviceToken', 4096);
  const query = new Parse.Query('Device');
  query.equalTo('deviceToken', deviceToken);
  query.equalTo('platform', platform);
  const device = (await query.first({ useMasterKey: true })) || new Parse.Object('Device');
  device.set('platform', platform);
  device.set('deviceToken', deviceToken);
  device.set('timezone', numberOr(p.timezone, 0));
  device.set('HighScore', numberOr(p.HighScore, 0));
  device.set('NumSessions', numberOr(p.NumSessions, 0));
  device.set('TotalScore', numberOr(p.TotalScore, 0));
  device.set('NumberPurchases', numberOr(p.NumberPurchases, 0));
  device.set('Language', typeof p.Language === 'string' && p.Language ? p.Language.slice(0, 16) : 'en');
  if (request.user) device.set('owner', request.user);
  await device.save(null, { useMasterKey: true });
  return { registered: true, platform };
}

Parse.Cloud.define('registerAndroidDevice', (request) => registerDevice(request, 'android'));
Parse.Cloud.define('registerIOSDevice', (request) => registerDevice(request, 'ios'));
