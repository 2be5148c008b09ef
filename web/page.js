// The page side of the poetry disk: draws the console's frames on the
// canvas in the VGA's glyphs and palette, with blink and a blinking
// underline cursor; hands keys and touches to the module; sounds the
// speaker through Web Audio; keeps a text copy of the screen.
"use strict";

(function () {
  const COLUMNS = 80;
  const ROWS = 25;
  const CELL_WIDTH = 9;
  const CELL_HEIGHT = 16;
  const WIDTH = COLUMNS * CELL_WIDTH;
  const HEIGHT = ROWS * CELL_HEIGHT;
  const BLINK_HALF_PERIOD_MS = 450;
  const CURSOR_HALF_PERIOD_MS = 270;
  // The 16 colours of the CGA palette, in colour number order.
  const PALETTE = [
    0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
    0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
  ];
  const TONE_VOLUME = 0.06;
  const BELL_HZ = 800;
  const BELL_SECONDS = 0.12;

  const body = document.body;
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d", { alpha: false });
  const textCopy = document.getElementById("screen-text");
  const touchKeys = document.getElementById("touch-keys");

  // --- The screen -----------------------------------------------------------

  const image = context.createImageData(WIDTH, HEIGHT);
  const pixels = new Uint32Array(image.data.buffer);
  // Canvas pixels are bytes R, G, B, A in memory: little-endian words ABGR.
  const colours = PALETTE.map(function (rgb) {
    return (0xff000000 | ((rgb & 0xff) << 16) | (rgb & 0xff00) | (rgb >>> 16)) >>> 0;
  });
  const glyphs = Uint8Array.from(atob(VGA_GLYPHS), function (c) { return c.charCodeAt(0); });

  const cells = new Uint8Array(COLUMNS * ROWS * 2);  // the frame last presented
  // What each cell of the canvas shows: character, attribute and the
  // blink and cursor phases it was drawn in; -1 for not drawn yet.
  const shown = new Int32Array(COLUMNS * ROWS).fill(-1);
  let cursorCell = -1;
  let blinkVisible = true;
  let cursorVisible = true;
  let presented = false;
  let ended = false;
  let lastText = "";

  function drawCell(index, character, attribute, withCursor) {
    const x0 = (index % COLUMNS) * CELL_WIDTH;
    const y0 = Math.floor(index / COLUMNS) * CELL_HEIGHT;
    const foreground = colours[attribute & 0x0f];
    const background = colours[(attribute >> 4) & 0x07];
    const glyphVisible = (attribute & 0x80) === 0 || blinkVisible;
    // Line-drawing characters reach into the ninth column.
    const extendsRight = character >= 192 && character <= 223;
    for (let row = 0; row < CELL_HEIGHT; ++row) {
      const bits = glyphVisible ? glyphs[character * CELL_HEIGHT + row] : 0;
      let at = (y0 + row) * WIDTH + x0;
      if (withCursor && row >= 14) {
        for (let column = 0; column < CELL_WIDTH; ++column) pixels[at++] = foreground;
        continue;
      }
      for (let column = 0; column < 8; ++column) {
        pixels[at++] = (bits & (0x80 >> column)) ? foreground : background;
      }
      pixels[at] = extendsRight && (bits & 1) ? foreground : background;
    }
  }

  // Draws the cells whose picture changed since they were last drawn.
  function paint() {
    let top = ROWS;
    let bottom = -1;
    for (let index = 0; index < COLUMNS * ROWS; ++index) {
      const character = cells[index * 2];
      const attribute = cells[index * 2 + 1];
      const withCursor = index === cursorCell && cursorVisible;
      const state = character | (attribute << 8) |
        ((attribute & 0x80) && blinkVisible ? 1 << 16 : 0) | (withCursor ? 1 << 17 : 0);
      if (shown[index] === state) continue;
      shown[index] = state;
      drawCell(index, character, attribute, withCursor);
      const row = Math.floor(index / COLUMNS);
      if (row < top) top = row;
      if (row > bottom) bottom = row;
    }
    if (bottom >= top) {
      context.putImageData(image, 0, 0, 0, top * CELL_HEIGHT, WIDTH, (bottom - top + 1) * CELL_HEIGHT);
    }
  }

  function updateTextCopy() {
    const lines = [];
    for (let row = 0; row < ROWS; ++row) {
      let line = "";
      for (let column = 0; column < COLUMNS; ++column) line += CODE_PAGE_TEXT[cells[(row * COLUMNS + column) * 2]];
      lines.push(line);
    }
    const text = lines.join("\n");
    if (text !== lastText) {
      lastText = text;
      textCopy.textContent = text;
    }
  }

  function present(frame, cursorX, cursorY) {
    cells.set(frame);
    const inside = cursorX >= 1 && cursorX <= COLUMNS && cursorY >= 1 && cursorY <= ROWS;
    cursorCell = inside ? (cursorY - 1) * COLUMNS + (cursorX - 1) : -1;
    paint();
    updateTextCopy();
    presented = true;
    body.dataset.state = ended ? "ended" : "running";
  }

  // Blink and cursor phases follow the clock; a cell is redrawn only when
  // its own picture changes.
  function tick(now) {
    const blink = Math.floor(now / BLINK_HALF_PERIOD_MS) % 2 === 0;
    const cursor = Math.floor(now / CURSOR_HALF_PERIOD_MS) % 2 === 0;
    if (presented && (blink !== blinkVisible || cursor !== cursorVisible)) {
      blinkVisible = blink;
      cursorVisible = cursor;
      paint();
    }
    requestAnimationFrame(tick);
  }

  // Whole multiples of the screen's size, as large as the window allows.
  function fitToWindow() {
    const touchHeight = touchKeys.offsetHeight;
    const scale = Math.min(window.innerWidth / WIDTH, (window.innerHeight - touchHeight) / HEIGHT);
    // A window narrower than the screen itself gets the screen shrunk to fit.
    const whole = scale >= 1 ? Math.floor(scale) : Math.max(scale, 0.25);
    canvas.style.width = WIDTH * whole + "px";
    canvas.style.height = HEIGHT * whole + "px";
  }

  // --- The speaker ----------------------------------------------------------

  let audio = null;
  let tone = null;

  // Browsers allow sound only after the reader's first key or touch.
  function allowSound() {
    try {
      if (!audio) {
        const AudioContext = window.AudioContext || window.webkitAudioContext;
        if (!AudioContext) return;
        audio = new AudioContext();
      }
      if (audio.state === "suspended") audio.resume().catch(function () {});
    } catch (error) {
      audio = null;
    }
  }

  function squareWave(hz) {
    if (!audio || audio.state !== "running") return null;
    const oscillator = audio.createOscillator();
    const gain = audio.createGain();
    oscillator.type = "square";
    oscillator.frequency.value = hz;
    gain.gain.value = TONE_VOLUME;
    oscillator.connect(gain);
    gain.connect(audio.destination);
    oscillator.start();
    return oscillator;
  }

  function stopTone() {
    if (!tone) return;
    try {
      tone.stop();
      tone.disconnect();
    } catch (error) {
      // Already stopped.
    }
    tone = null;
  }

  function startTone(hz) {
    stopTone();
    try {
      tone = squareWave(hz);
    } catch (error) {
      tone = null;
    }
  }

  function bell() {
    try {
      const oscillator = squareWave(BELL_HZ);
      if (oscillator) oscillator.stop(audio.currentTime + BELL_SECONDS);
    } catch (error) {
      // Silence is the fallback.
    }
  }

  // --- Keys -----------------------------------------------------------------

  const encoder = new TextEncoder();
  let keyWaiter = null;
  // Longer than any key's name: such text is no key the disk knows.
  const LONGEST_KEY_NAME = 24;

  function nextKey() {
    return new Promise(function (resolve) { keyWaiter = resolve; });
  }

  function wakeProgram() {
    const waiter = keyWaiter;
    keyWaiter = null;
    if (waiter) waiter();
  }

  function writeName(text, at, room) {
    const bytes = text.length <= LONGEST_KEY_NAME ? encoder.encode(text) : new Uint8Array(0);
    const heap = Module.HEAPU8;
    const length = bytes.length < room ? bytes.length : 0;
    heap.set(bytes.subarray(0, length), at);
    heap[at + length] = 0;
  }

  // Hands one key to the module; true when the page keeps it from the browser.
  function sendKey(key, code, modifiers) {
    if (!Module.calledRun) return false;
    const names = Module._web_key_names();
    const room = Module._web_key_name_room();
    writeName(key, names, room);
    writeName(code, names + room, room);
    const keep = Module._web_key_down(modifiers) !== 0;
    wakeProgram();
    return keep;
  }

  function textIsSelected() {
    const selection = window.getSelection();
    return selection && !selection.isCollapsed && String(selection).length > 0;
  }

  document.addEventListener("keydown", function (event) {
    allowSound();
    if (event.isComposing || event.keyCode === 229) return;
    // Ctrl-C over a selection copies it, as the text copy is there for.
    if ((event.ctrlKey || event.metaKey) && (event.key === "c" || event.key === "C") && textIsSelected()) return;
    const modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
      (event.metaKey ? 8 : 0);
    if (sendKey(event.key, event.code, modifiers)) event.preventDefault();
  });

  touchKeys.addEventListener("pointerdown", function (event) {
    const button = event.target.closest("button[data-key]");
    if (!button) return;
    event.preventDefault();
    allowSound();
    sendKey(button.dataset.key, "", 0);
  });

  // After the end, a touch or click on the screen starts the disk again.
  canvas.addEventListener("pointerdown", function (event) {
    allowSound();
    if (!ended) return;
    event.preventDefault();
    sendKey("Enter", "Enter", 0);
  });

  // --- Start ----------------------------------------------------------------

  pixels.fill(colours[0]);
  context.putImageData(image, 0, 0);
  fitToWindow();
  window.addEventListener("resize", fitToWindow);
  window.focus();
  requestAnimationFrame(tick);

  window.Module = {
    page: {
      present: present,
      startTone: startTone,
      stopTone: stopTone,
      bell: bell,
      nextKey: nextKey,
      setEnded: function (value) { ended = value; },
    },
  };
})();
