// The page on a phone: the sound woken by the first touch, click or key; fullscreen and landscape
// asked for on the first touch; the notch's safe-area insets handed to the game; and the phone's
// keyboard for the name field (a hidden input, focused within the tap, as browsers require).
// Loaded before the game; the game reaches it as window.TumblerunTouch.
'use strict';
var TumblerunTouch = (function () {
  const headless = new URLSearchParams(location.search).has('headless');

  // Sound. Emscripten's OpenAL makes its AudioContext when the game opens its sound; a browser
  // starts it suspended until the person does something, so every context made is kept here and
  // resumed on the next touch, click or key (until it runs: a phone may suspend it again).
  const audioContexts = [];
  for (const name of ['AudioContext', 'webkitAudioContext']) {
    const Native = window[name];
    if (!Native) continue;
    const Kept = function (...args) {
      const context = new Native(...args);
      audioContexts.push(context);
      return context;
    };
    Kept.prototype = Native.prototype;
    window[name] = Kept;
  }
  function wakeSound() {
    for (const context of audioContexts)
      if (context.state === 'suspended') context.resume().catch(() => {});
  }
  // The events that count as the person's own act (touchstart does not, touchend does).
  for (const type of ['touchend', 'mousedown', 'pointerup', 'keydown', 'click'])
    window.addEventListener(type, wakeSound, true);

  // Fullscreen and landscape, asked once, on the first touch; a refusal changes nothing.
  let asked = false;
  function askForTheWholeScreen() {
    if (asked || headless) return;
    asked = true;
    const lock = () => {
      try {
        if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('landscape').catch(() => {});
      } catch (e) { /* not offered here */ }
    };
    const root = document.documentElement;
    const request = root.requestFullscreen || root.webkitRequestFullscreen;
    if (!request || document.fullscreenElement) {
      lock();
      return;
    }
    try {
      const asking = request.call(root, { navigationUI: 'hide' });
      // Landscape is asked for even where fullscreen is refused: an installed page may turn.
      if (asking && asking.then) asking.then(lock, lock);
      else lock();
    } catch (e) { /* refused */ }
  }
  window.addEventListener('touchend', askForTheWholeScreen, true);

  // The safe area, in CSS pixels of the page: [left, top, right, bottom]. The game scales it to
  // its canvas's pixels (engine/window/SafeArea).
  let insets = [0, 0, 0, 0];
  let insetsSet = null;  // a test's own figures win over the page's
  const probe = document.createElement('div');
  probe.style.cssText = 'position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;pointer-events:none;' +
    'padding:env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left)';
  let measured = -Infinity;
  function measure() {
    if (!document.body) return;
    measured = performance.now();
    if (!probe.isConnected) document.body.appendChild(probe);
    const style = getComputedStyle(probe);
    insets = ['paddingLeft', 'paddingTop', 'paddingRight', 'paddingBottom'].map((side) => parseFloat(style[side]) || 0);
  }
  for (const type of ['resize', 'orientationchange']) window.addEventListener(type, measure);
  if (document.body) measure();
  else document.addEventListener('DOMContentLoaded', measure);

  // The phone's keyboard. The game says where its fields lie (canvas pixels); a tap that ends on
  // one focuses the hidden input inside the tap itself, the only moment a phone opens its keyboard.
  const input = document.createElement('input');
  input.type = 'text';
  input.id = 'tumblerun-text-entry';
  input.autocomplete = 'off';
  input.setAttribute('autocapitalize', 'words');
  input.setAttribute('enterkeyhint', 'done');
  input.setAttribute('aria-label', 'Your name');
  // Out of sight but focusable; 16 px so that a phone does not zoom the page to it.
  input.style.cssText = 'position:fixed;left:0;bottom:0;width:1px;height:1px;opacity:0;border:0;padding:0;' +
    'font-size:16px;pointer-events:none;';
  let fields = [];
  let seen = '';
  let ended = false;
  let closing = false;
  function attach() {
    if (!input.isConnected) document.body.appendChild(input);
  }
  function canvasPoint(touch) {
    const canvas = document.getElementById('canvas');
    if (!canvas) return null;
    const box = canvas.getBoundingClientRect();
    if (!box.width || !box.height) return null;
    return [(touch.clientX - box.left) * (canvas.width / box.width), (touch.clientY - box.top) * (canvas.height / box.height)];
  }
  window.addEventListener('touchend', (event) => {
    const touch = event.changedTouches && event.changedTouches[0];
    const at = touch && canvasPoint(touch);
    if (!at) return;
    for (const [x, y, w, h] of fields) {
      if (at[0] >= x && at[0] <= x + w && at[1] >= y && at[1] <= y + h) {
        attach();
        input.focus({ preventScroll: true });
        return;
      }
    }
  }, true);
  input.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') ended = true;
  });
  input.addEventListener('blur', () => {
    if (!closing) ended = true;
  });
  const entry = {
    fields(list) {
      fields = list;
    },
    open(text) {
      attach();
      input.value = text;
      seen = text;
      ended = false;
      if (document.activeElement !== input) input.focus({ preventScroll: true });
      const end = input.value.length;
      try { input.setSelectionRange(end, end); } catch (e) { /* not every input type */ }
    },
    close() {
      closing = true;
      input.blur();
      closing = false;
      ended = false;
    },
    put(text) {
      input.value = text;
      seen = text;
    },
    // The input's text if it changed since last taken, otherwise null.
    peek() {
      return input.value === seen ? null : input.value;
    },
    take() {
      if (input.value === seen) return null;
      seen = input.value;
      return seen;
    },
    ended() {
      const was = ended;
      ended = false;
      return was;
    },
  };

  return {
    // Read by the game every frame; measured again at most twice a second (a phone turning, or
    // the browser's bars coming and going, need not fire an event the page hears).
    get insets() {
      if (insetsSet) return insetsSet;
      if (performance.now() - measured > 500) measure();
      return insets;
    },
    // For a test: the safe area as a phone with a notch would report it (null: the page's own).
    setInsets(figures) {
      insetsSet = figures;
    },
    // Where the game's text fields lie, in canvas pixels (what a tap is checked against).
    get fields() {
      return fields;
    },
    audioContexts,
    entry,
    input,
  };
})();
