// The Gaussian profile of insulin at resolving powers, with the npm package
// isotopic-distribution: its fine distribution joined within the peak width,
// then a Gaussian of width m/R at each peak. Prints "R min median max" in
// microseconds, over repeated runs, a line for each R.
'use strict';
const { IsotopicDistribution } = require('isotopic-distribution');

const formula = 'C257H383N65O77S6';
const powers = (process.argv[2] || '10000,60000,1000000').split(',').map(Number);
for (const r of powers) {
  const times = [];
  let sink = 0;
  const start = process.hrtime.bigint();
  while (times.length < 11 || (Number(process.hrtime.bigint() - start) < 1e9 && times.length < 501)) {
    const t = process.hrtime.bigint();
    const distribution = new IsotopicDistribution(formula, { fwhm: 5800 / r });
    sink += distribution.getGaussian({ peakWidthFct: (mz) => mz / r }).x.length;
    times.push(Number(process.hrtime.bigint() - t) / 1e3);
  }
  times.sort((a, b) => a - b);
  if (sink === 42) console.error('');
  console.log(`${r} ${times[0].toFixed(1)} ${times[times.length >> 1].toFixed(1)} ${times[times.length - 1].toFixed(1)}`);
}
