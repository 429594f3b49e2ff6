// The page at start, the folder picker, "Refrescar" with its options and errors, and the tabs.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import path from "node:path";
import { openTolvo, By } from "./driver.mjs";
import { Page, makeFolder } from "./steps.js";

const MARKUP_NAME = "<b>negrita<i> & más.txt";
const folder = makeFolder(["b.txt", "a.txt", MARKUP_NAME, "sub/", "sub/c.txt", "Makefile"]);
let tolvo;
let page;

before(async () => {
  tolvo = await openTolvo({ folder: folder.dir });
  page = new Page(tolvo.driver);
});

after(async () => {
  await tolvo?.close();
  folder.remove();
});

test("right after start nothing can be undone, renamed, exported or paired", async () => {
  await page.click("btn-undo");
  assert.equal(await page.dialog(), "no hay renombrados que deshacer");
  await page.click("btn-apply");
  assert.equal(await page.dialog(), "Previsualiza primero");
  await page.click("btn-txt");
  assert.equal(await page.dialog(), "Carga una carpeta primero");
  await page.tab("srt");
  await page.click("btn-srt");
  assert.equal(await page.dialog(), "Carga una carpeta primero");
  assert.deepEqual(await page.rows(), []);
});

test("the page at load: fields, rule rows, one visible section, headings", async () => {
  await page.reload();
  const d = tolvo.driver;
  assert.equal(await d.getTitle(), "Tolvo");
  assert.equal(await page.value("path"), "");
  assert.equal(await page.value("mask"), "*.*");
  assert.deepEqual(
    [await page.value("auto-start"), await page.value("auto-inc"), await page.value("auto-fill")],
    ["1", "1", "0"],
  );
  for (const domain of ["name", "ext"]) {
    const rows = await d.findElements(By.css(`.rules[data-domain="${domain}"] > .rule`));
    assert.equal(rows.length, 10, `${domain} has ten rule rows`);
  }
  const ticked = await d.executeScript(
    "return Array.from(document.querySelectorAll('input[type=checkbox]')).filter((c) => c.checked).length",
  );
  assert.equal(ticked, 0);
  const shown = [];
  for (const name of ["name", "ext", "auto", "srt", "masks"]) {
    if (await page.element(`tab-${name}`).isDisplayed()) shown.push(name);
  }
  assert.deepEqual(shown, ["name"]);
  const headings = await d.findElements(By.css("#preview-table thead th"));
  const held = await Promise.all(headings.map((th) => th.getAttribute("textContent")));
  const seen = await Promise.all(headings.map((th) => th.getText()));
  assert.deepEqual(held, ["Original", "Nuevo"]);
  assert.deepEqual(seen, ["ORIGINAL", "NUEVO"]);
});

test("each tab shows its own section only", async () => {
  const tabs = ["ext", "auto", "srt", "masks", "name"];
  for (const name of tabs) {
    await page.tab(name);
    for (const other of tabs) {
      assert.equal(await page.element(`tab-${other}`).isDisplayed(), other === name, `${other} while ${name}`);
      const button = await tolvo.driver.findElement(By.css(`.tabs button[data-tab="${other}"]`));
      assert.equal((await button.getAttribute("class")) === "active", other === name);
    }
  }
  const helpRows = await tolvo.driver.findElements(By.css("#tab-masks .mask-table tr"));
  assert.equal(helpRows.length, 13);
});

test("the help rows say what the tags do in this program", async () => {
  const help = new Map(
    await tolvo.driver.executeScript(
      `return Array.from(document.querySelectorAll("#tab-masks .mask-table tr"), (tr) =>
         [tr.cells[0].textContent, tr.cells[1].textContent]);`,
    ),
  );
  const rows = [
    ["<N>", "Autonumeración con los valores de la pestaña «Autonumeración» (inicio, incremento, relleno). Alias: <NUMBER>."],
    [
      "<COL:n[:sub]>",
      "Datos del archivo: filename (con E incluye extensión), tamaño (sin param = bytes; K/M; ,/. como separador de " +
        "miles), type, attributes, ext, path (n/-n subruta desde inicio/fin), fechas (mismos subparámetros que <D>). " +
        "Ej.: <COL:1> = nombre sin extensión.",
    ],
    [
      "<R[:Sn][:C…]>",
      "Texto aleatorio: 8 caracteres a-zA-Z0-9 por defecto; Sn tamaño 1–128; C alfabeto propio. Alias: <RANDOM>. " +
        "Es determinista (semilla fija). Ej.: <R:S4>.",
    ],
    ["<SHORTNAME[:Name][:Ext]>", "Nombre corto DOS 8.3 (simplificado)."],
  ];
  for (const [tag, text] of rows) assert.equal(help.get(tag), text, tag);
});

test("the folder button puts the picked folder in the path field and lists it", async () => {
  const drawn = await page.watchTable();
  await page.click("btn-browse");
  await drawn();
  assert.equal(await page.value("path"), folder.dir);
  // The default mask *.* lists only names with a dot; the table shows the current name twice.
  const rows = await page.rows();
  assert.deepEqual(
    rows.map((r) => r.cells),
    [MARKUP_NAME, "a.txt", "b.txt"].map((n) => [n, n]),
  );
  for (const row of rows) {
    assert.equal(row.title, "actual");
    assert.equal(row.status, "row-skipped");
  }
});

test("a file name holding markup is shown letter for letter", async () => {
  const cell = await tolvo.driver.findElement(By.css("#preview-table tbody tr:first-child td:first-child"));
  assert.equal(await cell.getText(), MARKUP_NAME);
  const childElements = await tolvo.driver.executeScript(
    "return document.querySelector('#preview-table tbody').querySelectorAll('b, i').length",
  );
  assert.equal(childElements, 0);
});

test("the header's mask and check boxes reach the listing", async () => {
  const cases = [
    { mask: "*", recursive: false, dirs: false, want: [MARKUP_NAME, "Makefile", "a.txt", "b.txt"] },
    { mask: "*", recursive: false, dirs: true, want: [MARKUP_NAME, "Makefile", "a.txt", "b.txt", "sub"] },
    { mask: "*.txt", recursive: true, dirs: false, want: [MARKUP_NAME, "a.txt", "b.txt", "c.txt"] },
    // An empty mask field is sent as null, which lists like *.*: the folder sub has no dot.
    { mask: "", recursive: true, dirs: true, want: [MARKUP_NAME, "a.txt", "b.txt", "c.txt"] },
    { mask: ":^[ab]\\.", recursive: false, dirs: false, want: ["a.txt", "b.txt"] },
  ];
  for (const c of cases) {
    await page.type("mask", c.mask);
    await page.tick("recursive", c.recursive);
    await page.tick("include-dirs", c.dirs);
    await page.list(folder.dir);
    assert.deepEqual(
      (await page.cells()).map((cells) => cells[0]),
      c.want,
      JSON.stringify(c),
    );
  }
});

test("a listing that fails is reported and leaves the table as it was", async () => {
  const before = await page.rows();
  for (const [typed, message] of [
    ["", "no es un directorio válido: "],
    [path.join(folder.dir, "a.txt"), `no es un directorio válido: ${path.join(folder.dir, "a.txt")}`],
  ]) {
    await page.type("path", typed);
    await page.click("btn-list");
    assert.equal(await page.dialog(), message);
    assert.deepEqual(await page.rows(), before);
  }
});
