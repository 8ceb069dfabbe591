// The bridge script: on panel pages it turns the browser's badge, notification and push
// interfaces and the links that leave the panel into desktop behaviour, through the host
// command channel. It runs before any of the page's scripts, so everything it captures here is
// the engine's own, whatever the page replaces later.
(() => {
  'use strict';

  const PANEL_ORIGIN = '__PANEL_ORIGIN__';
  const BACKOFFICE_ORIGIN = '__BACKOFFICE_ORIGIN__';
  const APP_VERSION = '__APP_VERSION__';

  // Documents of any other origin, and those the shell gave no channel, stay exactly as the
  // engine made them.
  const host = window.__pravelaHost;
  if (host === undefined || host === null) return;
  if (window.location.origin !== PANEL_ORIGIN) return;

  const apply = Reflect.apply;
  const define = Object.defineProperty;
  const invoke = host.invoke;
  const then = Promise.prototype.then;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const closest = Element.prototype.closest;
  const getAttribute = Element.prototype.getAttribute;
  const hasAttribute = Element.prototype.hasAttribute;
  const preventDefault = Event.prototype.preventDefault;
  const PlainEvent = Event;
  const ElementType = Element;
  const ParsedUrl = URL;

  // The page may replace the channel's property later; the object found now stays in use.
  const call = (command, args) => apply(invoke, host, [command, args]);

  const desktop = {};
  define(desktop, 'version', {
    value: APP_VERSION,
    writable: false,
    enumerable: false,
    configurable: false,
  });
  Object.freeze(desktop);
  define(window, 'pravelaDesktop', {
    value: desktop,
    writable: false,
    enumerable: false,
    configurable: false,
  });

  // The Badging API's count: no argument is a badge without a number (null); anything else
  // becomes a whole number of 0 or more. Infinity stays, and travels as null.
  const badgeCount = (contents) => {
    if (contents === undefined) return null;
    const number = Number(contents);
    if (Number.isNaN(number) || number === 0) return 0;
    const whole = Math.trunc(number);
    return whole < 0 ? 0 : whole;
  };
  const ownMethod = (name, method) =>
    define(navigator, name, { value: method, writable: true, enumerable: true, configurable: true });
  ownMethod('setAppBadge', function setAppBadge(contents) {
    return call('set_badge', { count: badgeCount(contents) });
  });
  ownMethod('clearAppBadge', function clearAppBadge() {
    return call('set_badge', { count: 0 });
  });

  const text = (value) => (value === undefined || value === null ? '' : String(value));

  class DesktopNotification extends EventTarget {
    static get permission() {
      return 'granted';
    }

    static requestPermission(callback) {
      if (typeof callback === 'function') callback('granted');
      return Promise.resolve('granted');
    }

    constructor(title, options) {
      super();
      const given = options === undefined || options === null ? {} : options;
      this.title = String(title);
      this.body = text(given.body);
      this.tag = text(given.tag);
      this.data = given.data === undefined || given.data === null ? null : given.data;
      this.onshow = null;
      this.onerror = null;
      this.onclick = null;
      this.onclose = null;
      // Listeners first, then the on... property, and only once the host has answered, so a
      // handler assigned right after construction still runs.
      const emit = (type) => {
        const event = new PlainEvent(type);
        apply(dispatch, this, [event]);
        const handler = this['on' + type];
        if (typeof handler === 'function') apply(handler, this, [event]);
      };
      apply(then, call('notify', { title: this.title, body: this.body }), [
        () => emit('show'),
        () => emit('error'),
      ]);
    }

    close() {}
  }
  define(window, 'Notification', {
    value: DesktopNotification,
    writable: true,
    enumerable: false,
    configurable: true,
  });

  // Push messages never reach the desktop program: without the interface the panel says push
  // is unavailable instead of failing when it subscribes.
  Reflect.deleteProperty(window, 'PushManager');

  // Capture phase: the decision is made before the page's own listeners on the link run; they
  // still run, since propagation is never stopped.
  const onClick = (event) => {
    if (event.button !== 0 || event.metaKey || event.ctrlKey || event.shiftKey || event.altKey) {
      return;
    }
    const target = event.target;
    if (!(target instanceof ElementType)) return;
    const anchor = apply(closest, target, ['a[href]']);
    if (anchor === null) return;
    // New windows and downloads are the host's own business.
    if (apply(getAttribute, anchor, ['target']) === '_blank') return;
    if (apply(hasAttribute, anchor, ['download'])) return;
    // Resolved as the browser would navigate (the base URL); an href that cannot be resolved
    // throws here, before anything is cancelled, and the browser goes ahead on its own.
    const address = new ParsedUrl(apply(getAttribute, anchor, ['href']), document.baseURI);
    if (address.origin === window.location.origin || address.origin === BACKOFFICE_ORIGIN) return;
    if (address.protocol !== 'http:' && address.protocol !== 'https:') return;
    apply(preventDefault, event, []);
    // Nobody waits for the answer: a refused or failed open simply opens nothing.
    apply(then, call('open_outside', { url: address.href }), [undefined, () => {}]);
  };
  document.addEventListener('click', onClick, true);
})();
