// The web interfaces that the bridge script turns into desktop calls on the panel, tried by a
// page that must not have them: whatever the engine answers, nothing may show on the desktop (the
// test compares the state after the row). Answers whether the desktop object is absent.
(async function () {
  const attempt = async (road) => { try { await road(); } catch (_) { /* refused */ } };
  await attempt(() => navigator.setAppBadge(4));
  await attempt(() => new Promise((resolve, reject) => {
    const note = new Notification('de fora', { body: 'não deveria aparecer' });
    note.onshow = () => resolve('show');
    note.onerror = () => reject(new Error('error event'));
    setTimeout(() => resolve('no answer'), 1500);
  }));
  return window.pravelaDesktop === undefined;
})
