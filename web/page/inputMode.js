// Whether the reader uses a touch screen or a keyboard now: the touch keys
// show while touch is in use and hide while a keyboard is, until the next
// touch.

const coarsePointer = window.matchMedia ? window.matchMedia("(pointer: coarse)") : null;
let touchInUse = !!(coarsePointer && coarsePointer.matches);
let keyboardInUse = false;
let changeListener = null;

// `listener()` is called when the touch keys come or go.
export function onInputModeChange(listener) { changeListener = listener; }

export function touchKeysShown() { return touchInUse && !keyboardInUse; }

// A touch device, whatever is in use on it now: its screen is laid out
// the same with the keys shown or not.
export function touchDevice() { return touchInUse; }

export function keyboardUsed() {
  if (keyboardInUse) return;
  keyboardInUse = true;
  if (touchInUse && changeListener) changeListener();
}

export function touchUsed() {
  if (touchInUse && !keyboardInUse) return;
  touchInUse = true;
  keyboardInUse = false;
  if (changeListener) changeListener();
}
