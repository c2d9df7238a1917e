// The help: a modal dialog. The rest of the page is out of reach while it is open, and closed
// (by Close, Esc or F1) it gives the keys back to the game.
(() => {
  'use strict';
  const page = window.pelvorinParts;
  const stage = page.stage;
  const help = page.help = document.getElementById('help');
  page.showHelp = (shown) => {
    if (shown && !help.open) {
      help.showModal();
      document.getElementById('help-close').focus({ preventScroll: true });
    } else if (!shown && help.open) {
      help.close();
      stage.focus({ preventScroll: true });
    }
  };
  help.addEventListener('close', () => stage.focus({ preventScroll: true }));
  // Tab goes round the dialog's own controls, never out of it to the browser.
  page.keepInHelp = (event) => {
    const inside = [...help.querySelectorAll('button, input, a[href], [tabindex]')]
      .filter((element) => element.tabIndex >= 0 && element.getClientRects().length > 0);
    if (inside.length === 0) return;
    const at = inside.indexOf(document.activeElement);
    const next = event.shiftKey ? (at <= 0 ? inside.length - 1 : at - 1) : (at < 0 || at === inside.length - 1 ? 0 : at + 1);
    event.preventDefault();
    inside[next].focus();
  };
  document.getElementById('help-button').addEventListener('click', () => page.showHelp(!help.open));
  document.getElementById('help-close').addEventListener('click', () => page.showHelp(false));
  document.getElementById('help-link').addEventListener('click', (event) => {
    event.preventDefault();
    page.showHelp(true);
  });
})();
