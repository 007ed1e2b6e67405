// What the browser tests share: qmr-host serve on 127.0.0.1, started and stopped by the test, and Debian's
// chromium driven by playwright-core, with a fresh profile and every request outside the server blocked.
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { accessSync, constants, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { delimiter, join } from "node:path";

export const sourceDir = process.env.QMR_SOURCE_DIR;
export const qmrHost = process.env.QMR_HOST;

// CTest counts this exit code as a skip.
const SKIP = 77;

// headless: true adds --headless itself.
const CHROMIUM_FLAGS = [
  "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync",
];

function findOnPath(name) {
  for (const folder of (process.env.PATH || "").split(delimiter)) {
    const candidate = join(folder, name);
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {
      // not in this folder
    }
  }
  return null;
}

// In CI (QMR_BROWSER_TESTS=required) a missing prerequisite fails the test instead.
function skip(reason) {
  const required = process.env.QMR_BROWSER_TESTS === "required";
  console.log(`${required ? "FAIL" : "SKIP"}: ${reason}`);
  process.exit(required ? 1 : SKIP);
}

// playwright-core and chromium, or a skip that says what to install.
export async function prerequisites() {
  if (!qmrHost || !sourceDir) skip("run me through ctest (QMR_HOST and QMR_SOURCE_DIR are not set)");
  const chromium = findOnPath("chromium");
  if (!chromium) skip("chromium is not on PATH: install Debian's chromium (tools/setup/install-deps)");
  let playwright;
  try {
    playwright = await import("playwright-core");
  } catch {
    skip("playwright-core is not installed: tools/setup/install-deps --npm tests/browser");
  }
  return { playwright, chromium };
}

// qmr-host serve on a free port; resolves once it has printed its address.
export function startServer(args = []) {
  const server = spawn(qmrHost, ["serve", "--port", "0", "--quiet", ...args], {
    stdio: ["pipe", "pipe", "pipe"],
  });
  let output = "";
  const exited = new Promise((resolve) => server.on("exit", (code, signal) => resolve({ code, signal })));
  const address = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`qmr-host serve printed no address in 15 s:\n${output}`)), 15000);
    const read = (chunk) => {
      output += chunk;
      const found = /http:\/\/127\.0\.0\.1:\d+\//.exec(output);
      if (found) {
        clearTimeout(timer);
        resolve(found[0]);
      }
    };
    server.stdout.on("data", read);
    server.stderr.on("data", read);
    exited.then(({ code }) => reject(new Error(`qmr-host serve ended with ${code}:\n${output}`)));
  });
  return {
    address,
    output: () => output,
    // The end of input stops it: the module is released and unloaded. Killed if it does not end in 10 s.
    async stop() {
      server.stdin.end();
      const timer = setTimeout(() => server.kill("SIGKILL"), 10000);
      const ended = await exited;
      clearTimeout(timer);
      return ended;
    },
  };
}

// Chromium makes its sockets in its temporary folder, and a socket's path must fit in 107 bytes: the TMPDIR
// that the test presets give (inside the build folder) leaves no room for that in a deep checkout. So the
// browser gets a short folder of its own, which holds its profile too.
function browserFolder() {
  return mkdtempSync("/tmp/qmr-chromium-");
}

// A fresh browser profile; requests anywhere but the server are aborted.
export async function openBrowser({ playwright, chromium }, address) {
  const folder = browserFolder();
  const profile = join(folder, "profile");
  const context = await playwright.chromium.launchPersistentContext(profile, {
    executablePath: chromium,
    env: { ...process.env, TMPDIR: folder },
    headless: true,
    args: CHROMIUM_FLAGS,
    // Playwright passes --no-sandbox unless asked for the sandbox, which works only for a user who is not root.
    chromiumSandbox: process.getuid() !== 0,
    viewport: { width: 1500, height: 900 },
    deviceScaleFactor: 1,
    acceptDownloads: true,
    timeout: 30000,
  });
  context.setDefaultTimeout(10000);
  const origin = new URL(address).origin;
  await context.route("**/*", (route) =>
    new URL(route.request().url()).origin === origin ? route.continue() : route.abort());
  const page = context.pages()[0] || (await context.newPage());
  const problems = [];
  page.on("pageerror", (error) => problems.push(error.message));
  return {
    context,
    page,
    problems,
    async close() {
      await context.close();
      rmSync(folder, { recursive: true, force: true });
    },
  };
}

// The end of a test file: the browser closed, the server stopped by the end of its input and ended well, and
// no page had an error.
export async function closeCleanly(browser, server) {
  await browser?.close();
  const ended = await server?.stop();
  assert.deepEqual(ended, { code: 0, signal: null }, server?.output());
  assert.deepEqual(browser?.problems, []);
}

// qmr-host run on a script: its exit code and output.
export function runScript(file) {
  const run = spawnSync(qmrHost, ["run", "--quiet", file], { encoding: "utf8", timeout: 30000 });
  return { code: run.status, output: `${run.stdout}${run.stderr}` };
}

export function temporaryFolder() {
  return mkdtempSync(join(tmpdir(), "qmr-browser-test-"));
}
