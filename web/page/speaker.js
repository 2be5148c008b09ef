// The speaker: tones and the bell as square waves through Web Audio, quiet, as the PC's
// speaker sounded them.

const TONE_VOLUME = 0.06;
const BELL_HZ = 800;
const BELL_SECONDS = 0.12;

let audio = null;
let tone = null;

// Browsers allow sound only after the reader's first key or touch.
export function allowSound() {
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

export function stopTone() {
  if (!tone) return;
  try {
    tone.stop();
    tone.disconnect();
  } catch (error) {
    // Already stopped.
  }
  tone = null;
}

export function startTone(hz) {
  stopTone();
  try {
    tone = squareWave(hz);
  } catch (error) {
    tone = null;
  }
}

export function bell() {
  try {
    const oscillator = squareWave(BELL_HZ);
    if (oscillator) oscillator.stop(audio.currentTime + BELL_SECONDS);
  } catch (error) {
    // Silence is the fallback.
  }
}

