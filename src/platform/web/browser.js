// The page side of the web platform, run before the game starts: the log to the console, the save folder
// in the browser's own storage, and sound unlocked by the first touch.

// The log's own levels pick the console's: errors show as errors, so a test of the page sees them.
Module['print'] = function(text) { console.log(text); };
Module['printErr'] = function(text) {
  if (text.startsWith('[error]')) console.error(text);
  else if (text.startsWith('[warning]')) console.warn(text);
  else console.log(text);
};

// The settings store lives in /save, a folder kept in IndexedDB. It is read back before the game starts;
// after each committed write the changed files are copied over, one copy at a time.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('skytoss-saves');
  FS.syncfs(true, function(err) {
    if (err) console.error('[error] Saves: the browser storage cannot be read (' + err + '); starting from fresh saves.');
    removeRunDependency('skytoss-saves');
  });
});

Module['skySaves'] = {copies: 0, failures: 0, pending: false, running: false, lastCopyMs: 0};
Module['skySaveWritten'] = function(path) {
  var saves = Module['skySaves'];
  // The copy finds changed files by their time: a write in the same millisecond as the last copy must
  // still look newer than it.
  var stamp = Math.max(Date.now(), saves.lastCopyMs + 1);
  [path, path + '-wal'].forEach(function(p) {
    try { FS.utime(p, stamp, stamp); } catch (e) { /* no such file: nothing to mark */ }
  });
  saves.pending = true;
  if (!saves.running) setTimeout(Module['skyCopySaves'], 0);
};
Module['skyCopySaves'] = function() {
  var saves = Module['skySaves'];
  if (saves.running || !saves.pending) return;
  saves.running = true;
  saves.pending = false;
  saves.lastCopyMs = Date.now();
  FS.syncfs(false, function(err) {
    saves.running = false;
    if (err) {
      saves.failures++;
      console.error('[error] Saves: copying to the browser storage failed: ' + err);
    } else {
      saves.copies++;
    }
    if (saves.pending) Module['skyCopySaves']();
  });
};

// Browsers start sound suspended until a user gesture: every audio context made here is resumed on the
// first touch, click or key that is one (a touch counts when it ends).
(function() {
  var Base = typeof AudioContext !== 'undefined' ? AudioContext : (typeof webkitAudioContext !== 'undefined' ? webkitAudioContext : null);
  if (!Base) return;
  var made = [];
  function Tracked(options) {
    var ctx = new Base(options);
    made.push(ctx);
    return ctx;
  }
  Tracked.prototype = Base.prototype;
  window.AudioContext = Tracked;
  if (window.webkitAudioContext) window.webkitAudioContext = Tracked;
  Module['skyAudioContexts'] = made;
  function unlock() {
    var waiting = false;
    made.forEach(function(ctx) {
      if (ctx.state !== 'running') {
        waiting = true;
        ctx.resume().then(function() { console.log('[info] Sound is on.'); }, function() {});
      }
    });
    if (!waiting && made.length) {
      ['touchend', 'pointerup', 'click', 'keydown'].forEach(function(type) {
        document.removeEventListener(type, unlock, true);
      });
    }
  }
  ['touchend', 'pointerup', 'click', 'keydown'].forEach(function(type) {
    document.addEventListener(type, unlock, true);
  });
})();
