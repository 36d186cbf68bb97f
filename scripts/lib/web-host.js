// The web build as a host serves it. `pack DIR WORKER`: writes the service worker WORKER into DIR, stamped
// with the build's version,
// and gzip and brotli copies beside the files (for static hosts that serve them as they are).
// `serve DIR [PORT]`: serves DIR on 127.0.0.1 (PORT 0: a free one), compressed when the browser asks,
// with the right types and cache headers; prints the address once it answers.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
};
// What the page downloads, in the order the service worker caches it.
const buildFiles = ['index.html', 'skytoss.js', 'skytoss.wasm', 'skytoss.data', 'manifest.webmanifest',
                    'icon-192.png', 'icon-512.png'];
const compressible = new Set(['.html', '.js', '.wasm', '.data', '.webmanifest', '.json']);

/** The build's version: a digest of every file it serves, so any change makes a new one. */
function buildVersion(dir) {
  const h = crypto.createHash('sha256');
  for (const f of buildFiles) h.update(f).update(fs.readFileSync(path.join(dir, f)));
  return h.digest('hex').slice(0, 16);
}

function pack(dir, workerSource) {
  const version = buildVersion(dir);
  const worker = fs.readFileSync(workerSource, 'utf8')
                     .replace('@BUILD_VERSION@', version)
                     .replace('@BUILD_FILES@', JSON.stringify(buildFiles));
  fs.writeFileSync(path.join(dir, 'sw.js'), worker);
  let raw = 0, gz = 0, br = 0;
  for (const f of [...buildFiles, 'sw.js']) {
    if (!compressible.has(path.extname(f))) continue;
    const data = fs.readFileSync(path.join(dir, f));
    const g = zlib.gzipSync(data, {level: 9});
    const b = zlib.brotliCompressSync(data, {params: {[zlib.constants.BROTLI_PARAM_QUALITY]: 11,
                                                     [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length}});
    fs.writeFileSync(path.join(dir, f + '.gz'), g);
    fs.writeFileSync(path.join(dir, f + '.br'), b);
    raw += data.length, gz += g.length, br += b.length;
  }
  const mb = n => (n / 1048576).toFixed(2) + ' MB';
  console.log(`web: build ${version}: ${mb(raw)}, ${mb(gz)} as gzip, ${mb(br)} as brotli`);
}

/** The encoding to send for an Accept-Encoding header, among those a copy exists for. */
function encodingFor(accept, file) {
  const asked = (accept || '').split(',').map(s => s.trim().split(';'))
                    .filter(([, q]) => !q || parseFloat(q.split('=')[1]) > 0).map(([e]) => e.toLowerCase());
  if (asked.includes('br') && fs.existsSync(file + '.br')) return 'br';
  if (asked.includes('gzip') && fs.existsSync(file + '.gz')) return 'gzip';
  return null;
}

/** Serves `root` on 127.0.0.1:`port`; resolves to {server, url}. */
function serve(root, port = 0) {
  root = path.resolve(root);
  const server = http.createServer((req, res) => {
    let rel;
    try {
      rel = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    } catch (e) {
      res.writeHead(400).end();
      return;
    }
    const file = path.resolve(root, rel);
    if (!file.startsWith(root + path.sep) || (req.method !== 'GET' && req.method !== 'HEAD')) {
      res.writeHead(req.method === 'GET' || req.method === 'HEAD' ? 403 : 405).end();
      return;
    }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404, {'Content-Type': 'text/plain'}).end('not found');
        return;
      }
      const encoding = compressible.has(path.extname(file)) ? encodingFor(req.headers['accept-encoding'], file) : null;
      const sent = encoding ? file + (encoding === 'br' ? '.br' : '.gz') : file;
      const body = fs.readFileSync(sent);
      const headers = {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        // The names carry no version: every start asks whether a file changed; the service worker
        // keeps the build for offline starts.
        'Cache-Control': 'no-cache',
        'ETag': '"' + crypto.createHash('sha1').update(body).digest('hex') + '"',
        'Vary': 'Accept-Encoding',
        'X-Content-Type-Options': 'nosniff',
        'Content-Length': body.length,
      };
      if (encoding) headers['Content-Encoding'] = encoding;
      if (req.headers['if-none-match'] === headers.ETag) {
        res.writeHead(304, {ETag: headers.ETag, 'Cache-Control': headers['Cache-Control'], Vary: 'Accept-Encoding'}).end();
        return;
      }
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve({server, url: `http://127.0.0.1:${server.address().port}/`}));
  });
}

module.exports = {serve, pack, buildFiles};

if (require.main === module) {
  const [command, dir, port] = process.argv.slice(2);
  if (command === 'pack' && dir && port) {
    pack(dir, port);
  } else if (command === 'serve' && dir) {
    serve(dir, port === undefined ? 8080 : Number(port)).then(({url}) => {
      console.log(`web: serving ${dir} at ${url} (Ctrl-C stops)`);
    }, e => {
      console.error(`web: cannot serve on 127.0.0.1:${port}: ${e.message}`);
      process.exit(1);
    });
  } else {
    console.error('usage: web-host.js pack DIR WORKER | serve DIR [PORT]');
    process.exit(2);
  }
}
