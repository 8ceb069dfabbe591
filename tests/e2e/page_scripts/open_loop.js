// Twenty windows from a loop, with no user action: how many the page got a handle on.
(function (address) {
  let got = 0;
  for (let i = 0; i < 20; i++) if (window.open(address + '?laco=' + i)) got++;
  return got;
})
