// Loading the game's program, with a progress bar, and then the first game (or the linked
// recording's demo). Run last: every other part of the page is ready by then.
(() => {
  'use strict';
  const page = window.pelvorinParts;
  const record = page.record;
  function compile() {
    if (window.pelvorinWasm) {  // the single-file page carries it
      const text = atob(window.pelvorinWasm), bytes = new Uint8Array(text.length);
      for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
      return WebAssembly.compile(bytes);
    }
    // Read piece by piece, for the progress bar (the program is small: compiling it whole once
    // it is here costs less than the bar is worth).
    return fetch('pelvorin.wasm', { credentials: 'same-origin' }).then(async (response) => {
      if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
      // A compressed answer's length is not the length of what it holds.
      const total = response.headers.get('Content-Encoding') ? 0 : +response.headers.get('Content-Length') || 0;
      if (!response.body || !response.body.getReader) return WebAssembly.compile(await response.arrayBuffer());
      const reader = response.body.getReader(), pieces = [];
      let got = 0;
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        pieces.push(value);
        got += value.length;
        loaded(got, total);
      }
      const bytes = new Uint8Array(got);
      let at = 0;
      for (const piece of pieces) {
        bytes.set(piece, at);
        at += piece.length;
      }
      return WebAssembly.compile(bytes);
    });
  }
  const progress = document.getElementById('loading');
  function loaded(got, total) {
    record.loaded = [got, total];
    if (total > 0) {
      progress.max = total;
      progress.value = Math.min(got, total);
    } else {
      progress.removeAttribute('value');  // how much is to come is not known
    }
  }

  if (typeof WebAssembly !== 'object' || typeof window.Pelvorin !== 'function') {
    page.tell('load', typeof WebAssembly !== 'object'
      ? 'This browser cannot run WebAssembly, which the game needs: try a current Firefox, Chrome or Safari.'
      : 'The game\'s program (pelvorin.js) did not load.');
    return;
  }
  // Served, the page keeps its files for playing offline (the single file needs none).
  if (!window.pelvorinWasm && 'serviceWorker' in navigator && /^https?:$/.test(location.protocol))
    navigator.serviceWorker.register('sw.js').catch(() => {});
  if (window.pelvorinWasm) progress.remove();
  else page.info.insertAdjacentText('beforeend', ' Loading the game: keys pressed now are kept for it');
  Promise.all([compile(), page.linkedDemo()]).then(([module, demo]) => {
    page.compiled = module;
    page.start(page.firstDemo || demo);
  }, (error) => (page.info.textContent = '', page.loading = false, page.tell('load', location.protocol === 'file:'
    ? 'Opened from a file, the page cannot load pelvorin.wasm: open pelvorin-single.html instead, or serve this folder (tools/web).'
    : 'The game could not be loaded (' + error.message + ').')));

  // The screen's fit is said from here on, as it changes.
  window.addEventListener('resize', page.fit);
  page.touchScreen.addEventListener('change', page.fit);
  page.fit();
})();
