// The real bridge in the automation build: a folder picked through the dialog service and listed
// with the command layer, and the shell's refusals.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { openTolvo, invoke, By, until } from "../page/driver.mjs";

test("the page lists a picked folder through the bridge", async () => {
  const folder = mkdtempSync(path.join(tmpdir(), "tolvo-bridge-"));
  writeFileSync(path.join(folder, "b.txt"), "b");
  writeFileSync(path.join(folder, "a <i>.srt"), "a");
  const tolvo = await openTolvo({ folder });
  try {
    const { driver } = tolvo;
    assert.deepEqual(
      await driver.executeScript(
        "return [Object.isFrozen(window.tolvo), Object.keys(window.tolvo), Object.keys(window.tolvo.dialog)]"),
      [true, ["invoke", "dialog"], ["message", "confirm", "open"]]);

    // The folder button asks the picker, writes the path and lists the folder.
    await driver.findElement(By.id("btn-browse")).click();
    await driver.wait(async () => (await driver.findElements(By.css("#preview-table tbody tr"))).length === 2, 10000);
    assert.equal(await driver.findElement(By.id("path")).getAttribute("value"), folder);
    const names = await Promise.all(
      (await driver.findElements(By.css("#preview-table tbody tr td:first-child"))).map((td) => td.getText()));
    assert.deepEqual(names, ["a <i>.srt", "b.txt"]);

    // The same listing called directly resolves with the command's JSON value.
    const listed = await invoke(driver, "list_dir", {
      opts: { path: folder, mask: null, recursive: false, include_files: true, include_dirs: false },
    });
    assert.deepEqual(listed.ok.map((e) => e.path), [path.join(folder, "a <i>.srt"), path.join(folder, "b.txt")]);

    // Refusals carry their texts unchanged.
    assert.deepEqual(await invoke(driver, "undo ", {}), { err: "Command undo  not found" });
    assert.deepEqual(await invoke(driver, "list_dir", null), {
      err: "invalid arguments for `list_dir`: expected a JSON object, found null",
    });
    assert.deepEqual(await invoke(driver, "list_dir", {}), {
      err: "invalid args `opts` for command `list_dir`: command list_dir missing required key opts",
    });
    assert.deepEqual(await invoke(driver, "shell:window.set_title", { title: "x" }), {
      err: "shell call `window.set_title` is not allowed",
    });

    // The message box is the web view's own alert here; its promise resolves once it is accepted.
    await driver.executeScript("window.tolvo.dialog.message('Hola', { title: 'Tolvo' }).then(() => { window.done = 1; })");
    const alert = await driver.wait(until.alertIsPresent(), 5000);
    assert.equal(await alert.getText(), "Hola");
    await alert.accept();
    await driver.wait(async () => (await driver.executeScript("return window.done")) === 1, 5000);

    // The page files come with their media types and no content-security policy; nothing else is served.
    const served = await driver.executeAsyncScript(`
      const done = arguments[0];
      Promise.all(["./index.html", "./main.js", "./style.css", "./nope.html", "/ipc"].map((u) =>
        fetch(u).then((r) => [r.status, r.headers.get("content-type"), r.headers.get("content-security-policy")])))
        .then(done, (e) => done(String(e)));`);
    assert.deepEqual(served.slice(0, 3), [[200, "text/html", null], [200, "text/javascript", null], [200, "text/css", null]]);
    assert.equal(served[3][0], 404);
    assert.equal(served[4][0], 404);

    // A call to the scheme without this run's key is refused.
    const forged = await driver.executeAsyncScript(`
      const done = arguments[0];
      fetch("/ipc", { method: "POST", headers: { "Tolvo-Key": "0".repeat(32), "Tolvo-Call": "undo" }, body: "{}" })
        .then((r) => r.text().then((t) => done([r.headers.get("Tolvo-Answer"), JSON.parse(t)])), (e) => done(String(e)));`);
    assert.deepEqual(forged, ["error", "call refused: it does not carry this run's bridge key"]);

    // Nothing outside the program's scheme is loaded.
    await driver.executeScript("location.href = 'file:///etc/hostname'");
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(await driver.getCurrentUrl(), "tolvo://app/index.html");
  } finally {
    await tolvo.close();
    rmSync(folder, { recursive: true, force: true });
  }
});
