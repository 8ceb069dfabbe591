// A button in the page's corner that calls window.open once with `args` (the address, then a
// name and features if any), as the user's click asks. The handle is kept under the window's
// name, as the harness's own open command keeps it.
(function (args) {
  const button = document.createElement('button');
  button.id = 'e2e-open';
  button.textContent = 'abrir';
  button.style.cssText = 'position:fixed;left:20px;top:20px;width:220px;height:60px;z-index:9';
  button.onclick = () => {
    const handle = window.open(...args);
    window.e2eOpened = handle !== null;
    e2e.handles[args[1] || args[0]] = handle;
  };
  document.body.append(button);
  return null;
})
