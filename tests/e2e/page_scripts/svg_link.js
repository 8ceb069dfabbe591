// An SVG link in the page's corner.
(function (address) {
  const ns = 'http://www.w3.org/2000/svg';
  const svg = document.createElementNS(ns, 'svg');
  svg.setAttribute('width', '200');
  svg.setAttribute('height', '80');
  svg.style.cssText = 'position:fixed;left:20px;top:120px;z-index:9';
  const link = document.createElementNS(ns, 'a');
  link.setAttribute('href', address);
  const shape = document.createElementNS(ns, 'rect');
  shape.id = 'e2e-svg-rect';
  shape.setAttribute('width', '200');
  shape.setAttribute('height', '80');
  shape.setAttribute('fill', 'teal');
  link.append(shape);
  svg.append(link);
  document.body.append(svg);
  return null;
})
