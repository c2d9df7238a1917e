// Joins the page's scripts (script/), in the order given, into the one classic
// script the page loads: page.js, which the service worker keeps and the single file inlines.
//   node join.js OUTPUT SCRIPT...
'use strict';
const fs = require('fs');
const [output, ...scripts] = process.argv.slice(2);
const text = (file) => {
  const source = fs.readFileSync(file, 'utf8');
  return source.endsWith('\n') ? source : source + '\n';
};
fs.writeFileSync(output, scripts.map(text).join(''));
