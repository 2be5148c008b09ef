// --- Layout ---------------------------------------------------------------------
//
// The whole 80 x 25 screen always lies inside the visible part of the page
// (the visual viewport less the safe-area insets), as large as fits, and
// the touch keys, when shown, lie inside it too: below the screen when the
// device is held upright, beside it when that leaves the screen larger.
// Without touch keys the screen is scaled by a whole number of device
// pixels whenever one fits; with them, or when even one does not fit, it
// fills the room it has.

const TOUCH_TARGET_PX = 44;      // the smallest key a finger hits reliably
const LARGEST_KEY_WIDTH_PX = 120;
const LARGEST_KEY_HEIGHT_PX = 64;
const KEY_GAP_PX = 4;
const PANEL_PADDING_PX = 4;
const DEVICE_BOX_SLACK_PX = 2;

const touchKeys = document.getElementById("touch-keys");
const safeAreaProbe = document.getElementById("safe-area");

// The visible rectangle in CSS pixels of the layout viewport. While the
// reader has zoomed in with a pinch the layout viewport stays the frame,
// so the page does not chase the zoom.
function visibleArea() {
  const root = document.documentElement;
  let area = { left: 0, top: 0, width: root.clientWidth || window.innerWidth, height: root.clientHeight || window.innerHeight };
  const view = window.visualViewport;
  if (view && Math.abs(view.scale - 1) < 0.01) {
    area = { left: view.offsetLeft, top: view.offsetTop, width: view.width, height: view.height };
  }
  const inset = getComputedStyle(safeAreaProbe);
  const top = parseFloat(inset.paddingTop) || 0;
  const right = parseFloat(inset.paddingRight) || 0;
  const bottom = parseFloat(inset.paddingBottom) || 0;
  const left = parseFloat(inset.paddingLeft) || 0;
  return {
    left: area.left + left,
    top: area.top + top,
    width: Math.max(0, area.width - left - right),
    height: Math.max(0, area.height - top - bottom),
  };
}

// The CSS pixels a panel of `lines` rows (or columns) of keys takes across,
// each key at least a touch target.
function panelExtent(lines) {
  return lines * TOUCH_TARGET_PX + (lines - 1) * KEY_GAP_PX + 2 * PANEL_PADDING_PX;
}

// The best arrangement of screen and keys in `area`: the screen's CSS
// scale, where the keys go and their grid.
function arrange(area, keyCount) {
  const fit = function (width, height) { return Math.max(0, Math.min(width / WIDTH, height / HEIGHT)); };
  if (keyCount === 0) return { scale: fit(area.width, area.height), keys: null };
  let best = null;
  const consider = function (candidate) {
    if (!best || candidate.scale > best.scale + 1e-6) best = candidate;
  };
  for (let rows = 1; rows <= keyCount; ++rows) {
    const columns = Math.ceil(keyCount / rows);
    if (panelExtent(columns) > area.width) continue;
    const height = panelExtent(rows);
    consider({ scale: fit(area.width, area.height - height), keys: { side: "below", columns: columns, rows: rows, extent: height } });
  }
  // Upright, the keys always go below: the screen keeps the full width.
  if (area.width > area.height) {
    for (let columns = 1; columns <= keyCount; ++columns) {
      const rows = Math.ceil(keyCount / columns);
      if (panelExtent(rows) > area.height) continue;
      const width = panelExtent(columns);
      consider({ scale: fit(area.width - width, area.height), keys: { side: "beside", columns: columns, rows: rows, extent: width } });
    }
  }
  return best || { scale: fit(area.width, area.height), keys: null };
}

// The screen's size in device pixels for a CSS scale: a whole multiple of
// the PC's pixels where one fits and the keys are not shown.
function deviceSize(scale, ratio, whole) {
  const available = scale * WIDTH * ratio;
  const multiple = Math.floor(Math.min(available / WIDTH, (scale * HEIGHT * ratio) / HEIGHT) + 1e-6);
  if (whole && multiple >= 1) return { width: WIDTH * multiple, height: HEIGHT * multiple };
  return { width: Math.max(1, Math.floor(available)), height: Math.max(1, Math.floor(scale * HEIGHT * ratio)) };
}

// Puts the screen and the keys in place; called on every change of the
// viewport, the device pixel ratio, the safe area or the keys shown.
function layOut() {
  const area = visibleArea();
  const ratio = window.devicePixelRatio || 1;
  watchPixelRatio(ratio);
  const keysShown = touchKeysShown();
  const keyCount = keysShown ? touchKeys.querySelectorAll("button").length : 0;
  const plan = arrange(area, keyCount);
  const size = deviceSize(plan.scale, ratio, !keysShown);
  const cssWidth = size.width / ratio;
  const cssHeight = size.height / ratio;

  let screenArea = area;
  if (plan.keys && plan.keys.side === "below") {
    screenArea = { left: area.left, top: area.top, width: area.width, height: area.height - plan.keys.extent };
  } else if (plan.keys) {
    screenArea = { left: area.left, top: area.top, width: area.width - plan.keys.extent, height: area.height };
  }
  // Whole device pixels from the page's corner, so no PC pixel is split.
  const left = Math.round((screenArea.left + (screenArea.width - cssWidth) / 2) * ratio) / ratio;
  const top = Math.round((screenArea.top + (screenArea.height - cssHeight) / 2) * ratio) / ratio;
  canvas.style.left = left + "px";
  canvas.style.top = top + "px";
  canvas.style.maxWidth = "none";  // the style sheet's bound is for before the script
  canvas.style.width = cssWidth + "px";
  canvas.style.height = cssHeight + "px";
  setCanvasSize(size.width, size.height);
  placeCursor();

  touchKeys.hidden = !plan.keys;
  if (plan.keys) placeKeys(plan.keys, area, screenArea);
}

function placeKeys(keys, area, screenArea) {
  const style = touchKeys.style;
  let width;
  let height;
  if (keys.side === "below") {
    width = area.width;
    height = keys.extent;
    style.left = area.left + "px";
    style.top = screenArea.top + screenArea.height + "px";
  } else {
    width = keys.extent;
    height = area.height;
    style.left = screenArea.left + screenArea.width + "px";
    style.top = area.top + "px";
  }
  // Keys grow to fill their panel, up to a comfortable size.
  const keyWidth = Math.min(LARGEST_KEY_WIDTH_PX, (width - 2 * PANEL_PADDING_PX - (keys.columns - 1) * KEY_GAP_PX) / keys.columns);
  const keyHeight = Math.min(LARGEST_KEY_HEIGHT_PX, (height - 2 * PANEL_PADDING_PX - (keys.rows - 1) * KEY_GAP_PX) / keys.rows);
  style.width = width + "px";
  style.height = height + "px";
  style.gridTemplateColumns = "repeat(" + keys.columns + ", " + Math.max(TOUCH_TARGET_PX, keyWidth) + "px)";
  // The labels' size follows the keys', so a narrow key's label still fits.
  style.setProperty("--key-width", Math.max(TOUCH_TARGET_PX, keyWidth) + "px");
  style.gridAutoRows = Math.max(TOUCH_TARGET_PX, keyHeight) + "px";
  touchKeys.dataset.side = keys.side;
}

let layoutQueued = false;
function queueLayout() {
  if (layoutQueued) return;
  layoutQueued = true;
  // At once rather than at the next frame: a hidden tab has no frames.
  setTimeout(function () {
    layoutQueued = false;
    layOut();
  }, 0);
}

// The canvas's own size in device pixels, where the browser reports it,
// is the final word: the buffer then maps one to one onto the display.
function watchDevicePixels() {
  if (typeof ResizeObserver !== "function") return;
  const observer = new ResizeObserver(function (entries) {
    const entry = entries[entries.length - 1];
    const box = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
    if (!box) return;
    const width = Math.round(box.inlineSize);
    const height = Math.round(box.blockSize);
    // Only a rounding of the size worked out: a browser that emulates
    // another pixel ratio reports its own pixels here, not the page's.
    const close = Math.abs(width - canvas.width) <= DEVICE_BOX_SLACK_PX && Math.abs(height - canvas.height) <= DEVICE_BOX_SLACK_PX;
    if (width > 0 && height > 0 && close && (width !== canvas.width || height !== canvas.height)) {
      setCanvasSize(width, height);
      placeCursor();
    }
  });
  try {
    observer.observe(canvas, { box: "device-pixel-content-box" });
  } catch (error) {
    observer.disconnect();  // an older browser: the computed size stands
  }
}

// A change of zoom or of screen changes the device pixel ratio, which no
// resize event need tell: a query for the ratio the layout used says when
// it stops holding. Called by every layout, so the query follows the ratio.
let ratioQuery = null;
let watchedRatio = 0;
function watchPixelRatio(ratio) {
  if (!window.matchMedia || ratio === watchedRatio) return;
  if (ratioQuery) ratioQuery.removeEventListener("change", queueLayout);
  watchedRatio = ratio;
  ratioQuery = window.matchMedia("(resolution: " + ratio + "dppx)");
  if (ratioQuery.addEventListener) ratioQuery.addEventListener("change", queueLayout);
}

function startLayout() {
  window.addEventListener("resize", queueLayout);
  window.addEventListener("orientationchange", queueLayout);
  if (window.visualViewport) {
    window.visualViewport.addEventListener("resize", queueLayout);
    window.visualViewport.addEventListener("scroll", queueLayout);
  }
  watchDevicePixels();
  layOut();
}
