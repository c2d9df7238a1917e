// Joins the page's scripts (script/, one a concern), in the order given, into the one classic
// script the page loads: page.js, which the service worker keeps and the single file inlines.
// A script of that folder left out of the order is an error, not a part the page lacks.
// With --minify they are joined small (minify.js), with OUTPUT.map beside it leading back to
// each file; without it, joined as they are, to read.
//   node join.js [--minify] OUTPUT SCRIPT...
'use strict';
const fs = require('fs');
const path = require('path');
const small = process.argv[2] === '--minify';
const [output, ...scripts] = process.argv.slice(small ? 3 : 2);
const given = new Set(scripts.map((file) => path.resolve(file)));
for (const folder of new Set([...given].map((file) => path.dirname(file))))
  for (const name of fs.readdirSync(folder))
    if (name.endsWith('.js') && !given.has(path.join(folder, name))) {
      console.error(`join.js: ${path.join(folder, name)} is not in the page's order of scripts`);
      process.exit(1);
    }
const text = (file) => {
  const source = fs.readFileSync(file, 'utf8');
  return source.endsWith('\n') ? source : source + '\n';
};
if (small) {
  // Named in the map as script/NAME.js.
  const sources = Object.fromEntries(scripts.map((file) =>
    [path.basename(path.dirname(file)) + '/' + path.basename(file), text(file)]));
  require('./minify.js').minify(sources, output, true).catch((error) => {
    console.error(`join.js: ${error.message}`);
    process.exit(1);
  });
} else {
  fs.writeFileSync(output, scripts.map(text).join(''));
  fs.rmSync(output + '.map', { force: true });
}
