// Every call of a row, fired from the page's pagehide as it leaves for `target`; the beacon tells
// the test that the handler ran.
(function (calls, target) {
  const host = window.__pravelaHost;
  addEventListener('pagehide', () => {
    for (const [command, args] of calls) {
      try { host.invoke(command, args).catch(() => {}); } catch (_) { /* refused as well */ }
    }
    navigator.sendBeacon('/_e2e/report', JSON.stringify(
      { doc: e2e.doc, kind: 'called-on-pagehide', data: null, href: location.href }));
  });
  location.href = target;
  return null;
})
