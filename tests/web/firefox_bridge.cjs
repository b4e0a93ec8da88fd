// Firefox for the page's tests, driven over WebDriver BiDi by puppeteer-core.
// page_harness.py starts it and speaks to it in JSON lines: one request a
// line on standard input ({"do": ..., ...}), one answer a line on standard
// output ({"ok": value} or {"error": text}), in order.
'use strict';
const readline = require('readline');
const puppeteer = require('puppeteer-core');

let browser = null, page = null;
const consoleLines = [], tabs = [];

async function watch(p, width, height) {
  await p.setViewport({ width: width, height: height });
  p.on('console', m => consoleLines.push(m.type() + ': ' + m.text()));
  p.on('pageerror', e => consoleLines.push('error: ' + e.message));
  // The question before a page is left or reloaded is answered yes, as
  // WebDriver answers it in the other browsers.
  p.on('dialog', d => (d.type() === 'beforeunload' ? d.accept() : null));
  tabs.push(p);
  return p;
}
let viewport = null;

// A script as WebDriver runs one: a function body with its arguments in
// `arguments`, and for an asynchronous one a callback as the last of them.
function run(script, args, async) {
  return page.evaluate((body, list, wait) => {
    const f = new Function(body);
    if (!wait) return f.apply(null, list);
    return new Promise(done => f.apply(null, list.concat([done])));
  }, script, args, async);
}

const requests = {
  async start(r) {
    browser = await puppeteer.launch({
      browser: 'firefox', executablePath: r.binary, headless: true, userDataDir: r.profile,
      protocol: 'webDriverBiDi', env: Object.assign({}, process.env, r.env || {}),
      args: [`--width=${r.width}`, `--height=${r.height}`], extraPrefsFirefox: r.prefs,
      protocolTimeout: 120000,
    });
    viewport = [r.width, r.height];
    page = await watch((await browser.pages())[0] || await browser.newPage(), r.width, r.height);
    return browser.version();
  },
  async goto(r) {
    await page.goto(r.url, { waitUntil: 'load' });
  },
  async new_tab() {
    page = await watch(await browser.newPage(), viewport[0], viewport[1]);
    return tabs.length - 1;
  },
  async resize(r) {
    viewport = [r.width, r.height];
    await page.setViewport({ width: r.width, height: r.height, deviceScaleFactor: r.ratio });
  },
  tab: () => tabs.indexOf(page),
  async to_tab(r) {
    page = tabs[r.tab];
    await page.bringToFront();
  },
  // Not waited for: a page back from the back/forward cache fires no load.
  async back() {
    await page.evaluate(() => history.back());
  },
  async reload() {
    await page.reload({ waitUntil: 'load' });
  },
  js: r => run(r.script, r.args, false),
  js_async: r => run(r.script, r.args, true),
  // WebDriver's key actions (page_harness.key_actions), all in one command
  // as the other browsers' drivers take them: typed at the browser's pace,
  // not at one round trip a key.
  async keys(r) {
    await page.mainFrame().browsingContext.performActions([{ type: 'key', id: 'keys', actions: r.actions }]);
    await page.mainFrame().browsingContext.releaseActions();
  },
  async click_at(r) {
    await page.mouse.click(r.x, r.y);
  },
  async move_to(r) {
    await page.mouse.move(r.x, r.y);
  },
  async click(r) {
    await page.click('#' + r.id);
  },
  async choose(r) {
    const value = await page.$eval('#' + r.id, (s, text) => {
      const o = Array.from(s.options).find(o => o.text === text);
      return o ? o.value : null;
    }, r.text);
    if (value === null) throw new Error(`no option ${r.text} in #${r.id}`);
    await page.select('#' + r.id, value);
  },
  async upload(r) {
    const input = await page.$('#' + r.id);
    await input.uploadFile(r.path);
  },
  async screenshot(r) {
    return page.screenshot({ encoding: 'base64', clip: r.clip });
  },
  async before_page(r) {
    await page.evaluateOnNewDocument(r.script);
  },
  console: () => consoleLines.join('\n'),
  async close() {
    if (browser) await browser.close();
    browser = null;
  },
};

const lines = readline.createInterface({ input: process.stdin });
let queue = Promise.resolve();
lines.on('line', line => {
  const r = JSON.parse(line);
  queue = queue.then(async () => {
    let answer;
    try {
      const value = await requests[r.do](r);
      answer = { ok: value === undefined ? null : value };
    } catch (e) {
      answer = { error: String(e && e.stack || e) };
    }
    process.stdout.write(JSON.stringify(answer) + '\n');
  });
});
lines.on('close', () => {
  queue.then(() => (browser ? browser.close() : null)).finally(() => process.exit(0));
});
