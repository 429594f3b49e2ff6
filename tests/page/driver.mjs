// Starts Tolvo's automation build under WebKitWebDriver and opens its page, for the page tests.
//   const tolvo = await openTolvo({ folder });   // folder: what the folder picker answers
//   ... tolvo.driver is a selenium-webdriver WebDriver on tolvo://app/index.html ...
//   await tolvo.close();
// The binary is `program`, else $TOLVO_AUTOMATION_BINARY, else build/app/tolvo-automation of this checkout.
// Needs a display and a session bus (the ctest entries run under xvfb-run and dbus-run-session).
import { spawn } from "node:child_process";
import { createServer } from "node:net";
import { fileURLToPath } from "node:url";
import path from "node:path";
import { Builder, By, Key, Origin, until } from "selenium-webdriver";

export { By, Key, Origin, until };

export const PAGE_URL = "tolvo://app/index.html";

const here = path.dirname(fileURLToPath(import.meta.url));
export const binary = process.env.TOLVO_AUTOMATION_BINARY || path.resolve(here, "../../build/app/tolvo-automation");

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function waitForDriver(port, child, ms = 10000) {
  const until = Date.now() + ms;
  while (Date.now() < until) {
    if (child.exitCode !== null) throw new Error(`WebKitWebDriver ended with status ${child.exitCode}`);
    try {
      const res = await fetch(`http://127.0.0.1:${port}/status`);
      if (res.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error("WebKitWebDriver did not start");
}

export async function openTolvo({ folder, env = {}, program = binary } = {}) {
  const port = await freePort();
  const childEnv = { ...process.env, ...env };
  if (folder === undefined) delete childEnv.TOLVO_TEST_FOLDER;
  else childEnv.TOLVO_TEST_FOLDER = folder;
  const child = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
    env: childEnv,
    stdio: ["ignore", "ignore", "pipe"],
  });
  let log = "";
  child.stderr.on("data", (d) => (log += d));
  try {
    await waitForDriver(port, child);
    const driver = await new Builder()
      .usingServer(`http://127.0.0.1:${port}`)
      .withCapabilities({
        browserName: "tolvo-automation",
        "webkitgtk:browserOptions": { binary: program, args: ["--automation"] },
      })
      .build();
    await driver.get(PAGE_URL);
    const close = async () => {
      try {
        await driver.quit();
      } finally {
        child.kill();
      }
    };
    return { driver, close, log: () => log };
  } catch (err) {
    child.kill();
    throw new Error(`${err.message}\n${log}`);
  }
}

// Runs `tolvo.invoke(command, args)` in the page; { ok: value } or { err: text }.
export function invoke(driver, command, args) {
  return driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     window.tolvo.invoke(arguments[0], arguments[1]).then((ok) => done({ ok }), (err) => done({ err }));`,
    command,
    args,
  );
}
