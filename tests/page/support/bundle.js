'use strict';

// Reads the built page script as webpack laid it out: a loader function
// called with the table of modules.
const fs = require('fs');
const path = require('path');
const { dist, requireFrontend } = require('./paths');

const acorn = requireFrontend('acorn');

function readScript() {
  return fs.readFileSync(path.join(dist, 'app.js'), 'utf8');
}

function readStats() {
  return JSON.parse(fs.readFileSync(path.join(dist, 'stats.json'), 'utf8'));
}

function parse(source, ecmaVersion, onComment) {
  return acorn.parse(source, { ecmaVersion, sourceType: 'script', onComment });
}

// Module key -> the module's function node.
function moduleTable(ast) {
  const statement = ast.body[0];
  const call = statement && statement.expression;
  if (!call || call.type !== 'CallExpression' || call.arguments.length !== 1) {
    throw new Error('the script does not start with the loader called on the module table');
  }
  const table = call.arguments[0];
  if (table.type !== 'ObjectExpression') {
    throw new Error('the loader is not called on an object of modules');
  }
  const modules = new Map();
  for (const p of table.properties) {
    modules.set(p.key.type === 'Literal' ? String(p.key.value) : p.key.name, p.value);
  }
  return { loader: call.callee, modules };
}

// Generic walk over an acorn tree, with each node's parent chain.
function walk(node, visit, parents = []) {
  visit(node, parents);
  const chain = parents.concat([node]);
  for (const key of Object.keys(node)) {
    const value = node[key];
    if (Array.isArray(value)) {
      value.forEach((v) => v && typeof v.type === 'string' && walk(v, visit, chain));
    } else if (value && typeof value.type === 'string') {
      walk(value, visit, chain);
    }
  }
}

const FUNCTIONS = new Set(['FunctionExpression', 'FunctionDeclaration', 'ArrowFunctionExpression']);

// Whether a nested function declares a name of its own (parameter, var or
// inner function), which hides the outer binding.
function declares(fn, name) {
  if (fn.params.some((p) => p.type === 'Identifier' && p.name === name)) {
    return true;
  }
  let found = false;
  (function scan(node) {
    for (const key of Object.keys(node)) {
      const value = node[key];
      for (const v of Array.isArray(value) ? value : [value]) {
        if (!v || typeof v.type !== 'string') {
          continue;
        }
        if (v.type === 'VariableDeclarator' && v.id.type === 'Identifier' && v.id.name === name) {
          found = true;
        }
        if (FUNCTIONS.has(v.type)) {
          if (v.type === 'FunctionDeclaration' && v.id.name === name) {
            found = true;
          }
          continue;
        }
        scan(v);
      }
    }
  })(fn.body);
  return found;
}

// Walk that does not enter nested functions hiding the given name.
function walkScope(node, name, visit) {
  visit(node);
  for (const key of Object.keys(node)) {
    const value = node[key];
    for (const v of Array.isArray(value) ? value : [value]) {
      if (!v || typeof v.type !== 'string') {
        continue;
      }
      if (FUNCTIONS.has(v.type) && declares(v, name)) {
        continue;
      }
      walkScope(v, name, visit);
    }
  }
}

// Keys of the modules that a module function requests, in source order:
// calls of its third parameter (the loader's require) with a literal key.
function requests(fn) {
  const req = fn.params[2];
  const found = [];
  if (!req) {
    return found;
  }
  walkScope(fn.body, req.name, (node) => {
    if (
      node.type === 'CallExpression' &&
      node.callee.type === 'Identifier' &&
      node.callee.name === req.name &&
      node.arguments.length === 1 &&
      node.arguments[0].type === 'Literal'
    ) {
      found.push({ at: node.start, key: String(node.arguments[0].value) });
    }
  });
  return found.sort((a, b) => a.at - b.at).map((r) => r.key);
}

module.exports = { readScript, readStats, parse, moduleTable, walk, requests };
