// A stand-in for the runtime's window.chrome.webview, installed before the channel script in
// every frame, as the runtime offers the object to frames too. It models the message path only:
// postMessage hands the host a JSON copy of the message, and the host's answers come back later
// as 'message' events whose data is the parsed JSON the host posted. The real runtime serializes
// natively; the stand-in uses JSON as it was before any page script ran, so a page that replaces
// JSON later changes the stand-in no more than it would change the runtime.
//
// The host here answers each call from its command's name:
//   echo      ok, with the arguments as the result
//   refuse    an error with the text "recusado"
//   garbled   ok, with a result that is not JSON
//   twice     ok twice, with "1" then "2"
//   stranger  first an answer with another token, then its own answer ("null")
//   silent    no answer until window.__webview.release() answers every held call ("null")
// and the test reads window.__webview.posted (every message, in order). Like the shell's reading
// of messages (web/channel_protocol.cpp), it drops a call whose command name it cannot hold:
// more than 768 bytes in UTF-8, or with a lone surrogate, which has no UTF-8 form. Such a call
// is never answered, so the script itself must refuse it.
(() => {
  const parse = JSON.parse;
  const stringify = JSON.stringify;
  const later = setTimeout;
  const host = new EventTarget();
  const dispatch = EventTarget.prototype.dispatchEvent.bind(host);
  const posted = [];
  const held = [];
  const encoder = new TextEncoder();
  const encode = encoder.encode.bind(encoder);
  const wellFormed = Function.prototype.call.bind(String.prototype.isWellFormed);
  const holdable = (name) => typeof name === 'string' && wellFormed(name) &&
    encode(name).length <= 768;

  const deliver = (answer) => {
    const json = stringify(answer);
    later(() => dispatch(new MessageEvent('message', { data: parse(json) })), 0);
  };
  const reply = (call, ok, value) => deliver(ok
    ? { token: call.token, id: call.id, ok: true, result: value }
    : { token: call.token, id: call.id, ok: false, error: value });

  const answer = (call) => {
    switch (call.command) {
      case 'echo': reply(call, true, call.args); break;
      case 'refuse': reply(call, false, 'recusado'); break;
      case 'garbled': reply(call, true, '{not json'); break;
      case 'twice': reply(call, true, '1'); reply(call, true, '2'); break;
      case 'stranger':
        deliver({ token: 'not-' + call.token, id: call.id, ok: true, result: '"stranger"' });
        reply(call, true, 'null');
        break;
      case 'silent': held.push(call); break;
      default: reply(call, false, 'command ' + call.command + ' does not exist');
    }
  };

  host.postMessage = (message) => {
    const copy = parse(stringify(message));
    posted.push(copy);
    if (copy && copy.kind === 'call' && holdable(copy.command)) answer(copy);
  };
  window.chrome = window.chrome || {};
  window.chrome.webview = host;
  Object.defineProperty(window, '__webview', {
    value: {
      posted,
      release: () => { for (const call of held.splice(0)) reply(call, true, 'null'); },
    },
  });
})();
