// Starting, stopping and starting again: a game, a demo, New game, and the offer of another
// once one has stopped.
(() => {
  'use strict';
  const page = window.pelvorinParts;
  const record = page.record, stage = page.stage, again = page.again;
  page.running = false;  // a game (or a demo) runs
  page.loading = true;  // the game's program is not here yet
  page.compiled = null;  // the game's program, compiled
  page.game = null;  // the bridge of the game running now (bridge.js)
  page.firstDemo = null;  // a demo opened while the program loaded, played first
  page.recording = [];  // the recording of the game running now, a line each
  let nextDemo = null;  // a demo to play once the game now running has left
  let afresh = false;  // New game, once the game now running has left

  page.ended = (game) => {
    if (game !== page.game) return;
    page.running = false;
    document.body.classList.remove('paused');
    page.paused = false;
    if (nextDemo || game.over || afresh) {  // a demo to play, one played to its end (any key plays), or New game
      const demo = nextDemo;
      nextDemo = null;
      afresh = false;
      page.start(demo);
      return;
    }
    page.inform();
    record.ended = true;
    document.body.classList.add('stopped');
    again.hidden = false;
    page.tell('end', game.demo !== null ? 'The demo has stopped. Press Enter or the button to play a game.'
      : 'The game has stopped. Press Enter or the button to play again.');
    again.focus();
  };
  page.playAgain = () => {
    again.hidden = true;
    document.body.classList.remove('stopped');
    stage.focus({ preventScroll: true });
    page.tell('end', null);
    // After a game that stopped, a new one; after a demo, the kept game goes on.
    if (page.game && page.game.demo === null) page.forget();
    page.start(null);
  };
  again.addEventListener('click', page.playAgain);

  page.newGame = () => {
    if (page.loading) return;
    document.getElementById('recordings').open = false;
    page.forget();
    page.tell('end', null);
    again.hidden = true;
    stage.focus({ preventScroll: true });
    if (page.running) {
      afresh = true;
      page.game.left = true;
      page.news();
    } else {
      page.start(null);
    }
  };
  document.getElementById('new-game').addEventListener('click', page.newGame);

  // Plays `text` as a demo, once the game now running has left.
  page.playDemo = (text, name) => {
    page.note('demo', null);
    page.tell('end', null);
    again.hidden = true;
    document.body.classList.remove('stopped');
    const demo = { text, name };
    if (page.loading) page.firstDemo = demo;
    else if (page.running) {
      nextDemo = demo;
      page.game.left = true;
      page.news();
    } else page.start(demo);
  };

  // A game, or with `demo` ({ text, name }, the text a script's bytes) a recording played as a demo.
  page.start = (demo) => {
    if (!page.loading) page.keys.length = 0;  // a new game; the keys pressed while the first loaded are its
    page.loading = false;
    page.paused = page.anyKeyText = false;
    page.screenRead = false;
    record.ended = false;
    document.body.classList.remove('stopped');
    record.started++;
    page.running = true;
    if (!demo) page.recording = [];
    const game = page.bridgeFor(demo);
    page.game = game;
    record.demo = !!demo;
    page.inform();
    window.Pelvorin({
      page: game,
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(page.compiled, imports).then((instance) => done(instance, page.compiled));
        return {};
      },
      print() {}, printErr() {},
    }).catch((error) => page.tell('load', 'The game could not start: ' + error));
  };
})();
