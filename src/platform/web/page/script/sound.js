// The beep: the game says its tone and its length, and when one may sound. The browser allows
// sound only after a key, so the first key makes the audio context; it is then held suspended
// but while a beep sounds, for a running one keeps the browser's audio service awake. Muted,
// there is none at all.
(() => {
  'use strict';
  const page = window.pelvorinParts;
  const record = page.record;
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
  page.startSound = () => {
    if (sound || muted) return;
    const AudioContext = window.AudioContext || window.webkitAudioContext;
    if (!AudioContext) {
      page.note('sound', 'This browser has no Web Audio: the game plays without its beep.');
      return;
    }
    sound = new AudioContext();
    const context = sound;
    context.addEventListener('statechange', () => { if (context === sound) record.sound = context.state; });
    rest(context);
  };
  function rest(context) {
    if (context === sound && sounding === 0 && context.state !== 'closed') context.suspend().catch(() => {});
  }
  page.beep = (frequency, milliseconds) => {
    const context = sound;
    if (!context) return;
    ++sounding;
    let started = false;
    context.resume().then(() => {
      started = true;
      page.note('sound', null);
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
      if (!started) page.note('sound', 'The browser keeps the sound off: the game plays without its beep.');
    }, 1000);
  };
})();
