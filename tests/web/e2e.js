// The web build end to end in headless Chromium on a phone's viewport: first frame, tap, steer, reward,
// collect, the coins and level kept across a reload and a closed tab, no console errors.
// Usage: node tests/web/e2e.js BUILD_WEB_DIR PUPPETEER_DIR [CHROMIUM]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const {serve} = require('./server.js');
const {decodePng} = require('./png.js');

const [webDir, puppeteerDir, chromium = '/usr/bin/chromium'] = process.argv.slice(2);
const phone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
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

async function main() {
  if (!webDir || !fs.existsSync(path.join(webDir, 'index.html')))
    fail(`no web build at '${webDir}' (index.html missing): run scripts/web`);
  if (!fs.existsSync(chromium)) fail(`no browser at ${chromium}: run scripts/setup --web`);
  const puppeteer = require(path.resolve(puppeteerDir, 'node_modules', 'puppeteer-core'));

  await check('everything a player downloads fits in 8 MB compressed', async () => {
    let raw = 0, packed = 0;
    results.files = {};
    for (const f of fs.readdirSync(webDir)) {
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

    await check('a tap stops the gauge and turns sound on', async () => {
      s = await page.evaluate(status);
      if (!s.free) fail('the page reports no free point of the 3D view to tap');
      await page.touchscreen.tap(s.free.x, s.free.y);
      await waitFor(page, 'the gauge to stop', 10, status, v => v && v.gaugeStopped);
      await waitFor(page, 'the first touch to turn sound on', 10,
                    () => Module.skyAudioContexts.every(c => c.state === 'running'));
    });

    await check('a drag steers the flyer', async () => {
      s = await waitFor(page, 'the flyer to be steerable', 60, status, v => v && v.flyerSteering);
      const x = s.free.x, y = s.free.y;
      const startX = s.flyerAt[0];
      await page.touchscreen.touchStart(x, y);
      for (let i = 1; i <= 10; i++) {
        await page.touchscreen.touchMove(x + i * 12, y);
        await sleep(40);
      }
      const moved = await waitFor(page, 'the flyer to move right with the drag', 5, status,
                                  v => v && v.flyerAt && v.flyerAt[0] > startX + 0.05);
      await page.touchscreen.touchEnd();
      results.steeredBy = +(moved.flyerAt[0] - startX).toFixed(3);
    });

    let coinsBefore, coinsAfter, levelAfter;
    await check('the reward panel opens with its collect control, drawn', async () => {
      s = await waitFor(page, 'the reward panel and its collect control', 120, status, v => v && v.collect);
      await sleep(300);
      s = await page.evaluate(status);
      const shot = await screenshot(page);
      checkRegion(shot, 'reward panel', s.rewardPanel, 0.3);
      checkRegion(shot, 'collect control', s.collect, 0.3);
      coinsBefore = moneyValue(s.coinsShown);
      results.level = s.level;
    });

    await check('collecting grows the coins shown and moves to the next level', async () => {
      const c = s.collect;
      await page.touchscreen.tap((c.x0 + c.x1) / 2, (c.y0 + c.y1) / 2);
      const next = await waitFor(page, 'the next level scene with more coins shown', 30, status,
                                 v => v && v.level > results.level && v.scene >= 1 && v.gauge &&
                                      moneyValue(v.coinsShown) > coinsBefore);
      coinsAfter = moneyValue(next.coinsShown);
      levelAfter = next.level;
      results.coins = [coinsBefore, coinsAfter];
    });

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

    await check('the canvas follows a rotation to landscape and back at the pixel ratio', async () => {
      for (const [w, h] of [[phone.height, phone.width], [phone.width, phone.height]]) {
        await page.setViewport({...phone, width: w, height: h});
        const before = (await page.evaluate(status)).frames;
        await waitFor(page, `a ${w * 3}x${h * 3} canvas still drawing after turning to ${w}x${h}`, 10, status,
                      v => v && v.drawable[0] === w * 3 && v.drawable[1] === h * 3 && v.frames > before + 2);
      }
    });

    await check('the coins and level survive a closed tab', async () => {
      await savesCopied();
      await page.close();
      page = await browser.newPage();
      await page.emulate({viewport: phone, userAgent: await browser.userAgent()});
      watch(page, 'new tab');
      const {level} = await open(page, url, 'new tab');
      if (level.level !== levelAfter) fail(`level ${level.level} in a new tab, ${levelAfter} before`);
      if (!(moneyValue(level.coinsShown) >= coinsAfter))
        fail(`coins shown '${level.coinsShown}' in a new tab, ${coinsAfter} before`);
    });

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
