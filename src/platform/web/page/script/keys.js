// The keys: queued here, taken by the game when it looks; the browser's own keys and the page's
// (F1, F2, F6) kept out; pasted text typed; the touch pad's buttons and a tap on the picture
// pressed as keys. A wait of the game's ends at its time or with news: a key, or the page's.
(() => {
  'use strict';
  const page = window.pelvorinParts;
  const stage = page.stage;
  page.keys = [];  // the game's, in the order pressed
  let wake = null;  // ends the game's wait
  page.news = () => {
    if (wake) { const w = wake; wake = null; w(); }
  };
  function queue(event) {
    if (event.flags & Down) page.notesSeen();
    page.keys.push(event);
    page.news();
  }
  const Down = 1, Ctrl = 2, Alt = 4, Shift = 8, AltGraph = 16, Repeat = 32;
  // Keys for the browser, which the game only beeps at or has other keys for: its full screen
  // and developer tools (F11; F12, Ctrl+Shift+I, Ctrl+Shift+J), reloading (F5, Ctrl+R,
  // Ctrl+Shift+R), the address bar (Ctrl+L), find (Ctrl+F), zoom (Ctrl with = + - 0), back
  // and forward (Alt+Left, Alt+Right), and pasting (Ctrl+V, Shift+Ins), which the paste event
  // then types into the game.
  const browsersOwn = new Set(['F5', 'F11', 'F12']);
  const browsersWithCtrl = new Set(['r', 'l', 'f', 'v', '=', '+', '-', '0']);
  const zoomCodes = new Set(['Equal', 'Minus', 'Digit0', 'NumpadAdd', 'NumpadSubtract', 'Numpad0']);
  function forTheBrowser(event) {
    if (event.metaKey || browsersOwn.has(event.code)) return true;
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    if (event.altKey && !event.ctrlKey && !event.shiftKey && (event.code === 'ArrowLeft' || event.code === 'ArrowRight'))
      return true;
    if (event.shiftKey && !event.ctrlKey && !event.altKey && event.code === 'Insert') return true;
    if (event.ctrlKey && event.shiftKey && !event.altKey && (event.code === 'KeyI' || event.code === 'KeyJ')) return true;
    return event.ctrlKey && !event.altKey && !altGraph &&
      (browsersWithCtrl.has((event.key || '').toLowerCase()) || zoomCodes.has(event.code));
  }
  // The game has the keys while it has the focus (or nothing has); a control of the page that
  // has it keeps them. F6 goes from one to the other.
  function gameHasFocus() {
    const focused = document.activeElement;
    return !focused || focused === document.body || focused === stage || focused === document.documentElement;
  }
  function firstControl() {
    return [...document.querySelectorAll('#controls button, #controls summary')].find((c) => c.offsetParent !== null);
  }
  const plain = (event) => !event.ctrlKey && !event.altKey && !event.shiftKey && !event.metaKey;
  function onKey(event) {
    const help = page.help;
    if (event.code === 'F6' && plain(event) && !help.open) {
      if (event.type === 'keydown') (gameHasFocus() ? firstControl() || stage : stage).focus();
      event.preventDefault();
      return;
    }
    // F1 for the help, which the game never needs (the line editor does nothing with it), and
    // Esc out of it.
    if ((event.code === 'F1' || (event.code === 'Escape' && help.open)) && plain(event)) {
      if (event.type === 'keydown') page.showHelp(event.code === 'F1' && !help.open);
      event.preventDefault();
      return;
    }
    // F2 for a new game, which the game never needs either.
    if (event.code === 'F2' && plain(event) && !help.open) {
      if (event.type === 'keydown' && !event.repeat) page.newGame();
      event.preventDefault();
      return;
    }
    if (help.open) {
      if (event.type === 'keydown' && event.code === 'Tab') page.keepInHelp(event);
      return;
    }
    if (!gameHasFocus() || forTheBrowser(event)) return;
    if (!page.running && !page.loading) {
      if (event.type === 'keydown' && !page.again.hidden && (event.key === 'Enter' || event.key === ' ')) {
        event.preventDefault();
        page.playAgain();
      }
      return;
    }
    event.preventDefault();
    page.startSound();
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    queue({
      code: event.code || '', key: event.key || '',
      flags: (event.type === 'keydown' ? Down : 0) | (event.ctrlKey ? Ctrl : 0) | (event.altKey ? Alt : 0) |
        (event.shiftKey ? Shift : 0) | (altGraph ? AltGraph : 0) | (event.repeat ? Repeat : 0),
    });
  }
  window.addEventListener('keydown', onKey);
  window.addEventListener('keyup', onKey);
  document.addEventListener('visibilitychange', page.news);

  // Pasted text is typed, as the keyboard would type it: its first line, no more than the line
  // editor holds (the game beeps at more), characters without a code page 437 byte left out
  // by the game as they are when typed.
  const longestLine = 255;
  document.addEventListener('paste', (event) => {
    if (!gameHasFocus() || !(page.running || page.loading)) return;
    event.preventDefault();
    const text = (event.clipboardData && event.clipboardData.getData('text/plain')) || '';
    const first = [...text.split(/\r\n|\r|\n/)[0]].filter((c) => c >= ' ').slice(0, longestLine);
    for (const character of first) queue({ code: '', key: character, flags: Down });
  });
  // A click of the page's own (not a key of the keyboard on a control) gives the keys back to
  // the game.
  function backToTheGame(event) {
    if (event.detail > 0) stage.focus({ preventScroll: true });
  }
  document.getElementById('controls').addEventListener('click', backToTheGame);
  stage.focus({ preventScroll: true });

  // The touch pad: each button a key press and release, as the keyboard would give them.
  const padKeys = {
    Backspace: { code: 'Backspace', key: 'Backspace' }, Enter: { code: 'Enter', key: 'Enter' },
    Break: { code: 'Pause', key: 'Cancel', flags: Ctrl }, Pause: { code: 'Pause', key: 'Pause' },
    '.': { code: 'Period', key: '.' }, '-': { code: 'Minus', key: '-' },
  };
  function press(key) {
    page.startSound();
    queue({ code: key.code, key: key.key, flags: Down | (key.flags || 0) });
    queue({ code: key.code, key: key.key, flags: key.flags || 0 });
  }
  // On a click, so that a tap, a click, Space or Enter on the focused button and a screen
  // reader's activation each press the key once. A pointer leaves the focus where it was.
  for (const button of document.querySelectorAll('.pad button')) {
    const name = button.dataset.key;
    const key = padKeys[name] || { code: 'Digit' + name, key: name };
    button.addEventListener('mousedown', (event) => event.preventDefault());
    button.addEventListener('click', () => {
      if (page.running || page.loading) press(key);
      else if (name === 'Enter' && !page.again.hidden) page.playAgain();
    });
  }
  // Where the game would take any key (the intro, "Hit any key", the pause), a tap on the
  // picture is one.
  function takesAnyKey() {
    return page.running && (page.game.demo !== null || page.paused || page.anyKeyText || page.canvas.width === 320);
  }
  stage.addEventListener('click', () => {
    if (takesAnyKey()) press({ code: 'Space', key: ' ' });
  });

  // The game's turn and the browser's: a wait ends at its time or with news.
  page.wait = (milliseconds) => new Promise((resolve) => {
    if (page.keys.length > 0) { resolve(); return; }
    let timer = null;
    wake = () => { if (timer !== null) clearTimeout(timer); resolve(); };
    if (milliseconds >= 0) timer = setTimeout(() => { wake = null; resolve(); }, milliseconds);
  });
})();
