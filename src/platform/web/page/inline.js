// Makes the page one self-contained file: the style sheet, the scripts and the WebAssembly
// (as base64) inlined into index.html, so it plays opened straight from disk, offline.
//   node inline.js FOLDER OUTPUT   (FOLDER holds index.html, page.css, page.js, pelvorin.js, pelvorin.wasm)
'use strict';
const fs = require('fs');
const path = require('path');
const [folder, output] = process.argv.slice(2);
const read = (name) => fs.readFileSync(path.join(folder, name), 'utf8');
// Nothing inside a script may end it early.
const script = (source) => '<script>' + source.replace(/<\/script/gi, '<\\/script') + '</script>';
let page = read('index.html');
const replace = (from, to) => {
  if (!(typeof from === 'string' ? page.includes(from) : from.test(page))) throw new Error('index.html has no ' + from);
  page = page.replace(from, () => to);
};
replace('<link rel="stylesheet" href="page.css">', '<style>' + read('page.css') + '</style>');
// The icon too; the larger one is for the page that is installed, which this one never is.
const icon = fs.readFileSync(path.join(folder, 'pelvorin-32.png')).toString('base64');
replace('href="pelvorin-32.png"', 'href="data:image/png;base64,' + icon + '"');
replace(/\n<link rel="icon" href="pelvorin-192.png"[^>]*>/, '');
replace(/\n<link rel="manifest"[^>]*>/, '');
// A policy that forbids inline scripts stops every one of them: the page says so in a line of
// its own, which its first script takes away at once.
replace('<body>\n', '<body>\n<p id="inline-blocked">This page carries its program inside itself, and the web ' +
  'server\'s Content-Security-Policy forbids inline scripts: serve the page as its five files instead ' +
  '(index.html, page.css, page.js, pelvorin.js and pelvorin.wasm).</p>\n' +
  script('document.getElementById("inline-blocked").remove();') + '\n');
replace(/\n<link rel="preload"[^>]*>/, '');
const wasm = fs.readFileSync(path.join(folder, 'pelvorin.wasm')).toString('base64');
replace('<script src="pelvorin.js"></script>',
  script('window.pelvorinWasm = "' + wasm + '";') + '\n' + script(read('pelvorin.js')));
replace('<script src="page.js"></script>', script(read('page.js')));
fs.writeFileSync(output, page);
