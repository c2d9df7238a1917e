// The page around the game: it loads the game's WebAssembly, hands it the key events, shows its
// pictures, sounds its beep, mirrors its texts for screen readers, and offers a new game when
// it stops. While the game waits for a key nothing here runs: no animation frames, no timers.
//
// Each concern has a script of its own, run in the order the build joins them into page.js.
// They share one object, window.pelvorinParts: each one puts there what the others use of it
// (its functions and its state), and keeps the rest to itself. The game running now sees only
// its own side of it, the bridge (bridge.js).
(() => {
  'use strict';
  const page = window.pelvorinParts = {};

  page.stage = document.getElementById('stage');
  // The offer of a new game once one has stopped.
  page.again = document.getElementById('again');

  // What the tests read, and what the page's figures (docs/figures.md) are measured with.
  page.record = { framesShown: 0, firstPictureAt: null, shownAt: 0, ended: false, started: 0, sound: 'none', beeps: 0,
    loaded: null, demo: false, link: null, announced: [] };
  window.pelvorinPage = page.record;

  // What the game shows and waits for (the bridge says): its pause, and "Hit any key" on the
  // screen.
  page.paused = false;
  page.anyKeyText = false;

  // A file the page saves (a picture, a recording): named by the time it was taken, and its
  // object URL let go after `keptFor` milliseconds.
  function timeStamp(date) {
    const two = (n) => String(n).padStart(2, '0');
    return `${date.getFullYear()}${two(date.getMonth() + 1)}${two(date.getDate())}-` +
      `${two(date.getHours())}${two(date.getMinutes())}${two(date.getSeconds())}`;
  }
  page.saveAs = (blob, extension, keptFor) => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = `pelvorin-${timeStamp(new Date())}.${extension}`;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), keptFor);
  };
})();
