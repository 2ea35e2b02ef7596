'use strict';

// Production build of the page: one classic script (dist/app.js with its
// source map) and one style sheet (dist/app.css), fixed names, written for
// the browser control's IE11 document mode.
const fs = require('fs');
const path = require('path');
const webpack = require('webpack');
const VueLoaderPlugin = require('vue-loader/lib/plugin');
const MiniCssExtractPlugin = require('mini-css-extract-plugin');
const TerserPlugin = require('terser-webpack-plugin');
const CleanCSS = require('clean-css');
const { RawSource } = require('webpack-sources');

const dist = path.resolve(__dirname, 'dist');

const FONT_TYPES = {
  eot: 'application/vnd.ms-fontobject',
  woff2: 'font/woff2',
  woff: 'font/woff',
  ttf: 'font/ttf'
};

// Minifies the extracted style sheet into one line (clean-css keeps the
// rules and their order as written).
class CssMinifyPlugin {
  apply(compiler) {
    compiler.hooks.compilation.tap('CssMinifyPlugin', (compilation) => {
      compilation.hooks.optimizeChunkAssets.tap('CssMinifyPlugin', (chunks) => {
        for (const chunk of chunks) {
          for (const file of chunk.files.filter((f) => f.endsWith('.css'))) {
            const result = new CleanCSS({ level: 1 }).minify(compilation.assets[file].source().toString());
            // clean-css warns where it dropped input: a failed build, not a
            // quietly shortened sheet.
            const problems = result.errors.concat(result.warnings);
            if (problems.length > 0) {
              compilation.errors.push(new Error(file + ': ' + problems.join('; ')));
              continue;
            }
            compilation.assets[file] = new RawSource(result.styles);
          }
        }
      });
    });
  }
}

// Module list for the make-up checks of the tests; not carried by the program.
class ModuleListPlugin {
  apply(compiler) {
    compiler.hooks.done.tap('ModuleListPlugin', (stats) => {
      const json = stats.toJson({
        all: false,
        modules: true,
        reasons: true,
        ids: true,
        chunks: false,
        source: false,
        nestedModules: false
      });
      const modules = json.modules.map((m) => ({
        id: m.id,
        name: m.name,
        reasons: m.reasons.map((r) => ({ moduleId: r.moduleId, moduleName: r.moduleName, type: r.type }))
      }));
      fs.mkdirSync(dist, { recursive: true });
      fs.writeFileSync(path.join(dist, 'stats.json'), JSON.stringify({ modules: modules }, null, 1));
    });
  }
}

module.exports = {
  mode: 'production',
  context: __dirname,
  // An array entry gives the loader a tiny entry module (id 0) that only
  // requests the page's own module.
  entry: { app: ['./src/main.js'] },
  output: {
    path: dist,
    filename: 'app.js',
    publicPath: '/'
  },
  devtool: 'source-map',
  resolve: {
    extensions: ['.js', '.vue', '.json'],
    alias: { vue$: 'vue/dist/vue.runtime.esm.js' }
  },
  module: {
    rules: [
      { test: /\.vue$/, loader: 'vue-loader', options: { productionMode: true, compilerOptions: { preserveWhitespace: false } } },
      {
        // Only the page's own code: libraries and the shell's package (a
        // symlinked file: dependency) are bundled as shipped.
        test: /\.js$/,
        include: path.resolve(__dirname, 'src'),
        loader: 'babel-loader',
        options: {
          babelrc: false,
          configFile: false,
          presets: [['@babel/preset-env', { targets: { ie: '11' }, modules: false, useBuiltIns: false }]]
        }
      },
      { test: /\.css$/, use: [MiniCssExtractPlugin.loader, { loader: 'css-loader', options: { sourceMap: false } }] },
      // The font files go into the sheet as data URLs, whatever their size,
      // each with its MIME type named here rather than guessed.
      ...Object.entries(FONT_TYPES).map(([ext, mimetype]) => ({
        test: new RegExp('\\.' + ext + '$'),
        loader: 'url-loader',
        options: { limit: true, mimetype: mimetype, esModule: false }
      }))
    ]
  },
  optimization: {
    splitChunks: false,
    runtimeChunk: false,
    moduleIds: false,
    minimizer: [
      new TerserPlugin({
        sourceMap: true,
        extractComments: false,
        terserOptions: {
          // No variable inlining: it would rewrite the libraries' and the
          // package's const declarations, which IE11 accepts as they are.
          compress: {
            arrows: false,
            collapse_vars: false,
            comparisons: false,
            computed_props: false,
            hoist_funs: false,
            hoist_props: false,
            hoist_vars: false,
            inline: false,
            loops: false,
            negate_iife: false,
            properties: false,
            reduce_funcs: false,
            reduce_vars: false,
            switches: false,
            toplevel: false,
            typeofs: false
          },
          output: { comments: /^\**!|@preserve|@license|@cc_on/i }
        }
      }),
      new CssMinifyPlugin()
    ]
  },
  // Vue and ApexCharts only use setImmediate where the browser has it: no
  // timer shim in the page.
  node: { setImmediate: false },
  performance: { hints: false },
  stats: 'minimal',
  plugins: [
    new webpack.HashedModuleIdsPlugin({ hashDigest: 'hex', hashDigestLength: 4 }),
    new VueLoaderPlugin(),
    new MiniCssExtractPlugin({ filename: 'app.css' }),
    new ModuleListPlugin()
  ]
};
