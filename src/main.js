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
// start: the table has its whole height at once, and the slices change nothing that is in view but
// the rows themselves (a table that grew with every slice made each frame take 11–23 ms more).
const ROWS_PER_SECTION = 1000;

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

// Rows already in the table are changed in place, and only where they differ: replacing the whole
// body makes the web engine tear down and lay out every row again.
function drawRow(row, item, selfMode) {
  const status = item.status ? item.status.status : undefined;
  const className = "row-" + status;
  if (row.className !== className) row.className = className;
  const title = rowTitle(status, selfMode);
  if (row.title !== title) row.title = title;
  const original = basename(item.source);
  setText(row.firstElementChild, original);
  setText(row.lastElementChild, selfMode ? original : basename(item.target));
}

// A tab between the two cells, drawn at no width: a copied row is its two names with a tab between.
function newRow() {
  const row = document.createElement("tr");
  const renamed = document.createElement("td");
  renamed.className = "col-new";
  row.append(document.createElement("td"), "\t", renamed);
  return row;
}

// The sections for `count` rows, each told how many rows it will hold: a section out of view is
// drawn as that many rows of the heading's height. Sections beyond them go when the redraw ends.
function sizeSections(table, count) {
  if (table.style.getPropertyValue("--row-height") === "") {
    table.style.setProperty("--row-height", table.tHead.rows[0].getBoundingClientRect().height + "px");
  }
  for (let k = 0; k * ROWS_PER_SECTION < count; k += 1) {
    if (k === table.tBodies.length) table.append(document.createElement("tbody"));
    const rows = String(Math.min(ROWS_PER_SECTION, count - k * ROWS_PER_SECTION));
    const section = table.tBodies[k];
    if (section.style.getPropertyValue("--rows") !== rows) section.style.setProperty("--rows", rows);
  }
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
  sizeSections(table, items.length);
  let next = 0;
  let row = body.firstElementChild;

  const fill = (end) => {
    const added = [];
    for (; next < end; next += 1) {
      if (row !== null) {
        drawRow(row, items[next], selfMode);
        row = rowAfter(row);
      } else {
        const fresh = newRow();
        drawRow(fresh, items[next], selfMode);
        added.push(fresh);
      }
    }
    if (added.length > 0) appendRows(table, added, next - added.length);
  };
  // The rows left over from a longer table, all at once, then the sections left empty: by those
  // rows, or begun by an older redraw that this one stopped.
  const finish = () => {
    if (row !== null) {
      const leftover = document.createRange();
      leftover.setStartBefore(row);
      leftover.setEndAfter(table.lastChild);
      leftover.deleteContents();
    }
    const sections = table.tBodies;
    while (sections.length > 1 && sections[sections.length - 1].firstChild === null) sections[sections.length - 1].remove();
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
