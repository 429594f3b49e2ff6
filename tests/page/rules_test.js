// The forms of the "Nombre", "Extensión" and "Autonumeración" tabs as the back end receives them.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import path from "node:path";
import { openTolvo } from "./driver.mjs";
import { Page, makeFolder } from "./steps.js";

const folder = makeFolder(["a.txt", "b.txt"]);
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

async function newNames() {
  return (await page.cells()).map((cells) => cells[1]);
}

async function setNumbering(start, increment, fill) {
  await page.tab("auto");
  await page.type("auto-start", start);
  await page.type("auto-inc", increment);
  await page.type("auto-fill", fill);
}

test("with no rule at all every item is an error; a crop at position 0 counts as a rule", async () => {
  // Ticked rules with empty values are not sent.
  await page.tick("name-replace_with");
  await page.tick("name-left_crop");
  await page.type("name-left_crop-v", "0");
  await page.preview();
  const rows = await page.rows();
  assert.deepEqual(
    rows.map((r) => [r.status, r.cells[1]]),
    [
      ["row-error", path.basename(folder.dir)],
      ["row-error", path.basename(folder.dir)],
    ],
  );
  await page.tick("name-crop_at");
  await page.type("name-crop_at-v", "0");
  await page.preview();
  assert.deepEqual(
    (await page.rows()).map((r) => [r.status, r.cells[1]]),
    [
      ["row-skipped", "a.txt"],
      ["row-skipped", "b.txt"],
    ],
  );
  await page.tick("name-crop_at", false);
  await page.tick("name-replace_with", false);
  await page.tick("name-left_crop", false);
});

test("numbering fields: empty, 0 or text start and step at 1, and fill at 0", async () => {
  await page.tab("ext");
  await page.choose("ext-case", "upper");
  await page.tab("name");
  await page.tick("name-replace_text");
  await page.type("name-replace_text-v", "b");
  await page.type("name-replace_text-to", "c");
  await page.tab("auto");
  await page.tick("auto-before");
  const cases = [
    [["", "abc", ""], ["1a.TXT", "2c.TXT"]],
    [["0", "0", "abc"], ["1a.TXT", "2c.TXT"]],
    [["abc", "", "0"], ["1a.TXT", "2c.TXT"]],
    [["5", "10", "2"], ["005a.TXT", "015c.TXT"]],
  ];
  for (const [fields, want] of cases) {
    await setNumbering(...fields);
    await page.preview();
    assert.deepEqual(await newNames(), want, JSON.stringify(fields));
  }
});

test("before and after the name, with the job read exactly from the forms", async () => {
  await setNumbering("3", "1", "0");
  await page.tick("auto-after");
  await page.tab("name");
  await page.tick("name-replace_text-mc");
  await page.tick("name-insert_at_pos");
  await page.type("name-insert_at_pos-v", "0");
  await page.type("mask", "");
  assert.deepEqual(await tolvo.driver.executeScript("return collectConfig()"), {
    name: {
      rules: [
        { kind: "insert_before", text: "<N>" },
        { kind: "insert_at_pos", pos: 0, text: "" },
        { kind: "replace_text", find: "b", to: "c", match_case: true },
        { kind: "insert_after", text: "<N>" },
      ],
    },
    extension: { rules: [{ kind: "case", mode: "upper" }] },
    options: { autonumber: { start_at: 3, increment: 1, zero_fill: 0 } },
    mask: null,
  });
  await page.preview();
  assert.deepEqual(await newNames(), ["3a3.TXT", "4c4.TXT"]);
});

test("a negative count reaches the back end, whose refusal is shown; the table stays", async () => {
  const shown = await page.rows();
  await page.tab("ext");
  await page.tick("ext-right_crop");
  await page.type("ext-right_crop-v", "-3");
  await page.click("btn-preview");
  const refusal = await page.dialog();
  assert.match(refusal, /^invalid args `config` for command `preview`: .*-3.*u32/);
  assert.deepEqual(await page.rows(), shown);
  assert.deepEqual(await tolvo.driver.executeScript("return currentPlan.items.map((i) => i.target)"), [
    path.join(folder.dir, "3a3.TXT"),
    path.join(folder.dir, "4c4.TXT"),
  ]);
});
