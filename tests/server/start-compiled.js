// Starts a server from a configuration compiled by compile-config.js:
// `node start-compiled.js COMPILED_DIR [the server's own options: -p, -b, -f, -l ...]`.
// The options are read by the server's own command-line resolver, as its
// bin/server.js reads them.
'use strict';
const path = require('path');

(async () => {
  const [dir] = process.argv.splice(2, 1);
  const cli = require(path.resolve(dir, 'cli.js'));
  const shorthand = await cli.cliExtractor.handleSafe(process.argv);
  const variables = await cli.shorthandResolver.handleSafe(shorthand);
  const app = require(path.resolve(dir, 'app.js'))(variables);
  await app.start();
})().catch((error) => {
  process.stderr.write(`Could not start the server: ${error.stack}\n`);
  process.exit(1);
});
