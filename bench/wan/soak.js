// The soak's lively panel: new data from the API every few seconds redrawn into the table, a
// badge count that follows it, a notification every 30 s, and a popup opened by a click and
// closed a few seconds later. The program's host channel carries the badge and notifications
// where it exists; elsewhere the title carries the count and the page's Notification API (when
// granted) the notification.
/* global window, document, Notification -- it runs in the page, unlike bench/'s Node tools */
(function () {
  'use strict';
  var POLL_MS = 4000;
  var NOTIFY_MS = 30000;
  var POPUP_OPEN_MS = 5000;
  var host = window.__pravelaHost;
  var rounds = 0;
  var notified = 0;

  function invoke(command, args) {
    if (host) host.invoke(command, args).catch(function () {});
  }

  function row(order) {
    var tr = document.createElement('tr');
    [order.id, order.cliente, order.status, order.total.toFixed(2)].forEach(function (value) {
      var td = document.createElement('td');
      td.textContent = value;
      tr.appendChild(td);
    });
    return tr;
  }

  function draw(live) {
    var body = document.getElementById('orders');
    if (!body) return;
    var rows = document.createDocumentFragment();
    live.itens.forEach(function (order) { rows.appendChild(row(order)); });
    body.replaceChildren(rows);
    document.getElementById('summary').textContent = live.texto;
    document.title = (live.pendentes ? '(' + live.pendentes + ') ' : '') + 'Pravela';
    invoke('set_badge', {count: live.pendentes});
  }

  function poll() {
    rounds += 1;
    fetch('/api/live.json?r=' + rounds, {credentials: 'same-origin', cache: 'no-store'})
      .then(function (answer) { return answer.ok ? answer.json() : null; })
      .then(function (live) { if (live) draw(live); })
      .catch(function () {});
  }

  function notify() {
    notified += 1;
    var title = 'Novo pedido';
    var body = 'Pedido ' + notified + ' aguardando';
    if (host) {
      invoke('notify', {title: title, body: body});
    } else if (window.Notification && Notification.permission === 'granted') {
      new Notification(title, {body: body});
    }
  }

  // Any click opens the popup: the benchmark clicks the window's middle, whatever is there.
  document.addEventListener('click', function () {
    var popup = window.open('/assets/popup.html', 'soak-popup', 'popup,width=420,height=320');
    if (popup) setTimeout(function () { popup.close(); }, POPUP_OPEN_MS);
  });

  setInterval(poll, POLL_MS);
  setInterval(notify, NOTIFY_MS);
  poll();
})();
