// What a person does on Tolvo's page, as test steps: fill fields, tick boxes, switch tabs, press
// buttons, answer the message boxes and questions, and read the table of old and new names.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { By, Origin, until } from "./driver.mjs";

export const WAIT = 20000;

// A real folder holding empty files (and subfolders for names ending in "/"), removed by `remove`.
export function makeFolder(names = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "tolvo-page-"));
  addFiles(dir, names);
  return { dir, remove: () => fs.rmSync(dir, { recursive: true, force: true }) };
}

export function addFiles(dir, names) {
  for (const name of names) {
    if (name.endsWith("/")) fs.mkdirSync(path.join(dir, name), { recursive: true });
    else fs.writeFileSync(path.join(dir, name), "");
  }
}

export function namesIn(dir) {
  return fs.readdirSync(dir).sort();
}

// A folder and a job whose preview gives every status: with "old" replaced by "new" and the name's
// second number appended, new2.txt stays as it is, old1.txt is free to become new1.txt, old2.txt would
// land on new2.txt, and the huge second number of the last name cannot be read.
export const HUGE_NUMBER_NAME = "x1-99999999999999999999999.txt";
export const EVERY_STATUS_FILES = ["new2.txt", "old1.txt", "old2.txt", HUGE_NUMBER_NAME];

export async function setEveryStatusJob(page) {
  await page.tab("name");
  await page.tick("name-replace_text");
  await page.type("name-replace_text-v", "old");
  await page.type("name-replace_text-to", "new");
  await page.tick("name-insert_after");
  await page.type("name-insert_after-v", "<EN:I2>");
}

// In the page: the middle of the part of an element that shows, inside the window and inside every
// box around it that clips what overflows it, and whether that is the whole element.
const VISIBLE_CENTRE = `
  const element = arguments[0];
  const r = element.getBoundingClientRect();
  let [left, top, right, bottom] = [Math.max(r.left, 0), Math.max(r.top, 0), Math.min(r.right, innerWidth), Math.min(r.bottom, innerHeight)];
  for (let box = element.parentElement; box !== null; box = box.parentElement) {
    const style = getComputedStyle(box);
    if (style.overflowX === "visible" && style.overflowY === "visible") continue;
    const b = box.getBoundingClientRect();
    left = Math.max(left, b.left + box.clientLeft);
    top = Math.max(top, b.top + box.clientTop);
    right = Math.min(right, b.left + box.clientLeft + box.clientWidth);
    bottom = Math.min(bottom, b.top + box.clientTop + box.clientHeight);
  }
  const whole = left <= r.left && top <= r.top && right >= r.right && bottom >= r.bottom;
  return { x: Math.floor((left + right) / 2), y: Math.floor((top + bottom) / 2), whole, shows: right - left >= 4 && bottom - top >= 4 };`;

export class Page {
  constructor(driver) {
    this.driver = driver;
  }

  element(id) {
    return this.driver.findElement(By.id(id));
  }

  async click(id) {
    await (await this.element(id)).click();
  }

  // Where the user sees the element (an id or a found element): the middle of its visible part. An
  // element cut off by the side of its pane (the action bar of a narrow window) is first scrolled into
  // view, as the user would.
  async pointAt(target) {
    const element = typeof target === "string" ? await this.element(target) : target;
    let at = await this.driver.executeScript(VISIBLE_CENTRE, element);
    if (!at.whole) {
      await this.driver.executeScript(`arguments[0].scrollIntoView({ block: "nearest", inline: "nearest" })`, element);
      at = await this.driver.executeScript(VISIBLE_CENTRE, element);
    }
    if (!at.shows) throw new Error(`${target} does not show`);
    return at;
  }

  // A click of the real pointer there, which reaches whatever is hit at that point.
  async press(target) {
    const at = await this.pointAt(target);
    await this.driver.actions().move({ origin: Origin.VIEWPORT, x: at.x, y: at.y }).press().release().perform();
  }

  // Resizes the window and waits until the page has the new width.
  async setWidth(width, height = 800) {
    await this.driver.manage().window().setRect({ width, height });
    await this.driver.wait(async () => Math.abs((await this.driver.executeScript("return window.innerWidth")) - width) < 40, WAIT);
  }

  async type(id, text) {
    const field = await this.element(id);
    await field.clear();
    if (text !== "") await field.sendKeys(text);
  }

  async value(id) {
    return this.driver.executeScript("return document.getElementById(arguments[0]).value", id);
  }

  async tick(id, on = true) {
    const box = await this.element(id);
    if ((await box.isSelected()) !== on) await box.click();
  }

  async choose(id, value) {
    await (await this.driver.findElement(By.css(`#${id} option[value="${value}"]`))).click();
  }

  async tab(name) {
    await (await this.driver.findElement(By.css(`.tabs button[data-tab="${name}"]`))).click();
    await this.driver.wait(until.elementIsVisible(this.element(`tab-${name}`)), WAIT);
  }

  // Waits for the next message box or question, answers it (OK unless `ok` is false) and gives its text.
  async dialog(ok = true, ms = WAIT) {
    await this.driver.wait(until.alertIsPresent(), ms, "no message box appeared");
    const box = await this.driver.switchTo().alert();
    const text = await box.getText();
    if (ok) await box.accept();
    else await box.dismiss();
    return text;
  }

  // Starts counting redraws of the table; the returned function waits until `n` of them have ended
  // (filled to their last row, or given way to a newer one) and none is still filling. The page
  // marks the table aria-busy while a redraw fills it.
  async watchTable() {
    await this.driver.executeScript(`
      const table = document.getElementById("preview-table");
      if (window.__tableWatch) window.__tableWatch.disconnect();
      window.__tableRedraws = 0;
      window.__tableWatch = new MutationObserver((records) => {
        for (const r of records) if (r.oldValue === "true") window.__tableRedraws += 1;
      });
      window.__tableWatch.observe(table, { attributes: true, attributeFilter: ["aria-busy"], attributeOldValue: true });`);
    return (n = 1) =>
      this.driver.wait(
        async () =>
          this.driver.executeScript(
            `return window.__tableRedraws >= arguments[0] &&
               !document.getElementById("preview-table").hasAttribute("aria-busy")`,
            n,
          ),
        WAIT,
        `the table was not redrawn ${n} time(s)`,
      );
  }

  // The table as shown: per row its class, tooltip and the two cells' texts.
  rows() {
    return this.driver.executeScript(`
      return Array.from(document.querySelectorAll("#preview-table tbody tr"), (tr) => ({
        status: tr.className, title: tr.title, cells: Array.from(tr.cells, (td) => td.textContent) }));`);
  }

  async cells() {
    return (await this.rows()).map((row) => row.cells);
  }

  // Types the folder into the path field and presses "Refrescar"; resolves once the table is drawn.
  async list(folder) {
    await this.type("path", folder);
    const drawn = await this.watchTable();
    await this.click("btn-list");
    await drawn();
  }

  async preview() {
    const drawn = await this.watchTable();
    await this.click("btn-preview");
    await drawn();
  }

  async reload() {
    await this.driver.navigate().refresh();
    await this.driver.wait(until.elementLocated(By.css(".rules[data-domain=ext] .rule")), WAIT);
  }
}
