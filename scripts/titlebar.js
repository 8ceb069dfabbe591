// The title-bar script: where the window draws no title bar of its own, the top strip of the page
// acts as one. A press on empty strip space drags the window, a double click there maximizes or
// restores it, and the page learns the strip's size through two style variables so it can keep
// the strip free. Prepared per window; a strip height of 0 (a system title bar) leaves every page
// exactly as a browser would.
(() => {
  'use strict';

  const host = window.__pravelaHost;
  // Only the window's own site may move the window; the shell refuses anyone else anyway, but a
  // foreign page is not even touched.
  if (!host || location.origin !== '__ORIGIN__') return;

  const areaX = __TITLEBAR_AREA_X__;
  const height = __TITLEBAR_AREA_HEIGHT__;
  if (!(height > 0)) return;

  // Pressing these keeps its usual meaning even inside the strip, and so does anything inside
  // them; dialogs and menus laid over the strip keep their own clicks.
  const interactive = [
    'a', 'button', 'input', 'select', 'textarea', 'label', 'summary',
    "[contenteditable]:not([contenteditable='false'])",
    "[tabindex]:not([tabindex='-1'])",
    ...['button', 'link', 'menuitem', 'tab', 'checkbox', 'radio', 'switch', 'option']
      .map((role) => `[role='${role}']`),
    ...['dialog', 'alertdialog', 'menu', 'listbox'].map((role) => `[role='${role}']`),
  ].join(',');

  // Kept now: the page's own scripts run later and may replace these.
  const invoke = host.invoke;
  const closest = Element.prototype.closest;
  const setProperty = CSSStyleDeclaration.prototype.setProperty;
  const NativeElement = Element;
  const NativeMutationObserver = MutationObserver;
  const then = Promise.prototype.then;

  function send(command) {
    try {
      // The answer says nothing the strip could act on.
      const answer = invoke.call(host, command);
      if (answer instanceof Promise) then.call(answer, undefined, () => {});
    } catch (_) {
      // A channel that throws leaves the page as it is.
    }
  }

  function setVariables(root) {
    setProperty.call(root.style, '--titlebar-area-x', `${areaX}px`);
    setProperty.call(root.style, '--titlebar-area-height', `${height}px`);
  }

  if (document.documentElement) {
    setVariables(document.documentElement);
  } else {
    // Some engines run document-start scripts before the root element exists; the observer's
    // callback still comes before the first paint.
    const watcher = new NativeMutationObserver(() => {
      if (!document.documentElement) return;
      watcher.disconnect();
      setVariables(document.documentElement);
    });
    watcher.observe(document, { childList: true });
  }

  function onTitleBar(event) {
    const target = event.target;
    return event.button === 0 && event.clientY < height && target instanceof NativeElement &&
      closest.call(target, interactive) === null;
  }

  // The second press of a double click, waiting for its release at the same spot.
  let pendingSecondClick = null;

  document.addEventListener('mousedown', (event) => {
    if (!onTitleBar(event)) return;
    if (event.detail === 2) {
      pendingSecondClick = { x: event.clientX, y: event.clientY };
      return;
    }
    if (event.detail !== 1) return;
    // Otherwise pressing and moving would select text.
    event.preventDefault();
    send('window.start_dragging');
  });

  document.addEventListener('mouseup', (event) => {
    const pending = pendingSecondClick;
    pendingSecondClick = null;
    if (pending === null || event.detail !== 2) return;
    if (event.clientX !== pending.x || event.clientY !== pending.y) return;
    if (onTitleBar(event)) send('window.toggle_maximize');
  });
})();
