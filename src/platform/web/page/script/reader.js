// What the page says beside the picture, and what a screen reader hears. Beside the picture:
// what the game waits for. A new word there is said too, with what is new on the screen (the
// intro's with its credits), or on its own once the screen has been read; the pause is said
// apart, in #news.
(() => {
  'use strict';
  const page = window.pelvorinParts;
  const record = page.record;
  const info = page.info = document.getElementById('info');
  let infoToSay = null;
  page.screenRead = false;  // since the game started: its first text has come
  page.inform = () => {
    const running = page.running, game = page.game;
    let text = '';
    if (running && game.demo !== null) text = game.over ? 'The demo is over: any key plays'
      : 'A demo: any key (or a tap on the picture) stops it';
    else if (running && page.paused) text = 'Paused: press any key (or tap the picture) to go on';
    else if (running && page.anyKeyText) text = 'Press any key (or tap the picture)';
    else if (running && page.canvas.width === 320) text = 'Press any key (or tap the picture) to begin';
    if (info.textContent === text) return;
    info.textContent = text;
    infoToSay = text && !page.paused ? text : null;
    if (infoToSay && page.screenRead) queueMicrotask(() => sayRows([]));
  };
  const spoken = document.getElementById('news');
  page.sayPaused = (paused) => {
    spoken.textContent = paused ? 'Paused' : 'Resumed';
  };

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
    page.text(lastText, true);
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
  // The screen's text rows, one a line: its number, the game's Finnish and the console's English,
  // apart by tabs.
  page.text = (all, quietly) => {
    lastText = all;
    page.screenRead = true;
    page.anyKeyText = all.includes('Hit any key to return to system');
    page.inform();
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
  };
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
})();
