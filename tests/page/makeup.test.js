'use strict';

// Make-up of the production page build: which modules the script is made
// of, the syntax it uses, its comments and text, and the style sheet.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { dist, frontend } = require('./support/paths');
const { readScript, readStats, parse, moduleTable, walk, requests } = require('./support/bundle');

const script = readScript();
const stats = readStats();
const ast = parse(script, 'latest');
const { loader, modules } = moduleTable(ast);
const fonts = path.join(frontend, 'src', 'assets', 'fonts');

const POLYFILLS = [
  './node_modules/core-js/modules/es6.array.iterator.js',
  './node_modules/core-js/modules/es6.promise.js',
  './node_modules/core-js/modules/es6.object.assign.js',
  './node_modules/core-js/modules/es7.promise.finally.js'
];

// Kind of a module by its name in the build's stats.
const KINDS = [
  ['entry', (n) => /^multi \.\/src\/main\.js$/.test(n)],
  ['page', (n) => /^\.\/src\/main\.js \+ \d+ modules$/.test(n)],
  ['placeholder', (n) => /\.css$|type=style&index=\d+&lang=css&$/.test(n)],
  ['vue', (n) => n === './node_modules/vue/dist/vue.runtime.esm.js'],
  ['wrapper', (n) => n === './node_modules/vue-apexcharts/dist/vue-apexcharts.js'],
  ['apexcharts', (n) => /^\.\/node_modules\/apexcharts\/dist\/apexcharts\.(esm|common)\.js$/.test(n)],
  ['polyfill', (n) => POLYFILLS.includes(n)],
  ['core-js internal', (n) => /^\.\/node_modules\/core-js\/modules\/(_|core\.)[\w.-]+\.js$/.test(n)],
  ['shell package', (n) => /^\.\.\/platform\/shell\/page\/package\/(index|log|browser|events|init)\.js$/.test(n)],
  ['shim', (n) => /^\(webpack\)\/buildin\/(global|amd-options|module|harmony-module)\.js$/.test(n)]
];

function kindOf(name) {
  const kind = KINDS.find(([, match]) => match(name));
  return kind ? kind[0] : 'unexpected: ' + name;
}

const byKind = new Map();
const kindById = new Map();
for (const m of stats.modules) {
  const kind = kindOf(m.name);
  kindById.set(String(m.id), kind);
  byKind.set(kind, (byKind.get(kind) || []).concat([m]));
}
const only = (kind) => {
  const list = byKind.get(kind) || [];
  assert.equal(list.length, 1, kind);
  return String(list[0].id);
};

test('the build has the 85 modules of the expected kinds, each requested by its kind', () => {
  const counts = Object.fromEntries([...byKind].map(([k, list]) => [k, list.length]));
  assert.deepEqual(counts, {
    entry: 1,
    page: 1,
    placeholder: 3,
    vue: 1,
    wrapper: 1,
    apexcharts: 1,
    polyfill: 4,
    'core-js internal': 65,
    'shell package': 5,
    shim: 3
  });
  assert.equal(stats.modules.length, 85);

  // Who may request a module of each kind.
  const requesters = {
    entry: [],
    page: ['entry'],
    placeholder: ['page', 'placeholder'],
    vue: ['page'],
    wrapper: ['page'],
    apexcharts: ['wrapper'],
    polyfill: ['page'],
    'core-js internal': ['polyfill', 'core-js internal'],
    'shell package': ['page', 'shell package'],
    shim: ['vue', 'apexcharts']
  };
  for (const m of stats.modules) {
    const kind = kindById.get(String(m.id));
    // A reason without a module is the build's entry point itself.
    const from = [...new Set(m.reasons.filter((r) => r.moduleId !== null).map((r) => kindById.get(String(r.moduleId))))];
    assert.ok(kind === 'entry' || from.length > 0, m.name + ' is requested by nothing');
    for (const k of from) {
      assert.ok(requesters[kind].includes(k), `${m.name} (${kind}) requested by a ${k} module`);
    }
  }
});

test('the script holds exactly the modules of the build, keyed by four hex digits and 0 for the entry', () => {
  assert.deepEqual([...modules.keys()].sort(), stats.modules.map((m) => String(m.id)).sort());
  for (const key of modules.keys()) {
    assert.match(key, key === only('entry') ? /^0$/ : /^[0-9a-f]{4}$/);
  }
  assert.equal(only('entry'), '0');
  // The entry only requests the page's own module; the loader starts it.
  assert.deepEqual(requests(modules.get('0')), [only('page')]);
  const loaderText = script.slice(loader.start, loader.end);
  assert.match(loaderText, /\.s=0\)/);
  assert.match(loaderText, /\.p="\/"/);
});

test("the page's own module requests the four polyfills first, in order, and no library requests any", () => {
  const polyfillId = (name) => String(stats.modules.find((m) => m.name === name).id);
  const first = requests(modules.get(only('page'))).slice(0, 4);
  assert.deepEqual(first, POLYFILLS.map(polyfillId));
  for (const [key, fn] of modules) {
    const kind = kindById.get(key);
    if (kind === 'page' || kind === 'polyfill' || kind === 'core-js internal') {
      continue;
    }
    for (const r of requests(fn)) {
      assert.ok(!/^polyfill|^core-js/.test(kindById.get(r)), `${kind} module ${key} requests core-js ${r}`);
    }
  }
});

test('the script is ECMAScript 5 apart from two const declarations at the top of function bodies', () => {
  const consts = [];
  const found = new Set();
  walk(ast, (node, parents) => {
    if (node.type === 'VariableDeclaration' && node.kind !== 'var') {
      found.add(node.kind);
      if (node.kind === 'const') {
        const [fn, body] = parents.slice(-2);
        const topOfFunction = body.type === 'BlockStatement' && /Function/.test(fn.type) && fn.body === body;
        const module = [...modules].find(([, m]) => m.start <= node.start && node.end <= m.end);
        consts.push({ at: node.start, topOfFunction, kind: module && kindById.get(module[0]) });
      }
    }
  });
  assert.deepEqual([...found], ['const']);
  assert.deepEqual(
    consts.map((c) => [c.kind, c.topOfFunction]).sort(),
    [['apexcharts', true], ['shell package', true]]
  );
  // With the two declarations made var, the whole script parses as ES5.
  let es5 = script;
  for (const c of consts) {
    assert.equal(es5.slice(c.at, c.at + 6), 'const ');
    es5 = es5.slice(0, c.at) + 'var   ' + es5.slice(c.at + 6);
  }
  assert.doesNotThrow(() => parse(es5, 5));
});

test("the page's own module is ECMAScript 5 throughout", () => {
  const fn = modules.get(only('page'));
  assert.doesNotThrow(() => parse('(' + script.slice(fn.start, fn.end) + ')', 5));
});

test('the script keeps three comments: the Vue and ApexCharts banners and the source-map comment last', () => {
  const comments = [];
  parse(script, 'latest', comments);
  assert.equal(comments.length, 3);
  const [vue, apex, map] = comments;
  assert.match(vue.value, /^!\s*\n \* Vue\.js v2\.6\.10\n/);
  assert.match(apex.value, /^!\s*\n \* ApexCharts v3\.10\.1\n/);
  assert.equal(map.type, 'Line');
  assert.equal(map.value, '# sourceMappingURL=app.js.map');
  assert.equal(map.end, script.length);
});

test('the script text is UTF-8, ends with the source-map comment without a line break, and has no CR, NUL, U+2028 or U+2029', () => {
  const bytes = fs.readFileSync(path.join(dist, 'app.js'));
  assert.doesNotThrow(() => new TextDecoder('utf-8', { fatal: true }).decode(bytes));
  assert.ok(script.endsWith('\n//# sourceMappingURL=app.js.map'), 'last line');
  for (const [name, ch] of [['CR', '\r'], ['NUL', '\0'], ['U+2028', '\u2028'], ['U+2029', '\u2029']]) {
    assert.equal(script.indexOf(ch), -1, name);
  }
  // One script: the build writes no other script file.
  assert.deepEqual(fs.readdirSync(dist).filter((f) => f.endsWith('.js')), ['app.js']);
});

// The sheet as built, with each font's base64 text standing as DATA.
const SHEET = [
  '#app{font-family:Roboto,Helvetica,Arial,sans-serif;-webkit-font-smoothing:antialiased;' +
    '-moz-osx-font-smoothing:grayscale;text-align:center;color:#eee;margin-top:60px}',
  'html{height:100%;overflow:hidden;background-color:#131313}',
  '@font-face{font-family:Roboto;font-style:normal;font-weight:400;' +
    'src:url(data:application/vnd.ms-fontobject;base64,DATA);' +
    'src:local("Roboto"),local("Roboto-Regular"),' +
    'url(data:application/vnd.ms-fontobject;base64,DATA?#iefix) format("embedded-opentype"),' +
    'url(data:font/woff2;base64,DATA) format("woff2"),' +
    'url(data:font/woff;base64,DATA) format("woff"),' +
    'url(data:font/ttf;base64,DATA) format("truetype")}',
  '#text{color:#fff}'
].join('');

// The committed font file behind each data source, in the order of the sheet.
const FACE_FILES = ['Roboto-Regular.eot', 'Roboto-Regular.eot', 'Roboto-Regular.woff2', 'Roboto-Regular.woff', 'Roboto-Regular.ttf'];

test("the style sheet is one line of printable ASCII: the root component's four rules, exactly", () => {
  const css = fs.readFileSync(path.join(dist, 'app.css'), 'latin1');
  assert.match(css, /^[\x20-\x7e]+$/);
  // Data runs to the next "?" or ")"; below it must be exactly the file's
  // base64 text, so nothing else can hide in it.
  const data = [];
  const form = css.replace(/(url\(data:[^;,()]*;base64,)([^?)]*)/g, (m, head, text) => {
    data.push(text);
    return head + 'DATA';
  });
  assert.equal(form, SHEET);
  assert.equal(data.length, FACE_FILES.length);
  data.forEach((text, i) => {
    const file = fs.readFileSync(path.join(fonts, FACE_FILES[i]));
    // Standard alphabet, padded: the text is exactly the file's encoding.
    assert.ok(text === file.toString('base64'), `source ${i + 1} is not ${FACE_FILES[i]} in standard base64`);
  });
  // Extracted: the script carries neither the rules nor the font.
  for (const part of ['margin-top:60px', '#131313', 'font-smoothing', '@font-face', data[2].slice(0, 64)]) {
    assert.equal(script.indexOf(part), -1, part);
  }
});
