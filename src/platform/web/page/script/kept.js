// The game so far, kept in the browser for the next visit: the recording of the game being
// played, saved once the game gives the browser its turn; the next visit continues it. Bounded
// as any recording is: the recorder stops at the limits.
(() => {
  'use strict';
  const page = window.pelvorinParts;
  const keptGame = 'pelvorin.game';
  let saving = false;
  page.keep = () => {
    if (saving) return;
    saving = true;
    queueMicrotask(() => {
      saving = false;
      try {
        localStorage.setItem(keptGame, page.recording.join('\n') + '\n');
      } catch (e) {
        page.note('kept', 'The browser keeps no more of this game: a reload starts where it last could keep it.');
      }
    });
  };
  page.kept = () => {
    try { return localStorage.getItem(keptGame); } catch (e) { return null; }
  };
  page.forget = () => {
    try { localStorage.removeItem(keptGame); } catch (e) { /* no storage */ }
    page.note('kept', null);
    page.note('limit', null);
  };
})();
