// Times the page in the real web view with a folder of many files: "Refrescar" and "Previsualizar"
// from the click until the table is drawn, with the web process's peak memory. Not a test: run it
// by hand (see bench/README.md), on a display with a session bus:
//   xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- bash with_openbox.sh node perf.js [FILES] [RUNS]
import fs from "node:fs";
import path from "node:path";
import { openTolvo } from "./driver.mjs";
import { Page, makeFolder } from "./steps.js";

const count = Number(process.argv[2] || 100000);
const runs = Number(process.argv[3] || 3);

// Click, wait for the table body to be replaced, then for two animation frames: the second one
// starts only after the frame holding the new rows has been laid out and painted.
const CLICK_TO_DRAWN = `
  const [button, done] = [arguments[0], arguments[arguments.length - 1]];
  const body = document.querySelector("#preview-table tbody");
  const start = performance.now();
  const watch = new MutationObserver(() => {
    watch.disconnect();
    const built = performance.now() - start;
    requestAnimationFrame(() => requestAnimationFrame(() =>
      done({ built, drawn: performance.now() - start, rows: body.rows.length })));
  });
  watch.observe(body, { childList: true });
  document.getElementById(button).click();`;

// The bridge and the back end alone: the same call without any drawing. The arguments are an
// expression evaluated in the page, so that they can use the page's own state.
const CALL_ONLY = `
  const [command, expression, done] = [arguments[0], arguments[1], arguments[arguments.length - 1]];
  const args = (0, eval)("(" + expression + ")");
  const start = performance.now();
  window.tolvo.invoke(command, args).then(() => done(performance.now() - start), (err) => done(String(err)));`;

function median(values) {
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// The processes of this run, found by a mark in their environment: the web process is not always a
// direct child of the program.
const MARK = `TOLVO_PERF_RUN=${process.pid}-${Date.now()}`;

function ownProcesses() {
  const found = [];
  for (const pid of fs.readdirSync("/proc").filter((p) => /^\d+$/.test(p))) {
    try {
      if (!fs.readFileSync(`/proc/${pid}/environ`, "latin1").split("\0").includes(MARK)) continue;
      const status = fs.readFileSync(`/proc/${pid}/status`, "utf8");
      const field = (name) => (status.match(new RegExp(`^${name}:\\s*(.*)$`, "m")) || [])[1];
      found.push({ name: field("Name"), hwm: parseInt(field("VmHWM") || "0", 10) });
    } catch {
      // gone, or not ours to read
    }
  }
  return found;
}

// Peak resident memory (VmHWM) of the web process and of the program itself, in MiB.
function peakMemory() {
  const mib = (p) => `${(p.hwm / 1024).toFixed(0)} MiB`;
  const all = ownProcesses();
  return {
    web: all.filter((p) => p.name.startsWith("WebKitWebProces")).map(mib),
    program: all.filter((p) => p.name.startsWith("tolvo-automatio")).map(mib),
  };
}

const folder = makeFolder();
console.log(`making ${count} files in ${folder.dir}`);
for (let i = 0; i < count; i += 1) {
  fs.writeFileSync(path.join(folder.dir, `foto-${String(i).padStart(6, "0")}.jpg`), "");
}

const [markName, markValue] = MARK.split("=");
const tolvo = await openTolvo({ env: { [markName]: markValue } });
try {
  const d = tolvo.driver;
  await d.manage().setTimeouts({ script: 600000 });
  const page = new Page(d);
  const listing = [];
  const previewing = [];
  const listCall = [];
  const previewCall = [];
  await page.type("path", folder.dir);
  await page.tick("name-insert_before");
  await page.type("name-insert_before-v", "<N:Z5>-");
  for (let run = 0; run < runs; run += 1) {
    listing.push(await d.executeAsyncScript(CLICK_TO_DRAWN, "btn-list"));
    previewing.push(await d.executeAsyncScript(CLICK_TO_DRAWN, "btn-preview"));
    const opts = JSON.stringify({ path: folder.dir, mask: "*.*", recursive: false, include_files: true, include_dirs: false });
    listCall.push(await d.executeAsyncScript(CALL_ONLY, "list_dir", `{ opts: ${opts} }`));
    previewCall.push(await d.executeAsyncScript(CALL_ONLY, "preview", "{ config: collectConfig(), files: fileInfos() }"));
  }
  const report = (label, samples) =>
    console.log(
      `${label}: rows ${samples[0].rows}; built ${median(samples.map((s) => s.built)).toFixed(0)} ms, ` +
        `drawn ${median(samples.map((s) => s.drawn)).toFixed(0)} ms ` +
        `(runs: ${samples.map((s) => s.drawn.toFixed(0)).join(", ")})`,
    );
  report("Refrescar", listing);
  report("Previsualizar", previewing);
  console.log(`list_dir call alone: ${median(listCall).toFixed(0)} ms; preview call alone: ${median(previewCall).toFixed(0)} ms`);
  const memory = peakMemory();
  console.log(`peak memory (VmHWM): web process ${memory.web.join(", ")}; program ${memory.program.join(", ")}`);
} finally {
  await tolvo.close();
  folder.remove();
}
