// Copying from the table, as the user does: rows selected with the pointer, or the whole page
// selected with Ctrl+A, then Ctrl+C; pasted, a row is its two names with a tab between them.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { openTolvo, Key, Origin } from "./driver.mjs";
import { Page, makeFolder } from "./steps.js";

const COUNT = 1500;
const names = Array.from({ length: COUNT }, (_, i) => `foto-${String(i).padStart(4, "0")}.jpg`);
const folder = makeFolder(names);
let tolvo;
let page;

before(async () => {
  tolvo = await openTolvo();
  page = new Page(tolvo.driver);
  await page.list(folder.dir);
});

after(async () => {
  await tolvo?.close();
  folder.remove();
});

const chord = (key) => tolvo.driver.actions().keyDown(Key.CONTROL).sendKeys(key).keyUp(Key.CONTROL).perform();

// Ctrl+C, then Ctrl+V into a text box put at the top of the page for it; gives what was pasted.
async function copyAndPaste() {
  await chord("c");
  await tolvo.driver.executeScript(`
    const box = document.createElement("textarea");
    box.id = "pasted";
    document.body.prepend(box);
    box.focus();`);
  await chord("v");
  return tolvo.driver.executeScript(`const box = document.getElementById("pasted"); box.remove(); return box.value;`);
}

// The viewport point where a cell's text begins or ends: in the cell's blank space just before its
// first letter or just after its last, at the middle of its height.
function textSide(row, column, side) {
  return tolvo.driver.executeScript(
    `const [row, column, side] = arguments;
     const text = document.createRange();
     text.selectNodeContents(document.querySelectorAll("#preview-table tbody tr")[row].cells[column]);
     const r = text.getBoundingClientRect();
     return { x: Math.round(side === "start" ? r.left - 3 : r.right + 3), y: Math.round((r.top + r.bottom) / 2) };`,
    row,
    column,
    side,
  );
}

const line = (name) => `${name}\t${name}`;

test("rows selected with the pointer copy as lines of two names with a tab between them", async () => {
  const from = await textSide(2, 0, "start");
  const to = await textSide(5, 1, "end");
  await tolvo.driver
    .actions()
    .move({ origin: Origin.VIEWPORT, ...from })
    .press()
    .move({ origin: Origin.VIEWPORT, ...to, duration: 200 })
    .release()
    .perform();
  assert.equal(await copyAndPaste(), names.slice(2, 6).map(line).join("\n"));
});

test("the whole page selected and copied holds the heading and every row, in order, each with its tab", async () => {
  await page.press(await tolvo.driver.findElement({ css: "#preview-table tbody tr:first-child td" }));
  await chord("a");
  const pasted = (await copyAndPaste()).split("\n");
  const table = pasted.slice(pasted.findIndex((text) => text.startsWith("ORIGINAL")));
  assert.equal(table.length - 1, COUNT, `rows pasted; the last: ${JSON.stringify(table.slice(-2))}`);
  assert.deepEqual(table, ["ORIGINAL\tNUEVO", ...names.map(line)]);
});
