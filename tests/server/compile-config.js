// Compiles a server configuration ahead of time: `node compile-config.js CONFIG OUT_DIR`
// writes OUT_DIR/app.js (a function of the server's variables that builds the
// server) and OUT_DIR/cli.js (the resolver that turns the command line into
// those variables), both plain JavaScript that only constructs the server's
// own classes. start-compiled.js starts a server from them in a few seconds,
// where reading the configuration's component descriptions anew takes some
// twenty seconds of processor time at every start. The components are read
// as the server's own start reads them (no type checks, no context checks).
'use strict';
const fs = require('fs');
const path = require('path');
const { ComponentsManager } = require('componentsjs');
const { ConstructionStrategyCommonJsString } =
  require('componentsjs/lib/construction/strategy/ConstructionStrategyCommonJsString');

const serverPackage = path.dirname(require.resolve('@solid/community-server/package.json'));

async function compile(config, iri, asFunction) {
  const constructionStrategy = new ConstructionStrategyCommonJsString({ asFunction, req: require });
  const manager = await ComponentsManager.build({
    mainModulePath: serverPackage,
    constructionStrategy,
    configLoader: async (registry) => registry.register(config),
    skipContextValidation: true,
    typeChecking: false,
    logLevel: 'warn',
    dumpErrorState: false,
  });
  const name = await manager.instantiate(iri);
  // The module names the server's classes relative to the server's package.
  return constructionStrategy.serializeDocument(name)
    .replaceAll("require('./dist/index.js')", "require('@solid/community-server/dist/index.js')") + '\n';
}

(async () => {
  const [config, out] = process.argv.slice(2);
  if (!config || !out) {
    throw new Error('usage: node compile-config.js CONFIG OUT_DIR');
  }
  const configFile = path.resolve(config.replace(/^@css:/, serverPackage + '/'));
  const app = await compile(configFile, 'urn:solid-server:default:App', true);
  const cli = await compile(configFile, 'urn:solid-server-app-setup:default:CliResolver', false);
  fs.mkdirSync(out, { recursive: true });
  fs.writeFileSync(path.join(out, 'app.js'), app);
  fs.writeFileSync(path.join(out, 'cli.js'), cli);
})().catch((error) => {
  process.stderr.write(`${error.stack}\n`);
  process.exit(1);
});
