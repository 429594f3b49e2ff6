// A long table comes in slices: a redraw that starts while an older one is still filling leaves
// exactly its own rows, the flows that read the plan or the listing never count the rows drawn, and
// the rows in view are drawn wherever the table is scrolled.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { openTolvo } from "./driver.mjs";
import { Page, makeFolder, WAIT } from "./steps.js";

const BIG = 20000;
const bigNames = Array.from({ length: BIG }, (_, i) => `foto-${String(i).padStart(5, "0")}.jpg`);
const big = makeFolder(bigNames);
const small = makeFolder(["c.txt", "a.txt", "b.txt"]);
let tolvo;
let page;

before(async () => {
  tolvo = await openTolvo();
  page = new Page(tolvo.driver);
  await tolvo.driver.manage().setTimeouts({ script: WAIT });
});

after(async () => {
  await tolvo?.close();
  big.remove();
  small.remove();
});

// In the page: items named by a prefix, with a status per index, as renderPreview takes them.
const ITEMS = `
  const STATUSES = ["ready", "skipped", "target_exists", "error"];
  const items = (prefix, n) => Array.from({ length: n }, (_, i) => ({
    source: "/d/" + prefix + "-" + i + ".txt",
    target: "/d/" + prefix + "-" + i + "-new.txt",
    status: { status: STATUSES[i % 4] },
  }));
  const TITLES = { ready: "renombrar", skipped: "sin cambios / colisión", target_exists: "el destino ya existe", error: "error" };
  const table = document.getElementById("preview-table");
  // The first row that is not the item drawn as the page draws it (not in self mode), or null. The
  // rows may be held in several body sections; none is left empty unless the table is.
  const mismatch = (list) => {
    const rows = table.querySelectorAll("tbody tr");
    if (rows.length !== list.length) return "rows: " + rows.length + ", items: " + list.length;
    const empty = Array.from(table.tBodies).filter((b) => b.rows.length === 0).length;
    if (empty > (list.length === 0 ? 1 : 0)) return empty + " empty body sections";
    for (let i = 0; i < list.length; i += 1) {
      const s = list[i].status.status, r = rows[i];
      const want = ["row-" + s, TITLES[s], list[i].source.slice(3), list[i].target.slice(3)];
      const got = [r.className, r.title, r.cells[0].textContent, r.cells[1].textContent];
      if (r.cells.length !== 2 || r.cells[1].className !== "col-new" || want.join("|") !== got.join("|"))
        return "row " + i + ": " + got.join("|") + ", want " + want.join("|");
    }
    return null;
  };
  const frames = (n) => new Promise((resolve) => {
    const step = () => (n-- <= 0 ? resolve() : requestAnimationFrame(step));
    step();
  });
  const filled = () => new Promise((resolve) => {
    const check = () => (table.hasAttribute("aria-busy") ? requestAnimationFrame(check) : resolve());
    check();
  });`;

test("a redraw started while an older one fills leaves exactly the newer rows, in order", async () => {
  // The newer redraw starts in the same turn as the older, after the older's first rows are in.
  const cases = [
    { older: 20000, newer: 7 },
    { older: 3000, newer: 15000 },
    { older: 12000, newer: 12000 },
    { older: 15000, newer: 0 },
    // From a longer table, ending where a body section of some thousand rows would begin.
    { start: 12000, older: 20000, newer: 6000 },
    // Exactly the rows that were there before the older redraw began.
    { older: 20000, newer: 500 },
  ];
  for (const c of cases) {
    // Each case starts from a table holding rows of its own (500 unless it says), which the older
    // redraw changes in place.
    const outcome = await tolvo.driver.executeAsyncScript(
      `${ITEMS}
       const [c, done] = [arguments[0], arguments[arguments.length - 1]];
       (async () => {
         renderPreview(items("start", c.start ?? 500));
         await filled();
         const older = items("older", c.older), newer = items("newer", c.newer);
         renderPreview(older);
         const olderStillFilling = table.hasAttribute("aria-busy") && mismatch(older) !== null;
         renderPreview(newer);
         await filled();
         await frames(3);
         done({ olderStillFilling, mismatch: mismatch(newer), busy: table.hasAttribute("aria-busy") });
       })().catch((err) => done({ error: String(err) }));`,
      c,
    );
    assert.deepEqual(outcome, { olderStillFilling: true, mismatch: null, busy: false }, JSON.stringify(c));
  }
});

test("a listing asked for while the one before still fills the table shows its own folder only", async () => {
  const drawn = await page.watchTable();
  await tolvo.driver.executeScript(
    `const [bigDir, smallDir] = arguments;
     const table = document.getElementById("preview-table"), path = document.getElementById("path");
     // Right after the first rows of the big folder are in, before the rest.
     const watch = new MutationObserver(() => {
       if (!table.hasAttribute("aria-busy")) return;
       watch.disconnect();
       path.value = smallDir;
       document.getElementById("btn-list").click();
     });
     watch.observe(table, { attributes: true, attributeFilter: ["aria-busy"] });
     path.value = bigDir;
     document.getElementById("btn-list").click();`,
    big.dir,
    small.dir,
  );
  await drawn(2);
  const names = ["a.txt", "b.txt", "c.txt"];
  assert.deepEqual(await page.rows(), names.map((n) => ({ status: "row-skipped", title: "actual", cells: [n, n] })));
  // The export takes the names of the last listing, not those of the rows drawn first.
  await page.click("btn-txt");
  assert.equal(await page.dialog(), "Exportado preview.txt con 3 nombres");
  assert.equal(fs.readFileSync(path.join(small.dir, "preview.txt"), "utf8"), names.join("\n") + "\n");
});

test("Renombrar while the preview still fills asks about every ready item of the plan", async () => {
  await page.list(big.dir);
  await page.tick("name-insert_before");
  await page.type("name-insert_before-v", "x-");
  const drawn = await page.watchTable();
  const rowsDrawn = await tolvo.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const table = document.getElementById("preview-table");
     const watch = new MutationObserver(() => {
       if (!table.hasAttribute("aria-busy")) return;
       watch.disconnect();
       // Still in the preview's first slice: most rows show the listing yet.
       const previewed = Array.from(table.querySelectorAll("tbody tr")).filter((r) => r.className === "row-ready").length;
       document.getElementById("btn-apply").click();
       done(previewed);
     });
     watch.observe(table, { attributes: true, attributeFilter: ["aria-busy"] });
     document.getElementById("btn-preview").click();`,
  );
  assert.ok(rowsDrawn < BIG, `only ${rowsDrawn} rows previewed when Renombrar was pressed`);
  assert.equal(await page.dialog(false), `¿Renombrar ${BIG} archivos?`);
  await drawn();
  const rows = await page.rows();
  assert.equal(rows.length, BIG);
  assert.deepEqual(rows[BIG - 1], { status: "row-ready", title: "renombrar", cells: [bigNames[BIG - 1], `x-${bigNames[BIG - 1]}`] });
  assert.equal(fs.readdirSync(big.dir).length, BIG, "nothing was renamed");
});

test("a long table shows the rows in view wherever it is scrolled, down to its last row", async () => {
  await page.list(big.dir);
  const seen = await tolvo.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const pane = document.querySelector(".split .right");
     const rows = document.getElementById("preview-table").rows; // the heading's row first
     const frames = (n) => new Promise((resolve) => {
       const step = () => (n-- <= 0 ? resolve() : requestAnimationFrame(step));
       step();
     });
     // The item drawn at a point of the pane, as hit by the pointer, or -1 where no row is drawn.
     const itemAt = (x, y) => {
       const row = document.elementFromPoint(x, y)?.closest("tr");
       return row ? Array.prototype.indexOf.call(rows, row) - 1 : -1;
     };
     (async () => {
       const box = pane.getBoundingClientRect();
       const x = box.left + box.width / 4;
       pane.scrollTop = pane.scrollHeight / 2;
       await frames(3);
       const middle = itemAt(x, box.top + box.height / 2);
       // Twice: a section drawn for the first time may take a height other than the one guessed for it.
       for (let i = 0; i < 2; i += 1) {
         pane.scrollTop = pane.scrollHeight;
         await frames(3);
       }
       const last = rows[rows.length - 1].getBoundingClientRect();
       done({ middle, end: itemAt(x, last.top + last.height / 2), lastBottom: last.bottom, paneBottom: box.bottom });
     })().catch((err) => done({ error: String(err) }));`,
  );
  assert.ok(seen.middle > 0.4 * BIG && seen.middle < 0.6 * BIG, `halfway down the pane shows item ${seen.middle}`);
  assert.equal(seen.end, BIG - 1, JSON.stringify(seen));
  assert.ok(seen.lastBottom <= seen.paneBottom && seen.lastBottom > seen.paneBottom - 30, JSON.stringify(seen));
});
