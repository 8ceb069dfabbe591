// What a document shows of the bridge, for comparing a document with and without the script:
// the members it would change, and whether a plain click on a foreign link is cancelled.
(() => {
  const link = document.createElement('a');
  link.href = 'https://elsewhere.test/sonda';
  link.textContent = 'sonda';
  (document.body || document.documentElement).appendChild(link);
  let cancelled = null;
  const record = (event) => {
    cancelled = event.defaultPrevented;
    event.preventDefault();
  };
  window.addEventListener('click', record);
  link.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, button: 0 }));
  window.removeEventListener('click', record);
  link.remove();
  const own = (name) => Object.prototype.hasOwnProperty.call(navigator, name);
  return {
    origin: window.location.origin,
    desktop: 'pravelaDesktop' in window,
    setAppBadge: own('setAppBadge'),
    clearAppBadge: own('clearAppBadge'),
    notification: typeof Notification === 'function' ? Notification.name : typeof Notification,
    push: 'PushManager' in window,
    cancelled,
    calls: window.__standIn ? window.__standIn.calls.length : null,
  };
})()
