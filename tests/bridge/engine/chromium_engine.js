// Headless Chromium behind a line protocol, so the checks in engine_common.py drive it as they
// drive WebKitGTK: one JSON request per line on stdin, one JSON answer per line on stdout.
//   {"op":"load","address":...,"html":...|null,"scripts":[...],"frames":{address:html}?}
//                                                                -> {"ok":true}
//   {"op":"evaluate","expression":...}                           -> {"ok":true,"value":...}
//   {"op":"enter","id":...}                                      -> {"ok":true}
'use strict';
const readline = require('node:readline');
const { chromium } = require('playwright-core');

async function main() {
  const browser = await chromium.launch({
    executablePath: process.env.PRAVELA_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox'],
  });
  let context = null;
  let page = null;
  const operations = {
    async load({ address, html, scripts, frames }) {
      if (context) await context.close();
      context = await browser.newContext();
      // Nothing leaves the machine: the document and its frames' are served here, everything
      // else refused.
      const served = new Map(Object.entries(frames || {}));
      if (html !== null) served.set(new URL(address).href, html);
      await context.route('**/*', (route) => {
        const body = served.get(route.request().url());
        return body === undefined
          ? route.abort()
          : route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body });
      });
      for (const content of scripts) await context.addInitScript({ content });
      page = await context.newPage();
      await page.goto(address);
      return null;
    },
    evaluate: ({ expression }) => page.evaluate(expression),
    async enter({ id }) {
      await page.focus(`#${id}`);
      await page.keyboard.press('Enter');
      return null;
    },
  };
  const lines = readline.createInterface({ input: process.stdin });
  for await (const line of lines) {
    const request = JSON.parse(line);
    let answer;
    try {
      answer = { ok: true, value: await operations[request.op](request) };
    } catch (error) {
      answer = { ok: false, error: String(error && error.stack ? error.stack : error) };
    }
    process.stdout.write(JSON.stringify(answer) + '\n');
  }
  await browser.close();
}

main().catch((error) => {
  process.stderr.write(String(error && error.stack ? error.stack : error) + '\n');
  process.exit(1);
});
