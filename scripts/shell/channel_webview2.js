// The page-facing channel object on WebView2, the first document-start script of a channel window.
// The shell evaluates this file to a function and calls it with the object's property name and the
// longest command name (web/channel_protocol.cpp).
//
// The runtime runs document-start scripts in frames too, so the object is made in the top-level
// document only. Each document makes a random token before any page script runs and says "hello"
// with it; the host binds the token to the document it shows, refuses calls made with any other,
// and answers with the token, so only this document's object takes the answer. Each answer
// settles its call once: the call leaves the pending table as it is answered.
//
// Everything used after the page's scripts start is captured now, so a page that replaces
// Promise, JSON, String or the methods of EventTarget and of the host object changes nothing. The
// pending calls are kept in an object without a prototype, which no page can reach into. The
// rejection value is the error text itself.
//
// A command name is checked as the WebKitGTK back-end's script checks it (scripts/shell/channel.js):
// a NUL, a lone surrogate or a name far longer than any command is a command that does not exist,
// refused here, because the host could not hold it as it was sent.
(function (name, maxName) {
  'use strict';
  if (window !== window.top) return;
  var host = window.chrome && window.chrome.webview;
  if (!host || typeof host.postMessage !== 'function') return;
  var post = host.postMessage.bind(host), listen = host.addEventListener.bind(host);
  var P = Promise, parse = JSON.parse, quote = JSON.stringify, freeze = Object.freeze,
      define = Object.defineProperty, make = Object.create, text = String,
      call = Function.prototype.call;
  var codeAt = call.bind(String.prototype.charCodeAt), cut = call.bind(String.prototype.slice);
  var random = new Uint32Array(4);
  crypto.getRandomValues(random);
  var token = random[0].toString(16) + '-' + random[1].toString(16) + '-' +
              random[2].toString(16) + '-' + random[3].toString(16);
  var pending = make(null), next = 1;

  var malformed = function (command) {
    if (command.length > maxName) return true;
    for (var i = 0; i < command.length; i++) {
      var c = codeAt(command, i);
      if (c === 0) return true;
      if (c >= 0xD800 && c <= 0xDBFF) {
        var after = i + 1 < command.length ? codeAt(command, i + 1) : 0;
        if (after < 0xDC00 || after > 0xDFFF) return true;
        i++;
      } else if (c >= 0xDC00 && c <= 0xDFFF) {
        return true;
      }
    }
    return false;
  };

  listen('message', function (event) {
    var answer = event.data;
    if (answer === null || typeof answer !== 'object' || answer.token !== token) return;
    var waiting = pending[answer.id];
    if (!waiting) return;
    delete pending[answer.id];
    if (answer.ok !== true) { waiting.reject(text(answer.error)); return; }
    var value;
    try { value = parse(answer.result); } catch (e) {
      waiting.reject('the host answered text that is not JSON'); return;
    }
    waiting.resolve(value);
  });
  post({ kind: 'hello', token: token });
  window.addEventListener('pageshow', function (event) {
    if (event.persisted) post({ kind: 'resume', token: token });
  });

  var invoke = function invoke(command, args) {
    return new P(function (resolve, reject) {
      if (typeof command !== 'string') { reject('the command name must be a string'); return; }
      if (malformed(command)) {
        var shown = command.length > maxName ? quote(cut(command, 0, 64)) + '...' : quote(command);
        reject('command ' + shown + ' does not exist');
        return;
      }
      var json;
      try { json = args === undefined ? 'null' : quote(args); } catch (e) { json = undefined; }
      if (typeof json !== 'string') {
        reject('the arguments of ' + command + ' cannot be written as JSON');
        return;
      }
      var id = next++;
      pending[id] = { resolve: resolve, reject: reject };
      post({ kind: 'call', token: token, id: id, command: command, args: json });
    });
  };
  var channel = freeze(define({}, 'invoke', { value: freeze(invoke), enumerable: true }));
  define(window, name, { value: channel, writable: false, configurable: false, enumerable: false });
})
