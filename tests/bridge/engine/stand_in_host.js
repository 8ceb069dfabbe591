// A stand-in for the shell's command channel, installed before the bridge script: it records
// every call with its arguments as the channel's JSON encoding carries them (Infinity becomes
// null), and answers null, or rejects with a text where the test asked for it.
(() => {
  const calls = [];
  const refusals = new Map();  // command -> error text, while set
  const invoke = (command, args) => {
    const sent = args === undefined ? null : JSON.parse(JSON.stringify(args));
    calls.push({ command, args: sent });
    if (command === 'notify' && sent && sent.title === 'falha') return Promise.reject('recusado');
    if (refusals.has(command)) return Promise.reject(refusals.get(command));
    return Promise.resolve(null);
  };
  // Configurable, unlike the real one, so a case can swap it and see the script keep its own.
  Object.defineProperty(window, '__pravelaHost', {
    value: Object.freeze({ invoke }),
    writable: true,
    configurable: true,
  });
  Object.defineProperty(window, '__standIn', { value: { calls, refusals } });
})();
