// Test harness for the start page: serves ui/ as the program does (with its content security
// policy), plays the Quenlodar server's "/health", and drives Debian's Chromium.
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const UI_DIR = fileURLToPath(new URL('../../ui/', import.meta.url));

export const START_SCRIPT_HASH = `'sha256-${createHash('sha256')
  .update(readFileSync(join(UI_DIR, 'start.js')))
  .digest('base64')}'`;

export const PAGE_POLICY =
  `default-src 'self'; img-src 'self' data:; style-src 'self'; script-src 'self' ${START_SCRIPT_HASH}; ` +
  "connect-src 'self' ipc: http://ipc.localhost https: http://localhost:* http://127.0.0.1:*";

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
};

function listen(server, host = '127.0.0.1') {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, host, () => resolve(server.address().port));
  });
}

function shut(server) {
  server.closeAllConnections();
  return new Promise((resolve) => server.close(resolve));
}

/** Serves the four page files from ui/ under the local pages' policy. */
export async function startPageServer() {
  const files = ['index.html', 'start.js', 'style.css', 'logo.png'];
  const server = createServer((req, res) => {
    const name = new URL(req.url, 'http://x').pathname.slice(1);
    if (!files.includes(name)) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, {
      'Content-Type': TYPES[extname(name)],
      'Content-Security-Policy': PAGE_POLICY,
      'Cache-Control': 'no-store',
    });
    res.end(readFileSync(join(UI_DIR, name)));
  });
  const port = await listen(server);
  return { origin: `http://127.0.0.1:${port}`, close: () => shut(server) };
}

/**
 * Plays the server's "/health". `mode`: 'ok' (200), 'error' (500), 'drop' (closes the connection
 * without an answer) or 'hang' (never answers). Records the path of each request.
 */
export async function startHealthServer({ host = '127.0.0.1', mode = 'ok' } = {}) {
  const requests = [];
  const state = { mode };
  const server = createServer((req, res) => {
    requests.push(req.url);
    if (state.mode === 'ok') res.writeHead(200).end('ok');
    else if (state.mode === 'error') res.writeHead(500).end('down');
    else if (state.mode === 'drop') req.socket.destroy();
  });
  const port = await listen(server, host);
  const name = host.includes(':') ? `[${host}]` : host;
  return {
    url: `http://${name}:${port}`,
    host: `${name}:${port}`,
    requests,
    set mode(value) {
      state.mode = value;
    },
    close: () => shut(server),
  };
}

/** A loopback address on which nothing listens. */
export async function closedAddress() {
  const server = createServer();
  const port = await listen(server);
  await shut(server);
  return `http://127.0.0.1:${port}`;
}

export function launchBrowser() {
  // Playwright gives every launch a fresh temporary profile.
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      // No host name resolves: nothing can leave the machine, whatever a page asks for.
      '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1, EXCLUDE [::1]',
    ],
  });
}

/** A settings view as get_settings answers it. */
export function settingsView({ server = 'production', serverUrl, customUrl = null, staging } = {}) {
  const servers = {
    production: 'https://app.quenlodar.io',
    staging: staging ?? 'https://staging.quenlodar.io',
  };
  return {
    server,
    serverUrl: serverUrl ?? `${server === 'custom' ? customUrl : servers[server]}/`,
    customUrl,
    servers,
    version: '0.1.0',
  };
}

// Runs in the page before its own scripts: the framework's page API, answering the three commands
// as the native side does, and a record of the calls and of policy violations.
function installStandIn({ withApi, settings, rejectSetServer }) {
  const record = { calls: [], violations: [], probeStarts: [], offlineShownAt: null, focusins: [] };
  window.__record = record;
  // Each element that takes the focus, as "radio <value>", its id or its text: a screen reader
  // speaks on each of these.
  document.addEventListener('focusin', ({ target }) => {
    record.focusins.push(
      target.name === 'server' ? `radio ${target.value}` : target.id || target.textContent.trim(),
    );
  });
  window.addEventListener('securitypolicyviolation', (event) => {
    record.violations.push({ directive: event.effectiveDirective, blocked: event.blockedURI });
  });
  // Page-clock times of each request and of the offline screen's appearance.
  const fetch = window.fetch;
  window.fetch = function (...args) {
    record.probeStarts.push(performance.now());
    return fetch.apply(this, args);
  };
  new MutationObserver((changes) => {
    for (const { target } of changes) {
      if (target.id === 'offline' && !target.hidden) record.offlineShownAt ??= performance.now();
    }
  }).observe(document, { subtree: true, attributeFilter: ['hidden'] });
  if (!withApi) return;

  let current = settings;
  const copy = (value) => JSON.parse(JSON.stringify(value));
  const view = (server, customUrl) => ({
    server,
    serverUrl: `${server === 'custom' ? customUrl : current.servers[server]}/`,
    customUrl,
    servers: current.servers,
    version: current.version,
  });

  window.__TRELLIS__ = {
    core: {
      invoke(cmd, args) {
        record.calls.push({
          cmd,
          argc: arguments.length,
          args: args === undefined ? null : copy(args),
        });
        switch (cmd) {
          case 'get_settings':
            return Promise.resolve(copy(current));
          case 'set_server':
            if (rejectSetServer) return Promise.reject(rejectSetServer);
            if (args.server === 'custom') {
              if (!args.customUrl) return Promise.reject("Enter the server's address.");
              current = view('custom', args.customUrl);
            } else {
              current = view(args.server, current.customUrl);
            }
            return Promise.resolve(copy(current));
          case 'open_server':
            return Promise.resolve(null);
          default:
            return Promise.reject(`Command ${cmd} not allowed by ACL`);
        }
      },
    },
  };
}

/**
 * Opens the start page in a new browser context. `settings` is what get_settings answers;
 * `withApi: false` leaves the page API out; `rejectSetServer` makes set_server fail with that text.
 */
export async function openStartPage(
  browser,
  origin,
  { query = '', withApi = true, settings, rejectSetServer } = {},
) {
  const context = await browser.newContext();
  const requests = [];
  context.on('request', (request) => requests.push(request.url()));
  await context.addInitScript(installStandIn, { withApi, settings, rejectSetServer });
  const page = await context.newPage();
  await page.goto(`${origin}/index.html${query}`);

  const record = () => page.evaluate(() => window.__record);
  return {
    page,
    requests,
    record,
    calls: async (cmd) => (await record()).calls.filter((call) => call.cmd === cmd),
    waitForCall: (cmd) =>
      page.waitForFunction((name) => window.__record.calls.some((call) => call.cmd === name), cmd),
    visibleSection: () =>
      page.evaluate(() =>
        ['connecting', 'offline', 'chooser'].filter((id) => !document.getElementById(id).hidden),
      ),
    text: (selector) => page.textContent(selector),
    accessible: (selector) => accessible(page, selector),
    close: () => context.close(),
  };
}

/**
 * What Chromium tells assistive technology about the element: its role, name and description,
 * and whether it is marked invalid.
 */
async function accessible(page, selector) {
  const cdp = await page.context().newCDPSession(page);
  try {
    const { root } = await cdp.send('DOM.getDocument', { depth: 0 });
    const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector });
    const { nodes } = await cdp.send('Accessibility.getPartialAXTree', {
      nodeId,
      fetchRelatives: false,
    });
    const [node] = nodes;
    const property = (name) => node.properties?.find((p) => p.name === name)?.value.value;
    return {
      role: node.role?.value,
      name: node.name?.value ?? '',
      description: node.description?.value ?? '',
      invalid: (property('invalid') ?? 'false') !== 'false',
    };
  } finally {
    await cdp.detach();
  }
}
