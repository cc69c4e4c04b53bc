// What a client may store in the game's classes: the fields each class has,
// and the values the game can produce for them. Anything else is refused.
'use strict';

const LEVELS = 70;
const PRODUCTS = 64;
const TRUCKS = 14;
const WHEELS = 14;
const MAX_COINS = 999999999;
// A level record: 0 locked, a time value, or 0xffff unplayed.
const MAX_RECORD = 0xffff;

const isInt = (min, max) => (value) => Number.isInteger(value) && value >= min && value <= max;
const isDeviceType = (value) => value === 'iPad' || value === 'iPhone';
const isIntArray = (length, element) => (value) =>
  Array.isArray(value) && value.length === length && value.every(element);

const runFields = {
  Level: isInt(1, LEVELS),
  // Checked against the run file by the trigger.
  Score: isInt(1, MAX_RECORD),
  TruckIndex: isInt(0, TRUCKS - 1),
  WheelIndex: isInt(0, WHEELS - 1),
  DeviceType: isDeviceType,
  User: () => true,
  File: () => true,
};

const backupFields = {
  DeviceType: isDeviceType,
  User: () => true,
  GetProducts: isIntArray(PRODUCTS, isInt(0, 1)),
  WheelIndex: isInt(0, WHEELS - 1),
  TruckIndex: isInt(0, TRUCKS - 1),
  Coins: isInt(0, MAX_COINS),
  Scores: isIntArray(LEVELS, isInt(0, MAX_RECORD)),
};

// The first field of the object that is unknown, missing or out of range, or null.
function badField(object, fields) {
  const json = object.toJSON();
  for (const key of Object.keys(json)) {
    if (['objectId', 'createdAt', 'updatedAt', 'ACL'].includes(key)) continue;
    if (!(key in fields)) return key;
  }
  for (const [key, valid] of Object.entries(fields)) {
    const value = object.get(key);
    if (value === undefined || !valid(value)) return key;
  }
  return null;
}

module.exports = { runFields, backupFields, badField, LEVELS };
