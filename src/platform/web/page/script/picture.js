// The picture: the game's screen at its own size in #picture, shown scaled in #view; saved as
// a PNG; and what the page says of a screen too small for it.
(() => {
  'use strict';
  const page = window.pelvorinParts;
  const record = page.record, stage = page.stage;
  const canvas = page.canvas = document.getElementById('picture');
  const context = canvas.getContext('2d', { alpha: false });
  const view = document.getElementById('view');
  // Drawn straight to the screen, not through the page's compositing: a frame of the intro
  // costs the browser half as much.
  const viewContext = view.getContext('2d', { alpha: false, desynchronized: true });

  // As the window scales it: the largest 4:3 picture in whole device pixels, the frame blown up
  // by the largest whole multiple per axis that fits it (nearest), and the rest, if any, left
  // to the browser's smooth scaling. Where the picture is a whole multiple, that rest is none
  // and the pixels stay sharp. Worked out again only when the stage or the mode changes.
  let deviceWidth = 0, deviceHeight = 0, ratio = 1;
  function place() {
    const width = deviceWidth, height = deviceHeight;
    let pictureWidth, pictureHeight;
    if (width * 3 <= height * 4) {
      pictureWidth = width;
      pictureHeight = Math.floor(width * 3 / 4);
    } else {
      pictureHeight = height;
      pictureWidth = Math.floor(height * 4 / 3);
    }
    const across = Math.max(1, Math.floor(pictureWidth / canvas.width));
    const down = Math.max(1, Math.floor(pictureHeight / canvas.height));
    if (view.width !== canvas.width * across || view.height !== canvas.height * down) {
      view.width = canvas.width * across;
      view.height = canvas.height * down;
      viewContext.imageSmoothingEnabled = false;
    }
    view.classList.toggle('exact', view.width === pictureWidth && view.height === pictureHeight);
    const style = view.style;
    style.left = Math.floor((width - pictureWidth) / 2) / ratio + 'px';
    style.top = Math.floor((height - pictureHeight) / 2) / ratio + 'px';
    style.width = pictureWidth / ratio + 'px';
    style.height = pictureHeight / ratio + 'px';
    viewContext.drawImage(canvas, 0, 0, view.width, view.height);
  }
  // The stage's size in device pixels, as the browser reports it where that agrees with its size
  // in CSS pixels times the ratio; a browser's device mode reports CSS pixels there, and the
  // product is then the true size. A new ratio with the same CSS size (the window moved to
  // another screen) is worked out again too.
  let stageSize = null;
  function measure() {
    if (!stageSize) return;
    ratio = window.devicePixelRatio || 1;
    const box = stageSize.box, width = stageSize.width * ratio, height = stageSize.height * ratio;
    const agrees = box && Math.abs(box.inlineSize - width) <= 1 && Math.abs(box.blockSize - height) <= 1;
    deviceWidth = agrees ? box.inlineSize : Math.round(width);
    deviceHeight = agrees ? box.blockSize : Math.round(height);
    place();
    page.fit();
  }
  new ResizeObserver((entries) => {
    const entry = entries[entries.length - 1];
    stageSize = { width: entry.contentRect.width, height: entry.contentRect.height,
      box: entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0] };
    measure();
  }).observe(stage);
  (function watchRatio() {
    window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`).addEventListener('change', () => {
      measure();
      watchRatio();
    }, { once: true });
  })();

  page.show = (pixels, width, height) => {
    const resized = canvas.width !== width || canvas.height !== height;
    if (resized) {
      canvas.width = width;
      canvas.height = height;
    }
    context.putImageData(new ImageData(new Uint8ClampedArray(pixels.buffer, pixels.byteOffset, width * height * 4),
      width, height), 0, 0);
    if (resized) {
      place();
      page.inform();
    } else {
      viewContext.drawImage(canvas, 0, 0, view.width, view.height);
    }
    record.framesShown++;
    record.shownAt = performance.now();
    if (record.firstPictureAt === null) record.firstPictureAt = record.shownAt;
  };

  // Save picture: the screen at its own size (320x200 in the intro, 640x480 in the game), as a
  // PNG named by the time it was taken.
  document.getElementById('save-picture').addEventListener('click', () => {
    canvas.toBlob((blob) => {
      if (!blob) {
        page.note('picture', 'The browser could not make the picture.');
        return;
      }
      page.note('picture', null);
      page.saveAs(blob, 'png', 60000);
    }, 'image/png');
  });

  // A screen too small to read; or a touch screen held upright, where turning it would give a
  // larger picture: sideways the picture has the height but its line of text, between the pads.
  // A touch screen is one that says it has a coarse pointer; it shows the pad (page.css, from
  // the first paint).
  page.touchScreen = window.matchMedia('(any-pointer: coarse)');
  page.fit = () => {
    const shown = parseFloat(view.style.width) || 0;
    let sideways = 0;
    if (page.touchScreen.matches && window.innerHeight > window.innerWidth) {
      const style = getComputedStyle(document.documentElement), rem = parseFloat(style.fontSize) || 16;
      const least = parseFloat(style.getPropertyValue('--side-least')) * rem;
      const info = parseFloat(style.getPropertyValue('--info')) * rem;
      sideways = Math.min(window.innerHeight - 2 * least, (window.innerWidth - info) * 4 / 3);
    }
    page.note('fit', window.innerWidth < 320 || window.innerHeight < 200 ? 'The screen is very small: the picture is hard to read.'
      : sideways > shown * 1.1 ? 'Turn the device sideways for a larger picture.' : null);
  };
})();
