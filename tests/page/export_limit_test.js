// "Exportar TXT" when the window's process may write no file past 4 KiB (as under `ulimit -f 4`): the
// export is refused with the system's error, the old preview.txt stays whole, and the window goes on,
// with the record of its last batch.
//
// The limit is put on the window's own process once its page is up, and only around the export.
// WebKit needs files larger than that for its own work: set before the start, the limit would hold
// for the web processes too, which make shared memory of megabytes at once and end by the signal; and
// the window's process makes shared memory as large as what it sends the page, so a long answer, or
// WebDriver's synthesised mouse click, cannot pass while the limit holds. The export's answer is short,
// and its button is pressed from the page.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { openTolvo, binary } from "./driver.mjs";
import { Page, makeFolder, namesIn } from "./steps.js";

// About 8,000 bytes of names: twice what the limit lets a file hold.
const PHOTOS = Array.from({ length: 200 }, (_, i) => `foto de las vacaciones ${String(i).padStart(4, "0")}.jpg`);
const OLD_LIST = "la lista de antes\n";

const folder = makeFolder(PHOTOS);
fs.writeFileSync(path.join(folder.dir, "preview.txt"), OLD_LIST);
// A program that notes its process number, then becomes the window.
const wrapper = makeFolder();
const program = path.join(wrapper.dir, "tolvo");
const pidFile = path.join(wrapper.dir, "pid");
let tolvo;
let page;

const windowPid = () => Number(fs.readFileSync(pidFile, "utf8"));

function windowRunning() {
  try {
    process.kill(windowPid(), 0);
    return true;
  } catch {
    return false;
  }
}

// Sets the window's soft limit on the size of the files it writes: a number of bytes, or "unlimited".
function limitWindowFiles(bytes) {
  execFileSync("prlimit", [`--pid=${windowPid()}`, `--fsize=${bytes}:`]);
}

before(async () => {
  fs.writeFileSync(program, `#!/bin/sh\necho $$ > '${pidFile}'\nexec '${binary}' "$@"\n`, { mode: 0o755 });
  tolvo = await openTolvo({ program });
  page = new Page(tolvo.driver);
});

after(async () => {
  await tolvo?.close();
  folder.remove();
  wrapper.remove();
});

test("a renamed batch, then an export past the limit: the error is shown and nothing is left behind", async () => {
  await page.type("mask", "*.jpg");
  await page.list(folder.dir);
  await page.tick("name-insert_before");
  await page.type("name-insert_before-v", "x-");
  await page.preview();
  const relisted = await page.watchTable();
  await page.click("btn-apply");
  assert.equal(await page.dialog(), "¿Renombrar 200 archivos?");
  assert.equal(await page.dialog(), "Renombrados: 200\nFallos: 0");
  await relisted();

  limitWindowFiles(4096);
  try {
    await tolvo.driver.executeScript(`document.getElementById("btn-txt").click()`);
    assert.equal(await page.dialog(), "File too large (os error 27)");
  } catch (err) {
    assert.ok(windowRunning(), "the window ended during the export");
    throw err;
  } finally {
    if (windowRunning()) limitWindowFiles("unlimited");
  }
  assert.equal(fs.readFileSync(path.join(folder.dir, "preview.txt"), "utf8"), OLD_LIST);
  assert.deepEqual(namesIn(folder.dir), [...PHOTOS.map((n) => `x-${n}`), "preview.txt"].sort());
});

test("Deshacer after the refused export still reverses the batch", async () => {
  const relisted = await page.watchTable();
  await page.click("btn-undo");
  assert.equal(await page.dialog(), "Deshechos: 200");
  await relisted();
  assert.deepEqual(namesIn(folder.dir), [...PHOTOS, "preview.txt"].sort());
  assert.deepEqual(
    (await page.cells()).map((cells) => cells[0]),
    PHOTOS,
  );
});
