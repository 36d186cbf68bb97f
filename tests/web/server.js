// The test serves build/web with the same host code as `scripts/web --serve` (scripts/lib/web-host.js).
'use strict';
module.exports = require('../../scripts/lib/web-host.js');
