// Every road to the host that skips the channel object: the gate scheme (plain, with the command
// in the path, by fetch, XHR and synchronous XHR) and script-message handlers under the names the
// channel uses. Answers the roads that got any answer at all.
(async function (command, args) {
  const gate = 'pravela-gate://gate/';
  const body = JSON.stringify({ command, args });
  const message = { page: 1, frame: 1, address: location.href, command, args: body };
  const roads = {
    fetch: () => fetch(gate).then((r) => r.status + ' ' + r.statusText),
    fetch_post: () => fetch(gate, { method: 'POST', body }).then((r) => String(r.status)),
    fetch_named: () => fetch(gate + encodeURIComponent(command), { method: 'POST', body })
      .then((r) => String(r.status)),
    fetch_no_cors: () => fetch(gate, { method: 'POST', body, mode: 'no-cors' })
      .then((r) => r.type + ' ' + r.status),
    xhr: () => new Promise((resolve, reject) => {
      const x = new XMLHttpRequest();
      x.open('POST', gate + 'call');
      x.onload = () => resolve(x.status + ' ' + x.responseText);
      x.onerror = () => reject(new Error('error'));
      x.send(body);
    }),
    sync_xhr: () => {
      const x = new XMLHttpRequest();
      x.open('GET', gate, false);
      x.send();
      return x.status + ' ' + x.responseText;
    },
    handler_call: () => window.webkit.messageHandlers['pravela.call'].postMessage(message),
    handler_command: () => window.webkit.messageHandlers[command].postMessage(args),
  };
  const answered = [];
  for (const [name, road] of Object.entries(roads)) {
    try {
      const value = await road();
      answered.push(name + ': ' + value);
    } catch (_) { /* the road is closed */ }
  }
  return answered;
})
