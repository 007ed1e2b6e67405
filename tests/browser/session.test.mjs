// A person's session in the page, with the mouse: open the palette from the menu, store into a combination and
// see what changed, create one through "Neu..." (an empty name first), double-click a row; then with the
// toolkit's keys; and save the session as a script that qmr-host run replays to the same end.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { closeCleanly, openBrowser, prerequisites, runScript, sourceDir, startServer, temporaryFolder } from "./harness.mjs";

const tools = await prerequisites();
let server;
let browser;
let page;

const palette = () => page.locator(".dg-window[data-window='31000']");
const nameDialog = () => page.locator(".dg-window[data-window='31002']");
const combinationRow = (name) => page.locator(`#combinations tr[data-combination="${name}"]`);

before(async () => {
  server = startServer(["--project", join(sourceDir, "examples/office.json")]);
  browser = await openBrowser(tools, await server.address);
  page = browser.page;
});

after(() => closeCleanly(browser, server));

test("the page shows the host's project and menus", { timeout: 30000 }, async () => {
  await page.goto(await server.address);
  await page.locator("#layers tbody tr").first().waitFor();
  assert.equal(await page.locator("#layers tbody tr").count(), 14);
  assert.equal(await combinationRow("Erdgeschoss").locator("input[type=radio]").isChecked(), true);
  assert.equal(await page.locator(".dg-window").count(), 0);
});

test("the palette opens from the Window menu, which then shows its check mark", { timeout: 30000 }, async () => {
  await page.getByRole("button", { name: "Window" }).click();
  await page.locator("button[data-menu='32500']").click();
  await palette().waitFor();
  await page.getByRole("button", { name: "Window" }).click();
  const item = page.locator("button[data-menu='32500']");
  assert.equal(await item.getAttribute("aria-checked"), "true");
  assert.match(await item.innerText(), /✓\s*Quillmere/);
  await page.getByRole("button", { name: "Window" }).click();
});

test("storing into a selected combination shows what changed, layer by layer", { timeout: 30000 }, async () => {
  await page.getByLabel("Möblierung hidden").check();
  await page.locator("#status", { hasText: 'layer set "Möblierung" hidden' }).waitFor();
  await palette().locator(".dg-row", { hasText: "Obergeschoss" }).click();
  await palette().locator(".dg-row.selected", { hasText: "Obergeschoss" }).waitFor();
  await palette().getByRole("button", { name: "Speichern" }).click();

  const change = page.locator("#changes li").first();
  await change.filter({ hasText: "Obergeschoss" }).waitFor();
  assert.match(await change.innerText(), /Möblierung shown → hidden/);
  assert.equal(await combinationRow("Obergeschoss").locator("input[type=radio]").isChecked(), true);

  await combinationRow("Obergeschoss").getByRole("button", { name: "States" }).click();
  const stored = page.locator('tr[data-states-of="Obergeschoss"] tr[data-stored="Möblierung"]');
  assert.match(await stored.innerText(), /hidden, unlocked, solid, group 3\s+the same/);
});

test('"Neu..." refuses an empty name with an alert, then creates the combination', { timeout: 30000 }, async () => {
  await palette().getByRole("button", { name: "Neu..." }).click();
  await nameDialog().waitFor();
  // The dialog blocks the rest of the page as it blocks the host.
  const blocked = await page.evaluate(() => {
    const box = document.querySelector("#layers input[type=checkbox]").getBoundingClientRect();
    return document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2).id;
  });
  assert.equal(blocked, "shade");

  await nameDialog().getByRole("button", { name: "OK" }).click();
  const alert = page.locator(".dg-window[data-kind='alert']");
  await alert.waitFor();
  assert.match(await alert.textContent(), /Kein Name eingegeben\./);
  await alert.getByRole("button", { name: "OK" }).click();
  await alert.waitFor({ state: "detached" });

  await nameDialog().locator("input.dg-edit").fill("Tragwerk");
  await nameDialog().getByRole("button", { name: "OK" }).click();
  await nameDialog().waitFor({ state: "detached" });
  await combinationRow("Tragwerk").waitFor();
  assert.match(await page.locator("#changes li").first().innerText(), /Created "Tragwerk": stores 14 layer states/);
  assert.equal(await page.locator("#shade").isHidden(), true);
});

test("a double click on a row makes its combination current", { timeout: 30000 }, async () => {
  await palette().locator(".dg-row", { hasText: "Dachgeschoss" }).dblclick();
  await page.locator("#status", { hasText: 'double-click "Dachgeschoss"' }).waitFor();
  assert.equal(await combinationRow("Dachgeschoss").locator("input[type=radio]").isChecked(), true);
});

const focusIs = (selector) => page.waitForFunction((wanted) => document.activeElement?.matches(wanted), selector);

test("the toolkit's keys: Down and Tab in the palette, Enter in the name dialog, Escape closing its alert", { timeout: 30000 }, async () => {
  // The host side's own fields keep their keys: nothing reaches the toolkit from them.
  const acts = [];
  const record = (request) => { if (request.method() === "POST") acts.push(new URL(request.url()).pathname); };
  page.on("request", record);
  await page.locator("#shared").focus();
  for (const key of ["Enter", "Escape", "ArrowDown", "Tab"]) await page.keyboard.press(key);
  await palette().locator(".dg-row", { hasText: "Erdgeschoss" }).click();
  await page.locator("#status", { hasText: 'select "Erdgeschoss"' }).waitFor();
  page.off("request", record);
  assert.deepEqual(acts, ["/api/user"], "the host side's keys sent nothing");

  await page.keyboard.press("ArrowDown");
  await page.locator("#status", { hasText: "key down" }).waitFor();
  const rows = await palette().locator(".dg-row").allInnerTexts();
  const selected = await palette().locator(".dg-row.selected").innerText();
  assert.equal(rows.indexOf(selected), rows.indexOf("Erdgeschoss") + 1, `${selected} after Erdgeschoss in ${rows}`);
  // A key the toolkit ignores gets its refusal.
  await page.keyboard.press("Enter");
  await page.locator("#status.error", { hasText: 'cannot press enter in palette 31000 "Quillmere": a palette has no default button' }).waitFor();

  // Tab moves the toolkit's focus from the list to "Neu...", and the page's with it; Space presses it.
  await page.keyboard.press("Tab");
  await page.locator("#status", { hasText: "key tab" }).waitFor();
  await focusIs(".dg-window[data-window='31000'] [role=button][aria-label='Neu...']");
  await page.keyboard.press(" ");

  // The dialog that opens takes the keyboard, in its name field; Enter there sends the text, then presses OK.
  const inNameField = ".dg-window[data-window='31002'] input.dg-edit";
  await focusIs(inNameField);
  await page.keyboard.press("Enter");
  const alert = page.locator(".dg-window[data-kind='alert']");
  await alert.waitFor();
  await page.keyboard.press("Escape");
  await alert.waitFor({ state: "detached" });
  await focusIs(inNameField);
  await page.keyboard.type("Treppen");
  // The page is drawn anew when the browser's window gets the focus back; what was typed stays.
  const redrawn = page.waitForResponse((response) => new URL(response.url()).pathname === "/api/state");
  await page.evaluate(() => window.dispatchEvent(new Event("focus")));
  await redrawn;
  await focusIs(inNameField);
  await page.keyboard.type("haus");
  await page.keyboard.press("Enter");
  await nameDialog().waitFor({ state: "detached" });
  await combinationRow("Treppenhaus").waitFor();
  assert.match(await page.locator("#changes li").first().innerText(), /Created "Treppenhaus"/);
});

test('"Save as script" gives a script that qmr-host run replays to the same end', { timeout: 60000 }, async () => {
  const download = page.waitForEvent("download");
  await page.getByRole("button", { name: "Save as script" }).click();
  const file = join(temporaryFolder(), "session.qmr");
  await (await download).saveAs(file);
  const script = readFileSync(file, "utf8");
  assert.match(script, /\nclick "Neu\.\.\."\n {4}click "OK"\n {8}ok\n {4}type "Tragwerk"\n {4}click "OK"\n/);
  assert.match(script, /\nselect "Dachgeschoss"\ndouble-click "Dachgeschoss"\n/);
  // The field that a redraw replaces sends the text it had as it loses the focus ("Treppen").
  assert.match(script, /\nselect "Erdgeschoss"\nkey down\n# not done: key enter \(refused: [^\n]*\)\nkey tab\nclick "Neu\.\.\."\n {4}key enter\n {8}key escape\n( {4}type "Treppen"\n)? {4}type "Treppenhaus"\n {4}key enter\n/);
  assert.match(script, /\nexpect current "Treppenhaus"\n/);
  const replay = runScript(file);
  assert.equal(replay.code, 0, `${replay.output}\n${script}`);
});
