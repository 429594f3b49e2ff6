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
const round = (ms) => Math.round(ms * 1000) / 1000;
async function once(f) {
  const t0 = performance.now();
  await f();
  return performance.now() - t0;
}

// The clock is coarse in the page, so a small call is timed as the mean of many.
async function mean(runs, f) {
  const t0 = performance.now();
  for (let i = 0; i < runs; i++) await f();
  return (performance.now() - t0) / runs;
}

// The carriers take turns call by call, so that a change of load on the machine weighs on both alike.
const RUNS = 7;
(async () => {
  const args = makeArgs();
  const bytes = new TextEncoder().encode(JSON.stringify(args)).length;
  const names = ["message", "fetch"];
  const times = {};
  for (const name of names) {
    const call = bench[name];
    await call("small", {});
    const counted = await call("count", args);
    if (counted !== N) throw new Error(`${name}: counted ${counted}`);
    const answer = await call("big_answer", {});
    if (answer.length !== N) throw new Error(`${name}: answer of ${answer.length}`);
    times[name] = { small: [], large_args: [], large_answer: [] };
  }
  for (let run = 0; run < RUNS; run++) {
    for (const name of names) {
      const call = bench[name];
      times[name].small.push(await mean(200, () => call("small", {})));
      times[name].large_args.push(await once(() => call("count", args)));
      times[name].large_answer.push(await once(() => call("big_answer", {})));
    }
  }
  const stringify = [];
  for (let run = 0; run < RUNS; run++) stringify.push(await once(() => JSON.stringify(args)));
  const results = {};
  for (const name of names)
    results[name] = Object.fromEntries(Object.entries(times[name]).map(([k, xs]) => [`${k}_ms`, round(median(xs))]));
  await window.tolvo.invoke("report", { files: N, args_bytes: bytes, stringify_ms: round(median(stringify)), results });
})().catch((err) => window.tolvo.invoke("report", { error: String(err) }));
