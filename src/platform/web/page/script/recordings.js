// Recordings: saved, opened, dropped and linked to. A recording is a replay script, as
// pelvorin --record writes it; what the page plays of one is bounded as a file (or, unpacked, a
// link) of this many bytes.
(() => {
  'use strict';
  const page = window.pelvorinParts;
  const longestRecording = 1 << 20;
  // The script of what is playing: the game's recording so far, or the demo's own.
  function scriptNow() {
    const game = page.game;
    if (!game) return null;
    return game.demo !== null ? game.demo : page.recording.join('\n') + '\n';
  }
  function saveRecording() {
    const script = scriptNow();
    if (script === null) return;
    page.saveAs(new Blob([script], { type: 'text/plain' }), 'replay', 10000);
  }
  async function openRecording(file) {
    if (!file) return;
    if (file.size > longestRecording) {
      page.note('demo', `${file.name} cannot be played: it is longer than ${longestRecording} bytes.`);
      return;
    }
    page.playDemo(new Uint8Array(await file.arrayBuffer()), file.name);  // its bytes, as a link's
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
      page.record.link = link;
      await navigator.clipboard.writeText(link);
      page.note('demo', 'The link to this game is copied: whoever opens it sees it played.');
    } catch (error) {
      page.note('demo', 'The link could not be copied (' + error.message + ').');
    }
  });
  // The page opened with a link to a recording: that demo first.
  page.linkedDemo = async () => {
    const found = /^#replay=(.*)$/.exec(location.hash);
    if (!found) return null;
    try {
      return { text: await unpack(found[1]), name: 'The linked recording' };
    } catch (error) {
      page.note('demo', 'The linked recording cannot be played: ' +
        (error instanceof DOMException || error instanceof TypeError ? 'it is not one.' : error.message + '.'));
      return null;
    }
  };

  // A link to a recording opened in the tab that shows the page: played as a fresh load plays it.
  window.addEventListener('hashchange', async () => {
    const demo = await page.linkedDemo();
    if (demo) page.playDemo(demo.text, demo.name);
  });
})();
