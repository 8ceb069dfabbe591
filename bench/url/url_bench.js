// Node's built-in URL over the same inputs as url_bench.cpp: new URL(input, base).href.
// Prints "<set> <urls> <seconds-of-best-round> <checksum>" per set.
'use strict';
const fs = require('fs');

const [inputFile, roundsArg] = process.argv.slice(2);
const rounds = Number(roundsArg || 7);
const sets = JSON.parse(fs.readFileSync(inputFile, 'utf8'));

function run(inputs) {
  let checksum = 0;
  for (let i = 0; i < inputs.length; i++) {
    const [input, base] = inputs[i];
    const url = base === null ? new URL(input) : new URL(input, base);
    checksum += url.href.length;
  }
  return checksum;
}

for (const name of ['wpt', 'realistic']) {
  const inputs = sets[name];
  let best = Infinity;
  let checksum = 0;
  run(inputs);  // warm-up: the first round also compiles
  for (let r = 0; r < rounds; r++) {
    const start = process.hrtime.bigint();
    checksum = run(inputs);
    const seconds = Number(process.hrtime.bigint() - start) / 1e9;
    best = Math.min(best, seconds);
  }
  console.log(`${name} ${inputs.length} ${best} ${checksum}`);
}
