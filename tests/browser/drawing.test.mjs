// The page draws the add-on's windows as the toolkit draws them: a screenshot of the palette in the page, open
// with a row selected, against the toolkit's own picture of the same window (GET /api/picture, the PNG that
// librsvg makes of the same SVG), within a tolerance for the two rasterisers' anti-aliasing.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { openBrowser, prerequisites, sourceDir, startServer, temporaryFolder } from "./harness.mjs";

// A pixel differs when a channel is off by more than this; at most this share of the pixels may differ. The two
// rasterisers smooth the edges of text differently (about 1 % of the pixels); a row drawn without its selection
// alone differs in 7 %.
const CHANNEL_TOLERANCE = 96;
const PIXEL_SHARE_TOLERANCE = 0.02;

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

test("the palette in the page is the toolkit's picture of it", { timeout: 60000 }, async () => {
  const { page, context } = browser;
  await page.goto(await server.address);
  await page.getByRole("button", { name: "Window" }).click();
  await page.locator("button[data-menu='32500']").click();
  const palette = page.locator(".dg-window[data-window='31000']");
  await palette.locator(".dg-row", { hasText: "Obergeschoss" }).click();
  await palette.locator(".dg-row.selected", { hasText: "Obergeschoss" }).waitFor();
  await page.mouse.move(0, 0);
  const shot = await palette.locator("svg").screenshot({ animations: "disabled", caret: "hide" });
  const picture = await page.request.get(`${await server.address}api/picture?window=31000`);
  assert.equal(picture.status(), 200, await picture.text());
  const expected = await picture.body();

  const result = await compare(context, shot, expected);
  console.log(`${result.differing} of ${result.total} pixels differ`);
  if (result.differing === undefined || result.differing > PIXEL_SHARE_TOLERANCE * result.total) {
    const folder = temporaryFolder();
    writeFileSync(join(folder, "page.png"), shot);
    writeFileSync(join(folder, "toolkit.png"), expected);
    assert.fail(`the page's palette (${result.size}) differs from the toolkit's picture (${result.expectedSize}) in ` +
      `${result.differing} of ${result.total} pixels; both are in ${folder}`);
  }
});
