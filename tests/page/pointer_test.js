// The controls answer the real pointer where the user sees them: the action bar over a long list
// scrolled to its middle and to its end, while the rows come and after, in a wide and in narrow
// windows; and the header, the tabs and the help beside a scrolled list.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { openTolvo, By } from "./driver.mjs";
import { Page, makeFolder, WAIT } from "./steps.js";

const COUNT = 20000;
const names = Array.from({ length: COUNT }, (_, i) => `foto-${String(i).padStart(5, "0")}.jpg`);
const folder = makeFolder(names);
const WIDTHS = [1280, 720, 560];
// A click that reaches its button shows its message box at once; one that does not never does.
const SOON = 5000;
let tolvo;
let page;

before(async () => {
  tolvo = await openTolvo();
  page = new Page(tolvo.driver);
  await tolvo.driver.manage().setTimeouts({ script: WAIT });
  await page.tick("name-insert_before");
  await page.type("name-insert_before-v", "x-");
  await page.list(folder.dir);
});

after(async () => {
  await tolvo?.close();
  folder.remove();
});

// Scrolls the table's pane to a fraction of its length and lets the window draw what is there; gives
// how far down it is.
function scrollList(fraction) {
  return tolvo.driver.executeAsyncScript(
    `const [fraction, done] = [arguments[0], arguments[arguments.length - 1]];
     const pane = document.querySelector(".split .right");
     pane.scrollTop = fraction * (pane.scrollHeight - pane.clientHeight);
     requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(() => done(pane.scrollTop))));`,
    fraction,
  );
}

// What is drawn where the user sees `id`: the id of the nearest element with one.
async function hitAt(id) {
  const at = await page.pointAt(id);
  return tolvo.driver.executeScript(
    `const hit = document.elementFromPoint(arguments[0], arguments[1]);
     return hit === null ? null : (hit.closest("[id]")?.id ?? hit.tagName);`,
    at.x,
    at.y,
  );
}

// Each control, pressed with the pointer, and what the user then sees. The preview comes first:
// Renombrar asks about its plan.
const ACTION_BAR = [
  {
    id: "btn-preview",
    async pressAndSee() {
      await page.press("btn-preview");
      const want = [names[COUNT - 1], `x-${names[COUNT - 1]}`];
      await tolvo.driver.wait(
        () =>
          tolvo.driver.executeScript(
            `const table = document.getElementById("preview-table"), last = table.rows[table.rows.length - 1];
             return !table.hasAttribute("aria-busy") && last.cells[0].textContent === arguments[0] && last.cells[1].textContent === arguments[1];`,
            ...want,
          ),
        WAIT,
        "the preview was not drawn",
      );
    },
  },
  {
    id: "btn-apply",
    async pressAndSee() {
      await page.press("btn-apply");
      assert.equal(await page.dialog(false, SOON), `¿Renombrar ${COUNT} archivos?`);
    },
  },
  {
    id: "btn-undo",
    async pressAndSee() {
      await page.press("btn-undo");
      assert.equal(await page.dialog(true, SOON), "no hay renombrados que deshacer");
    },
  },
  {
    id: "btn-txt",
    async pressAndSee() {
      await page.press("btn-txt");
      assert.equal(await page.dialog(true, SOON), `Exportado preview.txt con ${COUNT} nombres`);
      fs.rmSync(path.join(folder.dir, "preview.txt"));
    },
  },
];

const tabButton = (name) => tolvo.driver.findElement(By.css(`.tabs button[data-tab="${name}"]`));

// The controls beside the list: the header's, the tabs, and the help of "Máscaras" scrolled to its end.
const BESIDE = [
  ...["recursive", "include-dirs"].map((id) => ({
    id,
    async pressAndSee() {
      const box = await page.element(id);
      const was = await box.isSelected();
      await page.press(box);
      assert.equal(await box.isSelected(), !was, id);
      await page.press(box);
    },
  })),
  {
    id: "path",
    async pressAndSee() {
      await page.press("path");
      assert.equal(await tolvo.driver.executeScript("return document.activeElement.id"), "path");
    },
  },
  {
    id: "tab-masks",
    async pressAndSee() {
      await page.press(await tabButton("masks"));
      assert.ok(await page.element("tab-masks").isDisplayed());
      const hit = await tolvo.driver.executeScript(`
        const left = document.querySelector(".split .left");
        left.scrollTop = left.scrollHeight;
        const rows = document.querySelectorAll("#tab-masks .mask-table tr"), cell = rows[rows.length - 1].cells[1];
        const r = cell.getBoundingClientRect();
        const hit = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        left.scrollTop = 0;
        return cell.contains(hit);`);
      assert.ok(hit, "the help's last row is what the pointer meets there");
    },
  },
  {
    id: "tab-name",
    async pressAndSee() {
      await page.press(await tabButton("name"));
      assert.ok(await page.element("tab-name").isDisplayed());
    },
  },
];

test("every control answers the pointer where it shows, with a long list scrolled to its middle and to its end, wide and narrow", async () => {
  for (const width of WIDTHS) {
    await page.setWidth(width);
    for (const depth of [0.5, 1]) {
      for (const control of [...ACTION_BAR, ...BESIDE]) {
        const where = `${control.id}, ${width} px wide, list scrolled to ${depth}`;
        assert.ok((await scrollList(depth)) > 0, where);
        if (control.id.startsWith("btn-")) assert.equal(await hitAt(control.id), control.id, `what is under the pointer at ${where}`);
        await control.pressAndSee();
      }
    }
  }
  await page.setWidth(1280);
});

test("the action bar answers the pointer over a long table whose rows are still coming", async () => {
  // A table of 100,000 rows fills for a second or more; each button is pressed over its middle meanwhile.
  await tolvo.driver.executeScript(`
    window.__busyAtClick = [];
    document.addEventListener("click", (e) => {
      if (e.isTrusted && e.target.closest(".actions")) window.__busyAtClick.push(document.getElementById("preview-table").hasAttribute("aria-busy"));
    }, true);`);
  for (const control of ACTION_BAR) {
    await tolvo.driver.executeScript(`
      renderPreview(Array.from({ length: 100000 }, (_, i) => ({ source: "/d/n-" + i, target: "/d/n-" + i, status: { status: "skipped" } })), true);`);
    assert.ok((await scrollList(0.5)) > 0);
    await control.pressAndSee();
  }
  assert.deepEqual(await tolvo.driver.executeScript("return window.__busyAtClick"), [true, true, true, true], "each press came while rows were coming");
  await page.list(folder.dir);
});
