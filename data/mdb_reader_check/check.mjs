// Reads chemical.mdb with mdb-reader, a reader written apart from libmdb,
// and compares table ATOMS row by row with elements.csv.
//
//   node check.mjs <chemical.mdb> <elements.csv>
//
// mdb-reader is taken from $PELORIN_NODE_MODULES, where the test installed it.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { pathToFileURL } from "node:url";

const [mdbPath, csvPath] = process.argv.slice(2);
if (!mdbPath || !csvPath) {
  console.error("usage: node check.mjs <chemical.mdb> <elements.csv>");
  process.exit(2);
}

const require = createRequire(path.join(process.env.PELORIN_NODE_MODULES ?? ".", "noop.js"));
const { default: MDBReader } = await import(pathToFileURL(require.resolve("mdb-reader")).href);

const failures = [];
const fail = (message) => failures.push(message);

const reader = new MDBReader(readFileSync(mdbPath));
const names = reader.getTableNames();
if (JSON.stringify(names) !== JSON.stringify(["ATOMS"])) fail(`tables ${JSON.stringify(names)}, not ["ATOMS"]`);

const table = reader.getTable("ATOMS");
const columns = table.getColumns().map((c) => `${c.name}:${c.type}`);
const expectedColumns = ["ID:long", "SYMBOL:text", "WEIGHT:double"];
if (JSON.stringify(columns) !== JSON.stringify(expectedColumns))
  fail(`columns ${JSON.stringify(columns)}, not ${JSON.stringify(expectedColumns)}`);

const lines = readFileSync(csvPath, "utf8").split("\n").filter((l) => l !== "");
const expected = lines.slice(1).map((l) => {
  const [id, symbol, weight] = l.split(",");
  // Number() gives the double nearest the decimal text, as the build does.
  return { ID: Number(id), SYMBOL: symbol, WEIGHT: Number(weight) };
});

const rows = table.getData();
if (table.rowCount !== expected.length) fail(`row count ${table.rowCount} in the definition, not ${expected.length}`);
if (rows.length !== expected.length) fail(`${rows.length} rows read, not ${expected.length}`);
for (let i = 0; i < Math.min(rows.length, expected.length); ++i) {
  for (const key of ["ID", "SYMBOL", "WEIGHT"]) {
    if (!Object.is(rows[i][key], expected[i][key]))
      fail(`row ${i + 1} ${key}: ${JSON.stringify(rows[i][key])}, not ${JSON.stringify(expected[i][key])}`);
  }
}

if (failures.length) {
  for (const f of failures) console.error(f);
  process.exit(1);
}
console.log(`mdb-reader read ${rows.length} rows of ATOMS, all equal to ${path.basename(csvPath)}`);
