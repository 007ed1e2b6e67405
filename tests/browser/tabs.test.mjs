// Two tabs on one session. Each learns of what the other does without a reload; a tab that has not learned of
// it yet and clicks what it shows is refused, draws the session anew and says so, and nothing is done on what
// is there now instead.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { closeCleanly, openBrowser, prerequisites, sourceDir, startServer } from "./harness.mjs";

const tools = await prerequisites();
let server;
let browser;
let first;
let second;

const palette = (tab) => tab.locator(".dg-window[data-window='31000']");
const row = (tab, name) => palette(tab).locator(".dg-row", { hasText: name });

async function serverState() {
  const answer = await browser.page.request.get(`${await server.address}api/state`);
  return answer.json();
}

before(async () => {
  server = startServer(["--project", join(sourceDir, "examples/office.json")]);
  browser = await openBrowser(tools, await server.address);
  first = browser.page;
  second = await browser.context.newPage();
  second.on("pageerror", (error) => browser.problems.push(error.message));
  for (const tab of [first, second]) {
    await tab.goto(await server.address);
    await tab.locator("#layers tbody tr").first().waitFor();
  }
});

after(() => closeCleanly(browser, server));

// The first tab is brought to the front, where the browser does not slow it down.
test("what one tab does, the other shows without a reload", { timeout: 30000 }, async () => {
  await first.bringToFront();
  await first.getByRole("button", { name: "Window" }).click();
  await first.locator("button[data-menu='32500']").click();
  await palette(first).waitFor();
  await palette(second).waitFor();
  await row(first, "Dachgeschoss").click();
  await palette(second).locator(".dg-row.selected", { hasText: "Dachgeschoss" }).waitFor();
});

test("a click on a row another tab has moved is refused, and the tab draws what is there", { timeout: 30000 }, async () => {
  // The second tab does not learn of the changes until it acts.
  await second.route("**/api/version", (route) => route.abort());
  const upper = await palette(second).locator(".dg-row").allInnerTexts();

  // The first creates "Aaa" and lets the palette list it: every row moves down by one.
  await palette(first).getByRole("button", { name: "Neu..." }).click();
  await first.locator(".dg-window[data-window='31002'] input.dg-edit").fill("Aaa");
  await first.locator(".dg-window[data-window='31002']").getByRole("button", { name: "OK" }).click();
  await first.locator(".dg-window[data-window='31002']").waitFor({ state: "detached" });
  await first.locator("#palette-note", { hasText: '"Aaa" is in the project but not yet in the palette' }).waitFor();
  await first.locator("button[data-event='open-project']").click();
  await row(first, "Aaa").waitFor();
  assert.equal(await first.locator("#palette-note").count(), 0);
  const current = (await serverState()).project.current;

  // The second still shows the old list: "Obergeschoss" where "Möblierungsplan" is now. (Brought to the front,
  // it would draw the session anew, as a page does when its window gets the focus.)
  assert.deepEqual(await palette(second).locator(".dg-row").allInnerTexts(), upper);
  await row(second, "Obergeschoss").dblclick();
  await second.locator("#status.error", { hasText: "another page has acted meanwhile" }).waitFor();
  await row(second, "Aaa").waitFor();
  const after = await serverState();
  assert.equal(after.project.current, current, "the double click was done nowhere");
  const list = after.windows.find((window) => window.id === 31000).items.find((item) => item.list).list;
  assert.notEqual(list.rows[list.selected - 1]?.[0], "Möblierungsplan", "the click was done nowhere");

  // Asked again on what it shows now, it is done, and the first tab shows it.
  await second.unroute("**/api/version");
  await row(second, "Obergeschoss").click();
  await palette(first).locator(".dg-row.selected", { hasText: "Obergeschoss" }).waitFor();
});
