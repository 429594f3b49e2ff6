"use strict";

// The rows of the "Nombre" and "Extensión" tabs. `extra` lists the inputs that follow the first one;
// each element id is the domain, a hyphen, the key and the suffix.
const RULE_FORM = [
  { key: "replace_with", label: "Reemplazar con", input: "text" },
  { key: "left_crop", label: "Recortar por la izquierda", input: "number" },
  { key: "right_crop", label: "Recortar por la derecha", input: "number" },
  {
    key: "crop_at",
    label: "Cortar en posición (índice 0-based)",
    input: "number",
    extra: [{ suffix: "-n", type: "number", placeholder: "nº caracteres", maxWidth: "120px" }],
  },
  { key: "insert_before", label: "Insertar antes", input: "text" },
  { key: "insert_after", label: "Insertar después", input: "text" },
  {
    key: "insert_at_pos",
    label: "Insertar en posición (tras N chars)",
    input: "number",
    extra: [{ suffix: "-text", type: "text", placeholder: "texto" }],
  },
  {
    key: "replace_text",
    label: "Buscar",
    input: "text",
    extra: [
      { suffix: "-to", type: "text", placeholder: "reemplazar con" },
      { suffix: "-mc", type: "checkbox", label: "Mayúsculas exactas" },
    ],
  },
  { key: "case", label: "Formato", input: "select" },
  { key: "remove_accents", label: "Quitar acentos", input: "checkbox" },
];

const CASE_OPTIONS = [
  ["", "—"],
  ["upper", "MAYÚSCULAS"],
  ["lower", "minúsculas"],
  ["title_case", "Tipo Título"],
  ["first_letter", "Primera Mayúscula"],
];

// The entries of the last successful listing, as list_dir returned them, and their `info` records.
let files = [];
let infos = [];
// The plan of the last successful preview, sent back unchanged to apply.
let currentPlan = null;

const $ = (id) => document.getElementById(id);

function element(tag, props = {}, children = []) {
  const el = document.createElement(tag);
  Object.assign(el, props);
  el.append(...children);
  return el;
}

function checkboxLabel(id, text) {
  return element("label", {}, [element("input", { type: "checkbox", id }), " " + text]);
}

function ruleRow(domain, rule) {
  const id = `${domain}-${rule.key}`;
  const row = element("div", { className: "rule" });
  if (rule.input === "checkbox") {
    row.append(checkboxLabel(id, rule.label));
  } else if (rule.input === "select") {
    const select = element(
      "select",
      { id },
      CASE_OPTIONS.map(([value, text]) => element("option", { value, textContent: text })),
    );
    row.append(element("label", {}, [rule.label + " ", select]));
  } else {
    row.append(checkboxLabel(id, rule.label), element("input", { type: rule.input, id: id + "-v" }));
    for (const extra of rule.extra || []) {
      if (extra.type === "checkbox") {
        row.append(checkboxLabel(id + extra.suffix, extra.label));
        continue;
      }
      const input = element("input", { type: extra.type, id: id + extra.suffix, placeholder: extra.placeholder });
      if (extra.maxWidth) input.style.maxWidth = extra.maxWidth;
      row.append(input);
    }
  }
  return row;
}

function ruleSection(domain) {
  const container = document.querySelector(`.rules[data-domain="${domain}"]`);
  container.replaceChildren(...RULE_FORM.map((rule) => ruleRow(domain, rule)));
}

function fieldText(id) {
  const el = $(id);
  return el ? el.value : "";
}

function isTicked(id) {
  const el = $(id);
  return Boolean(el && el.checked);
}

// Leading blanks, an optional sign and the leading digits; anything else reads as 0.
function readNumber(id) {
  const n = parseInt(fieldText(id), 10);
  return Number.isNaN(n) ? 0 : n;
}

function collectPipeline(domain) {
  const id = (key, suffix = "") => `${domain}-${key}${suffix}`;
  const rules = [];
  const on = (key) => isTicked(id(key));
  const text = (key, suffix) => fieldText(id(key, suffix));
  const num = (key, suffix) => readNumber(id(key, suffix));

  if (on("replace_with") && text("replace_with", "-v") !== "") {
    rules.push({ kind: "replace_with", text: text("replace_with", "-v") });
  }
  for (const key of ["left_crop", "right_crop"]) {
    if (on(key) && num(key, "-v") !== 0) rules.push({ kind: key, n: num(key, "-v") });
  }
  if (on("crop_at") && text("crop_at", "-v") !== "") {
    rules.push({ kind: "crop_at", pos: num("crop_at", "-v"), n: num("crop_at", "-n") });
  }
  for (const key of ["insert_before", "insert_after"]) {
    if (on(key) && text(key, "-v") !== "") rules.push({ kind: key, text: text(key, "-v") });
  }
  if (on("insert_at_pos") && text("insert_at_pos", "-v") !== "") {
    rules.push({ kind: "insert_at_pos", pos: num("insert_at_pos", "-v"), text: text("insert_at_pos", "-text") });
  }
  if (on("replace_text") && text("replace_text", "-v") !== "") {
    rules.push({
      kind: "replace_text",
      find: text("replace_text", "-v"),
      to: text("replace_text", "-to"),
      match_case: isTicked(id("replace_text", "-mc")),
    });
  }
  if (text("case") !== "") rules.push({ kind: "case", mode: text("case") });
  if (on("remove_accents")) rules.push({ kind: "remove_accents" });
  return { rules };
}

function maskOrNull() {
  const mask = fieldText("mask");
  return mask === "" ? null : mask;
}

function collectConfig() {
  const name = collectPipeline("name");
  if (isTicked("auto-before")) name.rules.unshift({ kind: "insert_before", text: "<N>" });
  if (isTicked("auto-after")) name.rules.push({ kind: "insert_after", text: "<N>" });
  return {
    name,
    extension: collectPipeline("ext"),
    options: {
      autonumber: {
        start_at: readNumber("auto-start") || 1,
        increment: readNumber("auto-inc") || 1,
        zero_fill: readNumber("auto-fill") || 0,
      },
    },
    mask: maskOrNull(),
  };
}

function hasDialogs() {
  return Boolean(window.tolvo && window.tolvo.dialog);
}

function notify(msg) {
  const text = String(msg);
  if (hasDialogs()) return window.tolvo.dialog.message(text, { title: "Tolvo" });
  return Promise.resolve(window.alert(text));
}

function ask(question) {
  if (hasDialogs()) return window.tolvo.dialog.confirm(question, { title: "Tolvo" });
  return Promise.resolve(window.confirm(question));
}

// Inside an async flow, so a missing bridge turns into a rejection like any other failure.
async function invoke(command, args) {
  return window.tolvo.invoke(command, args);
}

const isSeparator = (code) => code === 47 || code === 92; // "/" or "\\"

// The last piece between separators, read from the end without splitting the whole path (it runs
// twice for every row of the table).
function basename(path) {
  const text = String(path);
  let end = text.length;
  while (end > 0 && isSeparator(text.charCodeAt(end - 1))) end -= 1;
  if (end === 0) return path;
  let start = end;
  while (start > 0 && !isSeparator(text.charCodeAt(start - 1))) start -= 1;
  return text.slice(start, end);
}

function rowTitle(status, selfMode) {
  switch (status) {
    case "ready":
      return "renombrar";
    case "skipped":
      return selfMode ? "actual" : "sin cambios / colisión";
    case "target_exists":
      return "el destino ya existe";
    case "error":
      return "error";
    default:
      return String(status);
  }
}

// The rows of the table are held in body sections of ROWS_PER_SECTION rows each (see style.css): the
// web engine lays out and draws only the sections in view, and a change to a section out of view costs
// it next to nothing. Every section a redraw needs is there, with its final number of rows, from the
// start: the table has its whole length at once, and the slices change nothing that is in view but
// the rows themselves (a table that grew with every slice made each frame take 11–23 ms more). A
// section that comes into view is laid out whole in that frame, which a dragged scroll bar meets at
// every step: 200 rows take some 11 ms, 1,000 rows 55 ms; sections of 100 rows made a fresh listing of
// 100,000 rows slower still for little gain.
const ROWS_PER_SECTION = 200;

// The first rows of a redraw go into the table with the answer, so that the top of the table shows in
// the next frame; the rest follow in slices, one a frame, each sized from the last frame's length so
// that a frame takes about FRAME_BUDGET_MS and the window answers input in between.
const FIRST_SLICE_ROWS = 200;
const FRAME_BUDGET_MS = 25;
const MIN_SLICE_ROWS = 250;
const MAX_SLICE_ROWS = 5000;

// Every redraw takes the next number; the rest of an older redraw does not go in once a newer one
// has started, so that the rows of two redraws never mix. The table is marked busy until a redraw's
// last row is in.
let tableDraw = 0;

function setText(cell, text) {
  const node = cell.firstChild;
  if (node !== null && node.nodeType === Node.TEXT_NODE && node.nextSibling === null) {
    if (node.data !== text) node.data = text;
  } else {
    cell.textContent = text;
  }
}

// How tall a row is in the table's present width, measured on two rows of the heading put there for
// the moment (one line, and two), and the room a name has in its cell; with the cells' font, so that
// the lines of a long name can be counted without laying it out.
let rowSizes = null;
let letterWidths = null;
let letterCanvas = null;
// Names of up to this many letters fit on one line whatever their letters (a generous widest letter).
const WIDE_LETTERS = "MW@%mw—中";

function measureRows(table) {
  if (rowSizes !== null) return rowSizes;
  const one = newRow();
  const two = newRow();
  setText(one.firstElementChild, "x");
  two.firstElementChild.append("x", document.createElement("br"), "x");
  table.tHead.append(one, two);
  const cell = one.firstElementChild;
  const style = getComputedStyle(cell);
  const oneLine = one.getBoundingClientRect().height;
  const line = two.getBoundingClientRect().height - oneLine;
  const room = cell.getBoundingClientRect().width - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  const font = `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
  one.remove();
  two.remove();
  if (letterCanvas === null) {
    letterCanvas = document.createElement("canvas").getContext("2d");
    letterCanvas.font = font;
    letterWidths = new Float64Array(0x10000).fill(NaN);
  }
  const widest = Math.max(...Array.from(WIDE_LETTERS, (letter) => letterCanvas.measureText(letter).width));
  rowSizes = { width: table.tHead.getBoundingClientRect().width, oneLine, line, room, widest, fitsAlways: Math.floor(room / widest) };
  return rowSizes;
}

// A text's width as the sum of its letters' widths, each measured once (measuring whole names takes
// some 60 µs each). Kerning only ever narrows a name a little; half of a pair of surrogates counts as
// the widest letter.
function textWidth(text, sizes) {
  let width = 0;
  for (let i = 0; i < text.length; i += 1) {
    const code = text.charCodeAt(i);
    let letter = letterWidths[code];
    if (Number.isNaN(letter)) {
      letter = code >= 0xd800 && code < 0xe000 ? sizes.widest : letterCanvas.measureText(text[i]).width;
      letterWidths[code] = letter;
    }
    width += letter;
  }
  return width;
}

// The lines a name takes in its cell, as the engine breaks it: after a blank or a hyphen where it
// can, anywhere within a piece too long for a line.
function linesOf(text, sizes) {
  if (text.length <= sizes.fitsAlways || textWidth(text, sizes) <= sizes.room) return 1;
  const blank = textWidth(" ", sizes);
  let lines = 1;
  let used = 0;
  for (const piece of text.split(/(?<=[ -])/)) {
    const ends = piece.endsWith(" ");
    const width = textWidth(ends ? piece.slice(0, -1) : piece, sizes);
    if (used > 0 && used + width > sizes.room) {
      lines += 1;
      used = 0;
    }
    const more = Math.ceil(width / sizes.room) - 1;
    if (more > 0) {
      lines += more;
      used = width - more * sizes.room;
    } else {
      used += width;
    }
    if (ends) used += blank;
  }
  return lines;
}

// The lines of a row beyond its first.
function extraLines(original, renamed, sizes) {
  const lines = linesOf(original, sizes);
  return Math.max(lines, renamed === original ? lines : linesOf(renamed, sizes)) - 1;
}

// Rows already in the table are changed in place, and only where they differ: replacing the whole
// body makes the web engine tear down and lay out every row again. Gives the row's lines beyond one.
function drawRow(row, item, selfMode, sizes) {
  const status = item.status ? item.status.status : undefined;
  const className = "row-" + status;
  if (row.className !== className) row.className = className;
  const title = rowTitle(status, selfMode);
  if (row.title !== title) row.title = title;
  const original = basename(item.source);
  const renamed = selfMode ? original : basename(item.target);
  setText(row.firstElementChild, original);
  setText(row.lastElementChild, renamed);
  return extraLines(original, renamed, sizes);
}

// A tab between the two cells, drawn at no width: a copied row is its two names with a tab between.
function newRow() {
  const row = document.createElement("tr");
  const renamed = document.createElement("td");
  renamed.className = "col-new";
  row.append(document.createElement("td"), "\t", renamed);
  return row;
}

// Each section's height. A section is never shorter than the least height the page gives it, and
// out of view, where the web engine does not lay out its rows, it is exactly as tall: the height its
// rows were last drawn at, or until then the sum of their heights counted from the lengths of their
// names (an empty section waiting for its rows keeps that height in view too, so that it never
// shrinks to nothing and pulls the next ones into view). When a section's height changes above the
// rows in view (it is drawn for the first time, or filled out of view), the pane is scrolled by as
// much, so that the rows in view stay where they are and none is skipped; a pane scrolled to its end
// stays at its end.
// A change to a section's style makes the engine style all its rows, even out of view (4–16 ms for a
// thousand): the least height is set only where it changes, and the sections are otherwise left alone.
const leastHeights = new WeakMap();
// The sections that the running redraw has yet to fill, and those that the engine draws now.
const filling = new WeakSet();
const drawnSections = new WeakSet();
// Each section's height as last seen, and the pane's scroll.
const sectionHeights = new WeakMap();
const view = { top: 0, atEnd: false };

// The last section is always drawn (see style.css); the engine tells when it starts and stops
// drawing the others.
function isDrawn(section) {
  return section.nextElementSibling === null || drawnSections.has(section);
}

function setLeastHeight(section, height) {
  const rounded = Math.round(height * 64) / 64;
  if (leastHeights.get(section) === rounded) return;
  leastHeights.set(section, rounded);
  section.style.minHeight = rounded + "px";
}

// A section drawn in full: its least height becomes that of its rows.
function fitToRows(section) {
  const last = section.lastElementChild;
  const height = last === null ? 0 : last.getBoundingClientRect().bottom - section.getBoundingClientRect().top;
  setLeastHeight(section, height);
}

// Sections to fit to their rows in the next frame, once laid out; with the height counted for their
// rows, which one no longer drawn by then takes instead.
let toFit = new Map();

function fitSoon(section, counted) {
  if (toFit.size === 0) {
    requestAnimationFrame(() => {
      const due = toFit;
      toFit = new Map();
      for (const [section, height] of due) {
        if (!section.isConnected || filling.has(section)) continue;
        if (isDrawn(section)) fitToRows(section);
        else if (height !== undefined) setLeastHeight(section, height);
      }
    });
  }
  toFit.set(section, counted ?? toFit.get(section));
}

function rememberView(pane) {
  view.top = pane.scrollTop;
  view.atEnd = view.top > 0 && view.top + pane.clientHeight >= pane.scrollHeight - 1;
}

// The rows of a section and the lines they take beyond one each: its height out of view.
function sectionHeight(rows, extra, sizes) {
  return rows * sizes.oneLine + extra * sizes.line;
}

function estimateSections(table) {
  const sizes = measureRows(table);
  for (const section of table.tBodies) {
    if (filling.has(section)) continue;
    if (isDrawn(section)) {
      fitSoon(section);
      continue;
    }
    let extra = 0;
    for (const row of section.rows) extra += extraLines(row.firstElementChild.textContent, row.lastElementChild.textContent, sizes);
    setLeastHeight(section, sectionHeight(section.rows.length, extra, sizes));
  }
}

function keepRowsInView(table, pane, entries) {
  let widthChanged = false;
  const changed = [];
  const taller = [];
  for (const entry of entries) {
    const box = entry.borderBoxSize[0];
    if (entry.target === table.tHead) {
      widthChanged = rowSizes !== null && box.inlineSize !== rowSizes.width;
      if (widthChanged) rowSizes = null;
      continue;
    }
    const section = entry.target;
    if (section.parentNode !== table) continue;
    const before = sectionHeights.get(section);
    sectionHeights.set(section, box.blockSize);
    if (before !== undefined && before !== box.blockSize) changed.push({ top: section.offsetTop, change: box.blockSize - before });
    if (isDrawn(section) && !filling.has(section) && box.blockSize > (leastHeights.get(section) ?? 0)) taller.push([section, box.blockSize]);
  }
  if (changed.length > 0) {
    const tableTop = table.getBoundingClientRect().top - pane.getBoundingClientRect().top - pane.clientTop + pane.scrollTop;
    const viewTop = view.top - tableTop;
    changed.sort((a, b) => a.top - b.top);
    let grown = 0;
    let shift = 0;
    for (const { top, change } of changed) {
      if (top - grown < viewTop) shift += change;
      grown += change;
    }
    if (view.atEnd) pane.scrollTop = pane.scrollHeight;
    else if (shift !== 0) pane.scrollTop = view.top + shift;
    rememberView(pane);
  }
  // Drawn taller than their least height: they keep that height once out of view.
  for (const [section, height] of taller) setLeastHeight(section, height);
  // Out of view, the sections keep the heights of the old width: count them again once it has settled.
  if (widthChanged) {
    clearTimeout(keepRowsInView.later);
    keepRowsInView.later = setTimeout(() => estimateSections(table), 50);
  }
}

let sections = null;

function watchSections(table) {
  const pane = table.closest(".right");
  pane.addEventListener("scroll", () => rememberView(pane), { passive: true });
  table.addEventListener(
    "contentvisibilityautostatechange",
    (event) => {
      const section = event.target;
      if (event.skipped) {
        drawnSections.delete(section);
      } else {
        drawnSections.add(section);
        if (!filling.has(section)) fitSoon(section);
      }
    },
    true,
  );
  sections = new ResizeObserver((entries) => keepRowsInView(table, pane, entries));
  sections.observe(table.tHead);
  for (const section of table.tBodies) sections.observe(section);
}

function addSection(table) {
  const section = document.createElement("tbody");
  table.append(section);
  sections.observe(section);
  return section;
}

function removeSection(section) {
  sections.unobserve(section);
  section.remove();
}

// The sections for `count` rows, each held at its height until its rows are in: a new one as tall as
// its rows at one line each, one that keeps its rows at its present height, give or take a line for
// each row it gains or loses. Sections beyond them go when the redraw ends.
function sizeSections(table, count, sizes) {
  for (let k = 0; k * ROWS_PER_SECTION < count; k += 1) {
    const rows = Math.min(ROWS_PER_SECTION, count - k * ROWS_PER_SECTION);
    const section = k < table.tBodies.length ? table.tBodies[k] : addSection(table);
    const present = section.childElementCount;
    if (present !== rows) setLeastHeight(section, (present === 0 ? 0 : leastHeights.get(section) ?? 0) + (rows - present) * sizes.oneLine);
    filling.add(section);
  }
}

// A section whose rows are all in: out of view, it takes the height counted for them; in view, that
// of its rows as drawn.
function settleSection(section, height) {
  filling.delete(section);
  if (isDrawn(section)) fitSoon(section, height);
  else setLeastHeight(section, height);
}

function rowAfter(row) {
  const next = row.nextElementSibling;
  if (next !== null) return next;
  const section = row.parentNode.nextElementSibling;
  return section === null ? null : section.firstElementChild;
}

// New rows for the items from index `first` on, each into its own section.
function appendRows(table, rows, first) {
  let i = 0;
  while (i < rows.length) {
    const section = table.tBodies[Math.floor((first + i) / ROWS_PER_SECTION)];
    const end = Math.min(rows.length, i + ROWS_PER_SECTION - section.childElementCount);
    const added = document.createDocumentFragment();
    for (; i < end; i += 1) added.append(rows[i]);
    section.append(added);
  }
}

function nextSlice(slice, frameMs) {
  const scaled = Math.round(slice * Math.min(2, FRAME_BUDGET_MS / Math.max(frameMs, 1)));
  return Math.max(MIN_SLICE_ROWS, Math.min(MAX_SLICE_ROWS, scaled));
}

function renderPreview(items, selfMode = false) {
  const draw = ++tableDraw;
  const table = $("preview-table");
  const body = table.tBodies[0];
  table.setAttribute("aria-busy", "true");
  // A new list keeps the rows at the top of the view where they are, even at the end of the old one.
  view.atEnd = false;
  // Measured again in a slice after the window's width has changed.
  let sizes = measureRows(table);
  sizeSections(table, items.length, sizes);
  const sectionCount = Math.ceil(items.length / ROWS_PER_SECTION);
  let next = 0;
  let row = body.firstElementChild;
  // The lines beyond one of the rows drawn so far in the section being filled.
  let extra = 0;

  const fill = (end) => {
    const added = [];
    for (; next < end; next += 1) {
      if (row !== null) {
        extra += drawRow(row, items[next], selfMode, sizes);
        row = rowAfter(row);
      } else {
        const fresh = newRow();
        extra += drawRow(fresh, items[next], selfMode, sizes);
        added.push(fresh);
      }
      if ((next + 1) % ROWS_PER_SECTION === 0) {
        settleSection(table.tBodies[next / ROWS_PER_SECTION | 0], sectionHeight(ROWS_PER_SECTION, extra, sizes));
        extra = 0;
      }
    }
    if (added.length > 0) appendRows(table, added, next - added.length);
  };
  // The rows left over from a longer table, all at once, then the sections beyond the last one
  // needed: holding those rows, or begun by an older redraw that this one stopped.
  const finish = () => {
    if (row !== null) {
      const leftover = document.createRange();
      leftover.setStartBefore(row);
      leftover.setEndAfter(row.parentNode.lastChild);
      leftover.deleteContents();
    }
    while (table.tBodies.length > Math.max(1, sectionCount)) removeSection(table.tBodies[table.tBodies.length - 1]);
    const lastRows = items.length - (sectionCount - 1) * ROWS_PER_SECTION;
    if (sectionCount > 0 && lastRows < ROWS_PER_SECTION) settleSection(table.tBodies[sectionCount - 1], sectionHeight(lastRows, extra, sizes));
    if (sectionCount === 0) settleSection(body, 0);
    table.removeAttribute("aria-busy");
  };

  fill(Math.min(items.length, FIRST_SLICE_ROWS));
  if (next === items.length) return finish();
  let slice = FIRST_SLICE_ROWS;
  let last;
  const more = (now) => {
    if (draw !== tableDraw) return;
    if (last !== undefined) slice = nextSlice(slice, now - last);
    last = now;
    sizes = measureRows(table);
    fill(Math.min(items.length, next + slice));
    if (next === items.length) return finish();
    requestAnimationFrame(more);
  };
  // A frame's callbacks run before it is laid out: the slices start in the frame after the one that
  // shows the first rows.
  requestAnimationFrame(() => requestAnimationFrame(more));
}

function relist() {
  $("btn-list").click();
}

function fileInfos() {
  return infos;
}

function renameCounts(log) {
  return `Renombrados: ${log.moves.length}\nFallos: ${log.failures.length}`;
}

async function browseFolder() {
  if (!hasDialogs()) {
    window.alert("Plugin de diálogos no disponible");
    return;
  }
  try {
    const folder = await window.tolvo.dialog.open({ directory: true, title: "Selecciona un directorio" });
    if (typeof folder === "string" && folder !== "") {
      $("path").value = folder;
      relist();
    }
  } catch (err) {
    window.alert(String(err));
  }
}

async function listFolder() {
  try {
    const opts = {
      path: fieldText("path"),
      mask: maskOrNull(),
      recursive: isTicked("recursive"),
      include_files: true,
      include_dirs: isTicked("include-dirs"),
    };
    const entries = await invoke("list_dir", { opts });
    files = entries;
    infos = entries.map((entry) => entry.info);
    renderPreview(
      entries.map((entry) => ({ source: entry.path, target: entry.path, status: { status: "skipped" } })),
      true,
    );
  } catch (err) {
    await notify(err);
  }
}

async function previewPlan() {
  try {
    const plan = await invoke("preview", { config: collectConfig(), files: fileInfos() });
    currentPlan = plan;
    renderPreview(plan.items);
  } catch (err) {
    await notify(err);
  }
}

async function applyPlan() {
  if (currentPlan === null) {
    await notify("Previsualiza primero");
    return;
  }
  try {
    const ready = currentPlan.items.filter((item) => item.status && item.status.status === "ready").length;
    if (!(await ask(`¿Renombrar ${ready} archivos?`))) return;
    const log = await invoke("apply", { p: currentPlan });
    await notify(renameCounts(log));
    relist();
  } catch (err) {
    await notify(err);
  }
}

async function undoBatch() {
  try {
    const log = await invoke("undo", {});
    await notify(`Deshechos: ${log.moves.length}`);
    relist();
  } catch (err) {
    await notify(err);
  }
}

async function exportNames() {
  if (files.length === 0) {
    await notify("Carga una carpeta primero");
    return;
  }
  const folder = fieldText("path").replace(/[\\/]+$/, "");
  if (folder === "") {
    await notify("Indica la ruta de la carpeta");
    return;
  }
  try {
    const lines = files.map((entry) => basename(entry.path));
    const n = await invoke("export_txt", { path: folder + "/preview.txt", lines });
    await notify(`Exportado preview.txt con ${n} nombres`);
  } catch (err) {
    await notify(err);
  }
}

async function pairSubtitles() {
  if (files.length === 0) {
    await notify("Carga una carpeta primero");
    return;
  }
  try {
    const infos = fileInfos();
    const plan = await invoke("srt_plan", { files: infos });
    renderPreview(plan.moves.map(([source, target]) => ({ source, target, status: { status: "ready" } })));
    if (plan.moves.length === 0) {
      await notify("Los subtítulos ya están emparejados con su vídeo");
      return;
    }
    const question =
      `¿Renombrar ${plan.moves.length} subtítulos?\n` +
      `(${plan.non_srt_count} archivos sin .srt / ${plan.srt_count} .srt)`;
    if (!(await ask(question))) return;
    const log = await invoke("srt_apply", { files: infos });
    await notify(renameCounts(log));
    relist();
  } catch (err) {
    await notify(err);
  }
}

function showTab(button) {
  for (const el of document.querySelectorAll(".tabs button, .tab")) el.classList.remove("active");
  button.classList.add("active");
  const section = $("tab-" + button.dataset.tab);
  if (section) section.classList.add("active");
}

ruleSection("name");
ruleSection("ext");
watchSections($("preview-table"));

for (const button of document.querySelectorAll(".tabs button")) {
  button.addEventListener("click", () => showTab(button));
}
$("btn-browse").addEventListener("click", browseFolder);
$("btn-list").addEventListener("click", listFolder);
$("btn-preview").addEventListener("click", previewPlan);
$("btn-apply").addEventListener("click", applyPlan);
$("btn-undo").addEventListener("click", undoBatch);
$("btn-txt").addEventListener("click", exportNames);
$("btn-srt").addEventListener("click", pairSubtitles);
