// Play events for the studio, posted from the page. The game keeps them in its outbox (/save/telemetry.db,
// copied into IndexedDB like the saves); this script posts the oldest as one batch every few seconds with
// fetch (keepalive, so a batch in flight outlives the page) and on pagehide hands the next one to
// sendBeacon. An event leaves the outbox only once the collector has acknowledged it: a beacon's answer is
// never seen, so its events stay and go again later, and the collector keeps each event once.
//
// The page decides where they go: ?telemetry=URL (or the same in localStorage 'skytoss.telemetry') names a
// collector on the page's own host or on loopback; ?telemetry=off keeps and sends nothing. Otherwise the
// content's telemetry.json names the collector, and without one nothing is kept.

Module['skyTelemetryChoice'] = function() {
  var ua = navigator.userAgent || '';
  var family = /Edg\//.test(ua) ? 'edge' : /Firefox\//.test(ua) ? 'firefox' :
               /Chrome\/|Chromium\//.test(ua) ? 'chromium' : /Safari\//.test(ua) ? 'safari' : 'other';
  var choice = {platform: 'web-' + family + (/Mobi/.test(ua) ? '-mobile' : '')};
  var asked = null;
  try {
    asked = new URLSearchParams(window.location.search).get('telemetry');
    if (asked === null) asked = window.localStorage.getItem('skytoss.telemetry');
  } catch (e) { /* no storage: the content decides */ }
  if (asked === 'off') {
    choice.off = true;
  } else if (asked) {
    // A link must not be able to send a player's events to someone else's server.
    var host = '';
    try { host = new URL(asked).hostname; } catch (e) { /* not an address */ }
    if (host && (host === window.location.hostname || host === '127.0.0.1' || host === 'localhost' || host === '[::1]'))
      choice.url = asked;
    else
      console.warn('[warning] Telemetry: the page may name a collector only on its own host; "' +
                   String(asked).slice(0, 200) + '" is left out.');
  }
  return choice;
};

(function() {
  var maxBytes = 60000;  // keepalive bodies in flight are held to 64 KB together
  var everyMs = 3000;
  var state = Module['skyTelemetry'] = {posted: 0, acknowledged: 0, beacons: 0, failures: 0, lastStatus: 0, inFlight: false};
  var backoffMs = 0, notBefore = 0;

  function ready() { return !!Module['calledRun'] && typeof Module['_skyTelemetryBatch'] === 'function'; }
  function endpoint() { return UTF8ToString(Module['_skyTelemetryEndpoint']()); }
  function take() {
    var body = UTF8ToString(Module['_skyTelemetryBatch'](maxBytes));
    return body ? {body: body, last: Module['_skyTelemetryBatchLast']()} : null;
  }

  function post() {
    if (!ready() || state.inFlight || Date.now() < notBefore) return;
    var url = endpoint();
    if (!url) return;
    var batch = take();
    if (!batch) return;
    state.inFlight = true;
    state.posted++;
    // text/plain: a simple request, so no preflight before each batch.
    fetch(url + '/v1/events', {method: 'POST', body: batch.body, keepalive: true, credentials: 'omit',
                               headers: {'Content-Type': 'text/plain'}})
      .then(function(res) { return res.text().then(function(text) { return {status: res.status, text: text}; }); })
      .catch(function(e) { return {status: 0, text: String(e)}; })
      .then(function(answer) {
        state.inFlight = false;
        state.lastStatus = answer.status;
        Module['_skyTelemetryAnswered'](batch.last, answer.status);
        if (answer.status >= 200 && answer.status < 300) {
          state.acknowledged++;
          backoffMs = 0;
          notBefore = 0;
          if (Module['_skyTelemetryPending']() > 0) setTimeout(post, 0);
          return;
        }
        state.failures++;
        if (answer.status === 400 || answer.status === 413) {
          console.warn('[warning] Telemetry: the collector refused a batch: ' + answer.text.slice(0, 300));
          return;
        }
        // No answer, too many batches or a server fault: later, spread out.
        backoffMs = backoffMs ? Math.min(backoffMs * 2, 60000) : 1000;
        notBefore = Date.now() + backoffMs * (0.5 + Math.random() * 0.5);
      });
  }

  function beacon() {
    if (!ready() || !navigator.sendBeacon) return;
    var url = endpoint();
    if (!url) return;
    var batch = take();
    if (batch && navigator.sendBeacon(url + '/v1/events', batch.body)) state.beacons++;
  }

  Module['skyTelemetryPost'] = post;
  setInterval(post, everyMs);
  // Phones may close a hidden page without a pagehide: send when hidden, and hand over what is left at the end.
  document.addEventListener('visibilitychange', function() { if (document.visibilityState === 'hidden') post(); });
  window.addEventListener('pagehide', beacon);
})();
