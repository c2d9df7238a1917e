// Makes a script of the page small for the wire: Debian's terser (node-terser) drops the
// comments and the blanks, shortens the local names and folds what it can. What other scripts
// reach by name stays: the properties (window.pelvorinParts, Module.page and what they hold)
// and the globals. Debian's node modules are in /usr/share/nodejs, which a node from elsewhere
// does not look in: the build runs this with NODE_PATH set to it.
//   node minify.js OUTPUT INPUT [--map]   (--map: OUTPUT.map beside it, with INPUT's text)
// join.js minifies the page's own scripts through minify() below, mapped to each of its files.
'use strict';
const fs = require('fs');
const path = require('path');

// `sources` maps each name (as the source map shows it) to its text, in the order they run.
async function minify(sources, output, map) {
  const { minify: terser } = require('terser');
  const name = path.basename(output);
  const result = await terser(sources, {
    ecma: 2020,
    compress: { passes: 2 },
    format: { comments: false },
    sourceMap: map ? { filename: name, url: name + '.map', includeSources: true } : false,
  });
  fs.writeFileSync(output, result.code + '\n');
  if (map) fs.writeFileSync(output + '.map', result.map);
}

if (require.main === module) {
  const [output, input, ...options] = process.argv.slice(2);
  const map = options.includes('--map');
  minify({ [path.basename(input)]: fs.readFileSync(input, 'utf8') }, output, map).catch((error) => {
    console.error(`minify.js: ${input}: ${error.message}`);
    process.exit(1);
  });
}

module.exports = { minify };
