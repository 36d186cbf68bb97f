// The web build end to end in headless Chromium: on phones and tablets both ways up and in a desktop
// window with the mouse, a level is played (tap, steer, collect) with the gauge, the characters and the
// open panels inside the screen and apart (a notched phone's inside its safe area); the same drag steers
// as far on each; the build plays again with the network off; the coins survive a reload, a closed tab
// and a killed one; a level's play events reach a local collector once each, by fetch and by the beacon
// of a closed page; no console errors.
// Usage: node tests/web/e2e.js BUILD_WEB_DIR PUPPETEER_DIR [CHROMIUM [SKYTOSS]]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const {serve} = require('./server.js');
const {decodePng} = require('./png.js');

const [webDir, puppeteerDir, chromium = '/usr/bin/chromium', native] = process.argv.slice(2);
const {spawn, execFileSync} = require('child_process');
const phone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
// The screens a level is played on; `steered` is filled in with how far a tenth of the play area moved the flyer.
const screens = [
  {name: 'phone portrait', viewport: phone},
  {name: 'phone landscape', viewport: {...phone, width: 844, height: 390}},
  {name: 'tablet portrait', viewport: {width: 820, height: 1180, deviceScaleFactor: 2, isMobile: true, hasTouch: true}},
  {name: 'tablet landscape', viewport: {width: 1180, height: 820, deviceScaleFactor: 2, isMobile: true, hasTouch: true}},
  {name: 'desktop window', viewport: {width: 1280, height: 720, deviceScaleFactor: 1, isMobile: false, hasTouch: false},
   mouse: true},
];
const results = {};
let failures = 0, passes = 0;

function fail(message) {
  throw new Error(message);
}

// The whole run has a limit too, so nothing here can hang CI.
const overall = setTimeout(() => {
  console.error('web test: FAILED: the run took longer than 10 minutes');
  process.exit(1);
}, 10 * 60 * 1000);

/** Polls `probe` (in the page) until `done(value)` holds or `seconds` pass; then fails with `what`. */
async function waitFor(page, what, seconds, probe, done = v => !!v) {
  const until = Date.now() + seconds * 1000;
  let last;
  for (;;) {
    try {
      last = await page.evaluate(probe);
    } catch (e) {
      last = 'page error: ' + e.message;
    }
    if (done(last)) return last;
    if (Date.now() > until)
      fail(`timed out after ${seconds} s waiting for ${what}; last seen: ${JSON.stringify(last)?.slice(0, 600)}`);
    await new Promise(r => setTimeout(r, 100));
  }
}

const status = () => (window.Module && Module._skyStatus && Module.status) ? Module.status() : null;
const sleep = ms => new Promise(r => setTimeout(r, ms));

async function check(name, fn) {
  const t0 = Date.now();
  try {
    await fn();
    passes++;
    console.log(`web test: ok   ${name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
  } catch (e) {
    failures++;
    console.log(`web test: FAIL ${name}: ${e.message}`);
    throw e;
  }
}

/** "$1.2K" and the like as a number. */
function moneyValue(text) {
  const m = /([0-9]+(?:\.[0-9]+)?)\s*([KMB]?)/.exec(text || '');
  if (!m) return NaN;
  return parseFloat(m[1]) * ({'': 1, K: 1e3, M: 1e6, B: 1e9})[m[2]];
}

/** Whether pixel `p` is colour `c` (0..1) under some lighting, as the desktop picture tests judge it. */
function shadeOf(p, c) {
  const cc = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
  if (cc < 0.03) return Math.max(p[0], p[1], p[2]) < 0.2;
  const s = (p[0] * c[0] + p[1] * c[1] + p[2] * c[2]) / cc;
  if (s < 0.35 || s > 1.6) return false;
  return Math.abs(p[0] - s * c[0]) < 0.1 && Math.abs(p[1] - s * c[1]) < 0.1 && Math.abs(p[2] - s * c[2]) < 0.1;
}

/** Checks that a region of the screenshot shows its object: enough of it in the object's own colours. */
function checkRegion(shot, what, region, least) {
  if (!region) fail(`${what}: the page reports no place for it`);
  const scale = shot.width / phone.width;
  const x0 = Math.max(0, Math.floor(region.x0 * scale)), x1 = Math.min(shot.width, Math.ceil(region.x1 * scale));
  const y0 = Math.max(0, Math.floor(region.y0 * scale)), y1 = Math.min(shot.height, Math.ceil(region.y1 * scale));
  const area = (x1 - x0) * (y1 - y0);
  if (area < 100) fail(`${what}: its region ${x0}..${x1} x ${y0}..${y1} is (almost) off screen`);
  let own = 0;
  for (let y = y0; y < y1; y++)
    for (let x = x0; x < x1; x++) {
      const o = (y * shot.width + x) * 4;
      const p = [shot.rgba[o] / 255, shot.rgba[o + 1] / 255, shot.rgba[o + 2] / 255];
      if (region.colours.some(c => shadeOf(p, c))) own++;
    }
  const share = own / area;
  results.regions = results.regions || {};
  results.regions[what] = +share.toFixed(3);
  if (share < least)
    fail(`${what}: only ${(share * 100).toFixed(1)}% of its region ${x0}..${x1} x ${y0}..${y1} shows its own ` +
         `colours (at least ${least * 100}% expected): not drawn, or drawn elsewhere`);
}

async function screenshot(page) {
  return decodePng(Buffer.from(await page.screenshot({type: 'png'})));
}

/** Loads the page and waits for its first frame and a level scene. */
async function open(page, url, label) {
  await page.goto(url, {waitUntil: 'load', timeout: 30000});
  const first = await waitFor(page, `the first frame (${label})`, 30, () => window.Module && Module.skyFirstFrameMs);
  const level = await waitFor(page, `a level scene with the gauge (${label})`, 60, status,
                              s => s && s.scene >= 1 && s.gauge && s.coinsShown !== null);
  return {first, level};
}


/** What is wrong with the page's layout now: from the page's own check, and rectangles outside the
    viewport or over one another as the page reports them. `launched`: the gauge and the strong
    character are behind the camera by now. */
function layoutProblems(s, screen, launched) {
  const problems = [...(s.layoutFaults || [])];
  const [w, h] = [screen.viewport.width, screen.viewport.height];
  const named = [];
  if (!launched) {
    if (!s.gauge) problems.push('no gauge on screen');
    if (!s.strong) problems.push('no strong character on screen');
    if (s.gauge) named.push(['gauge', s.gauge, false]);
    if (s.strong) named.push(['strong character', s.strong, false]);
  }
  if (s.flyer) named.push(['flyer', s.flyer, false]);
  for (const p of s.panels || []) if (p.name !== 'flyingCoin') named.push([p.name, p, true]);
  const text = r => `${r.x0.toFixed(0)}..${r.x1.toFixed(0)} x ${r.y0.toFixed(0)}..${r.y1.toFixed(0)}`;
  for (const [name, r] of named)
    if (r.x0 < -1 || r.y0 < -1 || r.x1 > w + 1 || r.y1 > h + 1) problems.push(`${name} ${text(r)} is outside the ${w}x${h} viewport`);
  const overlap = (a, b) => a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
  for (let i = 0; i < named.length; i++)
    for (let j = i + 1; j < named.length; j++) {
      const [an, a, ap] = named[i], [bn, b, bp] = named[j];
      if (!ap && !bp) continue;  // the 3D view's own objects may stand in front of each other
      const modalOverScene = (ap && a.modal && !bp && bn !== 'gauge') || (bp && b.modal && !ap && an !== 'gauge');
      if (!modalOverScene && overlap(a, b)) problems.push(`${an} ${text(a)} overlaps ${bn} ${text(b)}`);
    }
  return [...new Set(problems)];
}

async function expectLayout(page, screen, when, launched) {
  const s = await page.evaluate(status);
  const problems = layoutProblems(s, screen, launched);
  results.layouts = results.layouts || {};
  results.layouts[`${screen.name} ${when}`] = problems.length ? problems : 'ok';
  if (problems.length) fail(`${screen.name}, ${when}: ${problems.join('; ')}`);
  return s;
}

/** Taps the gauge near the green, as a player who means it does: a weak throw may end the flight
    before a drag is measured. */
async function tapTheGauge(page, screen, label) {
  const s = await waitFor(page, `${label}: the needle near the green`, 15, status,
                          v => v && v.free && v.gaugePower >= 80);
  await tap(page, screen, s.free.x, s.free.y);
  await waitFor(page, `${label}: the gauge to stop`, 10, status, v => v && v.gaugeStopped);
}

/** A tap (a finger, or the mouse on a desktop) at CSS point (x, y). */
async function tap(page, screen, x, y) {
  if (screen.mouse) await page.mouse.click(x, y);
  else await page.touchscreen.tap(x, y);
}

/** Drags from (x, y) by dx in four moves, holding still a moment before letting go. */
async function drag(page, screen, x, y, dx) {
  if (screen.mouse) {
    await page.mouse.move(x, y);
    await page.mouse.down();
  } else {
    await page.touchscreen.touchStart(x, y);
  }
  // A press and a move seen in the same game frame would start the drag where the move went.
  await sleep(100);
  // Few moves: under a software renderer a large canvas draws a few frames a second and each move
  // waits for one, while the flight goes on in real time.
  for (let i = 1; i <= 4; i++) {
    if (screen.mouse) await page.mouse.move(x + dx * i / 4, y);
    else await page.touchscreen.touchMove(x + dx * i / 4, y);
    await sleep(30);
  }
  await sleep(250);
  if (screen.mouse) await page.mouse.up();
  else await page.touchscreen.touchEnd();
}

/** From a tapped gauge: steers a tenth of the play area right and waits for the reward panel. */
async function playToReward(page, screen, label, opts = {}) {
  let s = await waitFor(page, `${label}: the flyer to be steerable`, 60, status, v => v && v.flyerSteering);
  // On a loaded machine the page draws a few frames a second while each frame still advances up to a
  // third of a second of game time, so a short flight can end before the drag is done. The drag is then
  // measured on the next level's flight instead, three flights at most.
  for (let attempt = 1; opts.measure; ++attempt) {
    const play = s.play, dx = (play.x1 - play.x0) / 10, startX = s.flyerAt[0], dragStart = Date.now();
    await drag(page, screen, (play.x0 + play.x1) / 2 - dx, s.free.y, dx);
    const after = await page.evaluate(status);
    if (after.flyerSteering) {
      // Levels and the flight suit tune the gain; what the screen adds is what is compared.
      screen.steered = +((after.flyerAt[0] - startX) / after.steeringGain).toFixed(3);
      break;
    }
    const why = `${label}: the flight ended during the drag, so it measured nothing (at ` +
                `${JSON.stringify(after.flyerAt)}, arrived ${after.flyerArrived}, ` +
                `${(Date.now() - dragStart) / 1000} s after the drag began)`;
    if (attempt === 3) fail(why);
    console.log(`web test: note ${why}; measuring on the next level`);
    const reward = await waitFor(page, `${label}: the reward panel of the flight that ended`, 120, status, v => v && v.collect);
    const c = reward.collect;
    await tap(page, screen, (c.x0 + c.x1) / 2, (c.y0 + c.y1) / 2);
    await waitFor(page, `${label}: the next level after a flight too short to measure`, 30, status,
                  v => v && v.level > reward.level && v.scene >= 1 && v.gauge);
    await tapTheGauge(page, screen, label);
    s = await waitFor(page, `${label}: the flyer to be steerable`, 60, status, v => v && v.flyerSteering);
  }
  if (opts.rotate) {
    // Turned sideways and back in flight: the canvas follows at the pixel ratio and the level goes on.
    const v = screen.viewport;
    for (const [w, h] of [[v.height, v.width], [v.width, v.height]]) {
      await page.setViewport({...v, width: w, height: h});
      const before = (await page.evaluate(status)).frames;
      await waitFor(page, `${label}: a ${w * v.deviceScaleFactor}x${h * v.deviceScaleFactor} canvas still drawing after turning to ${w}x${h}`,
                    10, status, x => x && x.drawable[0] === w * v.deviceScaleFactor &&
                                     x.drawable[1] === h * v.deviceScaleFactor && x.frames > before + 2);
      await expectLayout(page, {...screen, viewport: {...v, width: w, height: h}}, `in flight at ${w}x${h}`, true);
    }
  }
  return waitFor(page, `${label}: the reward panel and its collect control`, 120, status, v => v && v.collect);
}

/** Plays the open level on `screen`: layout at the start, tap, steer, layout at the reward, collect. */
async function finishLevel(page, screen, opts) {
  let s;
  await check(`${screen.name}: gauge, characters and panels inside the screen and apart at the start`, async () => {
    s = await waitFor(page, `${screen.name}: the level with the gauge`, 60, status,
                      v => v && v.scene >= 1 && v.gauge && v.free && v.coinsShown !== null);
    if (!opts.tapped) {
      const v = screen.viewport;
      if (s.drawable[0] !== v.width * v.deviceScaleFactor || s.drawable[1] !== v.height * v.deviceScaleFactor)
        fail(`${screen.name}: the canvas has ${s.drawable.join('x')} pixels, not the viewport at the pixel ratio`);
      await expectLayout(page, screen, 'at the start', false);
    }
  });
  if (!opts.tapped)
    await check(`${screen.name}: a ${screen.mouse ? 'click' : 'tap'} stops the gauge`, async () => {
      await tapTheGauge(page, screen, screen.name);
    });
  await check(`${screen.name}: a drag steers the flyer${opts.rotate ? ', also after turning the screen' : ''}`, async () => {
    s = await playToReward(page, screen, screen.name, {measure: !screen.offline, rotate: opts.rotate});
  });
  let coinsBefore, level;
  await check(`${screen.name}: the reward panel opens inside the screen, apart from the HUD`, async () => {
    await sleep(300);
    s = await expectLayout(page, screen, 'at the reward', true);
    if (!screen.mouse && screen.viewport === phone) {
      const shot = await screenshot(page);
      checkRegion(shot, 'reward panel', s.rewardPanel, 0.3);
      checkRegion(shot, 'collect control', s.collect, 0.3);
    }
    coinsBefore = moneyValue(s.coinsShown);
    level = s.level;
  });
  await check(`${screen.name}: collecting grows the coins and moves to the next level`, async () => {
    const c = s.collect;
    await tap(page, screen, (c.x0 + c.x1) / 2, (c.y0 + c.y1) / 2);
    const next = await waitFor(page, `${screen.name}: the next level scene with more coins shown`, 30, status,
                               v => v && v.level > level && v.scene >= 1 && v.gauge && moneyValue(v.coinsShown) > coinsBefore);
    screen.coinsAfter = moneyValue(next.coinsShown);
    screen.levelAfter = next.level;
  });
}

/** A collector (`skytoss collect`) on a free loopback port with a SQLite store in `dir`: {url, store, stop}. */
async function startCollector(dir) {
  const store = 'sqlite:' + path.join(dir, 'events.db');
  const proc = spawn(native, ['collect', '--listen', '127.0.0.1:0', '--store', store], {stdio: ['ignore', 'pipe', 'pipe']});
  let out = '', err = '';
  const stop = async () => {
    if (proc.exitCode !== null || proc.signalCode !== null) return;
    const gone = new Promise(r => proc.once('exit', r));
    proc.kill('SIGTERM');
    const killer = setTimeout(() => proc.kill('SIGKILL'), 3000);
    await gone;
    clearTimeout(killer);
  };
  proc.stderr.on('data', d => { err += d; });
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`the collector did not say where it listens in 15 s: ${out} ${err}`)), 15000);
    proc.stdout.on('data', d => {
      out += d;
      const m = /Collecting on (127\.0\.0\.1:\d+)/.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve('http://' + m[1]);
      }
    });
    proc.once('exit', code => {
      clearTimeout(timer);
      reject(new Error(`the collector ended (${code}) before listening: ${err.slice(0, 400)}`));
    });
  }).catch(async e => {
    await stop();
    throw e;
  });
  return {url, store, stop};
}

/** The store's totals as `skytoss live-report --summary` prints them. */
function liveSummary(store, dir) {
  const text = execFileSync(native, ['live-report', '--store', store, '--out', path.join(dir, 'report'), '--summary',
                                     '--simulated-players', '0'], {encoding: 'utf8', timeout: 30000});
  return JSON.parse(text.split('\n').find(l => l.startsWith('{')));
}

/** The desktop program's keys and cursor in a desktop browser. */
async function desktopKeys(page, screen) {
  await check(`${screen.name}: the cursor shows, Escape pauses and a click plays on`, async () => {
    const cursor = await page.evaluate(() => getComputedStyle(document.getElementById('canvas')).cursor);
    if (cursor === 'none') fail('the cursor is hidden over the game');
    await page.keyboard.press('Escape');
    const paused = await waitFor(page, 'Escape to pause the game', 5, status, v => v && v.paused);
    const note = await page.evaluate(() => document.getElementById('note').textContent);
    if (!/Paused/.test(note)) fail(`the page says '${note}' while paused`);
    await sleep(300);
    if ((await page.evaluate(status)).frames !== paused.frames) fail('frames ran while paused by Escape');
    await page.mouse.click(10, 10);
    await waitFor(page, 'a click to play on', 5, status, v => v && !v.paused && v.frames > paused.frames + 2);
  });
}

/** A level played with the page pointed at a local collector: the events sent while it plays arrive by
    fetch; then no answer comes any more (a fetch that never returns) and the level's events can only
    leave with the beacon of the closing page. Every level_started / level_finished the page reported
    must be stored once. */
async function telemetryLeg(newTab, url) {
  if (!native || !fs.existsSync(native)) fail(`no skytoss program at '${native}' to collect the page's events`);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'skytoss-web-telemetry-'));
  const collector = await startCollector(dir);
  try {
    const screen = {...screens[0], name: 'telemetry phone'};
    const page = await newTab(screen);
    const reported = {level_started: 0, level_finished: 0};
    page.on('console', m => {
      const r = /^\[analytics\] (\{.*\})$/.exec(m.text());
      if (r) {
        const e = JSON.parse(r[1]).event;
        if (e in reported) reported[e]++;
      }
    });
    let sent;
    await check('telemetry: the page sends its events to the collector it is pointed at, acknowledged', async () => {
      await open(page, url + '?telemetry=' + encodeURIComponent(collector.url), screen.name);
      sent = await waitFor(page, 'the session start to be acknowledged by the collector', 20,
                           () => Module.skyTelemetry && {...Module.skyTelemetry, pending: Module._skyTelemetryPending()},
                           v => v && v.acknowledged >= 1 && v.pending === 0 && !v.inFlight);
      const first = liveSummary(collector.store, dir);
      if (first.installs !== 1 || !(first.events.session_start >= 1))
        fail(`the store has ${JSON.stringify(first)} after the first batch, not one install with its session start`);
      // From here on no batch is answered: what the level adds stays in the outbox for the beacon.
      await page.evaluate(() => { window.fetch = () => new Promise(() => {}); });
    });
    await finishLevel(page, screen, {});
    await check('telemetry: the level\'s events leave with the closing page\'s beacon, each stored once', async () => {
      if (!reported.level_started || !reported.level_finished)
        fail(`the page reported ${JSON.stringify(reported)} while a level was played`);
      const kept = await page.evaluate(() => Module._skyTelemetryPending());
      if (kept < 2) fail(`only ${kept} events waited in the outbox with no batch answered`);
      await page.close();
      let summary;
      const until = Date.now() + 15000;
      for (;;) {
        summary = liveSummary(collector.store, dir);
        const e = summary.events;
        if ((e.level_finished || 0) >= reported.level_finished && (e.level_started || 0) >= reported.level_started) break;
        if (Date.now() > until)
          fail(`after 15 s the store has ${JSON.stringify(summary)}; the page reported ${JSON.stringify(reported)}`);
        await sleep(250);
      }
      if (summary.events.level_started !== reported.level_started || summary.events.level_finished !== reported.level_finished)
        fail(`stored ${JSON.stringify(summary.events)}, the page reported ${JSON.stringify(reported)}`);
      if (summary.installs !== 1) fail(`${summary.installs} installs stored for one browser profile`);
      results.telemetry = {batchesBeforeTheBeacon: sent.acknowledged, waitingForTheBeacon: kept, stored: summary};
    });
  } finally {
    await collector.stop();
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

async function main() {
  if (!webDir || !fs.existsSync(path.join(webDir, 'index.html')))
    fail(`no web build at '${webDir}' (index.html missing): run scripts/web`);
  if (!fs.existsSync(chromium)) fail(`no browser at ${chromium}: run scripts/setup --web`);
  const puppeteer = require(path.resolve(puppeteerDir, 'node_modules', 'puppeteer-core'));

  await check('everything a player downloads fits in 8 MB compressed', async () => {
    let raw = 0, packed = 0;
    results.files = {};
    // The precompressed copies are for the host to send instead, not extra downloads.
    for (const f of fs.readdirSync(webDir).filter(f => !/\.(gz|br)$/.test(f))) {
      const data = fs.readFileSync(path.join(webDir, f));
      const gz = zlib.gzipSync(data, {level: 9}).length;
      results.files[f] = {bytes: data.length, gzip: gz};
      raw += data.length;
      packed += gz;
    }
    results.downloadBytes = raw;
    results.downloadGzipBytes = packed;
    if (packed > 8 * 1024 * 1024) fail(`the page's files are ${(packed / 1048576).toFixed(2)} MB compressed`);
  });

  const {server, url} = await serve(webDir);
  await check('the server sends brotli or gzip when asked, with types and cache headers', async () => {
    const get = (file, accept) => new Promise((resolve, reject) => {
      const req = require('http').get(url + file, {headers: accept ? {'Accept-Encoding': accept} : {}}, res => {
        const parts = [];
        res.on('data', d => parts.push(d));
        res.on('end', () => resolve({headers: res.headers, body: Buffer.concat(parts)}));
      });
      req.on('error', reject);
      req.setTimeout(10000, () => req.destroy(new Error(`no answer for ${file} in 10 s`)));
    });
    const original = fs.readFileSync(path.join(webDir, 'skytoss.wasm'));
    for (const [accept, encoding, unpack] of [['gzip, deflate, br', 'br', zlib.brotliDecompressSync],
                                              ['gzip', 'gzip', zlib.gunzipSync], ['', undefined, b => b]]) {
      const r = await get('skytoss.wasm', accept);
      if (r.headers['content-encoding'] !== encoding)
        fail(`asked for '${accept}', sent '${r.headers['content-encoding']}' instead of '${encoding}'`);
      if (r.headers['content-type'] !== 'application/wasm') fail(`the wasm is sent as ${r.headers['content-type']}`);
      if (!/no-cache/.test(r.headers['cache-control'] || '')) fail(`cache header '${r.headers['cache-control']}'`);
      if (!unpack(r.body).equals(original)) fail(`the ${encoding || 'plain'} wasm is not the build's`);
      if (encoding === 'br') results.wasmBrotliBytes = r.body.length;
    }
    const page = await get('index.html', 'gzip');
    if (!/^text\/html/.test(page.headers['content-type'])) fail(`the page is sent as ${page.headers['content-type']}`);
  });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'skytoss-chromium-'));
  const args = ['--headless=new', '--enable-unsafe-swiftshader', '--autoplay-policy=user-gesture-required',
                '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
                '--disable-default-apps', '--mute-audio'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  let browser;
  try {
    browser = await puppeteer.launch({executablePath: chromium, headless: true, userDataDir: profile, args,
                                      timeout: 30000, protocolTimeout: 60000});
  } catch (e) {
    fail(`Chromium at ${chromium} does not start: ${e.message.split('\n')[0]}`);
  }
  const consoleErrors = [];
  const watch = (page, label) => {
    page.on('console', m => {
      if (m.type() === 'error') consoleErrors.push(`${label}: ${m.text()}`);
      if (process.env.SKYTOSS_WEB_VERBOSE) console.log(`  [${label} console.${m.type()}] ${m.text()}`);
    });
    page.on('pageerror', e => consoleErrors.push(`${label}: uncaught ${e.message}`));
    page.on('requestfailed', r => consoleErrors.push(`${label}: request failed ${r.url()}`));
  };
  try {
    const newTab = async screen => {
      const tab = await browser.newPage();
      await tab.emulate({viewport: screen.viewport, userAgent: await browser.userAgent()});
      watch(tab, screen.name);
      return tab;
    };
    let page = await browser.newPage();
    await page.emulate({viewport: phone, userAgent: await browser.userAgent()});
    watch(page, 'first visit');

    let s;
    await check('the page shows its first frame and the level', async () => {
      const {first, level} = await open(page, url, 'first visit');
      results.firstFrameMs = Math.round(first);
      s = level;
      if (s.drawable[0] !== phone.width * 3 || s.drawable[1] !== phone.height * 3)
        fail(`the canvas has ${s.drawable.join('x')} pixels, not the viewport at the pixel ratio ` +
             `(${phone.width * 3}x${phone.height * 3})`);
      if (!s.storePersistent) fail('the settings store is not on the persisted folder');
    });

    await check('the gauge, both characters and the shop are drawn where they stand', async () => {
      await sleep(500);
      s = await page.evaluate(status);
      const shot = await screenshot(page);
      checkRegion(shot, 'gauge', s.gauge, 0.3);
      checkRegion(shot, 'strong character', s.strong, 0.08);
      checkRegion(shot, 'flyer', s.flyer, 0.08);
      if (s.shopPanel) checkRegion(shot, 'shop panel', s.shopPanel, 0.3);
    });

    await check('frames keep running (their rate and cost are measured)', async () => {
      await page.evaluate(() => Module._skyResetFrameCosts());
      const before = await page.evaluate(status), t0 = Date.now();
      await sleep(3000);
      const after = await page.evaluate(status), seconds = (Date.now() - t0) / 1000;
      results.framesPerSecond = +((after.frames - before.frames) / seconds).toFixed(1);
      results.drawnFramesPerSecond = +((after.animationFrames - before.animationFrames) / seconds).toFixed(1);
      results.frameCostMs = after.frameCostMs;
      if (after.frames <= before.frames) fail('no frames ran in 3 s');
    });

    await check('sound waits for the first touch', async () => {
      // Headless browsers may let sound start on its own; suspended here, it is as a phone's browser has it.
      results.soundBeforeTouch = await page.evaluate(() => (Module.skyAudioContexts || []).map(c => c.state));
      if (!results.soundBeforeTouch.length) fail('the game made no audio context');
      await page.evaluate(() => Promise.all(Module.skyAudioContexts.map(c => c.suspend())));
      await waitFor(page, 'sound to be suspended', 5, () => Module.skyAudioContexts.every(c => c.state === 'suspended'));
    });

    await check('phone portrait: gauge, characters and panels inside the screen and apart at the start', async () => {
      await expectLayout(page, screens[0], 'at the start', false);
    });

    await check('a tap stops the gauge and turns sound on', async () => {
      s = await page.evaluate(status);
      if (!s.free) fail('the page reports no free point of the 3D view to tap');
      await tapTheGauge(page, screens[0], 'phone portrait');
      await waitFor(page, 'the first touch to turn sound on', 10,
                    () => Module.skyAudioContexts.every(c => c.state === 'running'));
    });
    await finishLevel(page, screens[0], {tapped: true, rotate: true});
    const coinsAfter = screens[0].coinsAfter, levelAfter = screens[0].levelAfter;

    const savesCopied = () => waitFor(page, 'the saves to be copied to the browser storage', 15,
      () => Module.skySaves, v => v && v.copies > 0 && !v.running && !v.pending && v.failures === 0);

    await check('the coins and level survive a reload', async () => {
      await savesCopied();
      await page.reload({waitUntil: 'load', timeout: 30000});
      await waitFor(page, 'the first frame after the reload', 30, () => window.Module && Module.skyFirstFrameMs);
      const again = await waitFor(page, 'the level scene after the reload', 60, status,
                                  v => v && v.scene >= 1 && v.gauge && v.coinsShown !== null);
      if (again.level !== levelAfter) fail(`level ${again.level} after the reload, ${levelAfter} before`);
      if (!(moneyValue(again.coinsShown) >= coinsAfter))
        fail(`coins shown '${again.coinsShown}' after the reload, ${coinsAfter} before`);
    });

    await check('the game pauses while the page is hidden and resumes when shown', async () => {
      const setVisibility = v => page.evaluate(state => {
        Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => state});
        Object.defineProperty(document, 'hidden', {configurable: true, get: () => state !== 'visible'});
        document.dispatchEvent(new Event('visibilitychange'));
      }, v);
      await setVisibility('hidden');
      const hidden = await waitFor(page, 'the game to pause', 5, status, v => v && v.paused);
      await sleep(500);
      const still = await page.evaluate(status);
      if (still.frames !== hidden.frames) fail(`${still.frames - hidden.frames} frames ran while hidden`);
      await setVisibility('visible');
      await waitFor(page, 'frames to run again', 5, status, v => v && !v.paused && v.frames > still.frames + 2);
    });
    await check('the coins and level survive a closed tab', async () => {
      await savesCopied();
      await page.close();
      page = await newTab(screens[0]);
      const {level} = await open(page, url, 'new tab');
      if (level.level !== levelAfter) fail(`level ${level.level} in a new tab, ${levelAfter} before`);
      if (!(moneyValue(level.coinsShown) >= coinsAfter))
        fail(`coins shown '${level.coinsShown}' in a new tab, ${coinsAfter} before`);
    });
    await page.close();

    // The other screens, each in a tab of its own on the same saves.
    for (const screen of screens.slice(1)) {
      page = await newTab(screen);
      await check(`${screen.name}: the level opens`, async () => { await open(page, url, screen.name); });
      await finishLevel(page, screen, {});
      if (screen.mouse) await desktopKeys(page, screen);
      await page.close();
    }

    await check('on a phone with a notch the game stays inside the safe area', async () => {
      const inset = {top: 47, bottom: 34, left: 0, right: 0};
      page = await newTab(screens[0]);
      const cdp = await page.createCDPSession();
      await cdp.send('Emulation.setSafeAreaInsetsOverride', {insets: inset});
      const {level} = await open(page, url, 'notched phone');
      const safe = {width: phone.width - inset.left - inset.right, height: phone.height - inset.top - inset.bottom};
      const box = await page.evaluate(() => {
        const r = document.getElementById('canvas').getBoundingClientRect();
        return {x: r.x, y: r.y, width: r.width, height: r.height};
      });
      results.notchedCanvas = box;
      if (box.x !== inset.left || box.y !== inset.top || box.width !== safe.width || box.height !== safe.height)
        fail(`the canvas stands at ${JSON.stringify(box)}, not in the safe area below a ${inset.top} px notch ` +
             `and above a ${inset.bottom} px home bar`);
      if (level.drawable[0] !== safe.width * 3 || level.drawable[1] !== safe.height * 3)
        fail(`the canvas has ${level.drawable.join('x')} pixels, not the safe area at the pixel ratio`);
      await expectLayout(page, {...screens[0], name: 'notched phone', viewport: {...phone, ...safe}}, 'at the start', false);
      await page.close();
    });

    await check('the same drag moves the flyer the same share of the play area on every screen', async () => {
      const moved = screens.map(sc => sc.steered);
      results.steered = Object.fromEntries(screens.map(sc => [sc.name, sc.steered]));
      const least = Math.min(...moved), most = Math.max(...moved);
      // Per unit of steering gain: 54 reference pixels x 0.02 s = 1.08 on every screen.
      if (!(least > 0.5)) fail(`a drag of a tenth of the play area moved the flyer only ${least} units per gain: ` + JSON.stringify(results.steered));
      if (most > least * 1.1)
        fail(`a tenth of the play area steers ${least.toFixed(3)} to ${most.toFixed(3)} units per gain: ` + JSON.stringify(results.steered));
    });

    await check('the build is kept for offline play and plays with the network off', async () => {
      page = await newTab(screens[0]);
      await open(page, url, 'before going offline');
      const kept = await waitFor(page, 'the service worker to keep the build', 30, async () => {
        const reg = await navigator.serviceWorker.getRegistration();
        if (!reg || !reg.active) return null;
        const names = await caches.keys();
        const own = names.filter(n => n.startsWith('skytoss-build-'));
        if (own.length !== 1) return null;
        const cache = await caches.open(own[0]);
        return {cache: own[0], files: (await cache.keys()).length, controlled: !!navigator.serviceWorker.controller};
      }, v => v && v.files >= 7);
      results.offlineCache = kept;
      await page.setOfflineMode(true);
      await page.reload({waitUntil: 'load', timeout: 30000});
      await waitFor(page, 'the first frame with the network off', 30, () => window.Module && Module.skyFirstFrameMs);
      await waitFor(page, 'a level with the network off', 60, status, v => v && v.scene >= 1 && v.gauge && v.coinsShown !== null);
    });
    await finishLevel(page, {...screens[0], name: 'offline phone'}, {});

    await check('a tab killed right after a collect keeps the coins', async () => {
      s = await waitFor(page, 'the level to open', 60, status, v => v && v.scene >= 1 && v.gauge && v.free);
      await tapTheGauge(page, screens[0], 'kill test');
      await playToReward(page, screens[0], 'kill test');
      s = await page.evaluate(status);
      const before = s.coinsStored;
      const c = s.collect;
      await page.touchscreen.tap((c.x0 + c.x1) / 2, (c.y0 + c.y1) / 2);
      const after = await waitFor(page, 'the collect to be stored', 10, status, v => v && v.coinsStored > before);
      const atKill = await page.evaluate(() => ({journalled: Module.skyJournal.size(), copying: Module.skySaves.running,
                                                 copyPending: Module.skySaves.pending}));
      // Killed, not closed: no unload handler runs and no copy in flight finishes.
      const cdp = await page.createCDPSession();
      await cdp.send('Page.crash').catch(() => {});
      await sleep(300);
      // A crashed page may never answer its close (the protocol's own time limit is a minute).
      await Promise.race([page.close().catch(() => {}), sleep(2000)]);
      page = await newTab(screens[0]);
      const {level} = await open(page, url, 'tab after the kill');
      results.killedTab = {...atKill, storedBefore: before, storedAfter: after.coinsStored,
                           storedInNewTab: level.coinsStored};
      if (level.coinsStored < after.coinsStored)
        fail(`${level.coinsStored} coins stored in a new tab, ${after.coinsStored} acknowledged before the kill`);
    });

    await telemetryLeg(newTab, url);

    await check('the browser console shows no error', async () => {
      if (consoleErrors.length) fail(consoleErrors.slice(0, 10).join(' | '));
    });
  } finally {
    await browser.close().catch(() => {});
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

main().then(() => 0, e => {
  if (!failures) console.log(`web test: FAIL ${e.message}`);
  return 1;
}).then(code => {
  clearTimeout(overall);
  console.log('web test: measured ' + JSON.stringify(results));
  console.log(`web: ${passes} passed, ${failures + (code && !failures ? 1 : 0)} failed`);
  process.exit(code);
});
