// How fast the served web build starts and runs in the installed Chromium, on a phone (390 x 844 at
// ratio 3): the first frame and the start's long tasks at 1x, 4x and 6x CPU slow-down, the game's frame
// cost at each, the frame the first reward panel opens in, and the page's load score.
// Usage: node tools/web-perf/perf.js BUILD_WEB_DIR NPM_DIR CHROMIUM [--no-score] [--profile FILE]
//   --profile FILE: also writes the 4x start's CPU profile (FILE) and trace (FILE without .cpuprofile, plus
//   .trace.json) and reports the start's heaviest functions (names need a build linked with --profiling-funcs).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {execFile} = require('child_process');
const {serve} = require('../../scripts/lib/web-host.js');

const positional = [];
let noScore = false, profileOut = null;
for (let i = 2; i < process.argv.length; i++) {
  const a = process.argv[i];
  if (a === '--no-score') noScore = true;
  else if (a === '--profile') profileOut = process.argv[++i];
  else positional.push(a);
}
const [webDir, npmDir, chromium = '/usr/bin/chromium'] = positional;
const phone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const status = () => (window.Module && Module._skyStatus && Module.status) ? Module.status() : null;
const sleep = ms => new Promise(r => setTimeout(r, ms));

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
    if (Date.now() > until) throw new Error(`timed out after ${seconds} s waiting for ${what}; last seen: ${JSON.stringify(last)?.slice(0, 300)}`);
    await sleep(50);
  }
}

/** The renderer main thread's tasks from a trace, as [start ms from navigation, duration ms, thread CPU ms]. */
function mainThreadTasks(events) {
  const names = events.filter(e => e.name === 'thread_name' && e.args && e.args.name === 'CrRendererMain');
  const nav = events.find(e => e.name === 'navigationStart' || e.name === 'NavigationTiming') ||
              events.find(e => e.name === 'TracingStartedInBrowser');
  const origin = nav ? nav.ts : 0;
  // The page's renderer is the one that ran the frame callbacks.
  const counts = new Map();
  for (const e of events)
    if (e.name === 'FireAnimationFrame' || e.name === 'FunctionCall') counts.set(`${e.pid}:${e.tid}`, (counts.get(`${e.pid}:${e.tid}`) || 0) + 1);
  let main = null, most = -1;
  for (const n of names) {
    const c = counts.get(`${n.pid}:${n.tid}`) || 0;
    if (c > most) most = c, main = `${n.pid}:${n.tid}`;
  }
  return events.filter(e => e.ph === 'X' && e.name === 'RunTask' &&
                            `${e.pid}:${e.tid}` === main && e.dur)
               .map(e => [(e.ts - origin) / 1000, e.dur / 1000, (e.tdur || 0) / 1000]);
}

/** Opens the page in a fresh profile at `rate`x CPU slow-down; measures its start and frames. */
async function measureStart(browser, url, rate, profile) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.emulate({viewport: phone, userAgent: await browser.userAgent()});
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setCPUThrottlingRate', {rate});
  if (profile) {
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', {interval: 200});
    await cdp.send('Profiler.start');
  }
  await page.tracing.start({categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'toplevel', 'blink.user_timing']});
  const t0 = Date.now();
  await page.goto(url, {waitUntil: 'load', timeout: 60000});
  const first = await waitFor(page, 'the first frame', 60 * rate, () => window.Module && Module.skyFirstFrameMs);
  const level = await waitFor(page, 'a level with the gauge', 60 * rate, status, s => s && s.scene >= 1 && s.gauge);
  const levelMs = await page.evaluate(() => performance.now());
  await sleep(1000);
  // Frame cost with the level idle at the gauge.
  await page.evaluate(() => Module._skyResetFrameCosts());
  const before = await page.evaluate(status);
  const idleFrom = before ? await page.evaluate(() => performance.now()) : 0;
  await sleep(3000);
  const after = await page.evaluate(status);
  const trace = JSON.parse(Buffer.from(await page.tracing.stop()).toString('utf8'));
  let heaviest = null;
  if (profile) {
    fs.writeFileSync(profile.replace(/\.cpuprofile$/, '') + '.trace.json', JSON.stringify(trace));
    const {profile: p} = await cdp.send('Profiler.stop');
    fs.writeFileSync(profile, JSON.stringify(p));
    heaviest = heaviestFunctions(p, 25);
  }
  const all = mainThreadTasks(trace.traceEvents || trace);
  const tasks = all.filter(([at]) => at >= 0 && at <= levelMs + 500);
  const idle = all.filter(([at]) => at >= idleFrom);
  const long = tasks.filter(([, d]) => d > 50).map(([at, d]) => [Math.round(at), Math.round(d)]);
  // On a shared machine wall time includes waiting for a core; the thread's own CPU time does not (nor
  // the slow-down, which pauses the thread).
  const cpu = tasks.map(([, , c]) => c).filter(c => c > 0);
  const out = {
    rate, firstFrameMs: Math.round(first), levelReadyMs: Math.round(levelMs), wallMs: Date.now() - t0,
    longTasks: long, blockingMs: Math.round(long.reduce((a, [, d]) => a + d - 50, 0)),
    longestTaskMs: Math.round(Math.max(0, ...tasks.map(([, d]) => d))),
    startCpuMs: Math.round(cpu.reduce((a, c) => a + c, 0)), longestTaskCpuMs: Math.round(Math.max(0, ...cpu)),
    tasksOver12CpuMs: cpu.filter(c => c > 12.5).map(Math.round),
    frameCostMs: {average: +after.frameCostMs.average.toFixed(2), worst: +after.frameCostMs.worst.toFixed(2)},
    framesPerSecond: +((after.frames - before.frames) / 3).toFixed(1),
    idleLongTasks: idle.filter(([, d]) => d > 50).map(([, d]) => Math.round(d)),
    idleLongestTaskCpuMs: Math.round(Math.max(0, ...idle.map(([, , c]) => c))),
  };
  return {out, page, context, heaviest, level};
}

/** The functions with the most self time in a CPU profile. */
function heaviestFunctions(p, n) {
  const self = new Map(), byId = new Map(p.nodes.map(x => [x.id, x]));
  for (let i = 0; i < p.samples.length; i++) {
    const node = byId.get(p.samples[i]);
    const f = node.callFrame;
    const key = `${f.functionName || '(anonymous)'} ${path.basename(f.url || '')}`;
    self.set(key, (self.get(key) || 0) + (p.timeDeltas[i] || 0) / 1000);
  }
  return [...self.entries()].sort((a, b) => b[1] - a[1]).slice(0, n).map(([k, v]) => `${v.toFixed(1)} ms ${k}`);
}

/** Plays the open level to its reward panel; the worst frame around the panel's opening. */
async function rewardFrame(page) {
  const s = await waitFor(page, 'the needle near the green', 60, status, v => v && v.free && v.gaugePower >= 80);
  await page.touchscreen.tap(s.free.x, s.free.y);
  await waitFor(page, 'the flight', 60, status, v => v && v.flyerSteering);
  // Frame costs are read back in short windows so the panel's opening frame stands alone.
  let worstBefore = 0;
  for (const until = Date.now() + 240000; Date.now() < until;) {
    const v = await page.evaluate(() => {
      const s = Module.status();
      Module._skyResetFrameCosts();
      return {collect: !!s.collect, worst: s.frameCostMs.worst};
    });
    if (v.collect) {
      await sleep(300);
      const after = await page.evaluate(status);
      return {panelFrameMs: +Math.max(v.worst, after.frameCostMs.worst).toFixed(1), worstInFlightMs: +worstBefore.toFixed(1)};
    }
    worstBefore = Math.max(worstBefore, v.worst);
    await sleep(30);
  }
  throw new Error('no reward panel within 4 minutes');
}

async function main() {
  const puppeteer = require(path.resolve(npmDir, 'node_modules', 'puppeteer-core'));
  const {server, url} = await serve(webDir);
  const profileDir = fs.mkdtempSync(path.join(os.tmpdir(), 'skytoss-perf-'));
  const args = ['--headless=new', '--enable-unsafe-swiftshader', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--no-first-run', '--mute-audio'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: chromium, headless: true, userDataDir: profileDir, args,
                                          timeout: 30000, protocolTimeout: 300000});
  const report = {load: fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' '), sizes: {}, starts: []};
  for (const f of ['skytoss.js', 'skytoss.wasm', 'skytoss.data']) {
    const st = p => fs.existsSync(p) ? fs.statSync(p).size : null;
    report.sizes[f] = {bytes: st(path.join(webDir, f)), brotli: st(path.join(webDir, f + '.br'))};
  }
  try {
    for (const rate of [1, 4, 6]) {
      const {out, page, context, heaviest} = await measureStart(browser, url, rate, rate === 4 ? profileOut : null);
      if (heaviest) out.heaviest = heaviest;
      if (rate === 4) {
        // With --profile, the flight up to the panel's first frames is profiled too (FILE.reward.cpuprofile).
        const cdp = profileOut ? await page.createCDPSession() : null;
        if (cdp) {
          await cdp.send('Profiler.enable');
          await cdp.send('Profiler.setSamplingInterval', {interval: 200});
          await cdp.send('Profiler.start');
        }
        Object.assign(out, await rewardFrame(page));
        if (cdp) {
          const {profile: p} = await cdp.send('Profiler.stop');
          fs.writeFileSync(profileOut.replace(/\.cpuprofile$/, '') + '.reward.cpuprofile', JSON.stringify(p));
        }
      }
      report.starts.push(out);
      console.error(`perf: ${rate}x: ${JSON.stringify(out)}`);
      await context.close();
    }
  } finally {
    await browser.close().catch(() => {});
    fs.rmSync(profileDir, {recursive: true, force: true});
  }
  if (!noScore) report.score = await lighthouse(url);
  server.close();
  console.log(JSON.stringify(report));
}

/** The page's load score (mobile, simulated slow network and 4x CPU) from the command-line tool. */
async function lighthouse(url) {
  const out = path.join(os.tmpdir(), `skytoss-score-${process.pid}.json`);
  const tool = path.resolve(npmDir, 'node_modules', '.bin', 'lighthouse');
  const flags = '--headless=new --enable-unsafe-swiftshader' + (process.getuid && process.getuid() === 0 ? ' --no-sandbox' : '');
  // Run beside this process's server, which must keep answering meanwhile.
  await new Promise((resolve, reject) => {
    execFile(tool, [url, '--only-categories=performance', `--chrome-flags=${flags}`, '--output=json',
                    `--output-path=${out}`, '--quiet'], {env: {...process.env, CHROME_PATH: chromium}, timeout: 240000},
             (e, stdout, stderr) => e ? reject(new Error(`the scorer failed: ${e.message} ${stderr.slice(-400)}`)) : resolve());
  });
  const r = JSON.parse(fs.readFileSync(out, 'utf8'));
  fs.rmSync(out, {force: true});
  const a = k => r.audits[k] && r.audits[k].numericValue;
  return {
    performance: Math.round(r.categories.performance.score * 100),
    firstContentfulPaintMs: Math.round(a('first-contentful-paint')), largestContentfulPaintMs: Math.round(a('largest-contentful-paint')),
    speedIndexMs: Math.round(a('speed-index')), totalBlockingTimeMs: Math.round(a('total-blocking-time')),
    interactiveMs: Math.round(a('interactive')), layoutShift: a('cumulative-layout-shift'),
    longTasks: ((r.audits['long-tasks'] || {}).details || {items: []}).items.map(i => [path.basename(i.url), Math.round(i.startTime), Math.round(i.duration)]),
  };
}

const overall = setTimeout(() => { console.error('perf: took longer than 15 minutes'); process.exit(1); }, 15 * 60 * 1000);
main().then(() => { clearTimeout(overall); process.exit(0); }, e => { console.error('perf: ' + e.message); process.exit(1); });
