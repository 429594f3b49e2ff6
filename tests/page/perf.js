// Times the page in the real web view with folders of many files. Not a test: run it by hand (see
// bench/README.md), on a display with a session bus:
//   xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- bash with_openbox.sh \
//     node perf.js [--files 10000,100000] [--rounds 3] [--bin LABEL=PATH[,VAR=VALUE...]]... [--floor] [--split] [--no-windows]
// Each --bin is one build (PATH of a tolvo-automation, with extra environment for it); the builds take
// turns window by window, in an order that changes each round, so the machine's load weighs on all.
// In each window: "Refrescar", "Previsualizar" (name rule insert_before "<N:Z5>-"), "Refrescar" and
// "Previsualizar" again, each timed from the click: when the answer reached the page, when the first
// rows were on screen, when the last row was on screen; meanwhile real clicks on a tab (xdotool) every
// 200 ms tell how soon the window answers input, and the web process's memory is sampled. Then the
// table's pane is moved as a dragged scroll bar moves it: JUMPS positions from its top to its end, one
// a frame, twice, each frame timed.
// --floor: WebKit alone building the same table fresh on a blank page, no bridge, no page script.
// --split: where the time of a fresh listing goes (needs a build whose table is drawn in one go).
import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { openTolvo, binary as defaultBinary } from "./driver.mjs";
import { Page, makeFolder } from "./steps.js";

function options(argv) {
  const o = { files: [10000, 100000], rounds: 3, bins: [], windows: true, floor: false, split: false, cmd: null };
  for (let i = 0; i < argv.length; i += 1) {
    const a = argv[i];
    if (a === "--files") o.files = argv[++i].split(",").map(Number);
    else if (a === "--rounds") o.rounds = Number(argv[++i]);
    else if (a === "--floor") o.floor = true;
    else if (a === "--no-windows") o.windows = false;
    else if (a === "--split") o.split = true;
    else if (a === "--cmd") o.cmd = argv[++i];
    else if (a === "--bin") {
      const [label, rest] = argv[++i].split(/=(.*)/s);
      const [bin, ...vars] = rest.split(",");
      o.bins.push({ label, bin: path.resolve(bin), env: Object.fromEntries(vars.map((v) => v.split(/=(.*)/s).slice(0, 2))) });
    } else throw new Error(`unknown argument ${a}`);
  }
  if (o.bins.length === 0) o.bins.push({ label: "this build", bin: defaultBinary, env: {} });
  return o;
}

const opt = options(process.argv.slice(2));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function stats(values) {
  const v = values.filter((x) => typeof x === "number" && Number.isFinite(x)).sort((a, b) => a - b);
  if (v.length === 0) return null;
  return { median: v[Math.floor(v.length / 2)], min: v[0], max: v[v.length - 1], n: v.length, over50: v.filter((x) => x > 50).length };
}

function show(values, unit = "ms", digits = 0) {
  const s = stats(values);
  if (!s) return "—";
  const f = (x) => (unit === "s" ? (x / 1000).toFixed(2) : x.toFixed(digits));
  return `${f(s.median)} (${f(s.min)}–${f(s.max)})`;
}

// ---- the processes of one window, found by a mark in their environment

function processesMarked(mark) {
  const found = [];
  for (const pid of fs.readdirSync("/proc").filter((p) => /^\d+$/.test(p))) {
    try {
      if (!fs.readFileSync(`/proc/${pid}/environ`, "latin1").split("\0").includes(mark)) continue;
      const status = fs.readFileSync(`/proc/${pid}/status`, "utf8");
      const field = (name) => (status.match(new RegExp(`^${name}:\\s*(.*)$`, "m")) || [])[1];
      found.push({ pid, name: field("Name"), hwm: parseInt(field("VmHWM") || "0", 10) });
    } catch {
      // gone, or not ours to read
    }
  }
  return found;
}

function rollup(pid) {
  try {
    const text = fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    const kb = (name) => parseInt((text.match(new RegExp(`^${name}:\\s*(\\d+)`, "m")) || [])[1] || "0", 10);
    return { rss: kb("Rss"), anon: kb("Anonymous"), file: kb("Pss_File"), shmem: kb("Pss_Shmem") };
  } catch {
    return null;
  }
}

// Resident memory of one process by kind of mapping, in KiB.
function smapsByKind(pid) {
  const kinds = {};
  let kind = null;
  try {
    for (const line of fs.readFileSync(`/proc/${pid}/smaps`, "utf8").split("\n")) {
      const head = line.match(/^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$/);
      if (head) {
        const name = head[1];
        if (name === "[heap]") kind = "brk heap";
        else if (name === "") kind = "anonymous mmap";
        else if (name.startsWith("[stack")) kind = "stack";
        else if (/memfd:|\/dev\/shm|SYSV|\(deleted\)/.test(name)) kind = "shared memory";
        else if (name.startsWith("/")) kind = "files";
        else kind = name;
        continue;
      }
      const rss = line.match(/^Rss:\s+(\d+)/);
      if (rss && kind) kinds[kind] = (kinds[kind] || 0) + parseInt(rss[1], 10);
    }
  } catch {
    return null;
  }
  return kinds;
}

const mib = (kb) => (kb / 1024).toFixed(0);

class Sampler {
  constructor(mark) {
    this.mark = mark;
    this.peak = null;
    this.timer = setInterval(() => this.sample(), 250);
  }
  web() {
    return processesMarked(this.mark).filter((p) => p.name.startsWith("WebKitWebProces"));
  }
  sample() {
    for (const p of this.web()) {
      const r = rollup(p.pid);
      if (r && (!this.peak || r.rss > this.peak.rss)) this.peak = r;
    }
  }
  stop() {
    clearInterval(this.timer);
  }
}

// ---- one window

const X_WINDOW = "^Tolvo$";

function xWindow() {
  const r = spawnSync("xdotool", ["search", "--onlyvisible", "--name", X_WINDOW], { encoding: "utf8" });
  const ids = r.stdout.trim().split("\n").filter(Boolean);
  return ids.length ? ids[ids.length - 1] : null;
}

// Real clicks at one point of the window every `every` ms until stopped; the times they were sent.
function clicker(win, x, y, every = 200) {
  const sent = [];
  let on = true;
  const loop = (async () => {
    while (on) {
      sent.push(Date.now());
      await new Promise((resolve) => {
        const c = spawn("xdotool", ["mousemove", "--window", win, String(x), String(y), "click", "1"], { stdio: "ignore" });
        c.on("exit", resolve);
        c.on("error", resolve);
      });
      await sleep(every);
    }
  })();
  return {
    sent,
    stop: async () => {
      on = false;
      await loop;
    },
  };
}

// In the page, once per window: the answer's arrival (through the page's own `invoke`, a global of
// its script) and every click on a tab, in the clock of the machine.
const INSTRUMENT = `
  if (!window.__perf) {
    window.__perf = { clicks: [], onAnswer: null };
    const real = window.invoke;
    window.invoke = async (command, args) => {
      const answer = await real(command, args);
      if (window.__perf.onAnswer) window.__perf.onAnswer();
      return answer;
    };
    document.addEventListener("click", (e) => {
      if (e.isTrusted && e.target.closest && e.target.closest(".tabs button"))
        window.__perf.clicks.push(performance.timeOrigin + performance.now());
    }, true);
  }
  const r = document.querySelector('.tabs button[data-tab="name"]').getBoundingClientRect();
  return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`;

// Click a button and follow the redraw: the answer, the frame after the first rows, and the frame
// after the one in which the last row was complete. Every frame's start is kept for the gaps.
const REDRAW = `
  const [button, expect, done] = [arguments[0], arguments[1], arguments[arguments.length - 1]];
  const table = document.getElementById("preview-table");
  const now = () => performance.now();
  const t = { click: now() };
  const frames = [];
  const clicksBefore = window.__perf.clicks.length;
  // Run every frame: the rows are counted (a walk over all of them) only once the last one looks done.
  // The rows may be held in one body or in several.
  const complete = () => {
    const last = table.tBodies[table.tBodies.length - 1].lastElementChild;
    return last !== null && last.className === expect.lastClass && last.cells[1].textContent === expect.lastNew &&
      table.rows.length === expect.count + 1;
  };
  const finish = () => done({ ...t, frames, origin: performance.timeOrigin, clicks: window.__perf.clicks.slice(clicksBefore) });
  window.__perf.onAnswer = () => {
    window.__perf.onAnswer = null;
    t.answer = now();
    frames.push(t.answer);
    requestAnimationFrame(() => requestAnimationFrame(() => { t.first = now(); }));
    const frame = () => {
      frames.push(now());
      if (t.complete === undefined && complete()) t.complete = now();
      else if (t.complete !== undefined && t.first !== undefined) { t.last = now(); return finish(); }
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  };
  document.getElementById(button).click();`;

// The pane moved to `jumps` + 1 positions from its top to its end, one a frame (as a dragged scroll bar
// moves it), after a start at the top; the length of each frame in which it moved.
const JUMPS = 120;
const DRAG = `
  const [jumps, done] = [arguments[0], arguments[arguments.length - 1]];
  const pane = document.querySelector(".split .right");
  pane.scrollTop = 0;
  const frames = [];
  let i = -2, last;
  const step = (now) => {
    if (i > 0) frames.push(now - last);
    last = now;
    if (i === jumps) return done(frames);
    i += 1;
    if (i >= 0) pane.scrollTop = (pane.scrollHeight - pane.clientHeight) * i / jumps;
    requestAnimationFrame(step);
  };
  requestAnimationFrame(step);`;

// WebKit alone: the same table built fresh on a blank page, timed like the page's first listing.
// `styled` puts it in a scrolling pane with the page's rules for the table.
const FLOOR = `
  const [count, styled, done] = [arguments[0], arguments[1], arguments[arguments.length - 1]];
  document.open(); document.write("<!doctype html><html><head></head><body></body></html>"); document.close();
  if (styled) {
    const style = document.createElement("style");
    style.textContent = \`* { box-sizing: border-box; }
      body { margin: 0; height: 100vh; display: flex; font-family: system-ui, sans-serif; font-size: 14px;
             background: #1e1f24; color: #e6e6e6; }
      .pane { width: 50%; margin-left: 50%; overflow-y: auto; padding: 14px; }
      table { width: 100%; border-collapse: separate; border-spacing: 0; table-layout: fixed; }
      th, td { text-align: left; padding: 6px 10px; border-bottom: 1px solid #33353f; overflow-wrap: anywhere; }
      td.col-new { color: #7aa2f7; } tr.row-skipped td { color: #89898f; }\`;
    document.head.append(style);
  }
  const pane = document.createElement("div");
  pane.className = "pane";
  const table = document.createElement("table");
  table.innerHTML = "<thead><tr><th>Original</th><th>Nuevo</th></tr></thead><tbody></tbody>";
  pane.append(table);
  document.body.append(pane);
  requestAnimationFrame(() => requestAnimationFrame(() => {
    const t0 = performance.now();
    const rows = document.createDocumentFragment();
    for (let i = 0; i < count; i += 1) {
      const name = "foto-" + String(i).padStart(6, "0") + ".jpg";
      const row = document.createElement("tr");
      row.className = "row-skipped";
      row.title = "actual";
      const a = document.createElement("td");
      a.textContent = name;
      const b = document.createElement("td");
      b.className = "col-new";
      b.textContent = name;
      row.append(a, b);
      rows.append(row);
    }
    table.tBodies[0].append(rows);
    const built = performance.now();
    getComputedStyle(table.tBodies[0].lastElementChild).color;
    const styledAt = performance.now();
    void table.offsetHeight;
    const laidOut = performance.now();
    requestAnimationFrame(() => requestAnimationFrame(() =>
      done({ built: built - t0, style: styledAt - built, layout: laidOut - styledAt, drawn: performance.now() - t0 })));
  }));`;

// The page's table drawn in one go, with style and layout forced one after the other (a build whose
// renderPreview fills the whole table before it returns).
const SPLIT = `
  const done = arguments[arguments.length - 1];
  const body = document.querySelector("#preview-table tbody");
  const t = {};
  const real = window.renderPreview;
  window.renderPreview = (items, selfMode) => {
    window.renderPreview = real;
    const t0 = performance.now();
    real(items, selfMode);
    t.build = performance.now() - t0;
    getComputedStyle(body.lastElementChild).color;
    t.style = performance.now() - t0 - t.build;
    void body.offsetHeight;
    t.layout = performance.now() - t0 - t.build - t.style;
    const t1 = performance.now();
    requestAnimationFrame(() => requestAnimationFrame(() => { t.paint = performance.now() - t1; done(t); }));
  };
  document.getElementById("btn-list").click();`;

// The parts of a call that the page pays: JSON.parse of an answer like list_dir's, JSON.stringify of
// preview's arguments. `files` and `collectConfig` are the page script's own.
const PAGE_JSON = `
  const text = JSON.stringify(files);
  let t0 = performance.now();
  JSON.parse(text);
  const parse = performance.now() - t0;
  t0 = performance.now();
  const args = JSON.stringify({ config: collectConfig(), files: files.map((e) => e.info) });
  const stringify = performance.now() - t0;
  return { parse, stringify, answerBytes: text.length, argsBytes: args.length };`;

const CALL_ONLY = `
  const [command, expression, done] = [arguments[0], arguments[1], arguments[arguments.length - 1]];
  const args = (0, eval)("(" + expression + ")");
  const start = performance.now();
  window.tolvo.invoke(command, args).then(() => done(performance.now() - start), (err) => done(String(err)));`;

const folders = new Map();
function folderOf(count) {
  if (!folders.has(count)) {
    const folder = makeFolder();
    for (let i = 0; i < count; i += 1) fs.writeFileSync(path.join(folder.dir, `foto-${String(i).padStart(6, "0")}.jpg`), "");
    folders.set(count, folder);
  }
  return folders.get(count);
}

async function openMarked(build, extraEnv = {}) {
  const mark = `TOLVO_PERF_RUN=${process.pid}-${Date.now()}-${Math.random().toString(36).slice(2)}`;
  const [markName, markValue] = mark.split("=");
  const tolvo = await openTolvo({ program: build.bin, env: { ...build.env, ...extraEnv, [markName]: markValue } });
  await tolvo.driver.manage().setTimeouts({ script: 600000 });
  return { tolvo, mark };
}

const SEQUENCE = [
  ["Refrescar 1 (fresh table)", "btn-list", "list"],
  ["Previsualizar 1", "btn-preview", "preview"],
  ["Refrescar 2", "btn-list", "list"],
  ["Previsualizar 2", "btn-preview", "preview"],
];

function expectation(kind, count) {
  const last = `foto-${String(count - 1).padStart(6, "0")}.jpg`;
  if (kind === "list") return { count, lastClass: "row-skipped", lastNew: last };
  return { count, lastClass: "row-ready", lastNew: `${String(count).padStart(6, "0")}-${last}` };
}

// The folder in the path field and the name rule of every preview.
async function setJob(driver, count) {
  const page = new Page(driver);
  await page.type("path", folderOf(count).dir);
  await page.tick("name-insert_before");
  await page.type("name-insert_before-v", "<N:Z5>-");
}

// The highest VmHWM of the window's web processes so far.
function webPeak(mark) {
  return Math.max(0, ...processesMarked(mark).filter((p) => p.name.startsWith("WebKitWebProces")).map((p) => p.hwm));
}

async function windowRound(build, count) {
  const { tolvo, mark } = await openMarked(build);
  const sampler = new Sampler(mark);
  const out = [];
  try {
    const d = tolvo.driver;
    await setJob(d, count);
    const at = await d.executeScript(INSTRUMENT);
    const win = xWindow();
    for (const [label, button, kind] of SEQUENCE) {
      const clicks = win ? clicker(win, at.x, at.y) : null;
      const r = await d.executeAsyncScript(REDRAW, button, expectation(kind, count));
      if (clicks) await clicks.stop();
      // Let the clicks still on their way arrive, then pair each with the one sent.
      await sleep(300);
      const handled = await d.executeScript("return window.__perf.clicks");
      const answerAt = r.origin + r.answer;
      const lastAt = r.origin + r.last;
      const lat = [];
      if (clicks) {
        const firstSent = handled.length - clicks.sent.length;
        clicks.sent.forEach((s, i) => {
          const h = handled[firstSent + i];
          if (s >= answerAt && s < lastAt && h !== undefined) lat.push(h - s);
        });
      }
      const gaps = [];
      for (let i = 1; i < r.frames.length; i += 1) gaps.push(r.frames[i] - r.frames[i - 1]);
      const hwm = webPeak(mark);
      out.push({
        label,
        hwm,
        call: r.answer - r.click,
        first: r.first - r.answer,
        last: r.last - r.answer,
        longestFrame: gaps.length ? Math.max(...gaps) : r.last - r.answer,
        clickLatencyMax: lat.length ? Math.max(...lat) : null,
        clicksDuringFill: lat.length,
      });
    }
    const peak = webPeak(mark);
    const drags = [];
    for (let pass = 0; pass < 2; pass += 1) drags.push(stats(await d.executeAsyncScript(DRAG, JUMPS)));
    const web = sampler.web();
    const peakAfterDrags = webPeak(mark);
    const kinds = web.length ? smapsByKind(web[0].pid) : null;
    return { redraws: out, peakWeb: peak, peakAfterDrags, drags, peakRollup: sampler.peak, endKinds: kinds };
  } finally {
    sampler.stop();
    await tolvo.close();
  }
}

async function idleClickLatency(build) {
  const { tolvo } = await openMarked(build);
  try {
    const at = await tolvo.driver.executeScript(INSTRUMENT);
    const win = xWindow();
    if (!win) return null;
    const c = clicker(win, at.x, at.y);
    await sleep(2000);
    await c.stop();
    await sleep(300);
    const handled = await tolvo.driver.executeScript("return window.__perf.clicks");
    return c.sent.map((s, i) => handled[i] - s).filter(Number.isFinite);
  } finally {
    await tolvo.close();
  }
}

async function floorRound(build, count, styled) {
  const { tolvo, mark } = await openMarked(build);
  try {
    await tolvo.driver.get("about:blank");
    const times = await tolvo.driver.executeAsyncScript(FLOOR, count, styled);
    const web = processesMarked(mark).filter((p) => p.name.startsWith("WebKitWebProces"));
    return { ...times, peakWeb: Math.max(0, ...web.map((p) => p.hwm)) / 1024 };
  } finally {
    await tolvo.close();
  }
}

function backEnd(cmd, count) {
  const dir = folderOf(count).dir;
  const opts = { path: dir, mask: "*.*", recursive: false, include_files: true, include_dirs: false };
  const lines = [JSON.stringify({ cmd: "list_dir", args: { opts } })];
  const r = spawnSync(cmd, { input: lines[0] + "\n", maxBuffer: 1 << 30 });
  const entries = JSON.parse(r.stdout.toString().trim()).ok;
  const config = {
    name: { rules: [{ kind: "insert_before", text: "<N:Z5>-" }] },
    extension: { rules: [] },
    options: { autonumber: { start_at: 1, increment: 1, zero_fill: 0 } },
    mask: "*.*",
  };
  const preview = JSON.stringify({ cmd: "preview", args: { config, files: entries.map((e) => e.info) } }) + "\n";
  const time = (input) => {
    const t0 = process.hrtime.bigint();
    const run = spawnSync(cmd, { input, maxBuffer: 1 << 30 });
    if (run.status !== 0) throw new Error(`tolvo-cmd failed: ${run.stderr}`);
    return Number(process.hrtime.bigint() - t0) / 1e6;
  };
  return { list: time(lines[0] + "\n"), preview: time(preview) };
}

async function splitRound(build, count, cmd) {
  const { tolvo } = await openMarked(build);
  try {
    const d = tolvo.driver;
    await setJob(d, count);
    const drawing = await d.executeAsyncScript(SPLIT);
    const json = await d.executeScript(PAGE_JSON);
    const opts = JSON.stringify({ path: folderOf(count).dir, mask: "*.*", recursive: false, include_files: true, include_dirs: false });
    const listCall = await d.executeAsyncScript(CALL_ONLY, "list_dir", `{ opts: ${opts} }`);
    const previewCall = await d.executeAsyncScript(CALL_ONLY, "preview", "{ config: collectConfig(), files: files.map((e) => e.info) }");
    const back = cmd ? backEnd(cmd, count) : null;
    return { drawing, json, listCall, previewCall, back };
  } finally {
    await tolvo.close();
  }
}

const log = (...a) => console.log(...a);
log(`perf.js: files ${opt.files.join(", ")}; rounds ${opt.rounds}; builds ${opt.bins.map((b) => `${b.label} (${b.bin} ${JSON.stringify(b.env)})`).join("; ")}`);
log(`load average at start: ${fs.readFileSync("/proc/loadavg", "utf8").trim()}`);
try {
  for (const count of opt.files) folderOf(count);
  for (const build of opt.windows ? opt.bins : []) log(`idle click latency, ${build.label}: ${show(await idleClickLatency(build), "ms", 1)} ms`);

  for (const count of opt.windows ? opt.files : []) {
    const results = new Map(opt.bins.map((b) => [b.label, []]));
    for (let round = 0; round < opt.rounds; round += 1) {
      const order = round % 2 === 0 ? opt.bins : opt.bins.slice().reverse();
      for (const build of order) {
        const r = await windowRound(build, count);
        results.get(build.label).push(r);
        log(`  ${count} files, round ${round + 1}, ${build.label}: ` +
          r.redraws.map((x) => `${x.label}: call ${x.call.toFixed(0)}, first ${x.first.toFixed(0)}, last ${x.last.toFixed(0)}, ` +
            `longest frame ${x.longestFrame.toFixed(0)}, peak so far ${mib(x.hwm)} MiB, click max ${x.clickLatencyMax === null ? "—" : x.clickLatencyMax.toFixed(0)} (${x.clicksDuringFill})`).join(" | ") +
          ` | peak web ${mib(r.peakWeb)} MiB | scroll-bar jumps, frame median/max: ${r.drags.map((x) => `${x.median.toFixed(0)}/${x.max.toFixed(0)}`).join(", ")} ms, ` +
          `then peak web ${mib(r.peakAfterDrags)} MiB; at sampled peak anon ${r.peakRollup ? mib(r.peakRollup.anon) : "?"}, ` +
          `file ${r.peakRollup ? mib(r.peakRollup.file) : "?"}, shmem ${r.peakRollup ? mib(r.peakRollup.shmem) : "?"} MiB; ` +
          `at end ${r.endKinds ? Object.entries(r.endKinds).map(([k, v]) => `${k} ${mib(v)}`).join(", ") : "?"} MiB; ` +
          `load ${fs.readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ")}`);
      }
    }
    log(`\n${count} files, medians (min–max) over ${opt.rounds} windows; times from the answer, in ms:`);
    for (const [label, rs] of results) {
      log(`  ${label}:`);
      SEQUENCE.forEach(([name], i) => {
        const xs = rs.map((r) => r.redraws[i]);
        log(`    ${name}: call ${show(xs.map((x) => x.call))}; first rows ${show(xs.map((x) => x.first))}; ` +
          `last row ${show(xs.map((x) => x.last))}; longest frame ${show(xs.map((x) => x.longestFrame))}; ` +
          `click answered within (max per window) ${show(xs.map((x) => x.clickLatencyMax))} [${xs.map((x) => x.clicksDuringFill).join("/")} clicks]`);
      });
      log(`    peak web process (VmHWM): ${show(rs.map((r) => r.peakWeb / 1024))} MiB`);
      for (const pass of [0, 1]) {
        log(`    ${JUMPS} scroll-bar jumps, ${pass === 0 ? "first" : "second"} pass: median frame ${show(rs.map((r) => r.drags[pass].median))} ms, ` +
          `longest ${show(rs.map((r) => r.drags[pass].max))} ms; frames over 50 ms ${rs.map((r) => r.drags[pass].over50).join("/")}`);
      }
      log(`    peak web process after the jumps: ${show(rs.map((r) => r.peakAfterDrags / 1024))} MiB`);
    }
  }

  if (opt.floor) {
    const count = Math.max(...opt.files);
    for (const styled of [false, true]) {
      const results = new Map(opt.bins.map((b) => [b.label, []]));
      for (let round = 0; round < opt.rounds; round += 1) {
        for (const build of round % 2 === 0 ? opt.bins : opt.bins.slice().reverse()) {
          results.get(build.label).push(await floorRound(build, count, styled));
        }
      }
      log(`\nWebKit floor, ${count} rows built fresh on a blank page, ${styled ? "in a pane with the page's table rules" : "no style"}:`);
      for (const [label, rs] of results) {
        log(`  ${label}: built ${show(rs.map((r) => r.built))}, style ${show(rs.map((r) => r.style))}, ` +
          `layout ${show(rs.map((r) => r.layout))}, drawn ${show(rs.map((r) => r.drawn))} ms; ` +
          `peak web process ${show(rs.map((r) => r.peakWeb))} MiB`);
      }
    }
  }

  if (opt.split) {
    for (const count of opt.files) {
      const results = new Map(opt.bins.map((b) => [b.label, []]));
      for (let round = 0; round < opt.rounds; round += 1) {
        for (const build of opt.bins) results.get(build.label).push(await splitRound(build, count, opt.cmd));
      }
      log(`\nWhere a fresh listing's time goes, ${count} files (ms):`);
      for (const [label, rs] of results) {
        log(`  ${label}: list_dir call ${show(rs.map((r) => r.listCall))}, back end alone (tolvo-cmd, a process of its own) ` +
          `${show(rs.map((r) => r.back && r.back.list))}; JSON.parse of the answer ${show(rs.map((r) => r.json.parse))} ` +
          `(${(rs[0].json.answerBytes / 1e6).toFixed(1)} MB); rows built ${show(rs.map((r) => r.drawing.build))}, ` +
          `style ${show(rs.map((r) => r.drawing.style))}, layout ${show(rs.map((r) => r.drawing.layout))}, ` +
          `paint ${show(rs.map((r) => r.drawing.paint))}`);
        log(`    preview call ${show(rs.map((r) => r.previewCall))}, back end alone ${show(rs.map((r) => r.back && r.back.preview))}; ` +
          `JSON.stringify of its arguments ${show(rs.map((r) => r.json.stringify))} (${(rs[0].json.argsBytes / 1e6).toFixed(1)} MB)`);
      }
    }
  }
} finally {
  for (const f of folders.values()) f.remove();
}
