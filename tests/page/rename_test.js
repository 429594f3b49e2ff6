// Preview with every status, "Renombrar" with its question and counts, "Deshacer", and a second
// "Renombrar" that sends the same plan again.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import path from "node:path";
import { openTolvo } from "./driver.mjs";
import { Page, makeFolder, namesIn, setEveryStatusJob } from "./steps.js";
import { EVERY_STATUS_FILES as START, HUGE_NUMBER_NAME as HUGE } from "./steps.js";

const folder = makeFolder(START);
const folderName = path.basename(folder.dir);
let tolvo;
let page;

const ACCENT = "rgb(122, 162, 247)";
const OK = "rgb(158, 206, 106)";
const ERR = "rgb(247, 118, 142)";
const SKIP = "rgb(137, 137, 143)";

before(async () => {
  tolvo = await openTolvo();
  page = new Page(tolvo.driver);
});

after(async () => {
  await tolvo?.close();
  folder.remove();
});

function cellColours() {
  return tolvo.driver.executeScript(`
    return Array.from(document.querySelectorAll("#preview-table tbody tr"),
      (tr) => Array.from(tr.cells, (td) => getComputedStyle(td).color));`);
}

test("a preview shows every status with its tooltip and colours", async () => {
  await page.list(folder.dir);
  await setEveryStatusJob(page);
  await page.preview();

  assert.deepEqual(await page.rows(), [
    { status: "row-skipped", title: "sin cambios / colisión", cells: ["new2.txt", "new2.txt"] },
    { status: "row-ready", title: "renombrar", cells: ["old1.txt", "new1.txt"] },
    { status: "row-target_exists", title: "el destino ya existe", cells: ["old2.txt", "new2.txt"] },
    // An error item's target is its folder, so "Nuevo" shows the folder's name.
    { status: "row-error", title: "error", cells: [HUGE, folderName] },
  ]);
  // The status colour shows in "Original" only; "Nuevo" is always in the accent colour.
  assert.deepEqual(await cellColours(), [
    [SKIP, ACCENT],
    [OK, ACCENT],
    [SKIP, ACCENT],
    [ERR, ACCENT],
  ]);
});

test("cancelling the question renames nothing", async () => {
  const shown = await page.rows();
  await page.click("btn-apply");
  assert.equal(await page.dialog(false), "¿Renombrar 1 archivos?");
  assert.deepEqual(namesIn(folder.dir), START.slice().sort());
  assert.deepEqual(await page.rows(), shown);
});

test("Renombrar asks, renames the ready items, reports the counts and lists again", async () => {
  const relisted = await page.watchTable();
  await page.click("btn-apply");
  assert.equal(await page.dialog(), "¿Renombrar 1 archivos?");
  assert.equal(await page.dialog(), "Renombrados: 1\nFallos: 0");
  await relisted();
  assert.deepEqual(namesIn(folder.dir), ["new1.txt", "new2.txt", "old2.txt", HUGE].sort());
  const rows = await page.rows();
  assert.deepEqual(
    rows.map((r) => r.cells),
    ["new1.txt", "new2.txt", "old2.txt", HUGE].map((n) => [n, n]),
  );
  assert.ok(rows.every((r) => r.title === "actual"));
});

test("Deshacer reports the moves it reversed and lists again", async () => {
  const relisted = await page.watchTable();
  await page.click("btn-undo");
  assert.equal(await page.dialog(), "Deshechos: 1");
  await relisted();
  assert.deepEqual(namesIn(folder.dir), START.slice().sort());
  assert.deepEqual(
    (await page.cells()).map((cells) => cells[0]),
    START,
  );
});

test("a second Renombrar sends the previous plan again and counts what fails", async () => {
  // The undo brought old1.txt back, so the old plan still works once...
  let relisted = await page.watchTable();
  await page.click("btn-apply");
  assert.equal(await page.dialog(), "¿Renombrar 1 archivos?");
  assert.equal(await page.dialog(), "Renombrados: 1\nFallos: 0");
  await relisted();
  // ...and then fails, since its source is gone.
  relisted = await page.watchTable();
  await page.click("btn-apply");
  assert.equal(await page.dialog(), "¿Renombrar 1 archivos?");
  assert.equal(await page.dialog(), "Renombrados: 0\nFallos: 1");
  await relisted();
  assert.deepEqual(namesIn(folder.dir), ["new1.txt", "new2.txt", "old2.txt", HUGE].sort());
  // That empty batch is now the one on record; the listing that follows the undo is waited for, so
  // that the next test's reload does not cut it off.
  relisted = await page.watchTable();
  await page.click("btn-undo");
  assert.equal(await page.dialog(), "Deshechos: 0");
  await relisted();
});

test("a preview with nothing listed sends an empty list and an empty plan", async () => {
  await page.reload();
  await page.tick("name-insert_before");
  await page.type("name-insert_before-v", "x");
  await page.click("btn-preview");
  await tolvo.driver.wait(async () => (await tolvo.driver.executeScript("return currentPlan")) !== null);
  assert.deepEqual(await tolvo.driver.executeScript("return currentPlan"), { items: [] });
  assert.deepEqual(await page.rows(), []);
  await page.click("btn-apply");
  assert.equal(await page.dialog(), "¿Renombrar 0 archivos?");
  assert.equal(await page.dialog(), "Renombrados: 0\nFallos: 0");
});
