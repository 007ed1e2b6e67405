// The page draws the add-on's windows as expected: a screenshot of the palette, open with a row selected,
// against its reviewed drawing (expected/palette.png), within a tolerance for anti-aliasing. After a deliberate
// change of the drawing, QMR_UPDATE_EXPECTED=1 writes the new drawing; look at it before committing it.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";

import { openBrowser, prerequisites, sourceDir, startServer } from "./harness.mjs";

const expectedFile = join(dirname(fileURLToPath(import.meta.url)), "expected", "palette.png");
// A pixel differs when a channel is off by more than this; at most this share of the pixels may differ.
const CHANNEL_TOLERANCE = 48;
const PIXEL_SHARE_TOLERANCE = 0.01;

const tools = await prerequisites();
let server;
let browser;

before(async () => {
  server = startServer(["--project", join(sourceDir, "examples/office.json")]);
  browser = await openBrowser(tools, await server.address);
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

// Both pictures decoded by the browser itself; the count of pixels that differ.
async function compare(context, actual, expected) {
  const blank = await context.newPage();
  try {
    return await blank.evaluate(async ({ actual, expected, tolerance }) => {
      const decode = async (base64) => {
        const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${base64}`)).blob());
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const context2d = canvas.getContext("2d");
        context2d.drawImage(bitmap, 0, 0);
        return { width: bitmap.width, height: bitmap.height, data: context2d.getImageData(0, 0, bitmap.width, bitmap.height).data };
      };
      const [a, e] = await Promise.all([decode(actual), decode(expected)]);
      if (a.width !== e.width || a.height !== e.height)
        return { size: `${a.width}x${a.height}`, expectedSize: `${e.width}x${e.height}` };
      let differing = 0;
      for (let i = 0; i < a.data.length; i += 4) {
        const off = Math.max(Math.abs(a.data[i] - e.data[i]), Math.abs(a.data[i + 1] - e.data[i + 1]),
          Math.abs(a.data[i + 2] - e.data[i + 2]));
        if (off > tolerance) differing += 1;
      }
      return { size: `${a.width}x${a.height}`, expectedSize: `${e.width}x${e.height}`, differing, total: a.width * a.height };
    }, { actual: actual.toString("base64"), expected: expected.toString("base64"), tolerance: CHANNEL_TOLERANCE });
  } finally {
    await blank.close();
  }
}

test("the palette is drawn as its expected drawing", { timeout: 60000 }, async () => {
  const { page, context } = browser;
  await page.goto(await server.address);
  await page.getByRole("button", { name: "Window" }).click();
  await page.locator("button[data-menu='32500']").click();
  const palette = page.locator(".dg-window[data-window='31000']");
  await palette.locator(".dg-row", { hasText: "Obergeschoss" }).click();
  await palette.locator(".dg-row.selected", { hasText: "Obergeschoss" }).waitFor();
  await page.mouse.move(0, 0);
  const shot = await palette.screenshot({ animations: "disabled", caret: "hide" });

  if (process.env.QMR_UPDATE_EXPECTED === "1") {
    writeFileSync(expectedFile, shot);
    console.log(`wrote ${expectedFile}: look at it before committing it`);
    return;
  }
  const result = await compare(context, shot, readFileSync(expectedFile));
  assert.equal(result.size, result.expectedSize, "the palette's size on the page");
  assert.ok(result.differing <= PIXEL_SHARE_TOLERANCE * result.total,
    `${result.differing} of ${result.total} pixels differ from ${expectedFile}`);
});
