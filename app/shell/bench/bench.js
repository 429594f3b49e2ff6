// Times the two carriers of page calls with calls shaped like a preview of many files.
const N = Number(new URLSearchParams(location.search).get("files") || 100000);
const bench = window.tolvoBench;

const date = { year: 2024, month: 7, day: 14, hour: 18, minute: 30, second: 5, millis: 250, dow: 7 };
function makeArgs() {
  const files = [];
  for (let i = 0; i < N; i++) {
    files.push({
      dir: "/home/usuario/Imágenes/2024/vacaciones en la costa",
      name: `IMG_2024071418${String(i).padStart(6, "0")}_copia`,
      ext: "jpg",
      size: 2345678 + i,
      created: date, modified: date, accessed: date,
      attributes: "-rw-r--r--", type_desc: "Imagen JPEG", crc32: null, regexp_matches: [],
    });
  }
  const rule = { kind: "replace_text", find: "IMG_", to: "foto_", match_case: true };
  return { config: { name: { rules: [rule] }, extension: { rules: [] }, options: {}, mask: null }, files };
}

const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
async function time(runs, f) {
  const xs = [];
  for (let i = 0; i < runs; i++) {
    const t0 = performance.now();
    await f();
    xs.push(performance.now() - t0);
  }
  return Math.round(median(xs) * 10) / 10;
}

// The clock is coarse in the page, so a small call is timed as the mean of many.
async function mean(runs, f) {
  const t0 = performance.now();
  for (let i = 0; i < runs; i++) await f();
  return Math.round(((performance.now() - t0) / runs) * 1000) / 1000;
}

(async () => {
  const args = makeArgs();
  const bytes = new TextEncoder().encode(JSON.stringify(args)).length;
  const results = {};
  for (const name of ["message", "fetch"]) {
    const call = bench[name];
    await call("small", {});
    const counted = await call("count", args);
    if (counted !== N) throw new Error(`${name}: counted ${counted}`);
    const answer = await call("big_answer", {});
    if (answer.length !== N) throw new Error(`${name}: answer of ${answer.length}`);
    results[name] = {
      small_ms: await mean(1000, () => call("small", {})),
      large_args_ms: await time(5, () => call("count", args)),
      large_answer_ms: await time(5, () => call("big_answer", {})),
    };
  }
  const stringify_ms = await time(5, () => JSON.stringify(args));
  await window.tolvo.invoke("report", { files: N, args_bytes: bytes, stringify_ms, results });
})().catch((err) => window.tolvo.invoke("report", { error: String(err) }));
