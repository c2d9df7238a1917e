// The game's web page in a real headless Chromium, played with the keys of the window's
// end-to-end test and compared, pixel for pixel, with pelvorin-replay's snapshots.
//
//   node page_test.js CASE BUILD_WEB WORK      (BUILD_WEB: the web build's folder)
//   node page_test.js figures BUILD_WEB WORK   (the page's figures in docs/figures.md, measured here)
//   node page_test.js keys BUILD_WEB WORK      (the wait path: key to picture over 1,000 keys)
//
// Chromium is found on PATH or named by PELVORIN_CHROMIUM.
'use strict';
const assert = require('assert');
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');

const [caseName, buildWeb, work] = process.argv.slice(2);
const here = __dirname;
const windowScripts = path.join(here, '..', 'window');
const pageSource = path.join(here, '..', '..', 'src', 'platform', 'web', 'page');

// --- snapshots: pelvorin-replay's PNG files, read back -----------------------------------
function readPng(file) {
  const bytes = fs.readFileSync(file);
  let at = 8, width = 0, height = 0;
  const idat = [];
  while (at < bytes.length) {
    const size = bytes.readUInt32BE(at), type = bytes.toString('latin1', at + 4, at + 8);
    const data = bytes.subarray(at + 8, at + 8 + size);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      assert.deepStrictEqual([...data.subarray(8, 13)], [8, 2, 0, 0, 0], file + ' is not 8-bit RGB');
    } else if (type === 'IDAT') idat.push(data);
    at += 12 + size;
  }
  const filtered = zlib.inflateSync(Buffer.concat(idat)), stride = width * 3;
  const rgb = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = filtered[y * (stride + 1)];
    for (let i = 0; i < stride; ++i) {
      const x = filtered[y * (stride + 1) + 1 + i];
      const a = i >= 3 ? rgb[y * stride + i - 3] : 0, b = y > 0 ? rgb[(y - 1) * stride + i] : 0;
      const c = i >= 3 && y > 0 ? rgb[(y - 1) * stride + i - 3] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predicted = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      rgb[y * stride + i] = (x + predicted) & 255;
    }
  }
  return { width, height, rgb };
}

function replay(script) {
  const folder = path.join(work, 'replay-' + path.basename(script, '.replay'));
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(folder, { recursive: true });
  childProcess.execFileSync(path.join(buildWeb, 'pelvorin-replay-run'), [script, '--final', 'final.png'],
    { cwd: folder, stdio: ['ignore', 'ignore', 'inherit'] });
  return (name) => readPng(path.join(folder, name));
}

// --- Chromium and the page -----------------------------------------------------------------
function chromiumPath() {
  if (process.env.PELVORIN_CHROMIUM) return process.env.PELVORIN_CHROMIUM;
  for (const folder of (process.env.PATH || '').split(':'))
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(folder, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  throw new Error('no chromium on PATH (Debian: chromium, which tools/setup web installs), nor PELVORIN_CHROMIUM');
}

// `more`: more of Chromium's switches; with `port`, the browser also listens for other tools
// (Lighthouse) on a port of the loopback.
async function launch(more = [], port = false) {
  const profile = fs.mkdtempSync(path.join(work, 'profile-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile, '--window-size=900,800', ...more];
  if (port) args.push('--remote-debugging-address=127.0.0.1', '--remote-debugging-port=0');
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: chromiumPath(), args, headless: true, pipe: !port,
    defaultViewport: { width: 900, height: 800 } });
}

// A static host as most are: each file with its Last-Modified and no Cache-Control, from a
// folder that can be changed under it (host.folder).
function staticHost(folder) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
    '.png': 'image/png', '.webmanifest': 'application/manifest+json' };
  const host = { folder };
  const server = require('http').createServer((request, response) => {
    const name = path.basename(new URL(request.url, 'http://host').pathname) || 'index.html';
    const file = path.join(host.folder, name);
    fs.stat(file, (error, stat) => {
      if (error || !stat.isFile()) {
        response.writeHead(404);
        response.end();
        return;
      }
      const modified = stat.mtime.toUTCString();
      if (request.headers['if-modified-since'] === modified) {
        response.writeHead(304);
        response.end();
        return;
      }
      response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Content-Length': stat.size, 'Last-Modified': modified });
      fs.createReadStream(file).pipe(response);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    host.url = `http://127.0.0.1:${server.address().port}/`;
    host.stop = () => server.close();
    resolve(host);
  }));
}

// The page served by python3 -m http.server on a free port of the loopback. `requests`: the
// name of each file it has sent (index.html for the folder), in order, from its log.
function serve() {
  return new Promise((resolve, reject) => {
    const server = childProcess.spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '0'],
      { cwd: buildWeb, stdio: ['ignore', 'pipe', 'pipe'] });
    const requests = [];
    let said = '', logged = '';
    server.stderr.on('data', (chunk) => {
      const lines = (logged + chunk).split('\n');
      logged = lines.pop();
      for (const line of lines) {
        const sent = /"GET ([^ ?#]*)[^"]*" 200 /.exec(line);
        if (sent) requests.push(path.basename(sent[1]) || 'index.html');
      }
    });
    server.stdout.on('data', (chunk) => {
      said += chunk;
      const port = /port (\d+)/.exec(said);
      if (port) resolve({ url: `http://127.0.0.1:${port[1]}/`, stop: () => server.kill(), requests });
    });
    server.on('exit', () => reject(new Error('the web server stopped: ' + said)));
  });
}

// Counts every timer and animation frame the page asks for, to show that nothing runs.
function countTimers() {
  const counts = { timeouts: 0, intervals: 0, frames: 0 };
  window.pelvorinTimers = counts;
  const wrap = (name, key) => {
    const original = window[name];
    window[name] = function (...args) { counts[key]++; return original.apply(this, args); };
  };
  wrap('setTimeout', 'timeouts');
  wrap('setInterval', 'intervals');
  wrap('requestAnimationFrame', 'frames');
}

// Each page a case opens plays a game of its own: the game another page kept is forgotten as
// it first loads (a reload of the same tab, whose session goes on, continues its game).
function ownGame() {
  if (sessionStorage.getItem('pelvorin.test')) return;
  sessionStorage.setItem('pelvorin.test', 'own game');
  localStorage.removeItem('pelvorin.game');
}

// `viewport`: the page's size, { touch: true } for a phone's or a tablet's screen, and its
// emulated pixel ratio (1 unless said).
async function open(browser, url, before, viewport) {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  if (viewport) await page.setViewport({ width: viewport.width, height: viewport.height,
    hasTouch: !!viewport.touch, isMobile: !!viewport.touch, deviceScaleFactor: viewport.ratio || 1 });
  await page.evaluateOnNewDocument(countTimers);
  await page.evaluateOnNewDocument(ownGame);
  if (before) await page.evaluateOnNewDocument(before);
  await page.goto(url);
  page.problems = problems;
  return page;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function until(what, check, ms = 10000) {
  const end = Date.now() + ms;
  for (;;) {
    const result = await check();
    if (result) return result;
    if (Date.now() > end) throw new Error('timed out: ' + what);
    await sleep(20);
  }
}

// The name of the file with `extension` the browser has finished downloading into `folder`, or
// nothing yet: Chromium makes the file under its own name at once and writes it beside as a
// .crdownload, so the name alone does not say the bytes are there.
function downloaded(folder, extension) {
  const names = fs.readdirSync(folder);
  if (names.some((name) => name.endsWith('.crdownload'))) return undefined;
  return names.find((name) => name.endsWith(extension) && fs.statSync(path.join(folder, name)).size > 0);
}

// How many pixels of the canvas differ from the snapshot, in rows [0, rows); -1 when the
// canvas is of another size.
async function differing(page, snapshot, rows = snapshot.height) {
  return page.evaluate((width, height, rows, rgb64) => {
    const canvas = document.getElementById('picture');
    if (canvas.width !== width || canvas.height !== height) return -1;
    const seen = canvas.getContext('2d').getImageData(0, 0, width, rows).data;
    const rgb = atob(rgb64);
    let count = 0;
    for (let i = 0, j = 0; i < width * rows; ++i, j += 3)
      if (seen[i * 4] !== rgb.charCodeAt(j) || seen[i * 4 + 1] !== rgb.charCodeAt(j + 1) ||
          seen[i * 4 + 2] !== rgb.charCodeAt(j + 2)) ++count;
    return count;
  }, snapshot.width, snapshot.height, rows, snapshot.rgb.subarray(0, snapshot.width * 3 * rows).toString('base64'));
}

async function expectScreen(page, snapshot, name, rows) {
  try {
    await until('the canvas to show ' + name, async () => (await differing(page, snapshot, rows)) === 0);
  } catch (error) {
    throw new Error(`the canvas does not show ${name}: ${await differing(page, snapshot, rows)} pixels differ`);
  }
}

// The texts of the screen-reader mirror, row by row, each with its language.
async function said(page) {
  return page.evaluate(() => [...document.querySelectorAll('#screen span')].map((s) => s.lang + ':' + s.textContent.trim()));
}

async function expectSaid(page, wanted) {
  await until(`the screen reader's texts to be ${wanted.join(' | ')}`, async () => {
    const texts = await said(page);
    return wanted.every((text) => texts.includes(text));
  }, 5000).catch(async (error) => { throw new Error(error.message + '; they are ' + (await said(page)).join(' | ')); });
}

const record = (page) => page.evaluate(() => ({ ...window.pelvorinPage, timers: { ...window.pelvorinTimers } }));

async function ctrlPress(page, key, alt) {
  await page.keyboard.down('Control');
  if (alt) await page.keyboard.down('Alt');
  await page.keyboard.press(key);
  if (alt) await page.keyboard.up('Alt');
  await page.keyboard.up('Control');
}

// Out of the moving intro, to the first turn's angle prompt.
async function toTheTurn(page) {
  await expectMoving(page);
  await page.keyboard.press('Space');
  await expectSaid(page, ['fi:Heittokulma :']);
}

async function expectMoving(page) {
  const first = (await record(page)).framesShown;
  await until('the intro to move', async () => (await record(page)).framesShown >= first + 5, 5000);
}

// Where the picture stands on the page, in CSS pixels, and the hint of the page's line.
async function pictureBox(page) {
  return page.evaluate(() => {
    const box = document.getElementById('view').getBoundingClientRect();
    return { x: box.x, y: box.y, width: box.width, height: box.height,
      line: document.getElementById('line').textContent };
  });
}

// The picture as seen: the canvas on the page, its size, and whether it is left sharp.
async function viewCanvas(page) {
  return page.evaluate(() => {
    const view = document.getElementById('view'), stage = document.getElementById('stage');
    return { width: view.width, height: view.height, exact: getComputedStyle(view).imageRendering === 'pixelated',
      cssWidth: view.getBoundingClientRect().width, cssHeight: view.getBoundingClientRect().height,
      stageWidth: stage.clientWidth, stageHeight: stage.clientHeight, innerHeight: window.innerHeight };
  });
}

const sideways = /Turn the device sideways/;

// --- the processes of the browser, from /proc ---------------------------------------------
// Every process of the browser: its kind (browser, renderer, gpu-process, the audio service...)
// and the processor time its threads have had, in seconds, to the nanosecond (schedstat: the
// clock ticks of stat count in hundredths, too coarse for a thousandth of a core).
function processes(browser) {
  const all = [];
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const command = fs.readFileSync(`/proc/${name}/cmdline`, 'utf8').replace(/\0/g, ' ');
      const type = /--type=(\S+)/.exec(command), sub = /--utility-sub-type=(\S+)/.exec(command);
      let nanoseconds = 0;
      for (const thread of fs.readdirSync(`/proc/${name}/task`)) {
        try {
          nanoseconds += Number(fs.readFileSync(`/proc/${name}/task/${thread}/schedstat`, 'utf8').split(' ')[0]);
        } catch (error) { /* ended meanwhile */ }
      }
      all.push({ pid: +name, parent: +fields[1], kind: sub ? sub[1] : type ? type[1] : 'browser',
        seconds: nanoseconds / 1e9 });
    } catch (error) { /* gone meanwhile */ }
  }
  const ours = [all.find((p) => p.pid === browser.process().pid)];
  for (let i = 0; i < ours.length; ++i) ours.push(...all.filter((p) => p.parent === ours[i].pid));
  return new Map(ours.map((p) => [p.pid, p]));
}

// The renderer that runs `page`: the one that gains the processor time of a busy wait there.
async function rendererOf(browser, page) {
  const before = processes(browser);
  await page.evaluate(() => { for (const end = performance.now() + 300; performance.now() < end;); });
  const after = processes(browser);
  const gains = [...after.values()].filter((p) => p.kind === 'renderer' && before.has(p.pid))
    .map((p) => [p.pid, p.seconds - before.get(p.pid).seconds]).sort((a, b) => b[1] - a[1]);
  assert.ok(gains.length && gains[0][1] >= 0.2, 'no renderer ran the page\'s busy wait');
  return gains[0][0];
}

// The share of a core each process had over `ms`, with nothing asked of the page meanwhile.
async function cpuShares(browser, ms) {
  const before = processes(browser), start = Date.now();
  await sleep(ms);
  const after = processes(browser), seconds = (Date.now() - start) / 1000;
  return [...after.values()].filter((p) => before.has(p.pid))
    .map((p) => ({ pid: p.pid, kind: p.kind, percent: 100 * (p.seconds - before.get(p.pid).seconds) / seconds }));
}

// --- the cases -------------------------------------------------------------------------------
const cases = {
  // play.replay: out of the intro, a beep at Up, a cast at 90 that misses, Ctrl+Break at the wait.
  async play(browser, url) {
    const snap = replay(path.join(windowScripts, 'play.replay'));
    const page = await open(browser, url);
    await expectMoving(page);
    await expectSaid(page, ['fi:ZORViK GaMeS', 'en:Presents', 'fi:Pelvorin SiMULAATiO']);
    await page.keyboard.press('Space');
    await expectScreen(page, snap('turn.png'), 'turn.png');
    await expectSaid(page, ['fi:KALAT : 0', 'fi:Heittokulma :']);
    await page.keyboard.press('ArrowUp');
    await page.keyboard.type('90');
    await expectScreen(page, snap('angle.png'), 'angle.png');
    await expectSaid(page, ['fi:Heittokulma : 90']);
    await page.keyboard.press('Enter');
    await expectScreen(page, snap('miss.png'), 'miss.png');
    await expectSaid(page, ['fi:HITTO... Meni ohi', 'fi:Paina ENTER jatkaaksesi']);
    await ctrlPress(page, 'Pause');
    // The stop is the replay's down to "*Break*"; the page then asks for a key below it.
    const final = snap('final.png');
    await expectScreen(page, final, 'the break', 16 * 20);
    await expectSaid(page, ['en:*Break*', 'en:Hit any key to return to system']);
    assert.deepStrictEqual(page.problems, []);
  },

  // typing.replay: 200 keys at the angle prompt as fast as they come, none lost.
  async typing(browser, url) {
    const snap = replay(path.join(windowScripts, 'typing.replay'));
    const page = await open(browser, url);
    await expectMoving(page);
    await page.keyboard.press('Space');
    await expectScreen(page, snap('turn.png'), 'turn.png');
    const keys = fs.readFileSync(path.join(windowScripts, 'typing.replay'), 'utf8').match(/^type (.*)$/m)[1];
    await page.keyboard.type(keys);
    await expectScreen(page, snap('typed.png'), 'typed.png');
  },

  // Ctrl+Break ends on the final screen; a key, and the page offers a new game, which plays.
  async again(browser, url) {
    const snap = replay(path.join(windowScripts, 'stop.replay'));
    const page = await open(browser, url);
    await expectMoving(page);
    await page.keyboard.press('Space');
    await page.keyboard.type('45');
    await expectScreen(page, snap('typed45.png'), 'typed45.png');
    await ctrlPress(page, 'b', true);  // Ctrl+Alt+B, the laptop's Ctrl+Break
    await expectScreen(page, snap('final.png'), 'the break', 16 * 20);
    await expectSaid(page, ['fi:Heittokulma : 45', 'en:*Break*', 'en:Hit any key to return to system']);
    await page.keyboard.press('x');
    await until('the page to offer a new game', async () => (await record(page)).ended);
    assert.strictEqual(await page.$eval('#again', (b) => b.hidden), false);
    await expectScreen(page, snap('final.png'), 'the final screen, still', 16 * 20);
    await page.keyboard.press('Enter');
    await until('a second game', async () => (await record(page)).started === 2 && !(await record(page)).ended);
    await expectMoving(page);
    await page.keyboard.press('Space');
    await page.keyboard.type('45');
    await expectScreen(page, snap('typed45.png'), 'typed45.png in the second game');
  },

  // The single file, from a file:// address: no server, nothing else loaded.
  async single(browser) {
    const snap = replay(path.join(windowScripts, 'play.replay'));
    const page = await open(browser, 'file://' + path.resolve(buildWeb, 'pelvorin-single.html'));
    const requests = [];
    page.on('request', (request) => requests.push(request.url()));
    await expectMoving(page);
    await page.keyboard.press('Space');
    await expectScreen(page, snap('turn.png'), 'turn.png');
    assert.deepStrictEqual(requests, [], 'the single file loaded more: ' + requests.join(' '));
    assert.deepStrictEqual(page.problems, []);
  },

  // At the angle prompt nothing runs: no timer, no animation frame, no picture; a key wakes it.
  async asleep(browser, url) {
    const snap = replay(path.join(windowScripts, 'play.replay'));
    const page = await open(browser, url);
    await expectMoving(page);
    await page.keyboard.press('Space');
    await expectScreen(page, snap('turn.png'), 'turn.png');
    await sleep(300);
    const before = await record(page);
    await sleep(1500);
    const after = await record(page);
    assert.deepStrictEqual(after.timers, before.timers, 'timers asked for while waiting');
    assert.strictEqual(after.timers.frames, 0, 'animation frames asked for');
    assert.strictEqual(after.framesShown, before.framesShown, 'pictures shown while waiting');
    await page.keyboard.type('90');
    await expectScreen(page, snap('angle.png'), 'angle.png');
    // Pause holds the game, the next key resumes it unseen.
    await page.keyboard.press('Pause');
    await page.keyboard.press('5');
    await page.keyboard.press('Enter');
    await expectScreen(page, snap('miss.png'), 'miss.png');
  },

  // Ctrl with a letter goes by the letter the layout puts on the key, as in the window under
  // `setxkbmap dvorak`: the key that types c (where QWERTY has I) is Ctrl+C and stops the game at
  // the prompt; the C key, which types j there, is Ctrl+J, which the line editor passes over.
  async 'layout-letters'(browser, url) {
    const script = path.join(work, 'layout-letters.replay');
    fs.mkdirSync(work, { recursive: true });
    fs.writeFileSync(script, 'key Space\ntype 12.5\nkey Ctrl+J\ntype 0\nsnap ctrl-j.png\nkey Ctrl+C\n');
    const snap = replay(script);
    const page = await open(browser, url);
    await toTheTurn(page);
    await page.keyboard.type('12.5');
    const ctrlWith = (code, key) => page.evaluate((code, key) => {
      for (const type of ['keydown', 'keyup'])
        window.dispatchEvent(new KeyboardEvent(type, { code, key, ctrlKey: true, bubbles: true, cancelable: true }));
    }, code, key);
    await ctrlWith('KeyC', 'j');
    await page.keyboard.type('0');
    await expectScreen(page, snap('ctrl-j.png'), 'ctrl-j.png: the line typed on past Ctrl with the C key');
    await expectSaid(page, ['fi:Heittokulma : 12.50']);
    await ctrlWith('KeyI', 'c');
    await expectScreen(page, snap('final.png'), 'the break', 16 * 20);
    await expectSaid(page, ['en:*Break*', 'en:Hit any key to return to system']);
    assert.deepStrictEqual(page.problems, []);
  },

  // The pause key and the next key dispatched in one task (the page hands the game both at
  // once): that key only ends the pause, and the one after it is typed. Pause, then Ctrl+Num
  // Lock; Backspace takes the 5 back between them.
  async 'pause-burst'(browser, url) {
    const snap = replay(path.join(windowScripts, 'pause-burst.replay'));
    const page = await open(browser, url);
    await expectMoving(page);
    await page.keyboard.press('Space');
    await expectScreen(page, snap('turn.png'), 'turn.png');
    for (const pause of [{ code: 'Pause', key: 'Pause' }, { code: 'NumLock', key: 'NumLock', ctrlKey: true }]) {
      await page.evaluate((pause) => {
        for (const key of [pause, { code: 'Digit7', key: '7' }])
          for (const type of ['keydown', 'keyup'])
            window.dispatchEvent(new KeyboardEvent(type, { ...key, bubbles: true, cancelable: true }));
      }, pause);
      await page.keyboard.press('5');
      await expectScreen(page, snap('five.png'), `five.png after ${pause.code} and 7`);
      await expectSaid(page, ['fi:Heittokulma : 5']);
      await page.keyboard.press('Backspace');
      await expectScreen(page, snap('turn.png'), 'turn.png again');
    }
    assert.deepStrictEqual(page.problems, []);
  },

  // A hidden tab: the intro keeps its beat (35 frames a second) without drawing.
  async hidden(browser, url) {
    const page = await open(browser, url, () => {
      let hidden = false;
      Object.defineProperty(document, 'hidden', { get: () => hidden });
      Object.defineProperty(document, 'visibilityState', { get: () => (hidden ? 'hidden' : 'visible') });
      window.pelvorinHide = (value) => { hidden = value; document.dispatchEvent(new Event('visibilitychange')); };
      const original = window.setTimeout;
      window.pelvorinBeats = 0;
      window.setTimeout = function (f, ms, ...rest) { window.pelvorinBeats++; return original.call(this, f, ms, ...rest); };
    });
    await expectMoving(page);
    await page.evaluate(() => window.pelvorinHide(true));
    await sleep(200);
    const shown = (await record(page)).framesShown;
    const beats = await page.evaluate(() => window.pelvorinBeats);
    await sleep(1000);
    assert.strictEqual((await record(page)).framesShown, shown, 'drawn while hidden');
    const beaten = (await page.evaluate(() => window.pelvorinBeats)) - beats;
    assert.ok(beaten >= 25 && beaten <= 45, `the intro's beat in a hidden tab: ${beaten} in a second, not about 35`);
    await page.evaluate(() => window.pelvorinHide(false));
    await until('drawing again', async () => (await record(page)).framesShown > shown, 3000);
  },

  // The picture as large as each screen allows: sideways on a phone the pad stands beside it,
  // upright below it; the hint to turn the screen only where turning gives a larger picture.
  async layouts(browser, url) {
    const layouts = [
      { what: 'a phone sideways', width: 844, height: 390, touch: true, least: { height: 340 }, hint: false },
      { what: 'a phone upright', width: 390, height: 844, touch: true, least: { width: 390 }, hint: true },
      { what: 'a tablet upright', width: 768, height: 1024, touch: true, least: { width: 768 }, hint: false },
      { what: 'a narrow desktop window', width: 500, height: 900, touch: false, least: { width: 500 }, hint: false },
      { what: 'a desktop window', width: 1000, height: 700, touch: false, least: { height: 600 }, hint: false },
    ];
    for (const layout of layouts) {
      const page = await open(browser, url, null, layout);
      await expectMoving(page);
      const box = await pictureBox(page);
      const where = `${layout.what} (${layout.width}x${layout.height}): the picture ${box.width}x${box.height}`;
      assert.ok(Math.abs(box.width * 3 - box.height * 4) <= 4, where + ' is not 4:3');
      for (const [side, least] of Object.entries(layout.least)) assert.ok(box[side] >= least, `${where}, ${side} below ${least}`);
      assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= layout.width && box.y + box.height <= layout.height,
        where + ' is not all on the page');
      assert.strictEqual(sideways.test(box.line), layout.hint, `${where}: the line says "${box.line}"`);
      // The pad only on a touch screen, and never over the picture.
      const pad = await page.evaluate(() => [...document.querySelectorAll('.pad')].map((pad) => {
        const r = pad.getBoundingClientRect();
        return { x: r.x, y: r.y, width: r.width, height: r.height };
      }));
      for (const r of pad) {
        assert.strictEqual(r.width > 0, layout.touch, `${layout.what}: the pad is ${r.width > 0 ? '' : 'not '}shown`);
        if (r.width > 0) assert.ok(r.x >= box.x + box.width || r.x + r.width <= box.x || r.y >= box.y + box.height ||
          r.y + r.height <= box.y, `${layout.what}: the pad lies over the picture`);
      }
      assert.deepStrictEqual(page.problems, []);
      await page.close();
    }
  },

  // The status line, the offer of a new game and the panels lie over the page: the picture
  // keeps its place and size.
  async 'steady-picture'(browser, url) {
    const page = await open(browser, url, null, { width: 1000, height: 700 });
    await toTheTurn(page);
    const before = await pictureBox(page);
    await ctrlPress(page, 'b', true);
    await expectSaid(page, ['en:Hit any key to return to system']);
    await page.keyboard.press('x');
    await until('the page to offer a new game', async () => (await record(page)).ended);
    const stopped = await pictureBox(page);
    assert.ok(stopped.line.length > 0, 'no line after the stop');
    await page.click('#help-button');
    const opened = await pictureBox(page);
    assert.strictEqual(await page.$eval('#help', (h) => h.open), true, 'no help shown');
    for (const [what, box] of [['after the stop', stopped], ['with the help shown', opened]])
      assert.deepStrictEqual({ ...box, line: '' }, { ...before, line: '' }, 'the picture moved ' + what);
  },

  // The window's scaling: the frame blown up by whole multiples (nearest), the rest smooth; at a
  // whole multiple, nothing but nearest. A stage of exactly 1280x960: the scene doubled, pixel
  // for pixel, and the intro's 320x200 four times, then smoothed to the height.
  async scaling(browser, url) {
    const page = await open(browser, url, null, { width: 1280, height: 1100 });
    await expectMoving(page);
    const first = await viewCanvas(page);
    await page.setViewport({ width: 1280, height: 960 + first.innerHeight - first.stageHeight });
    // The page fits the view in its own resize callback, a frame or more after the stage: wait
    // for the view's own box, then read what it holds.
    await until('the view to be 1280x960', async () => {
      const v = await viewCanvas(page);
      return v.stageWidth === 1280 && v.stageHeight === 960 && v.cssWidth === 1280 && v.cssHeight === 960;
    });
    const intro = await viewCanvas(page);
    assert.deepStrictEqual([intro.width, intro.height, intro.exact, intro.cssWidth, intro.cssHeight],
      [1280, 800, false, 1280, 960], 'the intro');
    await page.keyboard.press('Space');
    await until('a turn', async () => (await viewCanvas(page)).height === 960);
    const scene = await viewCanvas(page);
    assert.deepStrictEqual([scene.width, scene.height, scene.exact, scene.cssWidth, scene.cssHeight],
      [1280, 960, true, 1280, 960], 'the scene');
    const doubled = await page.evaluate(() => {
      const frame = document.getElementById('picture').getContext('2d').getImageData(0, 0, 640, 480).data;
      const seen = document.getElementById('view').getContext('2d').getImageData(0, 0, 1280, 960).data;
      let wrong = 0;
      for (let y = 0; y < 960; ++y)
        for (let x = 0; x < 1280; ++x) {
          const a = (y * 1280 + x) * 4, b = ((y >> 1) * 640 + (x >> 1)) * 4;
          if (seen[a] !== frame[b] || seen[a + 1] !== frame[b + 1] || seen[a + 2] !== frame[b + 2]) ++wrong;
        }
      return wrong;
    });
    assert.strictEqual(doubled, 0, 'pixels of the doubled scene that are not the frame\'s');
    // Smaller than a whole multiple: the frame once, smoothed down... and never below 1x.
    await page.setViewport({ width: 800, height: 600 + first.innerHeight - first.stageHeight });
    await until('the view to be 800x600', async () => {
      const v = await viewCanvas(page);
      return v.stageWidth === 800 && v.cssWidth === 800 && v.cssHeight === 600;
    });
    const smaller = await viewCanvas(page);
    assert.deepStrictEqual([smaller.width, smaller.height, smaller.exact, smaller.cssWidth, smaller.cssHeight],
      [640, 480, false, 800, 600], 'the scene at 800x600');
  },

  // The keys a browser user reaches for go to the browser, not to the game (which only beeps
  // at them, or has other keys for the same); the game's keys stay with the game.
  async 'browser-keys'(browser, url) {
    const snap = replay(path.join(windowScripts, 'stop.replay'));
    const page = await open(browser, url);
    await toTheTurn(page);
    const keys = [
      ['F5', { code: 'F5', key: 'F5' }, false], ['Ctrl+R', { code: 'KeyR', key: 'r', ctrlKey: true }, false],
      ['Ctrl+Shift+R', { code: 'KeyR', key: 'R', ctrlKey: true, shiftKey: true }, false],
      ['Ctrl+L', { code: 'KeyL', key: 'l', ctrlKey: true }, false], ['Ctrl+F', { code: 'KeyF', key: 'f', ctrlKey: true }, false],
      ['Ctrl+=', { code: 'Equal', key: '=', ctrlKey: true }, false], ['Ctrl++', { code: 'Equal', key: '+', ctrlKey: true, shiftKey: true }, false],
      ['Ctrl+-', { code: 'Minus', key: '-', ctrlKey: true }, false], ['Ctrl+0', { code: 'Digit0', key: '0', ctrlKey: true }, false],
      ['Alt+Left', { code: 'ArrowLeft', key: 'ArrowLeft', altKey: true }, false],
      ['Alt+Right', { code: 'ArrowRight', key: 'ArrowRight', altKey: true }, false],
      ['Ctrl+V', { code: 'KeyV', key: 'v', ctrlKey: true }, false], ['Shift+Ins', { code: 'Insert', key: 'Insert', shiftKey: true }, false],
      ['Ctrl+Shift+I', { code: 'KeyI', key: 'I', ctrlKey: true, shiftKey: true }, false],
      ['Ctrl+Shift+J', { code: 'KeyJ', key: 'J', ctrlKey: true, shiftKey: true }, false],
      // The game's own: the game has them, and the browser does nothing with them.
      ['Backspace', { code: 'Backspace', key: 'Backspace' }, true], ['Tab', { code: 'Tab', key: 'Tab' }, true],
      ['Ctrl+Left', { code: 'ArrowLeft', key: 'ArrowLeft', ctrlKey: true }, true], ['Esc', { code: 'Escape', key: 'Escape' }, true],
      ['Home', { code: 'Home', key: 'Home' }, true],
    ];
    const prevented = await page.evaluate((keys) => keys.map(([name, key]) => {
      const target = document.activeElement || document.body;
      const down = !target.dispatchEvent(new KeyboardEvent('keydown', { ...key, bubbles: true, cancelable: true }));
      target.dispatchEvent(new KeyboardEvent('keyup', { ...key, bubbles: true, cancelable: true }));
      return [name, down];
    }), keys);
    assert.deepStrictEqual(prevented, keys.map(([name, , game]) => [name, game]), 'the keys kept from the browser');
    // None of the browser's keys reached the game: 45 is typed at an empty prompt.
    await page.keyboard.type('45');
    await expectScreen(page, snap('typed45.png'), 'typed45.png');
  },

  // F6 takes the focus from the game to the page's controls, where the keys work the controls
  // and never reach the game, and F6 brings it back.
  async 'focus-keys'(browser, url) {
    const snap = replay(path.join(windowScripts, 'stop.replay'));
    const page = await open(browser, url);
    await toTheTurn(page);
    const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.tagName);
    assert.strictEqual(await focused(), 'stage', 'the game has no focus at the start');
    await page.keyboard.press('F6');
    assert.strictEqual(await focused(), 'fullscreen', 'F6 did not go to the controls');
    await page.keyboard.type('7');
    await page.keyboard.press('Tab');
    await page.keyboard.press('F6');
    assert.strictEqual(await focused(), 'stage', 'F6 did not come back to the game');
    await page.keyboard.type('45');
    await expectScreen(page, snap('typed45.png'), 'typed45.png: the 7 typed at the controls is not there');
    // A control clicked gives the keys back to the game.
    await page.click('#help-button');
    await page.click('#help-close');
    assert.strictEqual(await focused(), 'stage', 'the keys did not come back after a click');
  },

  // Pasted text is typed at the prompt: its first line, and no more than a line holds.
  async paste(browser, url) {
    const snap = replay(path.join(windowScripts, 'stop.replay'));
    const page = await open(browser, url);
    await toTheTurn(page);
    const paste = (text) => page.evaluate((text) => {
      const data = new DataTransfer();
      data.setData('text/plain', text);
      document.activeElement.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    }, text);
    await paste('45\n90\n');
    await expectScreen(page, snap('typed45.png'), 'typed45.png after pasting "45", a line end and more');
    await page.keyboard.press('Escape');
    await paste('1'.repeat(300));
    await until('255 ones on the screen', async () =>
      (await said(page)).filter((t) => /^fi:(Heittokulma : )?1+$/.test(t)).join('').split('1').length - 1 === 255, 5000).catch(async () => {
      throw new Error('not 255 ones typed: ' + (await said(page)).join(' | '));
    });
  },

  // On a touch screen: a tap on the picture is the key the intro, the pause and "Hit any key"
  // wait for, and nothing where the game reads what is typed; each tap of the pad presses its
  // key once; after the stop the pad's Enter starts a new game.
  async taps(browser, url) {
    const snap = replay(path.join(windowScripts, 'stop.replay'));
    const page = await open(browser, url, null, { width: 844, height: 390, touch: true });
    await expectMoving(page);
    await page.tap('#view');
    await expectSaid(page, ['fi:Heittokulma :']);
    await page.tap('#view');
    for (const key of ['4', '5']) await page.tap(`[data-key="${key}"]`);
    await expectScreen(page, snap('typed45.png'), 'typed45.png: the tap at the prompt typed nothing, each key once');
    await page.tap('[data-key="Pause"]');
    await until('the pause', () => page.evaluate(() => document.body.classList.contains('paused')), 3000);
    await page.tap('#view');
    await until('the end of the pause', () => page.evaluate(() => !document.body.classList.contains('paused')), 3000);
    await page.tap('[data-key="Backspace"]');
    await expectSaid(page, ['fi:Heittokulma : 4']);
    await page.tap('[data-key="Break"]');
    await expectSaid(page, ['en:Hit any key to return to system']);
    await page.tap('#view');
    await until('the page to offer a new game', async () => (await record(page)).ended);
    await page.tap('[data-key="Enter"]');
    await until('a second game', async () => (await record(page)).started === 2 && !(await record(page)).ended);
    await expectMoving(page);
    assert.strictEqual(await page.$eval('#fullscreen', (b) => b.innerText), 'Full screen', 'the button on a touch screen');
    assert.deepStrictEqual(page.problems, []);
  },

  // The pad's buttons work by click(), as a screen reader or Space and Enter on a focused
  // button activate them: 4, 5 and Enter cast at 45, and the game asks for the reeling speed.
  async 'pad-activation'(browser, url) {
    const page = await open(browser, url, null, { width: 390, height: 844, touch: true });
    await toTheTurn(page);
    const click = (keys) => page.evaluate((keys) => { for (const key of keys) document.querySelector(`[data-key="${key}"]`).click(); }, keys);
    await click(['4', '5']);
    await expectSaid(page, ['fi:Heittokulma : 45']);
    await click(['Enter']);
    await expectSaid(page, ['fi:Kelaus nopeus (1 - 10) :']);
    await page.focus('[data-key="7"]');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Space');
    await expectSaid(page, ['fi:Kelaus nopeus (1 - 10) : 77']);
  },

  // Full screen keeps a small way out of it, and a way to the help: on a phone, each a
  // finger's size.
  async 'fullscreen-exit'(browser, url) {
    for (const viewport of [null, { width: 390, height: 844, touch: true }]) {
      const where = viewport ? 'on a phone' : 'on a desktop';
      const page = await open(browser, url, null, viewport);
      await expectMoving(page);
      if (!viewport) assert.match(await page.$eval('#fullscreen', (b) => b.textContent), /Alt\+Enter/);
      const box = (which) => page.$eval(which, (b) => { const r = b.getBoundingClientRect(); return [r.x, r.y, r.width, r.height]; });
      assert.strictEqual((await box('#leave'))[2], 0, where + ': a way out of full screen before it');
      await page.click('#fullscreen');
      await until('full screen', () => page.evaluate(() => !!document.fullscreenElement), 3000);
      const size = await page.evaluate(() => [window.innerWidth, window.innerHeight]);
      for (const which of ['#leave', '#help-button']) {
        const [x, y, width, height] = await box(which);
        assert.ok(width > 0 && x >= 0 && y >= 0 && x + width <= size[0] && y + height <= size[1],
          `${where}: ${which} not on the screen in full screen (${x},${y} ${width}x${height})`);
        if (viewport) assert.ok(width >= 44 && height >= 44, `${where}: ${which} is ${width}x${height}`);
      }
      assert.deepStrictEqual(await page.$$eval('#controls > *', (all) => all.filter((c) => c.getClientRects().length).map((c) => c.id)),
        ['help-button'], where + ': the controls in full screen');
      await page.click('#help-button');
      assert.strictEqual(await page.$eval('#help', (h) => h.open), true, where + ': no help in full screen');
      await page.keyboard.press('Escape');
      await page.click('#leave');
      await until('full screen left', () => page.evaluate(() => !document.fullscreenElement), 3000);
      await page.close();
    }
  },

  // The help: F1 or the button open it, F1 or Esc close it, and no key of it reaches the game.
  // It says what a turn is, what each prompt wants, what the Finnish texts mean and the keys.
  async help(browser, url) {
    const snap = replay(path.join(windowScripts, 'stop.replay'));
    const page = await open(browser, url);
    await expectMoving(page);
    assert.match(await page.$eval('#info', (p) => p.textContent), /press any key \(or tap the picture\) to begin/i);
    await page.keyboard.press('Space');
    await expectSaid(page, ['fi:Heittokulma :']);
    assert.strictEqual(await page.$eval('#info', (p) => p.textContent), '', 'the intro\'s word left at the turn');
    const shown = () => page.$eval('#help', (h) => h.open && h.getBoundingClientRect().height > 0);
    await page.keyboard.press('F1');
    assert.ok(await shown(), 'F1 opened no help');
    const words = await page.$eval('#help', (h) => h.textContent.replace(/\s+/g, ' '));
    for (const wanted of ['casting angle?', 'reeling speed, 1 to 10?', 'damn... missed', 'press Enter to continue',
      'you broke the reel! start over!', 'the fish got away', 'you caught a fish', 'fish caught so far',
      'at 4, 5 or 6 a fish bites', 'Ctrl+Alt+T is the game\'s Ctrl+T here, and it does harm'])
      assert.ok(words.includes(wanted), 'the help does not say: ' + wanted);
    await page.keyboard.type('9');
    await page.keyboard.press('Escape');
    assert.ok(!(await shown()), 'Esc left the help open');
    await page.click('#help-button');
    assert.ok(await shown(), 'the button opened no help');
    await page.keyboard.press('F1');
    assert.ok(!(await shown()), 'F1 left the help open');
    await page.keyboard.type('45');
    await expectScreen(page, snap('typed45.png'), 'typed45.png: nothing typed in the help reached the game');
  },

  // For screen readers: the game is an application with a name and a short description that
  // leads to the help; the console's English is marked English, each Finnish text is followed
  // by its meaning (unless the player turns that off), and the pause is said.
  async 'screen-reader'(browser, url) {
    const page = await open(browser, url);
    const client = await page.createCDPSession();
    const { nodes } = await client.send('Accessibility.getFullAXTree');
    const game = nodes.find((node) => node.role && node.role.value === 'application');
    assert.ok(game, 'no application in the accessibility tree');
    assert.strictEqual(game.name.value, 'Pelvorin, the game');
    assert.match(game.description.value, /^A fishing game: .* F1 or How to play tells the rest\.$/);
    assert.ok(game.description.value.length < 200, 'a long description: ' + game.description.value);
    await page.$eval('#help-link', (link) => link.click());
    assert.strictEqual(await page.$eval('#help', (h) => h.open), true, 'the description\'s link opened no help');
    await page.keyboard.press('Escape');
    await toTheTurn(page);
    await expectSaid(page, ['fi:Heittokulma :', 'en:(casting angle?)', 'fi:KALAT : 0', 'en:(fish caught)']);
    await page.keyboard.type('1E39');
    await page.keyboard.press('Enter');
    await expectSaid(page, ['fi:Heittokulma : 1E39', 'en:Overflow', 'en:Redo from start']);
    await page.keyboard.type('5.5%');
    await page.keyboard.press('Enter');
    await expectSaid(page, ['en:Type mismatch']);
    await page.keyboard.press('F1');
    await page.click('#meanings');
    await page.keyboard.press('Escape');
    await until('the meanings left out', async () => !(await said(page)).some((text) => text.startsWith('en:(')), 3000);
    // The pause: a badge below the picture, never over it, and the word for screen readers.
    const badge = () => page.evaluate(() => {
      const info = document.getElementById('info'), box = info.getBoundingClientRect();
      const picture = document.getElementById('view').getBoundingClientRect();
      if (box.top < picture.bottom && box.bottom > picture.top && box.left < picture.right && box.right > picture.left)
        throw new Error('the line below the picture lies over it');
      return getComputedStyle(info).backgroundColor === 'rgb(255, 255, 85)';
    });
    assert.strictEqual(await badge(), false, 'a pause badge before the pause');
    await page.keyboard.press('Pause');
    await until('the pause said', async () => (await page.$eval('#news', (p) => p.textContent)) === 'Paused', 3000);
    assert.strictEqual(await badge(), true, 'no pause badge');
    assert.match(await page.$eval('#info', (p) => p.textContent), /Paused/);
    await page.keyboard.press('x');
    await until('the end of the pause said', async () => (await page.$eval('#news', (p) => p.textContent)) === 'Resumed', 3000);
    assert.strictEqual(await badge(), false, 'the pause badge stayed');
    // The choice is kept for the next visit, which goes on with the game at its prompt.
    await page.reload();
    await expectSaid(page, ['fi:Heittokulma :']);
    assert.ok(!(await said(page)).some((text) => text.startsWith('en:(')), 'the meanings came back after a reload');
  },

  // Asleep for real after a beep: the audio context suspended as soon as the beep is over, and
  // for ten seconds at the prompt the page's renderer, the GPU process and the audio service
  // each use no more than a thousandth of a core.
  async 'asleep-after-beep'(browser, url) {
    const page = await open(browser, url);
    await toTheTurn(page);
    await page.keyboard.press('ArrowUp');  // the line editor beeps at it
    await until('the beep', async () => (await record(page)).beeps === 1, 3000);
    await until('the sound suspended', async () => (await record(page)).sound === 'suspended', 3000);
    const renderer = await rendererOf(browser, page);
    const watching = (p) => p.pid === renderer || p.kind === 'gpu-process' || /AudioService/.test(p.kind);
    // The audio service closes its stream some time after the context is suspended, later on a
    // busy machine: first a whole second in which the watched processes are quiet (a page that
    // wakes on every beat never has one), then the ten seconds judged.
    await until('a quiet second at the prompt', async () =>
      (await cpuShares(browser, 1000)).filter(watching).every((p) => p.percent <= 0.1), 15000);
    const shares = await cpuShares(browser, 10000);
    const watched = shares.filter(watching);
    assert.ok(watched.some((p) => p.pid === renderer), 'the renderer is gone');
    for (const p of watched)
      assert.ok(p.percent <= 0.1, `${p.kind} ${p.pid}: ${p.percent.toFixed(3)} % of a core waiting at the prompt; all: ` +
        shares.map((q) => `${q.kind} ${q.percent.toFixed(3)}`).join(', '));
    // The next beep still sounds.
    await page.keyboard.press('ArrowUp');
    await until('the second beep', async () => (await record(page)).beeps === 2, 3000);
  },

  // Muted, the page makes no audio context at all, and a reload keeps it so.
  async mute(browser, url) {
    const page = await open(browser, url, () => {
      window.pelvorinContexts = 0;
      const Original = window.AudioContext;
      window.AudioContext = class extends Original {
        constructor(...args) { super(...args); window.pelvorinContexts++; }
      };
    });
    await toTheTurn(page);
    await page.keyboard.press('ArrowUp');
    await until('the beep', async () => (await record(page)).beeps === 1, 3000);
    await page.click('#mute');
    assert.strictEqual(await page.$eval('#mute', (b) => b.textContent), 'Sound off');
    assert.strictEqual((await record(page)).sound, 'none', 'the audio context is still there');
    await page.keyboard.press('ArrowUp');
    await page.reload();
    await expectSaid(page, ['fi:Heittokulma :']);  // the game goes on
    await page.keyboard.press('ArrowUp');
    await sleep(500);
    assert.strictEqual(await page.evaluate(() => window.pelvorinContexts), 0, 'an audio context made while muted');
    assert.strictEqual(await page.$eval('#mute', (b) => b.textContent), 'Sound off', 'the reload forgot the mute');
  },

  // Save picture downloads the screen as a PNG at its own size, pixel for pixel the canvas's.
  async 'save-picture'(browser, url) {
    const page = await open(browser, url);
    const folder = path.join(work, 'downloads');
    fs.rmSync(folder, { recursive: true, force: true });
    fs.mkdirSync(folder, { recursive: true });
    const session = await page.target().createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
    await toTheTurn(page);
    await page.click('#save-picture');
    const name = await until('the picture downloaded', () => downloaded(folder, '.png'));
    assert.match(name, /^pelvorin-\d{8}-\d{6}\.png$/);
    const file = fs.readFileSync(path.join(folder, name));
    const same = await page.evaluate(async (base64) => {
      const canvas = document.getElementById('picture');
      const shown = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      const image = await createImageBitmap(await (await fetch('data:image/png;base64,' + base64)).blob());
      const copy = new OffscreenCanvas(image.width, image.height).getContext('2d');
      copy.drawImage(image, 0, 0);
      const saved = copy.getImageData(0, 0, image.width, image.height).data;
      if (image.width !== canvas.width || image.height !== canvas.height)
        return `${image.width}x${image.height}, not ${canvas.width}x${canvas.height}`;
      for (let i = 0; i < shown.length; ++i) if (shown[i] !== saved[i]) return 'byte ' + i + ' differs';
      return 'same';
    }, file.toString('base64'));
    assert.strictEqual(same, 'same');
    const { width, height } = await page.evaluate(() => ({ width: document.getElementById('picture').width,
      height: document.getElementById('picture').height }));
    assert.deepStrictEqual([width, height], [640, 480]);
  },

  // The intro's live region says the credits once: the rings crossing them change nothing.
  async 'quiet-intro'(browser, url) {
    const page = await open(browser, url);
    await expectSaid(page, ['fi:ZORViK GaMeS', 'en:Presents', 'fi:Pelvorin SiMULAATiO']);
    const changes = await page.evaluate(() => new Promise((resolve) => {
      let count = 0;
      const watch = new MutationObserver((records) => { count += records.length; });
      watch.observe(document.getElementById('said'), { childList: true, subtree: true, characterData: true });
      setTimeout(() => { watch.disconnect(); resolve(count); }, 3000);
    }));
    assert.strictEqual(changes, 0, 'the live region changed while the intro moved');
  },

  // While the program loads, a bar shows how much of it has come, and the keys pressed are the
  // game's once it runs: a Space then leaves the intro.
  async loading(browser, url) {
    const page = await browser.newPage();
    await page.setRequestInterception(true);
    let held = null;
    page.on('request', (request) => {
      if (request.url().endsWith('/pelvorin.wasm') && !held) held = request;
      else request.continue();
    });
    await page.goto(url);
    await until('the program asked for', () => held !== null, 5000);
    const bar = await page.$eval('#info', (info) => ({ bar: !!info.querySelector('progress'), text: info.textContent }));
    assert.ok(bar.bar, 'no progress bar while loading');
    assert.match(bar.text, /keys pressed now are kept/);
    await page.keyboard.press('Space');
    await held.continue();
    await expectSaid(page, ['fi:Heittokulma :']);
    const size = fs.statSync(path.join(buildWeb, 'pelvorin.wasm')).size;
    assert.deepStrictEqual((await record(page)).loaded, [size, size], 'the bytes the bar counted');
    assert.strictEqual(await page.$('#info progress'), null, 'the bar stayed');
  },

  // Nothing the page asks for is missing: its icon neither.
  async 'no-missing'(browser, url) {
    const page = await browser.newPage();
    const failed = [];
    page.on('response', (response) => { if (response.status() >= 400) failed.push(response.status() + ' ' + response.url()); });
    page.on('requestfailed', (request) => failed.push('failed ' + request.url()));
    await page.goto(url);
    await toTheTurn(page);
    await sleep(500);
    assert.deepStrictEqual(failed, []);
    assert.deepStrictEqual(await page.$$eval('link[rel="icon"]', (links) => links.map((l) => l.getAttribute('href'))),
      ['pelvorin-32.png', 'pelvorin-192.png']);
    for (const icon of ['pelvorin-32.png', 'pelvorin-192.png'])
      assert.strictEqual((await page.goto(url + icon)).status(), 200, icon);
  },

  // Each form of the page plays under the Content-Security-Policy docs/page.md gives it; the single
  // file under a policy without inline scripts says in a line why it cannot.
  async 'content-policy'(browser, url) {
    const policies = {
      files: "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'",
      single: "default-src 'none'; script-src 'unsafe-inline' 'wasm-unsafe-eval'; style-src 'unsafe-inline'; img-src data:",
      strict: "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'",
    };
    const guide = fs.readFileSync(path.join(here, '..', '..', 'docs', 'page.md'), 'utf8').replace(/\s+/g, ' ');
    for (const name of ['files', 'single']) assert.ok(guide.includes(policies[name]), 'docs/page.md does not name: ' + policies[name]);
    const serve = async (file, policy) => {
      // A context of its own: no service worker of another page answers for the file.
      const page = await (await browser.createBrowserContext()).newPage();
      const violations = [];
      page.on('console', (message) => { if (/Content.Security.Policy/i.test(message.text())) violations.push(message.text()); });
      await page.setRequestInterception(true);
      page.on('request', (request) => {
        if (request.url() !== url + file) return request.continue();
        request.respond({ status: 200, contentType: 'text/html', headers: { 'Content-Security-Policy': policy },
          body: fs.readFileSync(path.join(buildWeb, file)) });
      });
      await page.goto(url + file);
      page.violations = violations;
      return page;
    };
    for (const [file, policy] of [['index.html', policies.files], ['pelvorin-single.html', policies.single]]) {
      const page = await serve(file, policy);
      await expectMoving(page);
      assert.deepStrictEqual(page.violations, [], file + ' under its policy');
      assert.strictEqual(await page.$('#inline-blocked'), null, file + ': the line about inline scripts');
      await page.close();
    }
    const page = await serve('pelvorin-single.html', policies.strict);
    await sleep(500);
    const line = await page.$eval('#inline-blocked', (p) => ({ text: p.textContent, height: p.getBoundingClientRect().height }));
    assert.match(line.text, /Content-Security-Policy forbids inline scripts/);
    assert.ok(line.height > 0, 'the line is not shown');
  },

  // Installable: the manifest parses, with the game's name, its icons at 192 and 512 and what
  // an installed page needs; the icons are the game's own PNGs of those sizes.
  async manifest(browser, url) {
    const page = await open(browser, url);
    await expectMoving(page);
    const client = await page.createCDPSession();
    const answer = await client.send('Page.getAppManifest');
    assert.deepStrictEqual(answer.errors, [], 'the manifest has errors');
    const manifest = JSON.parse(answer.data);
    assert.strictEqual(manifest.name, 'Pelvorin');
    assert.strictEqual(manifest.short_name, 'Pelvorin');
    for (const [field, value] of [['display', 'standalone'], ['orientation', 'any'], ['start_url', './']])
      assert.strictEqual(manifest[field], value, field);
    assert.ok(manifest.theme_color && manifest.background_color, 'no theme colours');
    const sizes = manifest.icons.map((icon) => icon.sizes).sort();
    assert.deepStrictEqual(sizes, ['192x192', '512x512']);
    for (const icon of manifest.icons) {
      const png = fs.readFileSync(path.join(buildWeb, icon.src));
      const side = Number(icon.sizes.split('x')[0]);
      assert.deepStrictEqual([png.readUInt32BE(16), png.readUInt32BE(20), png[25]], [side, side, 6], icon.src + ': not an RGBA PNG of its size');
    }
  },

  // Offline: after one visit the page plays with the server gone, reloaded; the worker's cache
  // is named after the build, and a cache of another build is cleared away.
  async offline(browser, url, server) {
    const page = await open(browser, url + 'pelvorin-32.png');
    await page.evaluate(() => caches.open('pelvorin-0000000000000000').then((cache) => cache.put('stale', new Response('old'))));
    await page.goto(url);
    await until('the worker in charge', () => page.evaluate(() => !!navigator.serviceWorker.controller), 10000);
    const worker = fs.readFileSync(path.join(buildWeb, 'sw.js'), 'utf8');
    const version = /const version = '([0-9a-f]{16})'/.exec(worker)[1];
    const files = JSON.parse(/const files = (\[.*\]);/.exec(worker)[1]);
    for (const file of ['index.html', 'page.js', 'page.css', 'pelvorin.js', 'pelvorin.wasm', 'manifest.webmanifest', 'pelvorin-192.png'])
      assert.ok(files.includes(file), 'the worker does not keep ' + file);
    await until('only this build\'s cache', async () =>
      JSON.stringify(await page.evaluate(() => caches.keys())) === JSON.stringify(['pelvorin-' + version]), 5000);
    server.stop();
    await sleep(200);
    const snap = replay(path.join(windowScripts, 'stop.replay'));
    await page.reload();
    await toTheTurn(page);
    await page.keyboard.type('45');
    await expectScreen(page, snap('typed45.png'), 'typed45.png, offline');
    assert.deepStrictEqual(page.problems, []);
  },

  // Save recording downloads the game so far as the recorder writes it, named by the time; the
  // file played by pelvorin-replay gives the page's picture. Copy link makes a link to the same.
  async 'save-recording'(browser, url) {
    const downloads = path.join(work, 'downloads');
    fs.rmSync(downloads, { recursive: true, force: true });
    fs.mkdirSync(downloads, { recursive: true });
    const session = await browser.target().createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    await browser.defaultBrowserContext().overridePermissions(url, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    const page = await open(browser, url);
    await toTheTurn(page);
    for (const step of ['4x', 'Enter', '45', 'Enter', '5', 'Enter']) {
      if (step === 'Enter') await page.keyboard.press('Enter'); else await page.keyboard.type(step);
      await sleep(150);
    }
    await expectSaid(page, ['fi:Paina ENTER jatkaaksesi']);
    await page.keyboard.press('Enter');
    await expectSaid(page, ['fi:Heittokulma :']);
    await page.keyboard.type('12');
    await expectSaid(page, ['fi:Heittokulma : 12']);
    await page.click('#recordings summary');
    await page.click('#save');
    const saved = await until('the download', () => downloaded(downloads, '.replay'), 5000);
    assert.match(saved, /^pelvorin-\d{8}-\d{6}\.replay$/);
    const script = fs.readFileSync(path.join(downloads, saved), 'utf8');
    assert.match(script.split('\n')[0], /^# pelvorin [0-9.]+, recorded \d{4}-\d{2}-\d{2} /);
    assert.match(script, /^clock /m, 'the catch roll\'s time of day is not in the recording');
    // Played up to where the page waits now, it is the page's picture.
    const file = path.resolve(work, 'so-far.replay');
    fs.writeFileSync(file, script + 'snap so-far.png\n');
    const picture = replay(file)('so-far.png');
    await expectScreen(page, picture, 'the recording played to where the page waits');
    await page.click('#copy-link');
    const link = await until('the link', async () => (await record(page)).link, 3000);
    assert.ok(link.startsWith(url + '#replay='), link);
    const packed = Buffer.from(link.split('#replay=')[1], 'base64url');
    assert.strictEqual(zlib.inflateRawSync(packed).toString('utf8'), script, 'the link holds another script');
  },

  // A recording opened from a file plays as a demo to the end, and so does the same script from
  // a #replay= link, to the same picture: pelvorin-replay's last. At its end the page says the
  // demo is over, and any key plays a real game. A key stops a demo under way, and Play again
  // then starts a real game.
  async demo(browser, url) {
    const script = path.join(windowScripts, 'play.replay');
    const final = replay(script)('final.png');
    const page = await open(browser, url);
    await expectMoving(page);
    const chooser = await page.$('#open-file');
    await chooser.uploadFile(script);
    await until('the demo', async () => (await record(page)).demo, 5000);
    assert.match(await page.$eval('#info', (p) => p.textContent), /A demo: any key/);
    await expectScreen(page, final, 'the demo\'s end, from the file');
    assert.strictEqual((await record(page)).ended, false, 'the demo ended by itself');
    const over = 'The demo is over: any key plays';
    await until('the demo said to be over', () => page.$eval('#info', (p) => p.textContent), 5000);
    assert.strictEqual(await page.$eval('#info', (p) => p.textContent), over);
    assert.strictEqual((await record(page)).announced.filter((text) => text.includes(over)).length, 1, 'the end not said once');
    await page.keyboard.press('x');
    await until('a real game', async () => { const r = await record(page); return r.started === 3 && !r.demo; }, 5000);
    await toTheTurn(page);

    const code = zlib.deflateRawSync(fs.readFileSync(script)).toString('base64url');
    const linked = await open(browser, url + '#replay=' + code);
    await until('the linked demo', async () => (await record(linked)).demo, 5000);
    await expectScreen(linked, final, 'the demo\'s end, from the link');
    // The same in the standard base64 alphabet, padded, its + / and = percent-encoded as a mailer
    // leaves them: a comment line added until the code has all three.
    let standard = '';
    for (let comment = ''; !/\+.*\/|\/.*\+/.test(standard) || !standard.endsWith('='); comment += '#')
      standard = zlib.deflateRawSync(Buffer.concat([fs.readFileSync(script), Buffer.from(comment + '\n')])).toString('base64');
    const encoded = encodeURIComponent(standard);
    assert.ok(encoded.includes('%2B') && encoded.includes('%2F') && encoded.includes('%3D'), encoded);
    const percent = await open(browser, url + '#replay=' + encoded);
    await until('the demo from a percent-encoded link', async () => (await record(percent)).demo, 5000);
    await expectScreen(percent, final, 'the demo\'s end, from a percent-encoded standard base64 link');
    // Dropped on the page, a long recording plays until a key.
    const long = await open(browser, url);
    await expectMoving(long);
    await long.evaluate(() => {
      const data = new DataTransfer();
      data.items.add(new File(['idle 100000\n'], 'long.replay'));
      document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
    });
    await until('the dropped demo', async () => (await record(long)).demo, 5000);
    await expectMoving(long);
    assert.match(await long.$eval('#info', (p) => p.textContent), /A demo: any key/);
    await long.keyboard.press('Space');
    await until('the demo stopped by the key', async () => (await record(long)).ended, 3000);
    await long.keyboard.press('Enter');
    await until('a real game after the stopped demo', async () => { const r = await record(long); return !r.ended && !r.demo; }, 3000);
    for (const p of [page, linked, percent, long]) assert.deepStrictEqual(p.problems, []);
  },

  // The game is kept: reloaded at the reeling prompt with a speed half typed, the page shows the
  // same screen and plays on, and its recording is the whole game. New game (and F2) starts the
  // intro; a kept game that cannot go on is one line, and a new game.
  async 'kept-game'(browser, url) {
    const page = await open(browser, url);
    await toTheTurn(page);
    for (const step of ['45', 'Enter', '5', 'Enter', 'Enter', '45', 'Enter', '1']) {
      if (step === 'Enter') await page.keyboard.press('Enter'); else await page.keyboard.type(step);
      await sleep(150);
    }
    await expectSaid(page, ['fi:Kelaus nopeus (1 - 10) : 1']);
    const keptNow = () => page.evaluate(() => localStorage.getItem('pelvorin.game'));
    const upTo = async (name) => {
      const file = path.resolve(work, name + '.replay');
      fs.writeFileSync(file, (await keptNow()) + `snap ${name}.png\n`);
      return replay(file)(name + '.png');
    };
    const prompt = await until('the typed 1 kept', async () => /^key 1$/m.test(await keptNow() || '') && upTo('prompt'));
    await expectScreen(page, prompt, 'the reeling prompt');
    await page.reload();
    await expectScreen(page, prompt, 'the reeling prompt, reloaded');
    assert.match(await page.$eval('#line', (p) => p.textContent), /The game goes on where it was left/);
    await page.keyboard.press('Backspace');
    await page.keyboard.type('5');
    await page.keyboard.press('Enter');
    await expectSaid(page, ['fi:Paina ENTER jatkaaksesi']);
    await expectScreen(page, await upTo('reeled'), 'the kept game played to where the page waits');
    const saved = await keptNow();
    assert.strictEqual(saved.match(/^# pelvorin/gm).length, 1, 'one header');
    // Copy link holds the whole game, the part before the reload and after it, as one recording.
    await browser.defaultBrowserContext().overridePermissions(url, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    await page.click('#recordings summary');
    await page.click('#copy-link');
    const link = await until('the link', async () => (await record(page)).link, 3000);
    assert.strictEqual(zlib.inflateRawSync(Buffer.from(link.split('#replay=')[1], 'base64url')).toString('utf8'), saved,
      'the link holds another script than the kept game');
    await page.click('#recordings summary');

    await page.click('#recordings summary');
    await page.click('#new-game');
    await until('a new game', async () => (await record(page)).started === 2, 5000);
    assert.strictEqual(await page.$eval('#recordings', (d) => d.open), false, 'the panel stayed open');
    await expectMoving(page);
    await expectSaid(page, ['fi:ZORViK GaMeS']);
    assert.doesNotMatch(await keptNow(), /^key/m, 'the new game kept the old one\'s keys');
    await page.keyboard.press('F2');
    await until('a new game by F2', async () => (await record(page)).started === 3, 5000);
    await expectMoving(page);

    for (const [kept, line] of [
      ['key Space\nfish 12\n', /^The kept game cannot go on \(line 2: .*\): a new game starts\.$/],
      ['# pelvorin 0.0.1, recorded 2027-01-01 10:00:00\nkey Space\n', /^The kept game cannot go on \(it was kept by another version of the game \(pelvorin 0\.0\.1\)/],
    ]) {
      await page.evaluate((text) => localStorage.setItem('pelvorin.game', text), kept);
      await page.reload();
      await expectMoving(page);
      assert.match(await page.$eval('#line', (p) => p.textContent), line);
      assert.doesNotMatch(await keptNow(), /^key/m, 'the kept game that cannot go on is still kept');
    }

    // A kept game as long as a replay script may be goes on, and stops growing, said once.
    let full = (await keptNow()).split('\n')[0] + '\n';
    while (full.length + 14 <= (1 << 20) - 2000) full += '# a long game\n';
    full += '#' + ' '.repeat((1 << 20) - full.length - 12) + '\nkey Space\n';
    assert.strictEqual(full.length, 1 << 20);
    await page.evaluate((text) => localStorage.setItem('pelvorin.game', text), full);
    await page.reload();
    await expectSaid(page, ['fi:Heittokulma :']);
    await page.keyboard.type('4');
    await until('the page to say the kept game is full', async () =>
      /The recording is full \(1 MiB\): the rest of this game is not kept\./.test(await page.$eval('#line', (p) => p.textContent)), 3000);
    assert.strictEqual(await keptNow(), full, 'the full game grew');
    assert.deepStrictEqual(page.problems, []);
  },

  // What a hostile recording gets: one line saying why, at once, and the page still plays.
  async 'hostile-recordings'(browser, url) {
    const bomb = zlib.deflateRawSync(Buffer.alloc(50 << 20, 'a')).toString('base64url');
    const cases = [
      { what: 'bytes that are no script', file: Buffer.from([0, 1, 2, 0xff, 0xfe, 10, 0x80, 0x81]), line: /cannot be played: line 1: / },
      { what: 'a command of no script', file: Buffer.from('key Enter\nfish 12\n'), line: /cannot be played: line 2: / },
      // Shown as the desktop shows it, not as U+FFFD.
      { what: 'broken UTF-8', file: Buffer.from('key Enter\ntype caf\xe9\n', 'latin1'), line: /cannot be played: line 2: cannot type "\\xe9"/ },
      { what: 'a link of broken UTF-8', link: zlib.deflateRawSync(Buffer.from('key Enter\ntype caf\xe9\n', 'latin1')).toString('base64url'),
        line: /linked recording cannot be played: line 2: cannot type "\\xe9"/ },
      { what: 'a file too long', file: Buffer.alloc((1 << 20) + 1, 'k'), line: /longer than 1048576 bytes/ },
      { what: 'a link that is no recording', link: '%%%not-base64', line: /linked recording cannot be played: it is not one/ },
      { what: 'a link that is not deflated', link: Buffer.from('key Enter').toString('base64url'), line: /linked recording cannot be played: it is not one/ },
      { what: 'a link that unpacks to 50 MB', link: bomb, line: /unpacks to more than 1048576 bytes/ },
    ];
    for (const c of cases) {
      const started = Date.now();
      const page = await open(browser, url + (c.link ? '#replay=' + c.link : ''));
      if (c.file) {
        await expectMoving(page);
        await page.evaluate((bytes) => {
          const data = new DataTransfer();
          data.items.add(new File([Uint8Array.from(atob(bytes), (ch) => ch.charCodeAt(0))], 'hostile.replay'));
          document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
        }, c.file.toString('base64'));
      }
      const line = await until('a line for ' + c.what, async () => {
        const text = await page.$eval('#line', (p) => p.textContent);
        return c.line.test(text) && text;
      }, 5000).catch(async (error) => { throw new Error(`${error.message}; the line is "${await page.$eval('#line', (p) => p.textContent)}"`); });
      assert.ok(!line.includes('\n') && line.length < 300, `${c.what}: not one line: ${line}`);
      assert.ok(Date.now() - started < 5000, `${c.what}: ${Date.now() - started} ms`);
      // The page goes on: a game to play, or the offer of one.
      await until(c.what + ': a game or its offer', async () => {
        const r = await record(page);
        return (!r.demo && !r.ended && r.framesShown > 0) || (r.ended && !(await page.$eval('#again', (b) => b.hidden)));
      }, 5000);
      assert.deepStrictEqual(page.problems, [], c.what);
      await page.close();
    }
  },

  // A returning visitor gets a new build: a host's files three days old (fresh for days to the
  // browser's own cache, as a host without Cache-Control leaves them), visited once; then a
  // second build served in their place. Within two reloads the second build runs, from a cache
  // that holds its files and not the first's.
  async 'new-build'(browser) {
    const worker = fs.readFileSync(path.join(buildWeb, 'sw.js'), 'utf8');
    const files = JSON.parse(/const files = (\[.*\]);/.exec(worker)[1]).filter((file) => file !== './');
    const build = (name, change) => {
      const folder = path.join(work, name);
      fs.rmSync(folder, { recursive: true, force: true });
      fs.mkdirSync(folder, { recursive: true });
      for (const file of files) fs.copyFileSync(path.join(buildWeb, file), path.join(folder, file));
      if (change) change(folder);
      childProcess.execFileSync(process.execPath, [path.join(pageSource, 'stamp.js'), folder, path.join(pageSource, 'sw.js'),
        path.join(folder, 'sw.js'), ...files]);
      return folder;
    };
    const first = build('first-build');
    const old = new Date(Date.now() - 3 * 24 * 3600 * 1000);
    for (const file of [...files, 'sw.js']) fs.utimesSync(path.join(first, file), old, old);
    const second = build('second-build', (folder) => {
      fs.appendFileSync(path.join(folder, 'page.js'), '\nwindow.pelvorinBuild = "second";\n');
      fs.appendFileSync(path.join(folder, 'index.html'), '<!-- the second build -->\n');
    });
    const host = await staticHost(first);
    try {
      const page = await open(browser, host.url);
      await until('the worker in charge', () => page.evaluate(() => !!navigator.serviceWorker.controller), 10000);
      await expectMoving(page);
      host.folder = second;
      const secondCache = 'pelvorin-' + /const version = '([0-9a-f]{16})'/.exec(fs.readFileSync(path.join(second, 'sw.js'), 'utf8'))[1];
      let reloads = 0;
      for (; reloads < 2; ++reloads) {
        await page.reload();
        await expectMoving(page);
        if (await page.evaluate(() => window.pelvorinBuild === 'second')) break;
        // The second build's worker in charge: its cache alone is left.
        await until('the second build\'s worker', async () =>
          JSON.stringify(await page.evaluate(() => caches.keys())) === JSON.stringify([secondCache]), 10000).catch(() => {});
      }
      assert.ok(reloads < 2, 'the first build still runs after two reloads');
      const kept = await page.evaluate(async (name) => {
        const cache = await caches.open(name);
        return { page: await (await cache.match('page.js')).text(), html: await (await cache.match('./')).text(),
          caches: await caches.keys() };
      }, secondCache);
      assert.ok(kept.page.includes('pelvorinBuild = "second"'), 'the second build\'s cache holds the first\'s page.js');
      assert.ok(kept.html.includes('the second build'), 'the second build\'s cache holds the first\'s index.html');
      assert.deepStrictEqual(kept.caches, [secondCache], 'the first build\'s cache stayed');
      console.log(`the second build runs after ${reloads + 1} reload(s)`);
      assert.deepStrictEqual(page.problems, []);
    } finally {
      host.stop();
    }
  },

  // A link to a recording opened in the tab that shows the page plays it, as it plays opened
  // afresh: to pelvorin-replay's last picture; a link that is no recording says why, and a link
  // of another kind is left alone.
  async 'same-tab-link'(browser, url) {
    const script = path.join(windowScripts, 'play.replay');
    const final = replay(script)('final.png');
    const page = await open(browser, url);
    await toTheTurn(page);
    await page.evaluate(() => { location.hash = '#somewhere'; });
    await sleep(300);
    assert.strictEqual((await record(page)).demo, false, 'a link of another kind played something');
    const code = zlib.deflateRawSync(fs.readFileSync(script)).toString('base64url');
    await page.evaluate((code) => { location.hash = '#replay=' + code; }, code);
    await until('the linked demo', async () => (await record(page)).demo, 5000);
    await expectScreen(page, final, 'the demo\'s end, from the link in the open tab');
    await page.evaluate(() => { location.hash = '#replay=%%%not-base64'; });
    await until('a line for a link that is no recording', () => page.$eval('#line', (p) =>
      /linked recording cannot be played: it is not one/.test(p.textContent)), 5000);
    assert.strictEqual((await record(page)).started, 2, 'the bad link stopped the demo or started more');
    assert.deepStrictEqual(page.problems, []);
  },

  // Every screen: each control on it and none off it, no sideways scrolling, on a touch
  // screen each control (a checkbox with its label) at least 44x44 CSS pixels, also in the
  // open panels and once the game has stopped (with Play again), the picture as large as its
  // stage allows, and the layout shifting by no more than 0.01 over the first 3 s.
  async viewports(browser, url) {
    const screens = [[360, 640, true], [390, 844, true], [640, 360, true], [844, 390, true], [768, 1024, true],
      [1280, 720, false], [1920, 1080, false]];
    const table = [], faults = [];
    for (const [width, height, touch] of screens) {
      const page = await open(browser, url, () => {
        window.pelvorinShift = 0;
        new PerformanceObserver((list) => {
          for (const entry of list.getEntries()) if (entry.startTime < 3000) window.pelvorinShift += entry.value;
        }).observe({ type: 'layout-shift', buffered: true });
      }, { width, height, touch });
      const measure = (which) => page.evaluate((which) => {
        return [...document.querySelectorAll(which)].filter((c) => c.getClientRects().length && getComputedStyle(c).visibility !== 'hidden')
          .map((c) => {
            const r = (c.id === 'meanings' ? c.closest('label') : c).getBoundingClientRect();
            return { name: c.id || c.dataset.key || c.textContent.trim(), x: r.x, y: r.y, width: r.width, height: r.height };
          });
      }, which);
      await sleep(3000);
      const seen = await measure('#controls > button, #recordings summary, .pad button');
      await page.click('#recordings summary');
      seen.push(...await measure('#recordings .over button'));
      await page.click('#recordings summary');
      await page.click('#help-button');
      seen.push(...await measure('#help button'));
      // The checkbox at the end of the help's text, scrolled to.
      await page.$eval('#help .body', (body) => { body.scrollTop = body.scrollHeight; });
      seen.push(...await measure('#meanings'));
      await page.keyboard.press('Escape');
      await page.keyboard.press('Space');
      await expectSaid(page, ['fi:Heittokulma :']);
      await ctrlPress(page, 'b', true);
      await expectSaid(page, ['en:Hit any key to return to system']);
      await page.keyboard.press('x');
      await until('the offer of a new game', async () => (await record(page)).ended);
      const stopped = await measure('#controls > button, #recordings summary, .pad button');
      if (!stopped.some((c) => c.name === 'again')) faults.push(`${width}x${height}: no Play again`);
      seen.push(...stopped);
      const facts = await page.evaluate(() => {
        const view = document.getElementById('view').getBoundingClientRect(), stage = document.getElementById('stage');
        return { shift: window.pelvorinShift, scrollWidth: document.documentElement.scrollWidth,
          picture: [view.width, view.height], stage: [stage.clientWidth, stage.clientHeight] };
      });
      const where = `${width}x${height}${touch ? ' touch' : ''}`;
      const smallest = seen.reduce((least, c) => Math.min(least, c.width, c.height), Infinity);
      for (const c of seen) {
        if (c.x < 0 || c.y < 0 || c.x + c.width > width + 0.5 || c.y + c.height > height + 0.5)
          faults.push(`${where}: ${c.name} off the screen at ${c.x},${c.y} ${c.width}x${c.height}`);
        if (touch && (c.width < 44 || c.height < 44)) faults.push(`${where}: ${c.name} is ${c.width}x${c.height}`);
      }
      if (facts.scrollWidth > width) faults.push(`${where}: the page scrolls sideways (${facts.scrollWidth})`);
      if (facts.shift > 0.01) faults.push(`${where}: the layout shifted by ${facts.shift.toFixed(4)}`);
      const [w, h] = facts.picture, [sw, sh] = facts.stage;
      if (!(Math.abs(w - sw) <= 1 || Math.abs(h - sh) <= 1) || w > sw + 1 || h > sh + 1)
        faults.push(`${where}: the picture ${w}x${h} does not fill its stage ${sw}x${sh}`);
      table.push({ screen: where, controls: seen.length, smallest: Math.round(smallest), picture: `${Math.round(w)}x${Math.round(h)}`,
        shift: facts.shift.toFixed(4) });
      assert.deepStrictEqual(page.problems, []);
      await page.close();
    }
    console.table(table);
    assert.deepStrictEqual(faults, []);
  },

  // Under a browser's device mode the browser reports the stage's device pixels as CSS pixels;
  // under a forced ratio it reports them true. Either way the picture is the stage's largest
  // 4:3 box and is drawn at its device pixels.
  async 'pixel-ratios'(browser, url) {
    const check = async (page, what, ratio) => {
      await expectMoving(page);
      const seen = await page.evaluate(() => {
        const view = document.getElementById('view'), box = view.getBoundingClientRect(), stage = document.getElementById('stage');
        return { width: view.width, css: [box.width, box.height], stage: [stage.clientWidth, stage.clientHeight],
          ratio: window.devicePixelRatio };
      });
      assert.strictEqual(seen.ratio, ratio, what + ': the ratio');
      const [sw, sh] = seen.stage, wanted = Math.min(sw, sh * 4 / 3);
      assert.ok(Math.abs(seen.css[0] - wanted) <= 1 && Math.abs(seen.css[1] - wanted * 3 / 4) <= 1,
        `${what}: the picture is ${seen.css.join('x')} in a stage of ${sw}x${sh}`);
      // Blown up by the largest whole multiple of the frame's 320 that the device pixels hold.
      assert.strictEqual(seen.width, 320 * Math.floor(seen.css[0] * ratio / 320), `${what}: drawn ${seen.width} wide`);
    };
    for (const [width, height, ratio, touch] of [[844, 390, 3, true], [1280, 800, 2, false], [390, 844, 2, true]]) {
      const page = await open(browser, url, null, { width, height, touch, ratio });
      await check(page, `${width}x${height} at an emulated ${ratio}`, ratio);
      await page.close();
    }
    const forced = await launch(['--force-device-scale-factor=2']);
    try {
      const page = await forced.newPage();
      await page.setViewport(null);
      await page.goto(url);
      await check(page, 'a forced 2', 2);
    } finally {
      await forced.close();
    }
  },

  // The help is a modal dialog: Tab goes round inside it, Close stays on the screen however
  // long the text, Esc and F1 close it, and the keys are the game's again.
  async dialog(browser, url) {
    for (const [width, height, touch] of [[1280, 960, false], [390, 844, true]]) {
      const where = `${width}x${height}`;
      const page = await open(browser, url, null, { width, height, touch });
      await toTheTurn(page);
      for (const close of ['Escape', 'F1']) {
        if (touch) await page.tap('#help-button'); else await page.keyboard.press('F1');
        assert.strictEqual(await page.$eval('#help', (h) => h.matches(':modal')), true, where + ': the help is not modal');
        for (let tab = 0; tab < 15; ++tab) {
          await page.keyboard.press('Tab', tab % 4 === 3 ? {} : undefined);
          const inside = await page.evaluate(() => document.getElementById('help').contains(document.activeElement));
          assert.ok(inside, `${where}: Tab ${tab + 1} left the help`);
        }
        const closeBox = await page.$eval('#help-close', (b) => { const r = b.getBoundingClientRect(); return [r.x, r.y, r.right, r.bottom]; });
        assert.ok(closeBox[0] >= 0 && closeBox[1] >= 0 && closeBox[2] <= width && closeBox[3] <= height,
          `${where}: Close is at ${closeBox.join(',')}`);
        // Scrolled to its end, Close is still on the screen.
        await page.$eval('#help .body', (b) => { b.scrollTop = b.scrollHeight; });
        const scrolled = await page.$eval('#help-close', (b) => b.getBoundingClientRect().y);
        assert.ok(scrolled >= 0 && scrolled < height, `${where}: Close scrolled away, to ${scrolled}`);
        await page.keyboard.press(close);
        assert.strictEqual(await page.$eval('#help', (h) => h.open), false, `${where}: ${close} left the help open`);
        assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'stage', `${where}: the keys not back with the game`);
      }
      await page.keyboard.type('4');
      await expectSaid(page, ['fi:Heittokulma : 4']);
      await page.close();
    }
  },

  // What a screen reader hears: the intro's word once, with its credits; a line typed at once
  // said once as it then stands, not the row again at each key; and slow typing said once it
  // pauses.
  async 'said-once'(browser, url) {
    const page = await open(browser, url);
    await toTheTurn(page);
    const begin = 'Press any key (or tap the picture) to begin';
    const announced = async () => (await record(page)).announced;
    assert.strictEqual((await announced()).filter((text) => text.includes(begin)).length, 1, 'the intro\'s word not said once');
    const before = (await announced()).length;
    await page.evaluate(() => {
      for (const key of ['4', '5'])
        for (const type of ['keydown', 'keyup'])
          window.dispatchEvent(new KeyboardEvent(type, { code: 'Digit' + key, key, bubbles: true, cancelable: true }));
    });
    await until('"Heittokulma : 45" said', () => page.$eval('#said', (p) => p.textContent.includes('Heittokulma : 45')), 5000);
    await sleep(1000);
    assert.deepStrictEqual((await announced()).slice(before), ['Heittokulma : 45 (casting angle?)']);
    assert.deepStrictEqual(await page.$$eval('#said span', (spans) => spans.map((s) => s.lang + ':' + s.textContent.trim())),
      ['fi:Heittokulma : 45', 'en:(casting angle?)']);
    await page.keyboard.press('Escape');
    const typing = (await announced()).length;
    for (const key of '123') {
      await page.keyboard.press(key);
      await sleep(100);
    }
    await until('the typed line said', async () => (await announced()).length > typing, 3000);
    await sleep(1000);
    assert.deepStrictEqual((await announced()).slice(typing), ['Heittokulma : 123 (casting angle?)'], 'slow typing said');
    // A row the game prints is said at once, with the line as it was typed if that was not said.
    await page.keyboard.press('Escape');
    await page.keyboard.type('90');
    await expectSaid(page, ['fi:Heittokulma : 90']);  // read from the screen, and not said yet
    await page.keyboard.press('Enter');
    await until('the result said', async () => /HITTO/.test((await announced()).at(-1)), 3000);
    assert.match((await announced()).at(-1), /^Heittokulma : 90 \(casting angle\?\)HITTO\.\.\. Meni ohi/);
    assert.strictEqual((await announced()).length, typing + 2, 'the line said before the result too');
  },

  // Notes go: one over the picture leaves at the next key, or by itself after a few seconds.
  async 'notes-go'(browser, url) {
    await browser.defaultBrowserContext().overridePermissions(url, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    const page = await open(browser, url);
    await toTheTurn(page);
    const line = () => page.$eval('#line', (p) => p.textContent);
    const copied = /The link to this game is copied/;
    await page.click('#recordings summary');
    await page.click('#copy-link');
    await until('the note', async () => copied.test(await line()), 3000);
    await page.keyboard.press('4');
    await until('the note gone at a key', async () => !copied.test(await line()), 1000);
    await page.click('#copy-link');
    await sleep(500);
    assert.strictEqual(await line(), '', 'the same note came back');
    await page.evaluate(() => { location.hash = '#replay=%%%'; });
    await until('another note', async () => /cannot be played/.test(await line()), 3000);
    const shownAt = Date.now();
    await until('the note gone by itself', async () => (await line()) === '', 10000);
    const lasted = Date.now() - shownAt;
    assert.ok(lasted > 3000 && lasted < 9000, `the note stayed ${lasted} ms`);
  },

  // Lighthouse's audits of the page, on a phone as it runs them: accessibility, best practices
  // and what search engines need all in full.
  async lighthouse(browser, url) {
    const audited = await launch([], true);
    try {
      const port = Number(new URL(audited.wsEndpoint()).port);
      const { default: lighthouse } = await import('lighthouse');
      const result = await lighthouse(url, { port, output: 'json', logLevel: 'error' });
      const categories = result.lhr.categories;
      const scores = Object.fromEntries(Object.entries(categories).map(([name, c]) => [name, Math.round(c.score * 100)]));
      const said = `Lighthouse ${result.lhr.lighthouseVersion} (a phone): ` +
        Object.entries(scores).map(([name, score]) => `${name} ${score}`).join(', ');
      console.log(said);
      fs.writeFileSync(path.join(work, 'scores.txt'), said + '\n');
      const failed = [];
      for (const name of ['accessibility', 'best-practices', 'seo'])
        for (const ref of categories[name].auditRefs) {
          const audit = result.lhr.audits[ref.id];
          if (ref.weight > 0 && audit.score !== null && audit.score < 1) failed.push(`${name}: ${ref.id} (${audit.title})`);
        }
      for (const ref of categories.performance.auditRefs) {
        const audit = result.lhr.audits[ref.id];
        if (audit.numericValue !== undefined && ref.weight > 0) console.log(`  ${ref.id}: ${audit.displayValue} (${Math.round(audit.score * 100)})`);
      }
      assert.deepStrictEqual(failed, []);
      for (const name of ['accessibility', 'best-practices', 'seo']) assert.strictEqual(scores[name], 100, name);
    } finally {
      await audited.close();
    }
  },

  // axe-core finds nothing at the intro, at a prompt, or with the help open.
  async axe(browser, url) {
    const page = await open(browser, url);
    const source = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
    const audit = async (where) => {
      if (!(await page.evaluate(() => !!window.axe))) await page.evaluate(source);
      const found = await page.evaluate(async () => (await window.axe.run(document, { resultTypes: ['violations'] })).violations
        .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
      console.log(`axe ${await page.evaluate(() => window.axe.version)}, ${where}: ${found.length} violations`);
      return found.map((text) => where + ': ' + text);
    };
    await expectMoving(page);
    const found = await audit('the intro');
    await page.keyboard.press('Space');
    await expectSaid(page, ['fi:Heittokulma :']);
    found.push(...await audit('the prompt'));
    await page.keyboard.press('F1');
    found.push(...await audit('the help'));
    fs.writeFileSync(path.join(work, 'scores.txt'), `axe-core ${await page.evaluate(() => window.axe.version)}: ` +
      `${found.length} violations at the intro, at a prompt and with the help open\n`);
    assert.deepStrictEqual(found, []);
  },

  // A 1.9 MB link that unpacks to 1.4 GiB is refused as soon as it passes the script limit:
  // the renderer's peak (VmHWM, from /proc) stays within 64 MB of its peak with the same link
  // spoilt by its last character, refused before anything is unpacked: the page's own with a
  // link that long. Each in a tab of its own, the control first.
  async 'link-bomb'(browser, url) {
    const deflate = zlib.createDeflateRaw({ level: 9 }), packed = [];
    deflate.on('data', (data) => packed.push(data));
    const mebibyte = Buffer.alloc(1 << 20, 'k');
    for (let i = 0; i < 1434; ++i) if (!deflate.write(mebibyte)) await new Promise((resolve) => deflate.once('drain', resolve));
    deflate.end();
    await new Promise((resolve) => deflate.once('end', resolve));
    const bomb = Buffer.concat(packed).toString('base64url');
    const peaks = {};
    for (const [what, link, line] of [
      ['the spoilt link', bomb.slice(0, -1) + '!', /it is not one/],
      ['the bomb', bomb, /unpacks to more than 1048576 bytes/]]) {
      const page = await open(browser, url + '#replay=' + link);
      await until('the line for ' + what, async () => line.test(await page.$eval('#line', (p) => p.textContent)), 20000);
      await until(what + ': a game', async () => (await record(page)).framesShown > 0, 5000);
      // The busy wait that finds the renderer may be starved of the processor on a busy machine.
      let renderer = null;
      for (let tries = 1; renderer === null; ++tries)
        renderer = await rendererOf(browser, page).catch((error) => { if (tries === 5) throw error; return null; });
      const status = fs.readFileSync(`/proc/${renderer}/status`, 'utf8');
      peaks[what] = Number(/^VmHWM:\s+(\d+) kB/m.exec(status)[1]) * 1024;
      assert.deepStrictEqual(page.problems, [], what);
      await page.close();
    }
    const above = peaks['the bomb'] - peaks['the spoilt link'];
    console.log(`a link of ${bomb.length} bytes: the renderer's peak ${(peaks['the bomb'] / 2 ** 20).toFixed(1)} MiB, ` +
      `${(above / 2 ** 20).toFixed(1)} MiB above the page's own (${(peaks['the spoilt link'] / 2 ** 20).toFixed(1)} MiB)`);
    assert.ok(above < 64 * 2 ** 20, `the renderer's peak rose ${(above / 2 ** 20).toFixed(1)} MiB refusing the bomb`);
  },

  // Every wait of the game on the checked page, whose WebAssembly traps when a wait unwinds
  // through a function Asyncify left alone: the intro, both prompts, the wait for Enter, the
  // pause, the break's "Hit any key" and the next game, a demo to its end, and a kept game.
  async 'wait-path'(browser) {
    const folder = path.join(work, 'checked-page');
    fs.mkdirSync(folder, { recursive: true });
    for (const name of fs.readdirSync(buildWeb))
      if (/\.(html|css|js|webmanifest|png|wasm)$/.test(name) && fs.statSync(path.join(buildWeb, name)).isFile())
        fs.copyFileSync(path.join(buildWeb, name), path.join(folder, name));
    for (const name of ['pelvorin.js', 'pelvorin.wasm'])
      fs.copyFileSync(path.join(buildWeb, 'checked', name), path.join(folder, name));
    assert.match(fs.readFileSync(path.join(folder, 'pelvorin.js'), 'utf8'), /checkStackCookie/, 'the page is not the checked one');
    const host = await staticHost(folder);
    // A wait that unwinds through a function Asyncify left alone traps; the page then stands still.
    const traps = [];
    const watch = (target) => target.page().then((page) => page && page.on('pageerror', (error) => traps.push(String(error))));
    browser.on('targetcreated', watch);
    try {
      for (const name of ['play', 'again', 'pause-burst', 'demo', 'kept-game']) {
        console.log('wait-path: ' + name);
        try {
          await cases[name](browser, host.url);
        } catch (error) {
          throw traps.length ? new Error(`${name}: the game trapped on the checked page: ${traps.join('; ')}`) : error;
        }
        for (const page of await browser.pages()) await page.close();
      }
    } finally {
      browser.off('targetcreated', watch);
      host.stop();
    }
  },

  // Without WebAssembly: one clear line, not a blank page.
  async 'no-wasm'(browser, url) {
    const page = await open(browser, url, () => { delete window.WebAssembly; });
    const line = await until('a line', () => page.$eval('#line', (p) => p.textContent), 5000);
    assert.match(line, /cannot run WebAssembly/);
  },
};

// --- the page's figures (docs/figures.md) ----------------------------------------------------
const round = (x, places = 3) => Math.round(x * 10 ** places) / 10 ** places;
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b), half = sorted.length >> 1;
  return sorted.length % 2 ? sorted[half] : (sorted[half - 1] + sorted[half]) / 2;
};
const mean = (values) => values.reduce((sum, x) => sum + x, 0) / values.length;
// The value below which `share` of the sorted values lie (the nearest rank).
const percentile = (sorted, share) => sorted[Math.max(0, Math.ceil(share * sorted.length) - 1)];

// The machine as a figure was taken on it: its load, the processors this run may use, and the
// processor time of the whole machine so far (/proc/stat: busy and in all, in clock ticks).
function machine() {
  const allowed = /^Cpus_allowed_list:\s*(\S+)/m.exec(fs.readFileSync('/proc/self/status', 'utf8'));
  const ticks = fs.readFileSync('/proc/stat', 'utf8').split('\n')[0].trim().split(/\s+/).slice(1, 9).map(Number);
  const all = ticks.reduce((sum, x) => sum + x, 0), idle = ticks[3] + ticks[4];
  return { at: new Date().toISOString(), load: os.loadavg().map((x) => round(x, 2)), processors: os.cpus().length,
    allowed: allowed ? allowed[1] : null, ticks: { busy: all - idle, all } };
}
// How many of the machine's cores were busy on average between two looks, this run's own
// work among them.
const busyCores = (before, after) => round(before.processors * (after.ticks.busy - before.ticks.busy) /
  (after.ticks.all - before.ticks.all), 2);

// The renderer's main thread, where the page's JavaScript and WebAssembly run (Chromium names
// it CrRendererMain; it is the process's first thread).
function mainThread(pid) {
  for (const thread of fs.readdirSync(`/proc/${pid}/task`))
    if (fs.readFileSync(`/proc/${pid}/task/${thread}/comm`, 'utf8').trim() === 'CrRendererMain') return Number(thread);
  return pid;
}
const threadSeconds = (pid, tid) => Number(fs.readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[0]) / 1e9;

// What `page` costs over `ms`, with nothing asked of it meanwhile, in shares of a core: every
// process of the browser, by kind and in all, and the renderer's main thread (schedstat), where
// the page's JavaScript and WebAssembly run beside the browser's own work for it (the bare
// page's shows how much); with the pictures it showed a second (window.pelvorinPage.framesShown).
async function pageCost(browser, page, ms) {
  const renderer = await rendererOf(browser, page), main = mainThread(renderer);
  await sleep(500);
  const frames = () => page.evaluate(() => window.pelvorinPage.framesShown);
  const framesBefore = await frames();
  const before = processes(browser), mainBefore = threadSeconds(renderer, main), start = performance.now();
  await sleep(ms);
  const after = processes(browser), mainAfter = threadSeconds(renderer, main);
  const seconds = (performance.now() - start) / 1000;
  const framesAfter = await frames();
  const kinds = {};
  let all = 0;
  for (const p of after.values()) {
    if (!before.has(p.pid)) continue;
    const percent = 100 * (p.seconds - before.get(p.pid).seconds) / seconds;
    const kind = p.pid === renderer ? 'renderer' : p.kind === 'renderer' ? 'other renderers' : p.kind;
    kinds[kind] = (kinds[kind] || 0) + percent;
    all += percent;
  }
  for (const kind of Object.keys(kinds)) kinds[kind] = round(kinds[kind]);
  return { all: round(all), allButTheBrowser: round(all - (kinds.browser || 0)), processes: kinds,
    rendererMainThread: round(100 * (mainAfter - mainBefore) / seconds),
    picturesPerSecond: round((framesAfter - framesBefore) / seconds, 1) };
}

// The processor time of the page's script over `ms`, in a share of a core, from Chromium's own
// trace: every timer, event, callback and microtask that runs script on a renderer's main
// thread, the canvas calls it makes among them, each counted once where they nest (their thread
// time). Tracing costs the page a little, so it is taken apart from the shares of `pageCost`.
async function scriptShare(page, ms) {
  await page.tracing.start({ categories: ['devtools.timeline', 'v8.execute'] });
  await sleep(ms);
  const events = JSON.parse(Buffer.from(await page.tracing.stop()).toString()).traceEvents;
  const mains = new Set(events.filter((e) => e.name === 'thread_name' && e.args.name === 'CrRendererMain')
    .map((e) => e.pid + ':' + e.tid));
  const runsScript = new Set(['TimerFire', 'FunctionCall', 'EventDispatch', 'RunMicrotasks', 'EvaluateScript',
    'FireAnimationFrame', 'FireIdleCallback', 'v8.callFunction', 'v8.run', 'V8.Execute']);
  const spans = events.filter((e) => e.ph === 'X' && runsScript.has(e.name) && mains.has(e.pid + ':' + e.tid))
    .sort((x, y) => x.ts - y.ts || y.dur - x.dur);
  let thread = 0;
  const ends = new Map();
  for (const e of spans) {
    const key = e.pid + ':' + e.tid;
    if (e.ts < (ends.get(key) || 0)) continue;  // inside one counted already
    ends.set(key, e.ts + e.dur);
    thread += e.tdur !== undefined ? e.tdur : e.dur;
  }
  return round(100 * thread / 1000 / ms);
}

// The browser's own cost of showing the intro's pictures: one 320x200 canvas where the game's
// view stands, scaled by the browser to the same box, drawn as the page draws (a desynchronized
// context with no alpha), a new frame (one byte changed) 35 times a second, nothing else. With
// `view` (the game's view canvas, its width and height), the frame is drawn as the page draws
// it: put into a hidden 320x200 canvas and blown up into a view of that size (nearest), which
// the browser scales to the box.
function barePage(box, view) {
  const shown = view ? `<canvas id="frame" width="320" height="200" hidden></canvas>` : '';
  const size = view || { width: 320, height: 200 };
  return `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>bare</title></head>
    <body style="margin:0;background:#000">${shown}
    <canvas id="view" width="${size.width}" height="${size.height}"
      style="position:absolute;left:${box.x}px;top:${box.y}px;width:${box.width}px;height:${box.height}px"></canvas>
    <script>
    const view = document.getElementById('view').getContext('2d', { alpha: false, desynchronized: true });
    const frame = ${view ? "document.getElementById('frame').getContext('2d', { alpha: false })" : 'view'};
    view.imageSmoothingEnabled = false;
    const pixels = new ImageData(320, 200), start = performance.now();
    window.pelvorinPage = { framesShown: 0 };
    (function show() {
      const n = window.pelvorinPage.framesShown++;
      pixels.data[(n % 64000) * 4] = n & 255;
      frame.putImageData(pixels, 0, 0);
      if (frame !== view) view.drawImage(frame.canvas, 0, 0, ${size.width}, ${size.height});
      setTimeout(show, Math.max(0, start + (n + 1) * 1000 / 35 - performance.now()));
    })();
    </script>`;
}

// Until the page's service worker is in charge of it, five seconds at most (a fresh visit's
// worker fetches every file of the page to keep it).
const workerReady = (page) => page.evaluate(() => Promise.race([
  navigator.serviceWorker ? navigator.serviceWorker.ready.then(() => true) : Promise.resolve(false),
  new Promise((resolve) => setTimeout(() => resolve(false), 5000))]));

// The game's page (or the bare page) at 1280x960 in a context of its own, as a fresh visitor
// sees it: to its first picture, its worker in charge, and a second more.
async function openAt1280(browser, url, bare, view) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1280, height: 960 });
  if (bare) await page.setContent(barePage(bare, view));
  else {
    await page.goto(url);
    await until('a picture', () => page.evaluate(() => window.pelvorinPage.firstPictureAt !== null));
    await workerReady(page);
  }
  await sleep(1000);
  return { page, close: () => context.close() };
}

const pageFiles = ['index.html', 'page.css', 'page.js', 'pelvorin.js', 'pelvorin.wasm', 'manifest.webmanifest', 'sw.js',
  'pelvorin-32.png', 'pelvorin-192.png', 'pelvorin-512.png'];

async function figures(browser, url, server) {
  const out = { machine: { before: machine() }, browser: await browser.version() };
  const kB = (bytes) => round(bytes / 1000, 1);

  // Each file of the page, raw and gzipped (level 9): those it has of the usual ten, and any
  // other a fresh visit loads (below); and the single file.
  const sizes = {};
  const size = (name) => {
    if (!sizes[name]) {
      const bytes = fs.readFileSync(path.join(buildWeb, name));
      sizes[name] = { bytes: bytes.length, gzipped: zlib.gzipSync(bytes, { level: 9 }).length };
    }
    return sizes[name];
  };
  const files = pageFiles.filter((name) => fs.existsSync(path.join(buildWeb, name)));
  out.singleFile = size('pelvorin-single.html');

  // Five fresh loads, each in a context of its own (no cache, no service worker): the time from
  // navigation to the first picture; and what the first one loaded, from the server's log (the
  // page's own requests and its worker's), to its worker in charge and a second more.
  const firsts = [];
  for (let run = 0; run < 5; ++run) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const own = [];
    page.on('requestfinished', (request) => own.push(path.basename(new URL(request.url()).pathname) || 'index.html'));
    const from = server.requests.length;
    await page.goto(url);
    await until('a picture', () => page.evaluate(() => window.pelvorinPage.firstPictureAt !== null));
    firsts.push(await page.evaluate(() => window.pelvorinPage.firstPictureAt));
    const toTheFirstPicture = [...new Set(own)];
    if (run === 0) {
      const worker = await workerReady(page);
      await sleep(1000);
      const sent = server.requests.slice(from), loaded = [...new Set(sent)];
      for (const name of loaded) if (!files.includes(name)) files.push(name);
      const sum = (names, key) => names.reduce((total, name) => total + size(name)[key], 0);
      const times = {};
      for (const name of sent) times[name] = (times[name] || 0) + 1;
      out.freshVisit = { files: loaded, bytes: sum(loaded, 'bytes'), gzipped: sum(loaded, 'gzipped'),
        toTheFirstPicture, toTheFirstPictureBytes: sum(toTheFirstPicture, 'bytes'),
        toTheFirstPictureGzipped: sum(toTheFirstPicture, 'gzipped'),
        workerInCharge: worker, timesSent: times, bytesSent: sum(sent, 'bytes') };
    }
    await context.close();
  }
  out.firstPictureMs = { median: round(median(firsts), 1), runs: firsts.map((ms) => round(ms, 1)) };
  out.files = Object.fromEntries(files.map((name) => [name, size(name)]));
  out.filesTotal = { bytes: 0, gzipped: 0 };
  for (const name of files) {
    out.filesTotal.bytes += sizes[name].bytes;
    out.filesTotal.gzipped += sizes[name].gzipped;
  }

  // The intro beside the bare page, in two interleaved pairs (bare, game, bare, game), 10 s
  // each, every page alone in the browser: the game's view box first, for the bare page's.
  const sized = await openAt1280(browser, url);
  const seen = await viewCanvas(sized.page), box = await pictureBox(sized.page);
  out.introPicture = `${seen.width}x${seen.height}, shown at ${seen.cssWidth}x${seen.cssHeight}`;
  await sized.close();
  // After each pair, not judged, to tell where the difference lies: the bare page with the frame
  // blown up as the page blows it up.
  out.intro = { bare: [], game: [], 'bare, blown up': [] };
  for (const kind of ['bare', 'game', 'bare, blown up', 'bare', 'game', 'bare, blown up']) {
    const view = kind === 'bare, blown up' ? { width: seen.width, height: seen.height } : undefined;
    const opened = await openAt1280(browser, url, kind === 'game' ? null : box, view);
    const cost = await pageCost(browser, opened.page, 10000);
    cost.script = await scriptShare(opened.page, 5000);
    out.intro[kind].push(cost);
    await opened.close();
    await sleep(1000);
  }
  const averaged = (kind, key) => round(mean(out.intro[kind].map((cost) => cost[key])));
  out.introAverage = {};
  for (const kind of Object.keys(out.intro))
    out.introAverage[kind] = Object.fromEntries(['all', 'allButTheBrowser', 'rendererMainThread', 'script', 'picturesPerSecond']
      .map((key) => [key, averaged(kind, key)]));
  out.introAbove = round(out.introAverage.game.all - out.introAverage.bare.all);

  // Waiting at the angle prompt for 10 s, after a beep: the renderer, the GPU process, the audio
  // service and the browser, each.
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 960 });
  await page.goto(url);
  await until('a picture', () => page.evaluate(() => window.pelvorinPage.firstPictureAt !== null));
  await sleep(500);
  await page.keyboard.press('Space');
  await sleep(500);
  await page.keyboard.press('ArrowUp');
  await sleep(1000);
  const waiting = await pageCost(browser, page, 10000);
  out.waitingPercent = { renderer: waiting.processes.renderer, gpu: waiting.processes['gpu-process'] || 0,
    audio: Object.entries(waiting.processes).filter(([kind]) => /AudioService/.test(kind)).reduce((sum, [, x]) => sum + x, 0),
    browser: waiting.processes.browser, all: waiting.all };
  // Offline: the server gone, the page reloaded from its service worker's cache, to the first picture.
  await until('the worker in charge', () => page.evaluate(() => !!navigator.serviceWorker.controller), 10000);
  server.stop();
  await sleep(200);
  await page.reload();
  await until('a picture offline', () => page.evaluate(() => window.pelvorinPage.firstPictureAt !== null));
  out.offlineFirstPictureMs = round(await page.evaluate(() => window.pelvorinPage.firstPictureAt), 1);
  await page.close();
  out.machine.after = machine();

  // The goals, each met or missed.
  const goals = [
    ['a fresh visit loads at most 250 kB', `${kB(out.freshVisit.bytes)} kB`, out.freshVisit.bytes <= 250000],
    ['a fresh visit loads at most 100 kB gzipped', `${kB(out.freshVisit.gzipped)} kB`, out.freshVisit.gzipped <= 100000],
    ['the first picture in at most 100 ms (median of 5 fresh loads)', `${out.firstPictureMs.median} ms`,
      out.firstPictureMs.median <= 100],
    ['the intro at most 1 point of a core above the bare page (every process)',
      `${out.introAbove} points (${out.introAverage.game.all} % against ${out.introAverage.bare.all} %)`, out.introAbove <= 1],
    // The page's own JavaScript and WebAssembly: the script Chromium's trace finds on the main
    // thread; the thread's whole time also holds the browser's own drawing of the canvases.
    ['the page\'s own script and WebAssembly on the renderer\'s main thread at most 3 % of a core in the intro',
      `${out.introAverage.game.script} %, traced (the bare page's ${out.introAverage.bare.script} %; the main thread in ` +
      `all ${out.introAverage.game.rendererMainThread} %, the bare page's ${out.introAverage.bare.rendererMainThread} %)`,
      out.introAverage.game.script <= 3],
    ['the intro at 35 pictures a second', `${out.introAverage.game.picturesPerSecond} (the bare page ` +
      `${out.introAverage.bare.picturesPerSecond})`, out.introAverage.game.picturesPerSecond >= 34.5],
    ['waiting at the prompt: the renderer, the GPU process and the audio service at most 0.1 % each',
      `${round(out.waitingPercent.renderer)} %, ${round(out.waitingPercent.gpu)} %, ${round(out.waitingPercent.audio)} %`,
      Math.max(out.waitingPercent.renderer, out.waitingPercent.gpu, out.waitingPercent.audio) <= 0.1],
  ];
  out.goals = goals.map(([goal, measured, met]) => ({ goal, measured, met }));
  report(out, [
    ...Object.entries(out.files).map(([name, size]) => `${name}: ${size.bytes} bytes, ${size.gzipped} gzipped`),
    `all the page's files: ${kB(out.filesTotal.bytes)} kB, ${kB(out.filesTotal.gzipped)} kB gzipped; ` +
      `the single file ${kB(out.singleFile.bytes)} kB, ${kB(out.singleFile.gzipped)} kB gzipped`,
    `a fresh visit loads ${out.freshVisit.files.join(', ')}: ${kB(out.freshVisit.bytes)} kB, ` +
      `${kB(out.freshVisit.gzipped)} kB gzipped (to its first picture ${out.freshVisit.toTheFirstPicture.join(', ')}: ` +
      `${kB(out.freshVisit.toTheFirstPictureBytes)} kB; sent in all, files sent again counted, ${kB(out.freshVisit.bytesSent)} kB)`,
    `the intro's picture: ${out.introPicture}`,
    ...Object.keys(out.intro).map((kind) => `the intro, ${kind}: ` + out.intro[kind].map((cost) =>
      `${cost.all} % in all (${cost.allButTheBrowser} % but the browser), main thread ${cost.rendererMainThread} %, ` +
      `its script ${cost.script} %, ${cost.picturesPerSecond} pictures/s`).join('; ')),
  ]);
}

// The wait path: the time from a key event to the picture that shows it, over `count` keys at
// the angle prompt, each typed once the page has shown the last one and waited `gap` ms: two
// digits and two Backspaces over and over, so the line never fills.
async function keys(browser, url, server, count = 1000, gap = 30) {
  const out = { machine: { before: machine() }, browser: await browser.version(), keys: count, gapMs: gap };
  const page = await open(browser, url);
  await toTheTurn(page);
  await page.evaluate(() => window.addEventListener('keydown', (event) => {
    window.pelvorinKeyAt = event.timeStamp;
  }, true));
  await sleep(1000);
  const delays = [], cycle = ['4', '5', 'Backspace', 'Backspace'];
  const shown = () => page.evaluate(() => [window.pelvorinPage.framesShown, window.pelvorinPage.shownAt, window.pelvorinKeyAt]);
  const [first] = await shown();
  for (let i = 0; i < count; ++i) {
    const [frames] = await shown();
    await page.keyboard.press(cycle[i % cycle.length]);
    const [, at, keyAt] = await until(`key ${i} shown`, async () => {
      const now = await shown();
      return now[0] > frames && now;
    }, 3000);
    delays.push(at - keyAt);
    await sleep(gap);
  }
  // One picture a key, or the times above are not each key's own; and the line as it began.
  out.pictures = (await shown())[0] - first;
  assert.strictEqual(out.pictures, count, 'pictures shown for the keys');
  assert.deepStrictEqual(page.problems, []);
  await expectSaid(page, ['fi:Heittokulma :']);
  out.machine.after = machine();
  const sorted = [...delays].sort((a, b) => a - b);
  out.keyToPictureMs = { median: round(median(sorted)), p99: round(percentile(sorted, 0.99)),
    fastest: round(sorted[0]), slowest: round(sorted[sorted.length - 1]) };
  report(out, [`key to picture over ${count} keys: median ${out.keyToPictureMs.median} ms, ` +
    `99th percentile ${out.keyToPictureMs.p99} ms (${out.keyToPictureMs.fastest} to ${out.keyToPictureMs.slowest} ms)`]);
}

// A run's figures: a line for each and its goals, the whole as JSON on standard output and in
// WORK/CASE.json.
function report(out, lines) {
  for (const line of lines) console.log(line);
  for (const goal of out.goals || []) console.log(`${goal.goal}: ${goal.measured}: ${goal.met ? 'met' : 'missed'}`);
  out.machine.busyCores = busyCores(out.machine.before, out.machine.after);
  console.log(`load average ${out.machine.before.load.join(' ')} before, ${out.machine.after.load.join(' ')} after; ` +
    `${out.machine.busyCores} of the machine's ${out.machine.before.processors} cores busy on average, this run's among ` +
    `them; the run on processors ${out.machine.before.allowed}`);
  const json = JSON.stringify(out, null, 2);
  console.log(json);
  fs.writeFileSync(path.join(work, caseName + '.json'), json + '\n');
}

(async () => {
  const run = { figures, keys }[caseName] || cases[caseName];
  if (!run) throw new Error('no case ' + caseName + '; cases: figures keys ' + Object.keys(cases).join(' '));
  fs.mkdirSync(work, { recursive: true });
  const server = await serve();
  const browser = await launch();
  try {
    await run(browser, server.url, server);
    console.log(caseName + ': passed');
  } finally {
    await browser.close();
    server.stop();
  }
})().catch((error) => {
  console.error('FAIL: ' + (error && error.stack || error));
  process.exit(1);
});
