// The page's line over the picture: one sentence per cause. What holds (the game could not
// load, the offer of a new game) stays while it holds; a note goes after a few seconds, or at
// the next key, and the same note again is not said again.
(() => {
  'use strict';
  const page = window.pelvorinParts;
  const line = document.getElementById('line');
  const lines = new Map(), notes = new Map();
  const noteLasts = 6000;
  function showLines() {
    const text = [...lines.values(), ...[...notes.values()].filter((n) => n.shown).map((n) => n.text)].join(' ');
    if (line.textContent !== text) line.textContent = text;
  }
  page.tell = (cause, text) => {
    if (text) lines.set(cause, text); else lines.delete(cause);
    showLines();
  };
  page.note = (cause, text) => {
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
  };
  page.notesSeen = () => {
    let any = false;
    for (const shown of notes.values()) {
      if (shown.shown) clearTimeout(shown.timer);
      any = any || shown.shown;
      shown.shown = false;
    }
    if (any) showLines();
  };
})();
