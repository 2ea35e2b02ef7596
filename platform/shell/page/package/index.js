'use strict';

var Log = require('./log');
var Browser = require('./browser');
var Events = require('./events');
var Init = require('./init');

const runtime = {
  Log: Log,
  Browser: Browser,
  Events: Events,
  OnPageStart: Init.OnPageStart
};

module.exports = runtime;
