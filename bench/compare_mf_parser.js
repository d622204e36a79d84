// Formulas a second for mf-parser: parse and weigh each text afresh.
'use strict';
const { MF } = require('mf-parser');

// The mix of bench/formula_bench.cpp, in texts mf-parser reads the same way.
const formulas = ['H2O', 'Ca(OH)2', '(H2O)3', 'C6H12O6', 'Ca3(PO4)2', 'Co(NH3)6Cl3',
  'K3Fe(CN)6', 'CuSO4(H2O)5', '(Co(NH3)6)Cl3'];

const seconds = Number(process.argv[2] || 3);
let count = 0;
let sink = 0;
const start = process.hrtime.bigint();
const deadline = start + BigInt(Math.round(seconds * 1e9));
while (process.hrtime.bigint() < deadline) {
  for (const text of formulas) sink += new MF(text).getInfo().mass;
  count += formulas.length;
}
const elapsed = Number(process.hrtime.bigint() - start) / 1e9;
if (sink === 42) console.error('');  // keeps the weighing from being dropped
console.log(count / elapsed);
