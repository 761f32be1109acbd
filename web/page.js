// The page's glue: the address's query becomes the game's flags, the game's output goes to the
// console (report=console marks its report lines), and whatever stops the game is said on the page.
'use strict';
(function () {
  const message = document.getElementById('message');
  const canvas = document.getElementById('canvas');
  const query = new URLSearchParams(location.search);
  let stopped = false;
  let lastError = '';

  function say(text) {
    message.textContent = text;
  }
  function fail(text) {
    if (stopped) return;
    stopped = true;
    say(text);
    console.error('tumblerun: ' + text);
  }

  // ?autoplay&runs=1 → --autoplay --runs=1: the same flags, the same parser as the desktop's.
  function flagsFromQuery() {
    const flags = [];
    for (const [key, value] of query) flags.push(value === '' ? '--' + key : '--' + key + '=' + value);
    if (!query.has('data-dir')) flags.push('--data-dir=' + TumblerunStorage.folder);
    return flags;
  }

  const headless = query.has('headless');
  // ?help and ?version answer in text, as the app does on a terminal: the page shows it.
  const asksForText = query.has('help') || query.has('version');
  const printed = [];
  if (!headless && !document.createElement('canvas').getContext('webgl2')) {
    fail('This browser cannot show Tumblerun: it has no WebGL 2. Try a recent Chrome, Firefox or Safari.');
    return;
  }

  window.Module = {
    canvas: canvas,
    thisProgram: 'tumblerun',
    arguments: flagsFromQuery(),
    preRun: [() => TumblerunStorage.prepare(Module)],
    print: (line) => {
      console.log(line);
      if (asksForText) printed.push(line);
    },
    printErr: (line) => {
      console.error(line);
      // The app's own error lines start with its name; the first says what went wrong.
      if (line.startsWith('tumblerun: ') && !lastError) lastError = line.slice('tumblerun: '.length);
    },
    // Emscripten's progress: "Downloading data... (done/total)", then "Running...", then nothing.
    setStatus: (text) => {
      if (stopped) return;
      const progress = /\((\d+)\/(\d+)\)/.exec(text);
      if (progress && +progress[2] > 0) say('Loading Tumblerun… ' + Math.floor((100 * progress[1]) / progress[2]) + '%');
      else if (!text || /^Running/.test(text)) say(headless ? 'Playing headless: nothing is drawn.' : '');
    },
    onAbort: (what) => stoppedBy(String(what || '')),
    tumblerunExit: (code) => {
      console.log('tumblerun-exit ' + code);
      if (code !== 0) fail(lastError || 'Tumblerun stopped (exit code ' + code + ').');
      else {
        stopped = true;
        if (asksForText) {
          Object.assign(message.style, { textAlign: 'left', top: '2%', whiteSpace: 'pre-wrap', maxWidth: '60em',
                                         font: '13px/1.35 monospace', maxHeight: '90vh', overflow: 'auto' });
          say(printed.join('\n'));
        } else say(headless ? 'The run is over.' : 'Thanks for playing. Reload the page to play again.');
      }
    },
  };

  // A file that does not arrive (the program, its packed files) leaves a sentence, not a blank page.
  // Emscripten says "NetworkError for: F" or "File not found : F" for its packed files, and
  // "failed to asynchronously prepare wasm" (after a failed fetch) for the program.
  const downloadFailure = /NetworkError|File not found|Failed to fetch|failed to asynchronously prepare wasm|fetching of the wasm|download/i;
  function stoppedBy(text) {
    if (downloadFailure.test(text)) fail('Tumblerun could not download its files. Check the connection and reload the page.');
    else fail('Tumblerun stopped: ' + (text || 'an internal error') + '. Reload the page to try again.');
  }
  window.addEventListener('error', (event) => stoppedBy(String(event.message || '').replace(/^Uncaught (Error: )?/, '')));
  window.addEventListener('unhandledrejection', (event) =>
    stoppedBy(String((event.reason && event.reason.message) || event.reason || '')));

  const script = document.createElement('script');
  script.src = 'tumblerun.js';
  script.onerror = () => fail('Tumblerun could not download its files. Check the connection and reload the page.');
  // First a newer build of the page if there is one (offline.js), then the lock and the saved data
  // folder (storage.js): a second tab, or storage the browser refuses, stops here with its sentence.
  Promise.all([window.tumblerunOffline, TumblerunStorage.open()]).then(([offline, refused]) => {
    console.log('tumblerun-offline: ' + offline);
    if (!refused) return document.body.appendChild(script);
    lastError = refused.text;
    console.error('tumblerun: ' + refused.text);
    window.Module.tumblerunExit(refused.code);
  });
})();
