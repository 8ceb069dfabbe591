// "Abrir link" in the GTK shell: the link the context menu was opened on, clicked in the top
// document as the user's click would have been. The window's hooks then see exactly what a click
// gives them (a navigation, or a new-window request for a link with a target of its own), and the
// page's own click handling runs. HTML and SVG links alike; an SVG link's address is read as its
// element resolves it.
//
// The link is found at the pointer and checked against the address the menu showed, so a page
// that moves its links meanwhile gets nothing opened by mistake, and nothing else is opened
// instead. The shell evaluates this file to a function and calls it with that address and the
// pointer's place (web/view_context_menu.cpp), in its own script world: the page cannot change
// what this script calls.
(function (want, x, y) {
  'use strict';
  var target = function (a) {
    var h = a.href;
    if (typeof h === 'string') return h;
    try {
      return new URL(h.animVal, a.baseURI).href;
    } catch (e) {
      return '';
    }
  };
  var links = 'a[href], area[href], a[*|href]';
  var at = document.elementFromPoint(x, y);
  var link = at && at.closest(links);
  if (!link || target(link) !== want) {
    link = Array.prototype.find.call(document.querySelectorAll(links), function (a) {
      return target(a) === want;
    });
  }
  if (!link) return false;
  if (typeof link.click === 'function') {
    link.click();
  } else {
    link.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, view: window }));
  }
  return true;
})
