// The WebView2 channel script's page-side behaviour, checked in headless Chromium on a page with
// one same-origin frame, with webview2_stand_in.js as the runtime: answers the list of failed
// checks, empty when all hold.
(async () => {
  const failures = [];
  const quote = JSON.stringify;  // the page replaces JSON below; the checks keep their own
  const same = (name, actual, expected) => {
    const got = quote(actual);
    const want = quote(expected);
    if (got !== want) failures.push(`${name}: got ${got}, expected ${want}`);
  };
  const OriginalPromise = Promise;
  const wait = (ms) => new OriginalPromise((resolve) => setTimeout(resolve, ms));
  // How a promise ended within a while: ['resolved', value], ['rejected', reason] or ['pending'].
  const outcome = (promise, ms = 500) => OriginalPromise.race([
    promise.then((value) => ['resolved', value], (reason) => ['rejected', reason]),
    wait(ms).then(() => ['pending']),
  ]);
  const host = window.__pravelaHost;
  const posted = window.__webview.posted;
  const calls = () => posted.filter((message) => message.kind === 'call');
  const lastCall = () => calls()[calls().length - 1];

  // The object: frozen, fixed on the window, one hello with a token before any call.
  same('the object is there', typeof (host && host.invoke), 'function');
  same('the object is frozen', Object.isFrozen(host) && Object.isFrozen(host.invoke), true);
  const descriptor = Object.getOwnPropertyDescriptor(window, '__pravelaHost');
  same('the object is fixed', [descriptor.writable, descriptor.configurable, descriptor.enumerable],
    [false, false, false]);
  const hellos = posted.filter((message) => message.kind === 'hello');
  same('one hello', hellos.length, 1);
  const token = hellos.length === 1 ? hellos[0].token : undefined;
  same('the hello comes first', posted[0] && posted[0].kind, 'hello');
  same('the token is random text', typeof token === 'string' && token.length >= 7, true);

  // The top frame only: the frame has the runtime's object but no channel, and said nothing.
  const frame = document.querySelector('iframe');
  if (!frame.contentWindow.__webview) {
    await new OriginalPromise((resolve) => frame.addEventListener('load', resolve, { once: true }));
  }
  same('the frame has the runtime', typeof frame.contentWindow.chrome.webview, 'object');
  same('the frame has no channel', 'invoke' in Object(frame.contentWindow.__pravelaHost), false);
  same('the frame posted nothing', frame.contentWindow.__webview.posted, []);

  // Every call answered once, with its own answer.
  same('an answer', await outcome(host.invoke('echo', { a: [1, 'ç'] })),
    ['resolved', { a: [1, 'ç'] }]);
  same('the call as posted', lastCall(),
    { kind: 'call', token, id: lastCall().id, command: 'echo', args: '{"a":[1,"ç"]}' });
  same('no arguments are null', [await outcome(host.invoke('echo')), lastCall().args],
    [['resolved', null], 'null']);
  same('a refusal is its text', await outcome(host.invoke('refuse')), ['rejected', 'recusado']);
  same('an answer that is not JSON', await outcome(host.invoke('garbled')),
    ['rejected', 'the host answered text that is not JSON']);
  same('an unknown command, in the host\'s words', await outcome(host.invoke('nope')),
    ['rejected', 'command nope does not exist']);
  same('another token\'s answer is not ours', await outcome(host.invoke('stranger')),
    ['resolved', null]);
  // A second answer to a settled call settles nothing else: the call waiting beside it waits on.
  const waiting = host.invoke('silent');
  same('the first of two answers', await outcome(host.invoke('twice')), ['resolved', 1]);
  same('a second answer reaches no other call', await outcome(waiting, 200), ['pending']);
  window.__webview.release();
  same('the waiting call gets its own answer', await outcome(waiting), ['resolved', null]);
  const ids = calls().map((call) => call.id);
  same('every call has its own id', new Set(ids).size, ids.length);

  // Names and arguments refused on the page, as the WebKitGTK script refuses them: nothing is
  // posted, and the promise settles.
  const refusedHere = [
    ['x'.repeat(257), `command "${'x'.repeat(64)}"... does not exist`],
    ['z'.repeat(800), `command "${'z'.repeat(64)}"... does not exist`],  // the host drops it
    ['a\u0000b', 'command "a\\u0000b" does not exist'],
    ['\uD800', 'command "\\ud800" does not exist'],
    ['a\uDC00', 'command "a\\udc00" does not exist'],
    [42, 'the command name must be a string'],
    [null, 'the command name must be a string'],
  ];
  for (const [command, text] of refusedHere) {
    const before = posted.length;
    const shown = quote(command).slice(0, 20);
    same(`refused: ${shown}`, await outcome(host.invoke(command)), ['rejected', text]);
    same(`not posted: ${shown}`, posted.length, before);
  }
  for (const [args, label] of [[{ n: 1n }, 'a BigInt'], [() => 1, 'a function']]) {
    same(`arguments with ${label}`, await outcome(host.invoke('echo', args)),
      ['rejected', 'the arguments of echo cannot be written as JSON']);
  }
  // The longest name, and a pair of surrogates, reach the host.
  same('a name at the limit reaches the host', await outcome(host.invoke('y'.repeat(256))),
    ['rejected', `command ${'y'.repeat(256)} does not exist`]);
  same('a surrogate pair is a name like any', await outcome(host.invoke('\u{1F600}')),
    ['rejected', 'command \u{1F600} does not exist']);

  // A page that replaces what the object uses changes nothing. The originals go back at the end,
  // for the driver's own use of the page.
  const originals = [
    [window, 'Promise'], [JSON, 'parse'], [JSON, 'stringify'], [window, 'String'],
    [Object, 'freeze'], [Object, 'defineProperty'], [Function.prototype, 'call'],
    [Function.prototype, 'bind'], [EventTarget.prototype, 'addEventListener'],
    [EventTarget.prototype, 'dispatchEvent'],
  ].map(([owner, key]) => [owner, key, owner[key]]);
  const seenByPage = [];
  window.Promise = function FakePromise() { throw new Error('page Promise'); };
  JSON.parse = () => 'page parse';
  JSON.stringify = () => '"page stringify"';
  window.String = () => 'page String';
  Object.freeze = (value) => value;
  Object.defineProperty = () => { throw new Error('page defineProperty'); };
  Function.prototype.call = () => { throw new Error('page call'); };
  Function.prototype.bind = () => { throw new Error('page bind'); };
  EventTarget.prototype.addEventListener = () => seenByPage.push('addEventListener');
  EventTarget.prototype.dispatchEvent = () => seenByPage.push('dispatchEvent');
  window.chrome.webview.postMessage = () => seenByPage.push('postMessage');
  window.chrome.webview.addEventListener = () => seenByPage.push('webview.addEventListener');
  const answered = host.invoke('echo', { depois: true });
  same('the answer is the object\'s own promise', answered instanceof OriginalPromise, true);
  same('still answered', await outcome(answered), ['resolved', { depois: true }]);
  same('still refused with the text', await outcome(host.invoke('refuse')), ['rejected', 'recusado']);
  same('still refused on the page', await outcome(host.invoke('a\u0000')),
    ['rejected', 'command "a\\u0000" does not exist']);
  same('none of the page\'s replacements ran', seenByPage, []);
  same('the object is the same', window.__pravelaHost === host, true);
  for (const [owner, key, value] of originals) owner[key] = value;
  return failures;
})()
