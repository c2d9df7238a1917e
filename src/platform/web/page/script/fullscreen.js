// Full screen, where the page may also ask for the keys the browser keeps.
(() => {
  'use strict';
  const page = window.pelvorinParts;
  page.toggleFullscreen = () => {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
      return;
    }
    const whole = document.documentElement;
    if (!whole.requestFullscreen) {
      page.note('fullscreen', 'This browser cannot show the game in full screen.');
      return;
    }
    whole.requestFullscreen({ navigationUI: 'hide' }).then(() => {
      if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock().catch(() => {});
    }, () => page.note('fullscreen', 'The browser did not allow full screen.'));
  };
  document.getElementById('fullscreen').addEventListener('click', page.toggleFullscreen);
  document.getElementById('leave').addEventListener('click', page.toggleFullscreen);
})();
