// The bridge script's page-side behaviour, checked inside a real engine on the panel page
// (page.html) with the stand-in channel: answers the list of failed checks, empty when all hold.
(async () => {
  const failures = [];
  const same = (name, actual, expected) => {
    const got = JSON.stringify(actual);
    const want = JSON.stringify(expected);
    if (got !== want) failures.push(`${name}: got ${got}, expected ${want}`);
  };
  const calls = window.__standIn.calls;
  const take = () => calls.splice(0, calls.length);
  const settled = () => new Promise((resolve) => setTimeout(resolve, 0));

  // pravelaDesktop: read-only in every way.
  const desktop = window.pravelaDesktop;
  same('version', desktop && desktop.version, '0.3.3');
  same('frozen', Object.isFrozen(desktop), true);
  same('version descriptor', Object.getOwnPropertyDescriptor(desktop, 'version'), {
    value: '0.3.3', writable: false, enumerable: false, configurable: false,
  });
  const strictThrows = (body) => {
    try {
      Function(`'use strict'; ${body}`)();
      return 'no error';
    } catch (error) {
      return error instanceof TypeError ? 'TypeError' : String(error);
    }
  };
  same('strict assignment to version', strictThrows('pravelaDesktop.version = "9";'), 'TypeError');
  same('strict assignment to pravelaDesktop', strictThrows('window.pravelaDesktop = {};'), 'TypeError');
  same('strict delete of pravelaDesktop', strictThrows('delete window.pravelaDesktop;'), 'TypeError');
  Function('pravelaDesktop.version = "9"; window.pravelaDesktop = {}; pravelaDesktop.extra = 1;')();
  same('sloppy assignments change nothing', [window.pravelaDesktop === desktop, desktop.version,
    'extra' in desktop], [true, '0.3.3', false]);

  // Badging: the count table, own writable members, the channel's promise untouched.
  same('setAppBadge is own and writable',
    Object.getOwnPropertyDescriptor(navigator, 'setAppBadge').writable, true);
  same('clearAppBadge is own and writable',
    Object.getOwnPropertyDescriptor(navigator, 'clearAppBadge').writable, true);
  const badgeTable = [
    [[], null], [[undefined], null], [[7], 7], [[7.9], 7], [['7'], 7], [[4.7], 4],
    [[0], 0], [[null], 0], [[''], 0], [[false], 0], [[-3], 0], [[-0.5], 0], [['abc'], 0],
    [[NaN], 0], [[true], 1], [[' 12 '], 12], [[Infinity], null], [[2 ** 53], 2 ** 53],
  ];
  take();
  for (const [args, count] of badgeTable) {
    const answer = await navigator.setAppBadge(...args);
    same(`setAppBadge(${args.map(String).join(', ')}) answers`, answer, null);
    same(`setAppBadge(${args.map(String).join(', ')})`, take(),
      [{ command: 'set_badge', args: { count } }]);
  }
  await navigator.clearAppBadge(5);
  same('clearAppBadge', take(), [{ command: 'set_badge', args: { count: 0 } }]);
  window.__standIn.refusals.set('set_badge', 'a janela não aceitou');
  const refused = await navigator.setAppBadge(2).then(() => 'resolved', (text) => text);
  same('a refused badge rejects with the host text', refused, 'a janela não aceitou');
  window.__standIn.refusals.delete('set_badge');
  take();

  // The channel found at start stays in use, whatever the page puts in its place.
  window.__pravelaHost = { invoke: () => Promise.reject('impostor') };
  same('the first channel stays', await navigator.setAppBadge(1), null);
  same('the first channel saw the call', take().length, 1);

  // Notifications.
  same('Notification is the desktop one', Notification.name, 'DesktopNotification');
  same('permission', Notification.permission, 'granted');
  const order = [];
  const asked = Notification.requestPermission((value) => order.push(`callback ${value}`));
  order.push('returned');
  same('requestPermission calls back at once', order, ['callback granted', 'returned']);
  same('requestPermission resolves', await asked, 'granted');
  same('requestPermission without a callback', await Notification.requestPermission(), 'granted');
  same('requestPermission calls no host', take(), []);

  const plain = new Notification('Oi');
  same('a notification is an EventTarget', plain instanceof EventTarget, true);
  same('fields of a plain notification',
    [plain.title, plain.body, plain.tag, plain.data, plain.onshow, plain.onerror, plain.onclick,
      plain.onclose], ['Oi', '', '', null, null, null, null, null]);
  const odd = new Notification(5, { body: null, tag: 7, data: { a: 1 }, icon: 'x.png' });
  same('fields converted', [odd.title, odd.body, odd.tag, odd.data], ['5', '', '7', { a: 1 }]);
  const untitled = new Notification();
  same('no title', untitled.title, 'undefined');
  same('sent at once, title and body only', take(), [
    { command: 'notify', args: { title: 'Oi', body: '' } },
    { command: 'notify', args: { title: '5', body: '' } },
    { command: 'notify', args: { title: 'undefined', body: '' } },
  ]);
  same('close does nothing', plain.close(), undefined);

  const events = (title) => {
    const seen = [];
    const note = new Notification(title, { body: 'corpo' });
    for (const type of ['show', 'error', 'click', 'close']) {
      note.addEventListener(type, (event) => seen.push(
        `listener ${event.type} ${event.bubbles} ${event.cancelable}`));
    }
    // Assigned after construction: they still run, because nothing fires before the answer.
    note.onshow = function onshow(event) { seen.push(`onshow ${this === note} ${event.type}`); };
    note.onerror = function onerror(event) { seen.push(`onerror ${this === note} ${event.type}`); };
    note.onclick = () => seen.push('onclick');
    note.onclose = () => seen.push('onclose');
    seen.push('constructed');
    return seen;
  };
  const shown = events('tudo certo');
  const failed = events('falha');
  await settled();
  await settled();
  same('show: listeners, then onshow', shown,
    ['constructed', 'listener show false false', 'onshow true show']);
  same('error: listeners, then onerror', failed,
    ['constructed', 'listener error false false', 'onerror true error']);
  take();

  same('PushManager removed', 'PushManager' in window, false);

  // Links. A listener of the page on window, the last to see a click, records whether the
  // bridge cancelled it and then stops the navigation either way.
  let cancelled = null;
  let pageListener = 0;
  window.addEventListener('click', (event) => {
    cancelled = event.defaultPrevented;
    event.preventDefault();
  });
  document.getElementById('foreign').addEventListener('click', () => { pageListener += 1; });
  const errors = [];
  window.addEventListener('error', (event) => { errors.push(String(event.message)); });
  const click = (element, init = {}) => {
    cancelled = null;
    element.dispatchEvent(new MouseEvent('click', {
      bubbles: true, cancelable: true, composed: true, button: 0, ...init,
    }));
    return cancelled;
  };
  const byId = (id) => document.getElementById(id);
  const linkTable = [
    ['foreign', {}, 'https://elsewhere.test/artigo?x=1'],
    ['foreign', { ctrlKey: true }, null],
    ['foreign', { shiftKey: true }, null],
    ['foreign', { altKey: true }, null],
    ['foreign', { metaKey: true }, null],
    ['foreign', { button: 1 }, null],
    ['foreign-http', {}, 'http://elsewhere.test/artigo'],
    ['foreign-upper', {}, 'https://elsewhere.test/Caminho'],
    ['other-panel-origin', {}, 'https://other.pravela.test/'],
    ['same-origin', {}, null],
    ['same-origin-absolute', {}, null],
    ['backoffice', {}, null],
    ['backoffice-http', {}, 'http://backoffice.pravela.test/'],
    ['backoffice-port', {}, 'https://backoffice.pravela.test:8443/'],
    ['nested-icon', {}, 'https://elsewhere.test/aninhado'],
    ['blank', {}, null],
    ['blank-upper', {}, 'https://elsewhere.test/nova-upper'],
    ['named-target', {}, 'https://elsewhere.test/nomeada'],
    ['download-attr', {}, null],
    ['download-empty', {}, null],
    ['mailto', {}, null],
    ['tel', {}, null],
    ['ftp', {}, null],
    ['javascript', {}, null],
    ['no-href-inner', {}, null],
    ['map-area', {}, null],
  ];
  take();
  for (const [id, init, opened] of linkTable) {
    const name = `click on #${id} ${JSON.stringify(init)}`;
    same(`${name} cancelled`, click(byId(id), init), opened !== null);
    await settled();
    same(`${name} host calls`, take(),
      opened === null ? [] : [{ command: 'open_outside', args: { url: opened } }]);
  }
  same('the page\'s own listener on the link still ran', pageListener, 6);

  const shadowLink = byId('shadow-host').shadowRoot.getElementById('shadow-link');
  same('a link in a shadow tree is left alone', click(shadowLink), false);
  same('a link in a shadow tree calls nothing', take(), []);

  // An href that cannot be resolved: the listener fails before cancelling anything.
  same('an unresolvable href is left to the browser', click(byId('bad-href')), false);
  same('an unresolvable href calls nothing', take(), []);

  // A refused open_outside is nobody's business: the click stays cancelled, nothing is thrown.
  window.__standIn.refusals.set('open_outside', 'recusado');
  same('a refused open still cancels', click(byId('foreign')), true);
  await settled();
  window.__standIn.refusals.delete('open_outside');
  take();
  same('no error reached the page but the unresolvable href', errors.length <= 1, true);

  return failures;
})()
