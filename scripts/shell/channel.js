// The page-facing channel object of the shell's web-process extension, made before any page
// script runs. The extension evaluates this file to a function and calls it with the native
// send(command, args, callback), the object's property name and the longest command name.
//
// It captures Promise, JSON.parse, Object.freeze and Object.defineProperty now, so a page that
// replaces them later changes nothing. The rejection value is the error text itself.
//
// A command name must be text the host can hold as it was sent: a NUL would cut it and a lone
// surrogate would empty it on the way to UTF-8, and the host would act on a name the page never
// sent. Such a name, and one far longer than any command, is a command that does not exist, in
// the channel's own words, named as JSON text so the page sees what it sent.
(function (send, name, maxName) {
  'use strict';
  var P = Promise, parse = JSON.parse, quote = JSON.stringify, freeze = Object.freeze,
      define = Object.defineProperty, call = Function.prototype.call;
  var codeAt = call.bind(String.prototype.charCodeAt), cut = call.bind(String.prototype.slice);
  var malformed = function (text) {
    if (text.length > maxName) return true;
    for (var i = 0; i < text.length; i++) {
      var c = codeAt(text, i);
      if (c === 0) return true;
      if (c >= 0xD800 && c <= 0xDBFF) {
        var next = i + 1 < text.length ? codeAt(text, i + 1) : 0;
        if (next < 0xDC00 || next > 0xDFFF) return true;
        i++;
      } else if (c >= 0xDC00 && c <= 0xDFFF) {
        return true;
      }
    }
    return false;
  };
  var invoke = function invoke(command, args) {
    return new P(function (resolve, reject) {
      if (typeof command === 'string' && malformed(command)) {
        var shown = command.length > maxName ? quote(cut(command, 0, 64)) + '...' : quote(command);
        reject('command ' + shown + ' does not exist');
        return;
      }
      send(command, args, function (ok, text) {
        if (!ok) { reject(text); return; }
        var value;
        try { value = parse(text); } catch (e) { reject('the host answered text that is not JSON'); return; }
        resolve(value);
      });
    });
  };
  var channel = freeze(define({}, 'invoke', { value: freeze(invoke), enumerable: true }));
  define(window, name, { value: channel, writable: false, configurable: false, enumerable: false });
})
