// The page on the screens people have: 1280 x 800 and 800 x 600. Nothing needed is cut off (the page never
// needs to scroll sideways), and a modal dialog or an alert opens where the user looks, its buttons inside the
// browser's window. The screenshots stay in a temporary folder, named in the output, to be looked at.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { closeCleanly, openBrowser, prerequisites, sourceDir, startServer, temporaryFolder } from "./harness.mjs";

const tools = await prerequisites();
let server;
let browser;
let page;
const shots = temporaryFolder();

before(async () => {
  server = startServer(["--project", join(sourceDir, "examples/office.json")]);
  browser = await openBrowser(tools, await server.address);
  page = browser.page;
  console.log(`screenshots in ${shots}`);
});

after(() => closeCleanly(browser, server));

// The front window's buttons, each entirely inside the browser's window.
async function assertButtonsInView(kind, size) {
  const front = page.locator(`.modal-shade .dg-window[data-kind='${kind}']`).last();
  await front.waitFor();
  const buttons = front.getByRole("button");
  assert.ok(await buttons.count() > 0);
  for (const button of await buttons.all()) {
    const box = await button.boundingBox();
    const label = await button.getAttribute("aria-label");
    assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= size.width && box.y + box.height <= size.height,
      `${label} of the ${kind} at ${JSON.stringify(box)} is outside ${size.width} x ${size.height}`);
  }
}

async function assertNothingCutOff(size) {
  const { scrollWidth, transcriptRight } = await page.evaluate(() => ({
    scrollWidth: document.documentElement.scrollWidth,
    transcriptRight: document.querySelector(".transcript-panel").getBoundingClientRect().right,
  }));
  assert.ok(scrollWidth <= size.width, `the page is ${scrollWidth} px wide at ${size.width}`);
  assert.ok(transcriptRight <= size.width, `the transcript ends at ${transcriptRight} px`);
}

for (const size of [{ width: 1280, height: 800 }, { width: 800, height: 600 }]) {
  const name = `${size.width}x${size.height}`;
  test(`at ${name} the page fits and the front window's buttons are in view`, { timeout: 30000 }, async () => {
    await page.setViewportSize(size);
    await page.goto(await server.address);
    await page.locator("#layers tbody tr").first().waitFor();
    // The palette as the first size left it, or shown from the Window menu.
    const palette = page.locator(".dg-window[data-window='31000']");
    await page.getByRole("button", { name: "Window" }).click();
    if (await page.locator("button[data-menu='32500']").getAttribute("aria-checked") === "true")
      await page.getByRole("button", { name: "Window" }).click();
    else
      await page.locator("button[data-menu='32500']").click();
    await palette.waitFor();
    assert.ok((await palette.boundingBox()).y + 60 < size.height, "the palette is in view");
    await assertNothingCutOff(size);
    await page.screenshot({ path: join(shots, `${name}-palette.png`) });

    // The modal dialog, and the alert over it when nothing is selected.
    await page.getByRole("button", { name: "Add-Ons" }).click();
    await page.locator("button[data-menu='32502']").click();
    await assertButtonsInView("modal", size);
    await page.locator(".dg-window[data-window='31001']").getByRole("button", { name: "Speichern" }).click();
    await assertButtonsInView("alert", size);
    await page.screenshot({ path: join(shots, `${name}-alert.png`) });
    await page.keyboard.press("Enter");
    await page.locator(".dg-window[data-kind='alert']").waitFor({ state: "detached" });
    await page.locator(".dg-window[data-window='31001']").getByRole("button", { name: "Abbrechen" }).click();

    // The name dialog, as wide as a small screen allows.
    await palette.getByRole("button", { name: "Neu..." }).click();
    await assertButtonsInView("modal", size);
    await page.screenshot({ path: join(shots, `${name}-name-dialog.png`) });
    await page.keyboard.press("Escape");
    await page.locator(".dg-window[data-window='31002']").waitFor({ state: "detached" });
  });
}
