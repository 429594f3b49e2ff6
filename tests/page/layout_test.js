// The look of the page in the real window: screenshots at load, after a preview with every status and
// in a narrow window (kept in the build folder to be looked at), the wrapping header, a long name that
// wraps inside its column, and the two panes that scroll on their own while the action buttons stay in view.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { openTolvo } from "./driver.mjs";
import { Page, makeFolder, addFiles, setEveryStatusJob, EVERY_STATUS_FILES } from "./steps.js";

const here = path.dirname(fileURLToPath(import.meta.url));
const shots = process.env.TOLVO_SCREENSHOT_DIR || path.resolve(here, "../../build/page-screenshots");
const folder = makeFolder(EVERY_STATUS_FILES);
let tolvo;
let page;

before(async () => {
  fs.mkdirSync(shots, { recursive: true });
  tolvo = await openTolvo();
  page = new Page(tolvo.driver);
});

after(async () => {
  await tolvo?.close();
  folder.remove();
});

// The snapshot shows the last frame painted, so let the page paint what it holds first.
async function screenshot(name) {
  await tolvo.driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
    requestAnimationFrame(() => requestAnimationFrame(() => done()));`);
  fs.writeFileSync(path.join(shots, name), await tolvo.driver.takeScreenshot(), "base64");
}

function boxes(ids) {
  return tolvo.driver.executeScript(
    `return arguments[0].map((id) => { const r = document.getElementById(id).getBoundingClientRect();
       return { id, top: r.top, width: r.width }; });`,
    ids,
  );
}

const HEADER = ["btn-browse", "path", "btn-list", "mask", "recursive", "include-dirs"];

test("at load the header is one row and the page is drawn dark", async () => {
  await page.setWidth(1100, 700);
  await screenshot("load.png");
  const header = await boxes(HEADER);
  assert.ok(
    header.every((b) => Math.abs(b.top - header[0].top) < 12),
    `one row: ${JSON.stringify(header)}`,
  );
  const background = await tolvo.driver.executeScript("return getComputedStyle(document.body).backgroundColor");
  assert.equal(background, "rgb(30, 31, 36)");
});

test("a preview with every status", async () => {
  await page.list(folder.dir);
  await setEveryStatusJob(page);
  await page.preview();
  const statuses = (await page.rows()).map((r) => r.status);
  assert.deepEqual(statuses, ["row-skipped", "row-ready", "row-target_exists", "row-error"]);
  await screenshot("preview.png");
});

test("a long name without blanks wraps inside its column, whole, and the table stays in its pane", async () => {
  const long = "x".repeat(200) + ".txt";
  addFiles(folder.dir, [long]);
  await page.list(folder.dir);
  const shown = await tolvo.driver.executeScript(`
    const pane = document.querySelector(".split .right"), table = document.getElementById("preview-table");
    const row = Array.from(table.tBodies[0].rows).find((r) => r.cells[0].textContent === arguments[0]);
    const oneLine = table.tBodies[0].rows[0].getBoundingClientRect().height;
    return { table: table.getBoundingClientRect().width, pane: pane.clientWidth,
             cells: Array.from(row.cells, (td) => ({ text: td.textContent, fits: td.scrollWidth <= td.clientWidth,
                                                    wrapped: td.getBoundingClientRect().height > 3 * oneLine })) };`, long);
  assert.ok(shown.table <= shown.pane, `table ${shown.table}px in a pane of ${shown.pane}px`);
  for (const cell of shown.cells) {
    assert.equal(cell.text, long);
    assert.ok(cell.fits && cell.wrapped, JSON.stringify(cell));
  }
  fs.rmSync(path.join(folder.dir, long));
});

test("a narrow window wraps the header and keeps the path field at least 240px wide", async () => {
  await page.setWidth(720, 700);
  const header = await boxes(HEADER);
  assert.ok(
    header.some((b) => b.top > header[0].top + 30),
    `the header wraps: ${JSON.stringify(header)}`,
  );
  assert.ok(header[1].width >= 240, `path field ${header[1].width}px`);
  await screenshot("narrow.png");
  await page.setWidth(1100, 700);
});

test("a long list scrolls in the right pane under the action buttons; the left pane scrolls alone", async () => {
  addFiles(
    folder.dir,
    Array.from({ length: 200 }, (_, i) => `file-${String(i).padStart(3, "0")}.txt`),
  );
  await page.list(folder.dir);
  await page.tab("masks");
  const panes = await tolvo.driver.executeScript(`
    const right = document.querySelector(".split .right"), left = document.querySelector(".split .left");
    right.scrollTop = right.scrollHeight;
    const actions = document.querySelector(".actions").getBoundingClientRect();
    const pane = right.getBoundingClientRect();
    return { right: right.scrollTop, left: left.scrollTop, actionsTop: actions.top - pane.top,
             actionsBottom: actions.bottom, paneBottom: pane.bottom,
             page: document.scrollingElement.scrollTop, leftScrolls: left.scrollHeight > left.clientHeight };`);
  assert.ok(panes.right > 0, "the right pane scrolled");
  assert.equal(panes.left, 0, "the left pane did not move");
  assert.equal(panes.page, 0, "the page itself does not scroll");
  assert.ok(panes.actionsTop >= 0 && panes.actionsTop <= 14, `actions at the pane's top: ${panes.actionsTop}`);
  assert.ok(panes.leftScrolls, "the help overflows the left pane, which scrolls on its own");
  await screenshot("scrolled.png");
});
