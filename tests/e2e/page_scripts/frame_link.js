// A link in the corner of a frame's document, for the context menu.
(function (address) {
  const link = document.createElement('a');
  link.id = 'e2e-link';
  link.href = address;
  link.textContent = 'link do quadro';
  link.style.cssText = 'position:fixed;left:4px;top:60px;font-size:20px;z-index:9';
  document.body.append(link);
  return null;
})
