// A long list as the user moves through it: the scroll bar dragged while the rows come and after,
// and End, Page Up and Page Down through names that wrap. Wherever it goes, the list is as long as
// its rows, and it shows every row in order, none skipped.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { openTolvo, Origin } from "./driver.mjs";
import { Page, makeFolder, WAIT } from "./steps.js";

// Each name ends in its number, which tells the row it is drawn in.
const number = (i) => String(i).padStart(7, "0");
const BIG = 100000;
const big = makeFolder(Array.from({ length: BIG }, (_, i) => `foto-${number(i)}.jpg`));
// 92 characters each: three lines in a wide window, more in a narrow one.
const LONG = 2100;
const longNames = makeFolder(
  Array.from({ length: LONG }, (_, i) => `Informe de resultados del ejercicio fiscal presentado ante la junta general de ${number(i)}.pdf`),
);
const SHORT = 2100;
const shortNames = makeFolder(Array.from({ length: SHORT }, (_, i) => `foto-${number(i)}.jpg`));
let tolvo;
let page;

before(async () => {
  tolvo = await openTolvo();
  page = new Page(tolvo.driver);
  await tolvo.driver.manage().setTimeouts({ script: 60000 });
});

after(async () => {
  await tolvo?.close();
  for (const folder of [big, longNames, shortNames]) folder.remove();
});

// In the page: the number of the row drawn at a height of the table's pane, or null where none is.
const ROW_AT = `
  const pane = document.querySelector(".split .right");
  const rowAt = (y) => {
    const box = pane.getBoundingClientRect();
    const row = document.elementFromPoint(box.left + 20, y)?.closest("#preview-table tbody tr");
    const found = row ? /(\\d+)\\.[a-z]+$/.exec(row.cells[0].textContent) : null;
    return found ? Number(found[1]) : null;
  };
  // The rows seen from just under the action bar (and the heading, when it shows) down to the bottom
  // of the pane: the lowest row met going up from there, past its padding and any scroll bar across it.
  const inView = () => {
    const box = pane.getBoundingClientRect();
    const heading = document.querySelector("#preview-table thead").getBoundingClientRect();
    const under = Math.max(document.querySelector(".actions").getBoundingClientRect().bottom, heading.bottom) + 2;
    let last = null;
    for (let y = box.bottom - 2; last === null && y > box.bottom - 60; y -= 4) last = rowAt(y);
    return { first: rowAt(under), last };
  };`;

// Waits until the pane has stopped moving for some frames and the table is filled; gives the rows in
// view, the pane's scroll and the heights that the rows add up to.
function settled() {
  return tolvo.driver.executeAsyncScript(
    `${ROW_AT}
     const done = arguments[arguments.length - 1];
     const table = document.getElementById("preview-table");
     let still = 0, top = -1;
     const look = () => {
       if (table.hasAttribute("aria-busy") || pane.scrollTop !== top) still = 0;
       else still += 1;
       top = pane.scrollTop;
       if (still < 8) return requestAnimationFrame(look);
       const rows = table.querySelectorAll("tbody tr");
       const { first, last } = inView();
       // A row in view is laid out: its height is that of every row of the same number of lines.
       const drawn = Array.from(table.tBodies).find((b) => b.getBoundingClientRect().bottom > pane.getBoundingClientRect().top + 60);
       done({ first, last, top: pane.scrollTop, end: pane.scrollHeight - pane.clientHeight, count: rows.length,
              height: table.getBoundingClientRect().height - table.tHead.getBoundingClientRect().height,
              rowHeight: drawn.rows[0].getBoundingClientRect().height,
              emptySections: Array.from(table.tBodies).filter((b) => b.getBoundingClientRect().height === 0).length });
     };
     requestAnimationFrame(look);`,
  );
}

// Drags the thumb of the pane's scroll bar with the pointer: pressed at a height of the pane (a
// fraction of it, or "top" and "bottom" for a thumb at either end) and let go at another.
async function dragThumb(from, to) {
  const pane = await tolvo.driver.executeScript(
    `const r = document.querySelector(".split .right").getBoundingClientRect(); return { right: r.right, top: r.top, bottom: r.bottom };`,
  );
  const x = Math.round(pane.right - 4);
  const y = (at) =>
    Math.round(at === "top" ? pane.top + 8 : at === "bottom" ? pane.bottom - 8 : pane.top + at * (pane.bottom - pane.top));
  await tolvo.driver
    .actions()
    .move({ origin: Origin.VIEWPORT, x, y: y(from) })
    .pause(300)
    .press()
    .move({ origin: Origin.VIEWPORT, x, y: Math.round((y(from) + y(to)) / 2), duration: 100 })
    .move({ origin: Origin.VIEWPORT, x, y: Math.min(y(to), Math.round(pane.bottom) - 1), duration: 100 })
    .release()
    .perform();
}

function listBig(mask) {
  return tolvo.driver.executeScript(
    `document.getElementById("mask").value = arguments[1];
     document.getElementById("path").value = arguments[0];
     document.getElementById("btn-list").click();`,
    big.dir,
    mask,
  );
}

function firstRowsShown() {
  return tolvo.driver.wait(
    () =>
      tolvo.driver.executeScript(
        `const table = document.getElementById("preview-table");
         return table.hasAttribute("aria-busy") && table.tBodies[0].rows.length > 0;`,
      ),
    WAIT,
  );
}

// The list is as long as its rows: every row of the same height, which the row in view shows.
function assertWhole(seen, count, where) {
  assert.equal(seen.count, count, where);
  assert.equal(seen.emptySections, 0, `${where}: ${JSON.stringify(seen)}`);
  assert.ok(Math.abs(seen.height - count * seen.rowHeight) < seen.rowHeight / 2, `${where}: ${JSON.stringify(seen)}`);
}

test("the scroll bar dragged to the end as soon as the first rows show ends at the last row, and its middle is the list's middle", async () => {
  await page.setWidth(1280);
  const drawn = await page.watchTable();
  await listBig("*.*");
  await firstRowsShown();
  await dragThumb("top", "bottom");
  await drawn();
  let seen = await settled();
  assertWhole(seen, BIG, "after the drag to the end");
  assert.equal(seen.last, BIG - 1, `the drag to the end shows the last row: ${JSON.stringify(seen)}`);

  await dragThumb("bottom", 0.5);
  seen = await settled();
  const middle = (seen.first + seen.last) / 2;
  assert.ok(Math.abs(middle - (BIG * seen.top) / seen.end) < BIG / 100, `the bar at ${seen.top / seen.end} shows ${JSON.stringify(seen)}`);
  await dragThumb(0.5, "bottom");
  seen = await settled();
  assert.equal(seen.last, BIG - 1, `a second drag to the end: ${JSON.stringify(seen)}`);
});

test("a longer list drawn while the view is at the end of a shorter one keeps the rows in view and its whole length", async () => {
  await page.setWidth(1280);
  const shorter = BIG / 10;
  let drawn = await page.watchTable();
  // The first tenth of the folder: foto-0000000.jpg to foto-0009999.jpg.
  await listBig("foto-000*");
  await drawn();
  await dragThumb("top", "bottom");
  const before = await settled();
  assert.equal(before.last, shorter - 1, JSON.stringify(before));
  drawn = await page.watchTable();
  await listBig("*.*");
  await drawn();
  const seen = await settled();
  assertWhole(seen, BIG, "the longer list");
  assert.ok(Math.abs(seen.last - before.last) <= 2, `rows in view ${JSON.stringify(before)}, then ${JSON.stringify(seen)}`);
});

// Keys pressed on the real keyboard of the display (to the window that has the focus), one after
// the other; the pause lets each page of a smooth scroll run its course.
function pressKeys(key, times = 1, pause = 250) {
  const typed = spawnSync("xdotool", ["key", "--delay", String(pause), ...Array(times).fill(key)], { encoding: "utf8" });
  assert.equal(typed.status, 0, typed.stderr);
}

// A list none of whose sections has been drawn yet, seen from its top: the table emptied first, then
// the folder listed, in a window as wide as `listedAt` and then `width`.
async function freshList(folder, listedAt, width) {
  await page.setWidth(listedAt);
  await page.type("mask", "ninguno-*");
  await page.list(folder.dir);
  await page.type("mask", "*.*");
  await page.list(folder.dir);
  if (width !== listedAt) {
    await page.setWidth(width);
    // The user's next key comes a moment after the window has stopped changing.
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
}

// A click in the list, which then takes the keys.
async function clickInList() {
  const pane = await tolvo.driver.executeScript(`return document.querySelector(".split .right").getBoundingClientRect().toJSON();`);
  const [x, y] = [Math.round(pane.left + pane.width / 4), Math.round(pane.top + pane.height / 2)];
  await tolvo.driver.actions().move({ origin: Origin.VIEWPORT, x, y }).press().release().perform();
}

// Records, frame by frame, the rows in view, until `stop` is called; gives the record.
async function recordRows() {
  await tolvo.driver.executeScript(
    `${ROW_AT}
     window.__seen = [];
     window.__recording = true;
     const look = () => {
       if (!window.__recording) return;
       const v = inView();
       if (v.first !== null && v.last !== null) window.__seen.push([v.first, v.last]);
       requestAnimationFrame(look);
     };
     requestAnimationFrame(look);`,
  );
  return () => tolvo.driver.executeScript("window.__recording = false; return window.__seen;");
}

// Frame after frame, the rows in view only ever come next to or over those of the frame before, so
// that none is skipped, from the row `from` to beyond the row `past`.
function assertInOrder(seen, from, past, where) {
  assert.ok(seen.length > 0, where);
  for (let i = 1; i < seen.length; i += 1) {
    const [a, b] = [seen[i - 1], seen[i]];
    assert.ok(b[0] <= a[1] + 1 && b[1] >= a[0] - 1, `${where}: rows ${a[0]}–${a[1]}, then ${b[0]}–${b[1]}`);
  }
  assert.equal(seen[0][1], from, where);
  assert.ok(seen[seen.length - 1][0] < past, `${where}: up to ${JSON.stringify(seen[seen.length - 1])}`);
}

test("End reaches the last row at once, and Page Up from the end shows every row, whatever the names' length", async () => {
  const cases = [
    { width: 1280, folder: longNames, count: LONG },
    { width: 720, folder: longNames, count: LONG },
    // A narrow window wraps short names too, also when it is narrowed after the list is drawn.
    { width: 560, folder: shortNames, count: SHORT },
    { width: 560, listedAt: 1280, folder: shortNames, count: SHORT },
  ];
  for (const c of cases) {
    const listedAt = c.listedAt ?? c.width;
    const where = `${c.count} names at ${c.width} px, listed at ${listedAt} px`;
    await freshList(c.folder, listedAt, c.width);
    await clickInList();
    pressKeys("End");
    let seen = await settled();
    assert.equal(seen.last, c.count - 1, `${where}: one End shows the last row: ${JSON.stringify(seen)}`);
    assertWhole(seen, c.count, where);

    // From the end, reached in one drag of the bar, up past the first row of the last section, into
    // one that has never been drawn.
    await freshList(c.folder, listedAt, c.width);
    await clickInList();
    await dragThumb("top", "bottom");
    seen = await settled();
    assert.equal(seen.last, c.count - 1, `${where}: the drag to the end shows the last row: ${JSON.stringify(seen)}`);
    const boundary = await tolvo.driver.executeScript(
      `const sections = document.getElementById("preview-table").tBodies;
       return Number(/(\\d+)\\.[a-z]+$/.exec(sections[sections.length - 1].rows[0].cells[0].textContent)[1]);`,
    );
    assert.ok(boundary > 0, where);
    const stop = await recordRows();
    for (let pages = 0; pages < 100 && seen.first >= boundary - 20; pages += 4) {
      pressKeys("Prior", 4);
      seen = await settled();
    }
    assertInOrder(await stop(), c.count - 1, boundary - 20, `${where}, Page Up`);
    assertWhole(await settled(), c.count, where);
  }
  await page.setWidth(1280);
});
