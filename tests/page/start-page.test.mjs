import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  UI_DIR,
  closedAddress,
  launchBrowser,
  openStartPage,
  settingsView,
  startHealthServer,
  startPageServer,
} from './harness.mjs';

const NO_API_TEXT = 'Open this page from the Quenlodar desktop app.';
const submit = '#chooser button[type="submit"]';
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const radio = (value) => `input[name="server"][value="${value}"]`;
const checkedRadio = (start) =>
  start.page.evaluate(() => document.querySelector('input[name="server"]:checked')?.value ?? null);

// What has the keyboard focus: "radio <value>", an id, a button's text or "body"; an element on a
// hidden screen is reported as such.
const focused = (start) =>
  start.page.evaluate(() => {
    const element = document.activeElement;
    if (element === document.body) return 'body';
    const name =
      element.name === 'server'
        ? `radio ${element.value}`
        : element.id || element.textContent.trim();
    return element.closest('[hidden]') ? `${name} (hidden)` : name;
  });
const press = async (start, keys) => {
  for (const key of keys) await start.page.keyboard.press(key);
};

let browser;
let pages;

before(async () => {
  browser = await launchBrowser();
  pages = await startPageServer();
});

after(async () => {
  await pages?.close();
  await browser?.close();
});

// Opens the page, runs the case, and checks that nothing broke the page's policy meanwhile.
async function withPage(options, body, { violations = false } = {}) {
  const start = await openStartPage(browser, pages.origin, options);
  try {
    await body(start);
    if (!violations) assert.deepEqual((await start.record()).violations, []);
  } finally {
    await start.close();
  }
}

async function withHealth(options, body) {
  const health = await startHealthServer(options);
  try {
    await body(health);
  } finally {
    await health.close();
  }
}

test('index.html loads its script and style sheet by address only', () => {
  const html = readFileSync(join(UI_DIR, 'index.html'), 'utf8');
  assert.doesNotMatch(html, /<style/i);
  assert.doesNotMatch(html, /\sstyle\s*=/i);
  assert.doesNotMatch(html, /\son[a-z]+\s*=/i);
  const scripts = html.match(/<script\b[^>]*>[\s\S]*?<\/script>/gi);
  assert.deepEqual(scripts, ['<script src="start.js"></script>']);
});

test('without the page API the page asks to be opened from the app and requests nothing', async () => {
  await withPage({ withApi: false }, async (start) => {
    await start.page.waitForFunction(
      (text) => document.getElementById('connecting-text').textContent === text,
      NO_API_TEXT,
    );
    assert.deepEqual(await start.visibleSection(), ['connecting']);
    await pause(200);
    const pageFiles = ['index.html', 'start.js', 'style.css', 'logo.png'].map(
      (f) => `${pages.origin}/${f}`,
    );
    assert.deepEqual([...start.requests].sort(), pageFiles.sort());
  });
});

describe('connecting', () => {
  test('names host and port, probes /health and hands over', async () => {
    await withHealth({}, async (health) => {
      const settings = settingsView({ server: 'custom', customUrl: health.url });
      await withPage({ settings }, async (start) => {
        await start.waitForCall('open_server');
        assert.equal(await start.text('#connecting-text'), `Connecting to ${health.host}\u2026`);
        assert.deepEqual(await start.visibleSection(), ['connecting']);
        assert.deepEqual(
          (await start.record()).calls.map(({ cmd, argc }) => [cmd, argc]),
          [
            ['get_settings', 1],
            ['open_server', 1],
          ],
        );
        assert.deepEqual(health.requests, ['/health']);
        assert.equal(await start.text('#staging-host'), 'staging.quenlodar.io');
        assert.equal(await start.text('#version'), 'Version 0.1.0');
        const leaked = await start.page.evaluate(
          (names) => names.filter((name) => name in window),
          ['show', 'hostOf', 'reachable', 'connect', 'openChooser', 'start', 'invoke', 'settings'],
        );
        assert.deepEqual(leaked, []);
      });
    });
  });

  test('an error status counts as reachable, and the path of the address is replaced', async () => {
    await withHealth({ mode: 'error' }, async (health) => {
      const settings = settingsView({
        server: 'custom',
        customUrl: health.url,
        serverUrl: `${health.url}/team/home?x=1`,
      });
      await withPage({ settings }, async (start) => {
        await start.waitForCall('open_server');
        assert.deepEqual(health.requests, ['/health']);
      });
    });
  });

  const unreachable = [
    {
      name: 'nothing listens on the port',
      address: closedAddress,
      host: (a) => a.slice('http://'.length),
    },
    {
      name: 'the production host does not resolve',
      address: async () => 'https://app.quenlodar.io',
      host: () => 'app.quenlodar.io',
    },
  ];
  for (const { name, address, host } of unreachable) {
    test(`offline screen when ${name}`, async () => {
      const url = await address();
      await withPage({ settings: settingsView({ serverUrl: `${url}/` }) }, async (start) => {
        await start.page.locator('#offline').waitFor();
        assert.deepEqual(await start.visibleSection(), ['offline']);
        assert.equal(await start.text('#offline-host'), host(url));
        assert.equal(await start.text('#connecting-text'), `Connecting to ${host(url)}\u2026`);
        assert.deepEqual(await start.calls('open_server'), []);
      });
    });
  }

  test('a server that never answers is given up after 8 s, not before', async () => {
    await withHealth({ mode: 'hang' }, async (health) => {
      await withPage({ settings: settingsView({ serverUrl: `${health.url}/` }) }, async (start) => {
        await start.page.locator('#offline').waitFor({ timeout: 15000 });
        const { probeStarts, offlineShownAt } = await start.record();
        const waited = offlineShownAt - probeStarts[0];
        assert.ok(waited >= 7950 && waited < 10000, `offline after ${waited} ms`);
        assert.equal(health.requests.length, 1);
        assert.equal(await start.text('#offline-host'), health.host);
        assert.deepEqual(await start.calls('open_server'), []);
      });
    });
  });

  test('"Try again" probes again', async () => {
    await withHealth({ mode: 'drop' }, async (health) => {
      await withPage({ settings: settingsView({ serverUrl: `${health.url}/` }) }, async (start) => {
        await start.page.locator('#offline').waitFor();
        health.mode = 'ok';
        await start.page.click('#retry');
        await start.waitForCall('open_server');
        assert.equal(health.requests.length, 2);
        assert.deepEqual(await start.visibleSection(), ['connecting']);
      });
    });
  });

  // After repeated deaths of the window's web process the program opens the page this way.
  test('?offline=1 shows the offline screen without probing until "Try again"', async () => {
    await withHealth({}, async (health) => {
      const settings = settingsView({ server: 'custom', customUrl: health.url });
      await withPage({ settings, query: '?offline=1' }, async (start) => {
        await start.page.locator('#offline').waitFor();
        assert.equal(await start.text('#offline-host'), health.host);
        await pause(500);
        assert.deepEqual(health.requests, []);
        assert.deepEqual(await start.calls('open_server'), []);
        await start.page.click('#retry');
        await start.waitForCall('open_server');
        assert.deepEqual(health.requests, ['/health']);
      });
    });
  });
});

describe('the "online" event', () => {
  const online = (start) => start.page.evaluate(() => window.dispatchEvent(new Event('online')));

  test('connects again from the offline screen', async () => {
    await withHealth({ mode: 'drop' }, async (health) => {
      await withPage({ settings: settingsView({ serverUrl: `${health.url}/` }) }, async (start) => {
        await start.page.locator('#offline').waitFor();
        health.mode = 'ok';
        await online(start);
        await start.waitForCall('open_server');
        assert.equal(health.requests.length, 2);
      });
    });
  });

  test('does nothing on the chooser or while connecting', async () => {
    await withHealth({ mode: 'hang' }, async (health) => {
      const settings = settingsView({ serverUrl: `${health.url}/` });
      await withPage({ settings, query: '?choose=1' }, async (start) => {
        await online(start);
        await pause(300);
        assert.deepEqual(await start.visibleSection(), ['chooser']);
        assert.equal(health.requests.length, 0);
      });
      await withPage({ settings }, async (start) => {
        await start.page.waitForFunction(
          () => document.getElementById('connecting-text').textContent !== 'Connecting…',
        );
        while (health.requests.length === 0) await pause(20);
        await online(start);
        await pause(300);
        assert.equal(health.requests.length, 1);
        assert.deepEqual(await start.visibleSection(), ['connecting']);
      });
    });
  });
});

describe('chooser', () => {
  test('?choose=1 opens it at once with the stored choice', async () => {
    const settings = settingsView({
      server: 'staging',
      customUrl: 'https://quenlodar.example.com',
    });
    await withPage({ settings, query: '?choose=1' }, async (start) => {
      await start.page.locator('#chooser').waitFor();
      assert.deepEqual(await start.visibleSection(), ['chooser']);
      assert.equal(await checkedRadio(start), 'staging');
      assert.equal(await start.page.inputValue('#custom-url'), 'https://quenlodar.example.com');
      assert.equal(await start.page.isVisible('#chooser-error'), false);
      assert.deepEqual(
        (await start.record()).calls.map((c) => c.cmd),
        ['get_settings'],
      );
    });
  });

  test('clicking the address selects "Other address"; a preset then sends no address', async () => {
    await withHealth({}, async (health) => {
      const settings = settingsView({ customUrl: 'https://old.example.com', staging: health.url });
      await withPage({ settings, query: '?choose=1' }, async (start) => {
        await start.page.locator('#chooser').waitFor();
        assert.equal(await checkedRadio(start), 'production');
        await start.page.click('#custom-url');
        assert.equal(await checkedRadio(start), 'custom');

        await start.page.check(radio('staging'));
        await start.page.click(submit);
        await start.waitForCall('open_server');
        const [call] = await start.calls('set_server');
        assert.deepEqual(call.args, { server: 'staging', customUrl: null });
        assert.equal(await start.text('#connecting-text'), `Connecting to ${health.host}\u2026`);
      });
    });
  });

  test('a saved address is connected to', async () => {
    await withHealth({}, async (health) => {
      await withPage({ settings: settingsView(), query: '?choose=1' }, async (start) => {
        await start.page.fill('#custom-url', `  ${health.url}  `);
        await start.page.click(submit);
        await start.waitForCall('open_server');
        const [call] = await start.calls('set_server');
        assert.deepEqual(call.args, { server: 'custom', customUrl: health.url });
        assert.equal(await start.text('#connecting-text'), `Connecting to ${health.host}\u2026`);
      });
    });
  });

  // A refusal is spoken on "Connect", which takes the focus with the message as its description;
  // a refused address is also marked invalid and described by the message.
  const refusals = [
    {
      name: 'the native side refuses',
      rejectSetServer: "Couldn't save the server: <no config folder> on this system",
      server: 'custom',
      field: 'https://quenlodar.example.com',
    },
    { name: 'the address is empty', server: 'custom', field: '' },
    {
      name: 'a preset cannot be saved',
      rejectSetServer: "Couldn't save the server: disk full",
      server: 'staging',
      field: 'https://quenlodar.example.com',
    },
  ];
  for (const { name, rejectSetServer, server, field } of refusals) {
    test(`shows the refusal word for word and stays when ${name}`, async () => {
      await withPage(
        { settings: settingsView(), query: '?choose=1', rejectSetServer },
        async (start) => {
          await start.page.fill('#custom-url', field);
          await start.page.check(radio(server));
          await start.page.click(submit);
          await start.page.locator('#chooser-error').waitFor();
          const text = rejectSetServer ?? "Enter the server's address.";
          assert.equal(await start.text('#chooser-error'), text);
          assert.deepEqual(await start.visibleSection(), ['chooser']);
          assert.equal(await checkedRadio(start), server);
          assert.equal(await start.page.inputValue('#custom-url'), field);
          const [call] = await start.calls('set_server');
          const customUrl = server === 'custom' ? field : null;
          assert.deepEqual(call.args, { server, customUrl });
          assert.deepEqual(await start.calls('open_server'), []);

          assert.equal(await focused(start), 'Connect');
          assert.equal((await start.accessible(submit)).description, text);
          const address = await start.accessible('#custom-url');
          const refused = server === 'custom';
          assert.deepEqual([address.invalid, address.description], [refused, refused ? text : '']);
        },
      );
    });
  }

  test('"Cancel" connects again with the unchanged settings', async () => {
    await withHealth({}, async (health) => {
      const settings = settingsView({ server: 'custom', customUrl: health.url });
      await withPage({ settings, query: '?choose=1' }, async (start) => {
        await start.page.check(radio('production'));
        await start.page.click('#cancel-chooser');
        await start.waitForCall('open_server');
        assert.equal(await start.text('#connecting-text'), `Connecting to ${health.host}\u2026`);
        assert.deepEqual(await start.calls('set_server'), []);
      });
    });
  });

  test('"Change server" reopens it with the stored choice and without the last error', async () => {
    const custom = await closedAddress();
    const settings = settingsView({ server: 'custom', customUrl: custom });
    await withPage({ settings, query: '?choose=1' }, async (start) => {
      await start.page.fill('#custom-url', '');
      await start.page.click(submit);
      await start.page.locator('#chooser-error').waitFor();
      await start.page.click('#cancel-chooser');
      await start.page.locator('#offline').waitFor();
      await start.page.click('#show-chooser');
      assert.deepEqual(await start.visibleSection(), ['chooser']);
      assert.equal(await start.page.isVisible('#chooser-error'), false);
      assert.equal(await start.page.inputValue('#custom-url'), custom);
      assert.equal(await checkedRadio(start), 'custom');
    });
  });
});

describe('at the keyboard and with a screen reader', () => {
  test('arrowing to Staging and tabbing past the address to Connect sends Staging', async () => {
    await withHealth({}, async (health) => {
      const settings = settingsView({ customUrl: 'https://old.example.com', staging: health.url });
      await withPage({ settings, query: '?choose=1' }, async (start) => {
        await start.page.focus('input[name="server"]:checked');
        await press(start, ['ArrowDown', 'Tab']);
        assert.equal(await focused(start), 'custom-url');
        await press(start, ['Tab', 'Enter']);
        await start.waitForCall('set_server');
        const [call] = await start.calls('set_server');
        assert.deepEqual(call.args, { server: 'staging', customUrl: null });
        await start.waitForCall('open_server');
        assert.equal(await start.text('#connecting-text'), `Connecting to ${health.host}\u2026`);
        assert.equal(await focused(start), 'connecting-text');
      });
    });
  });

  const typedAddresses = [
    {
      name: 'after arrowing to "Other address"',
      keys: ['ArrowDown', 'ArrowDown', 'Tab'],
      selected: 'custom',
    },
    { name: 'straight after tabbing into the field', keys: ['Tab'], selected: 'production' },
  ];
  for (const { name, keys, selected } of typedAddresses) {
    test(`a bare host typed ${name} is sent as typed`, async () => {
      await withPage({ settings: settingsView(), query: '?choose=1' }, async (start) => {
        await start.page.focus('input[name="server"]:checked');
        await press(start, keys);
        assert.equal(await checkedRadio(start), selected);
        await start.page.keyboard.type('example.org');
        assert.equal(await checkedRadio(start), 'custom');
        await press(start, ['Enter']);
        await start.waitForCall('set_server');
        const [call] = await start.calls('set_server');
        assert.deepEqual(call.args, { server: 'custom', customUrl: 'example.org' });
      });
    });
  }

  test('text left in the address does not stop Enter from sending Staging', async () => {
    await withHealth({}, async (health) => {
      const settings = settingsView({ staging: health.url });
      await withPage({ settings, query: '?choose=1' }, async (start) => {
        await start.page.fill('#custom-url', 'quenlodar.example.com');
        await start.page.check(radio('staging'));
        await press(start, ['Enter']);
        await start.waitForCall('set_server');
        const [call] = await start.calls('set_server');
        assert.deepEqual(call.args, { server: 'staging', customUrl: null });
        await start.waitForCall('open_server');
      });
    });
  });

  const chooserFocus = [
    { name: 'the stored choice', server: 'staging', expected: 'radio staging' },
    {
      name: 'the first option when none is stored',
      server: 'retired',
      expected: 'radio production',
    },
  ];
  for (const { name, server, expected } of chooserFocus) {
    test(`the chooser focuses ${name}`, async () => {
      const settings = { ...settingsView(), server };
      await withPage({ settings, query: '?choose=1' }, async (start) => {
        await start.page.locator('#chooser').waitFor();
        assert.equal(await focused(start), expected);
      });
    });
  }

  test('focus follows the screens, and Escape leaves the chooser and connects again', async () => {
    await withHealth({ mode: 'drop' }, async (health) => {
      const settings = settingsView({ serverUrl: `${health.url}/` });
      await withPage({ settings }, async (start) => {
        await start.page.locator('#offline').waitFor();
        assert.equal(await focused(start), 'retry');
        await press(start, ['Tab', 'Enter']);
        assert.deepEqual(await start.visibleSection(), ['chooser']);
        assert.equal(await focused(start), 'radio production');

        health.mode = 'hang';
        await press(start, ['Escape']);
        assert.deepEqual(await start.visibleSection(), ['connecting']);
        // All through the probe the focus is on the status, which says what is happening.
        while (health.requests.length < 2) await pause(20);
        assert.equal(await focused(start), 'connecting-text');
        const status = await start.accessible('#connecting-text');
        assert.deepEqual(
          [status.role, status.name],
          ['status', `Connecting to ${health.host}\u2026`],
        );
        assert.deepEqual(await start.calls('set_server'), []);
      });
    });
  });

  test('each time the offline screen shows, "Try again" takes the focus with the reason', async () => {
    const unreachable = await closedAddress();
    const host = unreachable.slice('http://'.length);
    await withPage({ settings: settingsView({ serverUrl: `${unreachable}/` }) }, async (start) => {
      await start.page.locator('#offline').waitFor();
      await press(start, ['Enter']);
      await start.page.waitForFunction(() => window.__record.probeStarts.length === 2);
      await start.page.locator('#offline').waitFor();
      // A fresh focus each time is what makes a screen reader speak the reason again.
      assert.deepEqual((await start.record()).focusins, [
        'connecting-text',
        'retry',
        'connecting-text',
        'retry',
      ]);
      const retry = await start.accessible('#retry');
      assert.deepEqual([retry.name, retry.description], ['Try again', `Can't reach ${host}.`]);
    });
  });

  test('a refusal is spoken afresh on a repeat and goes when the choice changes', async () => {
    const refusal = 'Use an https:// address.';
    await withPage(
      { settings: settingsView(), query: '?choose=1', rejectSetServer: refusal },
      async (start) => {
        await start.page.locator('#chooser').waitFor();
        await press(start, ['ArrowDown', 'ArrowDown', 'Tab']);
        await start.page.keyboard.type('http://x');
        const connectFocus = async () =>
          (await start.record()).focusins.filter((name) => name === 'Connect').length;
        const told = async () => {
          const field = await start.accessible('#custom-url');
          const connect = await start.accessible(submit);
          return [
            await start.page.isVisible('#chooser-error'),
            field.invalid,
            field.description,
            connect.description,
          ];
        };
        // Enter in the address, then Enter on "Connect": each refusal brings a fresh focus.
        for (let submits = 1; submits <= 2; submits++) {
          await press(start, ['Enter']);
          await start.page.waitForFunction(
            (n) => window.__record.calls.filter((c) => c.cmd === 'set_server').length === n,
            submits,
          );
          await start.page.locator('#chooser-error').waitFor();
          assert.equal(await connectFocus(), submits, `submit ${submits}: no fresh focus`);
          assert.equal(await focused(start), 'Connect');
          assert.deepEqual(await told(), [true, true, refusal, refusal]);
        }

        // Another choice by the arrow keys: the refusal goes.
        await press(start, ['Shift+Tab', 'Shift+Tab', 'ArrowUp']);
        assert.equal(await checkedRadio(start), 'staging');
        assert.deepEqual(await told(), [false, false, '', '']);

        // Refused for the preset, then typing in the address chooses it: the refusal goes.
        await press(start, ['Enter']);
        await start.page.locator('#chooser-error').waitFor();
        assert.deepEqual(await told(), [true, false, '', refusal]);
        await start.page.click('#custom-url');
        await start.page.keyboard.type('z');
        assert.equal(await checkedRadio(start), 'custom');
        assert.deepEqual(await told(), [false, false, '', '']);
      },
    );
  });

  test('the status texts are polite live regions and the refusal an alert', async () => {
    await withHealth({ mode: 'hang' }, async (health) => {
      await withPage({ settings: settingsView({ serverUrl: `${health.url}/` }) }, async (start) => {
        while (health.requests.length === 0) await pause(20);
        assert.equal(
          await start.page.getByRole('status').textContent(),
          `Connecting to ${health.host}\u2026`,
        );
      });
    });
    const unreachable = await closedAddress();
    await withPage({ settings: settingsView({ serverUrl: `${unreachable}/` }) }, async (start) => {
      await start.page.locator('#offline').waitFor();
      const host = unreachable.slice('http://'.length);
      assert.equal(await start.page.getByRole('status').textContent(), `Can't reach ${host}.`);
    });
    const refusal = "Couldn't save the server: <no config folder> on this system";
    await withPage(
      { settings: settingsView(), query: '?choose=1', rejectSetServer: refusal },
      async (start) => {
        await start.page.getByRole('textbox', { name: 'Other address' }).fill('example.org');
        await start.page.click(submit);
        await start.page.locator('#chooser-error').waitFor();
        assert.equal(await start.page.getByRole('alert').textContent(), refusal);
        assert.equal(await start.page.getByRole('status').count(), 0);
      },
    );
  });

  test('at the smallest window the card clears the version line, error shown', async () => {
    const rejectSetServer = "Enter the server's address.";
    await withPage(
      { settings: settingsView(), query: '?choose=1', rejectSetServer },
      async (start) => {
        await start.page.setViewportSize({ width: 960, height: 600 });
        await start.page.click(submit);
        await start.page.locator('#chooser-error').waitFor();
        const { card, version, scrolls } = await start.page.evaluate(() => ({
          card: document.querySelector('.card').getBoundingClientRect().toJSON(),
          version: document.getElementById('version').getBoundingClientRect().toJSON(),
          scrolls: document.documentElement.scrollHeight > innerHeight,
        }));
        assert.ok(
          card.bottom <= version.top,
          `card ends at ${card.bottom}, version starts at ${version.top}`,
        );
        assert.ok(version.bottom <= 600 - 12, `version ends at ${version.bottom}`);
        assert.equal(scrolls, false);
      },
    );
  });
});

describe('focus rings', () => {
  // The ring round the focused element (for a radio button, round it or its option) as bands of
  // colour outside its border, and the best contrast of a band against the card behind it.
  const ring = (start, selector) =>
    start.page.evaluate((selector) => {
      const rgb = (text) => text.match(/[\d.]+/g).slice(0, 3).map(Number);
      const luminance = (colour) => {
        const [r, g, b] = colour.map((c) => {
          const v = c / 255;
          return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
        });
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
      };
      const contrast = (a, b) => {
        const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
        return (hi + 0.05) / (lo + 0.05);
      };
      const card = rgb(getComputedStyle(document.querySelector('.card')).backgroundColor);
      const bands = (element) => {
        const style = getComputedStyle(element);
        if (style.outlineStyle === 'none' || parseFloat(style.outlineWidth) === 0) return [];
        const outlineEnd = parseFloat(style.outlineOffset) + parseFloat(style.outlineWidth);
        const found = [rgb(style.outlineColor)];
        // Shadow rings that reach out past the outline show round it.
        for (const [, colour, spread] of style.boxShadow.matchAll(
          /(rgba?\([^)]*\)) 0px 0px 0px ([\d.]+)px/g,
        )) {
          if (parseFloat(spread) > outlineEnd) found.push(rgb(colour));
        }
        return found;
      };
      const element = document.querySelector(selector);
      const candidates = [element, element.closest('.option')].filter(Boolean);
      const colours = candidates.flatMap(bands);
      return {
        focused: document.activeElement === element,
        bands: colours.length,
        contrast: Math.max(0, ...colours.map((colour) => contrast(colour, card))),
      };
    }, selector);

  for (const colorScheme of ['light', 'dark']) {
    test(`a focused control shows a ring at 3:1 against the card (${colorScheme})`, async () => {
      const settings = settingsView({ serverUrl: `${await closedAddress()}/` });
      await withPage({ settings }, async (start) => {
        await start.page.emulateMedia({ colorScheme });
        await start.page.locator('#offline').waitFor();
        const rings = [['"Try again", focused by the page', await ring(start, '#retry')]];
        // After a click, the engine's own focus-visible guess says no ring for the radio button.
        await start.page.click('#show-chooser');
        rings.push(['a radio button', await ring(start, radio('production'))]);
        await press(start, ['ArrowDown']);
        rings.push(['a radio button, arrowed to', await ring(start, radio('staging'))]);
        await start.page.click('#custom-url');
        rings.push(['the address', await ring(start, '#custom-url')]);
        await press(start, ['Tab']);
        rings.push(['"Connect"', await ring(start, submit)]);
        for (const [what, shown] of rings) {
          assert.ok(shown.focused && shown.contrast >= 3, `${what}: ${JSON.stringify(shown)}`);
        }
      });
    });
  }
});

test('the policy refuses a probe of http on [::1], which shows as offline', async (t) => {
  const health = await startHealthServer({ host: '::1' }).catch(() => null);
  if (!health) {
    t.skip('this machine has no IPv6 loopback');
    return;
  }
  try {
    const settings = settingsView({ server: 'custom', customUrl: health.url });
    await withPage(
      { settings },
      async (start) => {
        await start.page.locator('#offline').waitFor();
        assert.equal(await start.text('#offline-host'), health.host);
        assert.equal(health.requests.length, 0);
        const { violations } = await start.record();
        assert.deepEqual(violations, [
          { directive: 'connect-src', blocked: `${health.url}/health` },
        ]);
      },
      { violations: true },
    );
  } finally {
    await health.close();
  }
});
