// The page around the game: it loads the game's WebAssembly, hands it the key events, shows its
// pictures, sounds its beep, mirrors its texts for screen readers, and offers a new game when
// it stops. While the game waits for a key nothing here runs: no animation frames, no timers.
'use strict';
(() => {
  const canvas = document.getElementById('picture');
  const context = canvas.getContext('2d', { alpha: false });
  const view = document.getElementById('view');
  // Drawn straight to the screen, not through the page's compositing: a frame of the intro
  // costs the browser half as much.
  const viewContext = view.getContext('2d', { alpha: false, desynchronized: true });
  const stage = document.getElementById('stage');
  const line = document.getElementById('line');
  const again = document.getElementById('again');
  // The page's line over the picture: one sentence per cause. What holds (the game could not
  // load, the offer of a new game) stays while it holds; a note goes after a few seconds, or at
  // the next key, and the same note again is not said again.
  const lines = new Map(), notes = new Map();
  const noteLasts = 6000;
  function showLines() {
    const text = [...lines.values(), ...[...notes.values()].filter((n) => n.shown).map((n) => n.text)].join(' ');
    if (line.textContent !== text) line.textContent = text;
  }
  function tell(cause, text) {
    if (text) lines.set(cause, text); else lines.delete(cause);
    showLines();
  }
  function note(cause, text) {
    const now = notes.get(cause);
    if (!text) {
      if (now) clearTimeout(now.timer);
      notes.delete(cause);
    } else if (!now || now.text !== text) {
      if (now) clearTimeout(now.timer);
      const shown = { text, shown: true, timer: null };
      shown.timer = setTimeout(() => { shown.shown = false; showLines(); }, noteLasts);
      notes.set(cause, shown);
    }
    showLines();
  }
  function notesSeen() {
    let any = false;
    for (const shown of notes.values()) {
      if (shown.shown) clearTimeout(shown.timer);
      any = any || shown.shown;
      shown.shown = false;
    }
    if (any) showLines();
  }

  // What the tests read, and what the page's figures (docs/figures.md) are measured with.
  const record = { framesShown: 0, firstPictureAt: null, shownAt: 0, ended: false, started: 0, sound: 'none', beeps: 0,
    loaded: null, demo: false, link: null, announced: [] };
  window.pelvorinPage = record;

  // --- keys: queued here, taken by the game when it looks -------------------------------
  const keys = [];
  let wake = null;  // ends the game's wait
  function news() {
    if (wake) { const w = wake; wake = null; w(); }
  }
  function queue(event) {
    if (event.flags & Down) notesSeen();
    keys.push(event);
    news();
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
    if (event.code === 'F6' && plain(event) && !help.open) {
      if (event.type === 'keydown') (gameHasFocus() ? firstControl() || stage : stage).focus();
      event.preventDefault();
      return;
    }
    // F1 for the help, which the game never needs (the line editor does nothing with it), and
    // Esc out of it.
    if ((event.code === 'F1' || (event.code === 'Escape' && help.open)) && plain(event)) {
      if (event.type === 'keydown') showHelp(event.code === 'F1' && !help.open);
      event.preventDefault();
      return;
    }
    // F2 for a new game, which the game never needs either.
    if (event.code === 'F2' && plain(event) && !help.open) {
      if (event.type === 'keydown' && !event.repeat) newGame();
      event.preventDefault();
      return;
    }
    if (help.open) {
      if (event.type === 'keydown' && event.code === 'Tab') keepInHelp(event);
      return;
    }
    if (!gameHasFocus() || forTheBrowser(event)) return;
    if (!running && !loading) {
      if (event.type === 'keydown' && !again.hidden && (event.key === 'Enter' || event.key === ' ')) {
        event.preventDefault();
        playAgain();
      }
      return;
    }
    event.preventDefault();
    startSound();
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    queue({
      code: event.code || '', key: event.key || '',
      flags: (event.type === 'keydown' ? Down : 0) | (event.ctrlKey ? Ctrl : 0) | (event.altKey ? Alt : 0) |
        (event.shiftKey ? Shift : 0) | (altGraph ? AltGraph : 0) | (event.repeat ? Repeat : 0),
    });
  }
  window.addEventListener('keydown', onKey);
  window.addEventListener('keyup', onKey);
  document.addEventListener('visibilitychange', news);

  // Pasted text is typed, as the keyboard would type it: its first line, no more than the line
  // editor holds (the game beeps at more), characters without a code page 437 byte left out
  // by the game as they are when typed.
  const longestLine = 255;
  document.addEventListener('paste', (event) => {
    if (!gameHasFocus() || !(running || loading)) return;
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
    startSound();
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
      if (running || loading) press(key);
      else if (name === 'Enter' && !again.hidden) playAgain();
    });
  }
  // Where the game would take any key (the intro, "Hit any key", the pause), a tap on the
  // picture is one.
  const state = { paused: false, anyKeyText: false };
  function takesAnyKey() {
    return running && (game.demo !== null || state.paused || state.anyKeyText || canvas.width === 320);
  }
  stage.addEventListener('click', () => {
    if (takesAnyKey()) press({ code: 'Space', key: ' ' });
  });
  // A touch screen shows the pad (page.css, from the first paint): one that says it has a
  // coarse pointer.
  const fullscreenButton = document.getElementById('fullscreen');
  const touchScreen = window.matchMedia('(any-pointer: coarse)');
  const newGameButton = document.getElementById('new-game');

  // --- the beep: the game says its tone and its length, and when one may sound ------------
  // The browser allows sound only after a key, so the first key makes the audio context; it is
  // then held suspended but while a beep sounds, for a running one keeps the browser's audio
  // service awake. Muted, there is none at all.
  let sound = null, sounding = 0;
  const soundKept = 'pelvorin.sound', muteButton = document.getElementById('mute');
  let muted = false;
  try { muted = localStorage.getItem(soundKept) === 'off'; } catch (e) { /* no storage */ }
  function showMuted() {
    muteButton.textContent = muted ? 'Sound off' : 'Sound on';
  }
  showMuted();
  muteButton.addEventListener('click', () => {
    muted = !muted;
    try { localStorage.setItem(soundKept, muted ? 'off' : 'on'); } catch (e) { /* no storage */ }
    showMuted();
    if (muted && sound) {
      sound.close().catch(() => {});
      sound = null;
      sounding = 0;
      record.sound = 'none';
    }
  });
  // Save picture: the screen at its own size (320x200 in the intro, 640x480 in the game), as a
  // PNG named by the time it was taken.
  function timeStamp(date) {
    const two = (n) => String(n).padStart(2, '0');
    return `${date.getFullYear()}${two(date.getMonth() + 1)}${two(date.getDate())}-` +
      `${two(date.getHours())}${two(date.getMinutes())}${two(date.getSeconds())}`;
  }
  document.getElementById('save-picture').addEventListener('click', () => {
    canvas.toBlob((blob) => {
      if (!blob) {
        note('picture', 'The browser could not make the picture.');
        return;
      }
      note('picture', null);
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = `pelvorin-${timeStamp(new Date())}.png`;
      document.body.append(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    }, 'image/png');
  });
  function startSound() {
    if (sound || muted) return;
    const AudioContext = window.AudioContext || window.webkitAudioContext;
    if (!AudioContext) {
      note('sound', 'This browser has no Web Audio: the game plays without its beep.');
      return;
    }
    sound = new AudioContext();
    const context = sound;
    context.addEventListener('statechange', () => { if (context === sound) record.sound = context.state; });
    rest(context);
  }
  function rest(context) {
    if (context === sound && sounding === 0 && context.state !== 'closed') context.suspend().catch(() => {});
  }
  function beep(frequency, milliseconds) {
    const context = sound;
    if (!context) return;
    ++sounding;
    let started = false;
    context.resume().then(() => {
      started = true;
      note('sound', null);
      if (context !== sound) return;
      const start = context.currentTime;
      const tone = context.createOscillator(), level = context.createGain();
      tone.type = 'square';
      tone.frequency.value = frequency;
      level.gain.value = 0.08;
      tone.connect(level).connect(context.destination);
      ++record.beeps;
      tone.onended = () => {
        --sounding;
        rest(context);
      };
      tone.start(start);
      tone.stop(start + milliseconds / 1000);
    }, () => { started = true; --sounding; });
    setTimeout(() => {
      if (!started) note('sound', 'The browser keeps the sound off: the game plays without its beep.');
    }, 1000);
  }

  // --- full screen, where the page may also ask for the keys the browser keeps ------------
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
      return;
    }
    const page = document.documentElement;
    if (!page.requestFullscreen) {
      note('fullscreen', 'This browser cannot show the game in full screen.');
      return;
    }
    page.requestFullscreen({ navigationUI: 'hide' }).then(() => {
      if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock().catch(() => {});
    }, () => note('fullscreen', 'The browser did not allow full screen.'));
  }
  fullscreenButton.addEventListener('click', toggleFullscreen);
  document.getElementById('leave').addEventListener('click', toggleFullscreen);

  // --- help ---------------------------------------------------------------------------------
  // A modal dialog: the rest of the page is out of reach while it is open, and closed (by Close,
  // Esc or F1) it gives the keys back to the game.
  const help = document.getElementById('help'), helpButton = document.getElementById('help-button');
  function showHelp(shown) {
    if (shown && !help.open) {
      help.showModal();
      document.getElementById('help-close').focus({ preventScroll: true });
    } else if (!shown && help.open) {
      help.close();
      stage.focus({ preventScroll: true });
    }
  }
  help.addEventListener('close', () => stage.focus({ preventScroll: true }));
  // Tab goes round the dialog's own controls, never out of it to the browser.
  function keepInHelp(event) {
    const inside = [...help.querySelectorAll('button, input, a[href], [tabindex]')]
      .filter((element) => element.tabIndex >= 0 && element.getClientRects().length > 0);
    if (inside.length === 0) return;
    const at = inside.indexOf(document.activeElement);
    const next = event.shiftKey ? (at <= 0 ? inside.length - 1 : at - 1) : (at < 0 || at === inside.length - 1 ? 0 : at + 1);
    event.preventDefault();
    inside[next].focus();
  }
  helpButton.addEventListener('click', () => showHelp(!help.open));
  document.getElementById('help-close').addEventListener('click', () => showHelp(false));
  document.getElementById('help-link').addEventListener('click', (event) => {
    event.preventDefault();
    showHelp(true);
  });

  // What the page says beside the picture: what the game waits for. A new word there is said
  // too, with what is new on the screen (the intro's with its credits), or on its own once the
  // screen has been read; the pause is said apart, in #news.
  const info = document.getElementById('info');
  let infoToSay = null, screenRead = false;
  function inform() {
    let text = '';
    if (running && game.demo !== null) text = game.over ? 'The demo is over: any key plays'
      : 'A demo: any key (or a tap on the picture) stops it';
    else if (running && state.paused) text = 'Paused: press any key (or tap the picture) to go on';
    else if (running && state.anyKeyText) text = 'Press any key (or tap the picture)';
    else if (running && canvas.width === 320) text = 'Press any key (or tap the picture) to begin';
    if (info.textContent === text) return;
    info.textContent = text;
    infoToSay = text && !state.paused ? text : null;
    if (infoToSay && screenRead) queueMicrotask(() => sayRows([]));
  }
  const spoken = document.getElementById('news');

  // --- the screen-reader mirror: one paragraph per text row of the screen -----------------
  // The English meaning of each Finnish text, said after it where the player wants it.
  const meanings = [
    ['Pelvorin SiMULAATiO', 'the Pelvorin simulation'], ['KALAT :', 'fish caught'],
    ['Heittokulma :', 'casting angle?'], ['HITTO... Meni ohi', 'damn... missed'],
    ['Paina ENTER jatkaaksesi', 'press Enter to continue'], ['Kelaus nopeus (1 - 10) :', 'reeling speed, 1 to 10?'],
    ['RIKOIT KELAN!!', 'you broke the reel!'], ['OTA HOMMA ALUSTA!!', 'start over!'],
    ['KELASiT LiiAN NOPEASTI!!!', 'you reeled too fast'], ['KELASiT LiiAN HITAASTI!!!', 'you reeled too slowly'],
    ['KALA PÄÄSI KARKUUN!!!', 'the fish got away'], ['SAIT KALAN!!!', 'you caught a fish'],
  ];
  const meaningsBox = document.getElementById('meanings');
  const meaningsKept = 'pelvorin.meanings';
  try { meaningsBox.checked = localStorage.getItem(meaningsKept) !== 'off'; } catch (e) { /* no storage */ }
  meaningsBox.addEventListener('change', () => {
    try { localStorage.setItem(meaningsKept, meaningsBox.checked ? 'on' : 'off'); } catch (e) { /* no storage */ }
    text(lastText, true);
  });
  function meaningOf(finnish) {
    if (!meaningsBox.checked || !finnish) return '';
    const found = meanings.find(([text]) => finnish.startsWith(text));
    return found ? found[1] : '';
  }
  // What a screen reader hears: #screen holds one paragraph per text row of the screen, to read
  // at leisure; #said, a live region, what is new on it, said once. A row the game prints is
  // said at once; a line being typed at a prompt is said once typing pauses (or with the next
  // row printed), as it then stands, not again at each key.
  const screenRows = document.getElementById('screen'), said = document.getElementById('said');
  const typingPause = 800;
  let lastText = '', rowsNow = new Map(), typingTimer = null;
  const typed = new Map();  // rows typed at and not said since: number to the row as it last stood
  let lost = [];  // such rows the screen has lost (or printed over) since
  const promptOf = (finnish) => (/^[^:]*[^\s:][^:]*:/.exec(finnish || '') || [''])[0];
  function partsOf(row) {
    return [['fi', row.finnish], ['en', row.meaning && `(${row.meaning})`], ['en', row.english]].filter(([, words]) => words);
  }
  function paragraphOf(parts) {
    const paragraph = document.createElement('p');
    paragraph.append(...parts.map(([language, words], i) => {
      const part = document.createElement('span');
      part.lang = language;
      part.textContent = (i ? ' ' : '') + words;
      return part;
    }));
    return paragraph;
  }
  // Says the rows typed at (first those the screen has lost since), then the `fresh` ones, top
  // down, and the page's new word.
  function sayRows(fresh) {
    clearTimeout(typingTimer);
    typingTimer = null;
    const rows = lost;
    for (const [number, row] of rowsNow) if (typed.has(number) || fresh.includes(number)) rows.push(row);
    typed.clear();
    lost = [];
    const paragraphs = rows.map((row) => paragraphOf(partsOf(row)));
    if (infoToSay) paragraphs.push(paragraphOf([['en', infoToSay]]));
    infoToSay = null;
    if (paragraphs.length === 0) return;
    said.replaceChildren(...paragraphs);
    record.announced.push(said.textContent);
    if (record.announced.length > 100) record.announced.shift();
  }
  function text(all, quietly) {
    lastText = all;
    screenRead = true;
    state.anyKeyText = all.includes('Hit any key to return to system');
    inform();
    const rows = new Map();
    for (const row of all.split('\n')) {
      if (!row) continue;
      const [number, finnish, english] = row.split('\t');
      const meaning = meaningOf(finnish);
      rows.set(number, { finnish, english, meaning, key: finnish + '\t' + english + '\t' + meaning });
    }
    const fresh = [];
    for (const [number, row] of rows) {
      const old = rowsNow.get(number);
      if (old && old.key === row.key) continue;
      if (old && promptOf(row.finnish) !== '' && promptOf(old.finnish) === promptOf(row.finnish)) typed.set(number, row);
      else fresh.push(number);
    }
    for (const [number, row] of typed)
      if (!rows.has(number) || fresh.includes(number)) {
        lost.push(row);
        typed.delete(number);
      }
    rowsNow = rows;
    mirror(rows);
    if (quietly) {
      typed.clear();
      lost = [];
    } else if (fresh.length > 0 || infoToSay) sayRows(fresh);
    else if (typed.size > 0 || lost.length > 0) {
      clearTimeout(typingTimer);
      typingTimer = setTimeout(() => sayRows([]), typingPause);
    }
  }
  function mirror(rows) {
    for (const paragraph of [...screenRows.children])
      if (!rows.has(paragraph.dataset.row)) paragraph.remove();
    let before = null;
    for (const [number, row] of rows) {
      let paragraph = screenRows.querySelector(`[data-row="${number}"]`);
      if (!paragraph || paragraph.dataset.text !== row.key) {
        const made = paragraphOf(partsOf(row));
        made.dataset.row = number;
        made.dataset.text = row.key;
        if (paragraph) paragraph.replaceWith(made);
        else screenRows.insertBefore(made, before ? before.nextSibling : screenRows.firstChild);
        paragraph = made;
      }
      before = paragraph;
    }
  }

  // --- the picture ------------------------------------------------------------------------
  // As the window scales it: the largest 4:3 picture in whole device pixels, the frame blown up
  // by the largest whole multiple per axis that fits it (nearest), and the rest, if any, left
  // to the browser's smooth scaling. Where the picture is a whole multiple, that rest is none
  // and the pixels stay sharp. Worked out again only when the stage or the mode changes.
  let deviceWidth = 0, deviceHeight = 0, ratio = 1;
  function place() {
    const width = deviceWidth, height = deviceHeight;
    let pictureWidth, pictureHeight;
    if (width * 3 <= height * 4) {
      pictureWidth = width;
      pictureHeight = Math.floor(width * 3 / 4);
    } else {
      pictureHeight = height;
      pictureWidth = Math.floor(height * 4 / 3);
    }
    const across = Math.max(1, Math.floor(pictureWidth / canvas.width));
    const down = Math.max(1, Math.floor(pictureHeight / canvas.height));
    if (view.width !== canvas.width * across || view.height !== canvas.height * down) {
      view.width = canvas.width * across;
      view.height = canvas.height * down;
      viewContext.imageSmoothingEnabled = false;
    }
    view.classList.toggle('exact', view.width === pictureWidth && view.height === pictureHeight);
    const style = view.style;
    style.left = Math.floor((width - pictureWidth) / 2) / ratio + 'px';
    style.top = Math.floor((height - pictureHeight) / 2) / ratio + 'px';
    style.width = pictureWidth / ratio + 'px';
    style.height = pictureHeight / ratio + 'px';
    viewContext.drawImage(canvas, 0, 0, view.width, view.height);
  }
  // The stage's size in device pixels, as the browser reports it where that agrees with its size
  // in CSS pixels times the ratio; a browser's device mode reports CSS pixels there, and the
  // product is then the true size. A new ratio with the same CSS size (the window moved to
  // another screen) is worked out again too.
  let stageSize = null;
  function measure() {
    if (!stageSize) return;
    ratio = window.devicePixelRatio || 1;
    const box = stageSize.box, width = stageSize.width * ratio, height = stageSize.height * ratio;
    const agrees = box && Math.abs(box.inlineSize - width) <= 1 && Math.abs(box.blockSize - height) <= 1;
    deviceWidth = agrees ? box.inlineSize : Math.round(width);
    deviceHeight = agrees ? box.blockSize : Math.round(height);
    place();
    fit();
  }
  new ResizeObserver((entries) => {
    const entry = entries[entries.length - 1];
    stageSize = { width: entry.contentRect.width, height: entry.contentRect.height,
      box: entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0] };
    measure();
  }).observe(stage);
  (function watchRatio() {
    window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`).addEventListener('change', () => {
      measure();
      watchRatio();
    }, { once: true });
  })();

  function show(pixels, width, height) {
    const resized = canvas.width !== width || canvas.height !== height;
    if (resized) {
      canvas.width = width;
      canvas.height = height;
    }
    context.putImageData(new ImageData(new Uint8ClampedArray(pixels.buffer, pixels.byteOffset, width * height * 4),
      width, height), 0, 0);
    if (resized) {
      place();
      inform();
    } else {
      viewContext.drawImage(canvas, 0, 0, view.width, view.height);
    }
    record.framesShown++;
    record.shownAt = performance.now();
    if (record.firstPictureAt === null) record.firstPictureAt = record.shownAt;
  }

  // --- the game's turn and the browser's: a wait ends at its time or with news ------------
  function wait(milliseconds) {
    return new Promise((resolve) => {
      if (keys.length > 0) { resolve(); return; }
      let timer = null;
      wake = () => { if (timer !== null) clearTimeout(timer); resolve(); };
      if (milliseconds >= 0) timer = setTimeout(() => { wake = null; resolve(); }, milliseconds);
    });
  }

  // --- starting, stopping and starting again ---------------------------------------------
  // `game` is the page's side of the game running now (each start is a new one, and one that
  // has ended is heard no more); a demo to play once the game has left waits in `nextDemo`.
  let running = false, loading = true, compiled = null, game = null, nextDemo = null, firstDemo = null;
  let recording = [], afresh = false;
  function ended(page) {
    if (page !== game) return;
    running = false;
    document.body.classList.remove('paused');
    state.paused = false;
    if (nextDemo || page.over || afresh) {  // a demo to play, one played to its end (any key plays), or New game
      const demo = nextDemo;
      nextDemo = null;
      afresh = false;
      start(demo);
      return;
    }
    inform();
    record.ended = true;
    document.body.classList.add('stopped');
    again.hidden = false;
    tell('end', page.demo !== null ? 'The demo has stopped. Press Enter or the button to play a game.'
      : 'The game has stopped. Press Enter or the button to play again.');
    again.focus();
  }
  function playAgain() {
    again.hidden = true;
    document.body.classList.remove('stopped');
    stage.focus({ preventScroll: true });
    tell('end', null);
    // After a game that stopped, a new one; after a demo, the kept game goes on.
    if (game && game.demo === null) forget();
    start(null);
  }
  again.addEventListener('click', playAgain);

  // --- the game so far, kept in the browser for the next visit ------------------------------
  // The recording of the game being played, saved once the game gives the browser its turn; the
  // next visit continues it. Bounded as any recording is: the recorder stops at the limits.
  const keptGame = 'pelvorin.game';
  let saving = false;
  function keep() {
    if (saving) return;
    saving = true;
    queueMicrotask(() => {
      saving = false;
      try {
        localStorage.setItem(keptGame, recording.join('\n') + '\n');
      } catch (e) {
        note('kept', 'The browser keeps no more of this game: a reload starts where it last could keep it.');
      }
    });
  }
  function kept() {
    try { return localStorage.getItem(keptGame); } catch (e) { return null; }
  }
  function forget() {
    try { localStorage.removeItem(keptGame); } catch (e) { /* no storage */ }
    note('kept', null);
    note('limit', null);
  }
  function newGame() {
    if (loading) return;
    document.getElementById('recordings').open = false;
    forget();
    tell('end', null);
    again.hidden = true;
    stage.focus({ preventScroll: true });
    if (running) {
      afresh = true;
      game.left = true;
      news();
    } else {
      start(null);
    }
  }
  newGameButton.addEventListener('click', newGame);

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

  // A game, or with `demo` ({ text, name }, the text a script's bytes) a recording played as a demo.
  function start(demo) {
    if (!loading) keys.length = 0;  // a new game; the keys pressed while the first loaded are its
    loading = false;
    state.paused = state.anyKeyText = false;
    screenRead = false;
    record.ended = false;
    document.body.classList.remove('stopped');
    record.started++;
    running = true;
    if (!demo) recording = [];
    const page = {
      show, text, beep, toggleFullscreen, wait,
      demo: demo ? demo.text : null, demoName: demo ? demo.name : '', left: false, over: false,
      ended: () => ended(page),
      // The demo's script has run out: its last screen stays until a key.
      demoOver() {
        if (page !== game) return;
        page.over = true;
        inform();
      },
      paused(paused) {
        state.paused = paused;
        document.body.classList.toggle('paused', paused);
        spoken.textContent = paused ? 'Paused' : 'Resumed';
        inform();
      },
      nextKey: () => keys.shift(),
      recorded(line) {
        if (page !== game) return;
        recording.push(line);
        keep();
      },
      refused(why) { note('demo', `${demo.name} cannot be played: ${why}`); },
      kept: demo ? null : kept(),
      continued(text) {
        recording = text.split('\n').slice(0, -1);
        note('kept', 'The game goes on where it was left. New game (F2) starts afresh.');
      },
      dropped(why) {
        forget();
        note('kept', `The kept game cannot go on (${why}): a new game starts.`);
      },
      limit(what) { note('limit', what[0].toUpperCase() + what.slice(1) + '.'); },
    };
    game = page;
    record.demo = !!demo;
    inform();
    window.Pelvorin({
      page,
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(compiled, imports).then((instance) => done(instance, compiled));
        return {};
      },
      print() {}, printErr() {},
    }).catch((error) => tell('load', 'The game could not start: ' + error));
  }

  // --- recordings: saved, opened, dropped and linked to ------------------------------------
  // A recording is a replay script, as pelvorin --record writes it; what the page plays of one
  // is bounded as a file (or, unpacked, a link) of this many bytes.
  const longestRecording = 1 << 20;
  // The script of what is playing: the game's recording so far, or the demo's own.
  function scriptNow() {
    if (!game) return null;
    return game.demo !== null ? game.demo : recording.join('\n') + '\n';
  }
  function stamp(date) {
    const two = (n) => String(n).padStart(2, '0');
    return `${date.getFullYear()}${two(date.getMonth() + 1)}${two(date.getDate())}-` +
      `${two(date.getHours())}${two(date.getMinutes())}${two(date.getSeconds())}`;
  }
  function saveRecording() {
    const script = scriptNow();
    if (script === null) return;
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([script], { type: 'text/plain' }));
    link.download = `pelvorin-${stamp(new Date())}.replay`;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }
  // Plays `text` as a demo, once the game now running has left.
  function playDemo(text, name) {
    note('demo', null);
    tell('end', null);
    again.hidden = true;
    document.body.classList.remove('stopped');
    const demo = { text, name };
    if (loading) firstDemo = demo;
    else if (running) {
      nextDemo = demo;
      game.left = true;
      news();
    } else start(demo);
  }
  async function openRecording(file) {
    if (!file) return;
    if (file.size > longestRecording) {
      note('demo', `${file.name} cannot be played: it is longer than ${longestRecording} bytes.`);
      return;
    }
    playDemo(new Uint8Array(await file.arrayBuffer()), file.name);  // its bytes, as a link's
  }
  const fileInput = document.getElementById('open-file');
  document.getElementById('open').addEventListener('click', () => fileInput.click());
  fileInput.addEventListener('change', () => {
    openRecording(fileInput.files[0]);
    fileInput.value = '';
  });
  document.addEventListener('dragover', (event) => {
    if (event.dataTransfer && [...event.dataTransfer.types].includes('Files')) event.preventDefault();
  });
  document.addEventListener('drop', (event) => {
    if (!event.dataTransfer || !event.dataTransfer.files.length) return;
    event.preventDefault();
    openRecording(event.dataTransfer.files[0]);
  });
  document.getElementById('save').addEventListener('click', saveRecording);

  // A link that plays a recording: #replay= and the script packed with deflate, in base64url.
  async function pack(text) {
    const stream = new Blob([text]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    const bytes = new Uint8Array(await new Response(stream).arrayBuffer());
    let binary = '';
    for (const byte of bytes) binary += String.fromCharCode(byte);
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }
  // A link's script: percent-decoded, then base64 in either alphabet (base64url as pack writes
  // it, or the standard one with + / and padding, which a mailer or a chat may have left
  // percent-encoded), then deflate. It is unpacked 4 KiB at a time, each slice read out before
  // the next goes in, and given up the moment it passes longestRecording: a slice of a deflate
  // bomb inflates to about 4 MB at most, a whole link to gigabytes (slices of 16 KiB, 17 MB
  // each, still grew the renderer by up to 60 MB now and then).
  const unpackSlice = 4 << 10;
  async function unpack(code) {
    let base64;
    try {
      base64 = decodeURIComponent(code);
    } catch {
      throw new TypeError('not percent-encoded');
    }
    if (!/^[A-Za-z0-9+/_-]*={0,2}$/.test(base64)) throw new TypeError('not base64');
    const binary = atob(base64.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    const inflater = new DecompressionStream('deflate-raw');
    const writer = inflater.writable.getWriter(), reader = inflater.readable.getReader();
    // A slice waits for the stream to be read empty before it goes in.
    (async () => {
      for (let at = 0; at < bytes.length; at += unpackSlice) await writer.write(bytes.subarray(at, at + unpackSlice));
      await writer.close();
    })().catch(() => {});  // a broken stream is the reader's to tell
    const pieces = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > longestRecording) {
        reader.cancel().catch(() => {});
        throw new Error(`it unpacks to more than ${longestRecording} bytes`);
      }
      pieces.push(value);
    }
    // The bytes as they are: the game shows any that are not UTF-8 as \xNN, as the desktop does.
    return new Uint8Array(await new Blob(pieces).arrayBuffer());
  }
  document.getElementById('copy-link').addEventListener('click', async () => {
    const script = scriptNow();
    if (script === null) return;
    try {
      const link = location.href.split('#')[0] + '#replay=' + await pack(script);
      record.link = link;
      await navigator.clipboard.writeText(link);
      note('demo', 'The link to this game is copied: whoever opens it sees it played.');
    } catch (error) {
      note('demo', 'The link could not be copied (' + error.message + ').');
    }
  });
  // The page opened with a link to a recording: that demo first.
  async function linkedDemo() {
    const found = /^#replay=(.*)$/.exec(location.hash);
    if (!found) return null;
    try {
      return { text: await unpack(found[1]), name: 'The linked recording' };
    } catch (error) {
      note('demo', 'The linked recording cannot be played: ' +
        (error instanceof DOMException || error instanceof TypeError ? 'it is not one.' : error.message + '.'));
      return null;
    }
  }

  // A link to a recording opened in the tab that shows the page: played as a fresh load plays it.
  window.addEventListener('hashchange', async () => {
    const demo = await linkedDemo();
    if (demo) playDemo(demo.text, demo.name);
  });

  if (typeof WebAssembly !== 'object' || typeof window.Pelvorin !== 'function') {
    tell('load', typeof WebAssembly !== 'object'
      ? 'This browser cannot run WebAssembly, which the game needs: try a current Firefox, Chrome or Safari.'
      : 'The game\'s program (pelvorin.js) did not load.');
    return;
  }
  // Served, the page keeps its files for playing offline (the single file needs none).
  if (!window.pelvorinWasm && 'serviceWorker' in navigator && /^https?:$/.test(location.protocol))
    navigator.serviceWorker.register('sw.js').catch(() => {});
  if (window.pelvorinWasm) progress.remove();
  else info.insertAdjacentText('beforeend', ' Loading the game: keys pressed now are kept for it');
  Promise.all([compile(), linkedDemo()]).then(([module, demo]) => {
    compiled = module;
    start(firstDemo || demo);
  }, (error) => (info.textContent = '', loading = false, tell('load', location.protocol === 'file:'
    ? 'Opened from a file, the page cannot load pelvorin.wasm: open pelvorin-single.html instead, or serve this folder (tools/web).'
    : 'The game could not be loaded (' + error.message + ').')));

  // A screen too small to read; or a touch screen held upright, where turning it would give a
  // larger picture: sideways the picture has the height but its line of text, between the pads.
  function fit() {
    const shown = parseFloat(view.style.width) || 0;
    let sideways = 0;
    if (touchScreen.matches && window.innerHeight > window.innerWidth) {
      const style = getComputedStyle(document.documentElement), rem = parseFloat(style.fontSize) || 16;
      const least = parseFloat(style.getPropertyValue('--side-least')) * rem;
      const info = parseFloat(style.getPropertyValue('--info')) * rem;
      sideways = Math.min(window.innerHeight - 2 * least, (window.innerWidth - info) * 4 / 3);
    }
    note('fit', window.innerWidth < 320 || window.innerHeight < 200 ? 'The screen is very small: the picture is hard to read.'
      : sideways > shown * 1.1 ? 'Turn the device sideways for a larger picture.' : null);
  }
  window.addEventListener('resize', fit);
  touchScreen.addEventListener('change', fit);
  fit();
})();
