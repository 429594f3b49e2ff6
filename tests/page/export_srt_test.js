// "Exportar TXT" and the subtitle tab's "Emparejar y renombrar subtítulos".
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { openTolvo } from "./driver.mjs";
import { Page, makeFolder, addFiles, namesIn } from "./steps.js";

const names = makeFolder(["b.txt", "a.txt"]);
const videos = makeFolder(["S01E01.mkv", "S01E02.mkv", "ep1.srt", "ep2.srt"]);
let tolvo;
let page;

before(async () => {
  tolvo = await openTolvo();
  page = new Page(tolvo.driver);
});

after(async () => {
  await tolvo?.close();
  names.remove();
  videos.remove();
});

test("Exportar TXT writes the listed names beside them, whatever the preview proposes", async () => {
  await page.list(names.dir + "//");
  await page.tick("name-insert_before");
  await page.type("name-insert_before-v", "nuevo-");
  await page.preview();
  await page.click("btn-txt");
  assert.equal(await page.dialog(), "Exportado preview.txt con 2 nombres");
  assert.equal(fs.readFileSync(path.join(names.dir, "preview.txt"), "utf8"), "a.txt\nb.txt\n");
});

test("Exportar TXT with a path field of slashes only asks for the folder", async () => {
  for (const typed of ["/", "///", "\\/"]) {
    await page.type("path", typed);
    await page.click("btn-txt");
    assert.equal(await page.dialog(), "Indica la ruta de la carpeta", typed);
  }
});

test("pairing subtitles: a cancelled question leaves the proposal in the table", async () => {
  await page.list(videos.dir);
  await page.tab("srt");
  const drawn = await page.watchTable();
  await page.click("btn-srt");
  assert.equal(await page.dialog(false), "¿Renombrar 2 subtítulos?\n(2 archivos sin .srt / 2 .srt)");
  await drawn();
  assert.deepEqual(await page.rows(), [
    { status: "row-ready", title: "renombrar", cells: ["ep1.srt", "S01E01.srt"] },
    { status: "row-ready", title: "renombrar", cells: ["ep2.srt", "S01E02.srt"] },
  ]);
  assert.deepEqual(namesIn(videos.dir), ["S01E01.mkv", "S01E02.mkv", "ep1.srt", "ep2.srt"]);
});

test("pairing subtitles: OK renames them, reports the counts, lists again; then nothing is left to pair", async () => {
  const drawn = await page.watchTable();
  await page.click("btn-srt");
  assert.equal(await page.dialog(), "¿Renombrar 2 subtítulos?\n(2 archivos sin .srt / 2 .srt)");
  assert.equal(await page.dialog(), "Renombrados: 2\nFallos: 0");
  await drawn(2);
  const after = ["S01E01.mkv", "S01E01.srt", "S01E02.mkv", "S01E02.srt"];
  assert.deepEqual(namesIn(videos.dir), after);
  assert.deepEqual(await page.cells(), after.map((n) => [n, n]));

  await page.click("btn-srt");
  assert.equal(await page.dialog(), "Los subtítulos ya están emparejados con su vídeo");
  assert.deepEqual(await page.rows(), []);
});

test("Deshacer reverses the subtitle batch", async () => {
  const drawn = await page.watchTable();
  await page.click("btn-undo");
  assert.equal(await page.dialog(), "Deshechos: 2");
  await drawn();
  assert.deepEqual(namesIn(videos.dir), ["S01E01.mkv", "S01E02.mkv", "ep1.srt", "ep2.srt"]);
});

test("pairing subtitles with a count mismatch shows the pairing error and keeps the table", async () => {
  addFiles(videos.dir, ["extra.mkv"]);
  await page.list(videos.dir);
  const shown = await page.rows();
  await page.click("btn-srt");
  assert.equal(
    await page.dialog(),
    "emparejamiento imposible: 3 archivos sin .srt y 2 archivos .srt (deben ser iguales)",
  );
  assert.deepEqual(await page.rows(), shown);
  assert.deepEqual(namesIn(videos.dir), ["S01E01.mkv", "S01E02.mkv", "ep1.srt", "ep2.srt", "extra.mkv"]);
});
