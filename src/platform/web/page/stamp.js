// Writes the page's service worker: sw.js with the files it keeps and a version that is those
// files' own (the first 16 hex digits of the SHA-256 of them all), so that each build that
// changes any of them is a new worker.
//   node stamp.js FOLDER TEMPLATE OUTPUT FILE...   (the FILEs in FOLDER)
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const [folder, template, output, ...files] = process.argv.slice(2);
const hash = crypto.createHash('sha256');
for (const file of files) {
  hash.update(file + '\0');
  hash.update(fs.readFileSync(path.join(folder, file)));
}
const version = hash.digest('hex').slice(0, 16);
const worker = fs.readFileSync(template, 'utf8')
  .replace('@VERSION@', version)
  .replace('@FILES@', JSON.stringify(['./', ...files]));
fs.writeFileSync(output, worker);
