(function () {
  'use strict';

  const invoke = window.__TRELLIS__?.core?.invoke;
  const byId = (id) => document.getElementById(id);
  const sections = {
    connecting: byId('connecting'),
    offline: byId('offline'),
    chooser: byId('chooser'),
  };
  let settings;

  // Focus never stays behind on a screen that is hidden: engines move it off only at their next
  // style update.
  function show(name) {
    for (const [key, section] of Object.entries(sections)) {
      section.hidden = key !== name;
      if (section.hidden && section.contains(document.activeElement)) document.activeElement.blur();
    }
  }

  // The host as the user knows it: with the port when it is not the scheme's default.
  function hostOf(address) {
    try {
      return new URL(address).host;
    } catch {
      return address;
    }
  }

  // Any answer counts, error statuses included: the opaque response is never read.
  async function reachable(base) {
    const controller = new AbortController();
    const timer = setTimeout(() => controller.abort(), 8000);
    try {
      await fetch(new URL('/health', base), {
        mode: 'no-cors',
        cache: 'no-store',
        signal: controller.signal,
      });
      return true;
    } catch {
      return false;
    } finally {
      clearTimeout(timer);
    }
  }

  async function connect() {
    show('connecting');
    const host = hostOf(settings.serverUrl);
    const status = byId('connecting-text');
    status.textContent = `Connecting to ${host}…`;
    // The focus says what is happening, rather than falling to the page for the whole probe.
    status.focus();
    if (await reachable(settings.serverUrl)) {
      // The window leaves the page; nothing here changes until it does.
      await invoke('open_server');
      return;
    }
    showOffline();
  }

  // "Try again" takes the focus each time, so a screen reader speaks the reason it describes.
  function showOffline() {
    byId('offline-host').textContent = hostOf(settings.serverUrl);
    show('offline');
    byId('retry').focus();
  }

  function openChooser() {
    const radios = sections.chooser.elements.server;
    for (const radio of radios) {
      if (radio.value === settings.server) radio.checked = true;
    }
    byId('custom-url').value = settings.customUrl ?? '';
    clearRefusal();
    show('chooser');
    ([...radios].find((radio) => radio.checked) ?? radios[0]).focus();
  }

  function chooseCustom() {
    const custom = sections.chooser.querySelector('input[name="server"][value="custom"]');
    if (custom.checked) return;
    custom.checked = true;
    clearRefusal();
  }

  const connectButton = () => sections.chooser.querySelector('button[type="submit"]');

  function clearRefusal() {
    const line = byId('chooser-error');
    line.hidden = true;
    line.textContent = '';
    const field = byId('custom-url');
    field.removeAttribute('aria-invalid');
    field.removeAttribute('aria-describedby');
    connectButton().removeAttribute('aria-describedby');
  }

  // A refused address is marked invalid and described by the message. The message is spoken on
  // "Connect", which takes the focus with the message as its description: WebKitGTK passes on to a
  // screen reader neither a live region nor a changed description, only a focus that moves; and a
  // text field taking the focus may be adopted in silence by a screen reader that hears its caret
  // move first. On a repeat "Connect" has the focus already: a fresh copy takes its place and the
  // focus, which is news again.
  function showRefusal(text, server) {
    const line = byId('chooser-error');
    line.textContent = text;
    line.hidden = false;
    if (server === 'custom') {
      const field = byId('custom-url');
      field.setAttribute('aria-invalid', 'true');
      field.setAttribute('aria-describedby', 'chooser-error');
    }
    let connect = connectButton();
    if (document.activeElement === connect) {
      const copy = connect.cloneNode(true);
      connect.replaceWith(copy);
      connect = copy;
    }
    connect.setAttribute('aria-describedby', 'chooser-error');
    connect.focus();
  }

  async function saveChooser(event) {
    event.preventDefault();
    const server = sections.chooser.elements.server.value;
    const customUrl = byId('custom-url').value.trim();
    // The last refusal goes while the new choice is checked.
    clearRefusal();
    let answer;
    try {
      answer = await invoke('set_server', {
        server,
        customUrl: server === 'custom' ? customUrl : null,
      });
    } catch (error) {
      showRefusal(String(error), server);
      return;
    }
    settings = answer;
    connect();
  }

  async function start() {
    if (!invoke) {
      byId('connecting-text').textContent = 'Open this page from the Quenlodar desktop app.';
      return;
    }
    settings = await invoke('get_settings');
    byId('staging-host').textContent = hostOf(settings.servers.staging);
    byId('version').textContent = `Version ${settings.version}`;

    byId('retry').addEventListener('click', () => connect());
    byId('show-chooser').addEventListener('click', () => openChooser());
    byId('cancel-chooser').addEventListener('click', () => connect());
    sections.chooser.addEventListener('submit', saveChooser);
    // A refusal is about the choice it was given.
    sections.chooser.addEventListener('change', (event) => {
      if (event.target.name === 'server') clearRefusal();
    });
    // Not on focus: tabbing through the field on the way to "Connect" must keep the choice.
    byId('custom-url').addEventListener('input', chooseCustom);
    byId('custom-url').addEventListener('click', chooseCustom);
    document.addEventListener('keydown', (event) => {
      if (event.key === 'Escape' && !event.isComposing && !sections.chooser.hidden) connect();
    });
    window.addEventListener('online', () => {
      if (!sections.offline.hidden) connect();
    });

    if (new URLSearchParams(location.search).has('choose')) {
      openChooser();
    } else if (new URLSearchParams(location.search).has('offline')) {
      // The server's page keeps breaking the window: no new try until the person asks for one.
      showOffline();
    } else {
      connect();
    }
  }

  start();
})();
