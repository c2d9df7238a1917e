// The bridge: the page's side of one game, all that the game's glue (web_host.cpp and
// page_game.cpp) sees of the page, as Module.page. Each start is a new one, and one that is no
// longer page.game (it has ended, or another has started) is heard no more.
(() => {
  'use strict';
  const page = window.pelvorinParts;
  // The side of a game, or with `demo` ({ text, name }, the text a script's bytes) of a
  // recording played as a demo.
  page.bridgeFor = (demo) => {
    const game = {
      show: page.show, text: page.text, beep: page.beep, toggleFullscreen: page.toggleFullscreen, wait: page.wait,
      demo: demo ? demo.text : null, demoName: demo ? demo.name : '', left: false, over: false,
      ended: () => page.ended(game),
      // The demo's script has run out: its last screen stays until a key.
      demoOver() {
        if (game !== page.game) return;
        game.over = true;
        page.inform();
      },
      paused(paused) {
        page.paused = paused;
        document.body.classList.toggle('paused', paused);
        page.sayPaused(paused);
        page.inform();
      },
      nextKey: () => page.keys.shift(),
      recorded(line) {
        if (game !== page.game) return;
        page.recording.push(line);
        page.keep();
      },
      refused(why) { page.note('demo', `${demo.name} cannot be played: ${why}`); },
      kept: demo ? null : page.kept(),
      continued(text) {
        page.recording = text.split('\n').slice(0, -1);
        page.note('kept', 'The game goes on where it was left. New game (F2) starts afresh.');
      },
      dropped(why) {
        page.forget();
        page.note('kept', `The kept game cannot go on (${why}): a new game starts.`);
      },
      limit(what) { page.note('limit', what[0].toUpperCase() + what.slice(1) + '.'); },
    };
    return game;
  };
})();
