// The page side of the web platform, run before the game starts: the log to the console, the save folder
// in the browser's own storage with a journal of changes not yet copied there, and sound unlocked by
// the first touch.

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

// IndexedDB commits after the set has returned, so a tab killed in those moments would lose the change.
// Each change is therefore also journalled in localStorage, which the browser holds as soon as setItem
// returns, and the journal is replayed into the store at the next start (the store's own file checks
// still apply to the file IndexedDB kept). An entry goes once a copy that began after it has committed.
Module['skyJournal'] = (function() {
  var name = 'skytoss.saves.journal';
  var state = null, usable = true;
  function load() {
    if (state) return state;
    state = {seq: 0, entries: {}};
    try {
      var text = window.localStorage.getItem(name);
      var read = text ? JSON.parse(text) : null;
      if (read && typeof read.seq === 'number' && read.entries && typeof read.entries === 'object') state = read;
    } catch (e) {
      console.warn('[warning] Saves: the journal cannot be read (' + e + '); the browser storage alone keeps them.');
      usable = false;
    }
    return state;
  }
  function store() {
    if (!usable) return;
    try {
      window.localStorage.setItem(name, JSON.stringify(state));
    } catch (e) {
      usable = false;
      console.warn('[warning] Saves: the journal cannot be written (' + e + '); a closed tab may lose the last change.');
    }
  }
  return {
    record: function(key, type, value) {
      var j = load();
      j.seq++;
      j.entries[key] = {t: type, v: value, seq: j.seq};
      store();
    },
    seq: function() { return load().seq; },
    /** Entries up to `seq` are in IndexedDB now. */
    settle: function(seq) {
      var j = load(), left = false;
      Object.keys(j.entries).forEach(function(k) {
        if (j.entries[k].seq <= seq) delete j.entries[k];
        else left = true;
      });
      if (!left) j.entries = {};
      store();
    },
    pending: function() {
      var out = {}, j = load();
      Object.keys(j.entries).forEach(function(k) { out[k] = {t: j.entries[k].t, v: j.entries[k].v}; });
      return out;
    },
    size: function() { return Object.keys(load().entries).length; },
  };
})();

Module['skySaves'] = {copies: 0, failures: 0, pending: false, running: false, lastCopyMs: 0};
Module['skySaveWritten'] = function(path, key, type, value) {
  if (key !== undefined) Module['skyJournal'].record(key, type, value);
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
  var journalled = Module['skyJournal'].seq();
  FS.syncfs(false, function(err) {
    saves.running = false;
    if (err) {
      saves.failures++;
      console.error('[error] Saves: copying to the browser storage failed: ' + err);
    } else {
      saves.copies++;
      Module['skyJournal'].settle(journalled);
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
