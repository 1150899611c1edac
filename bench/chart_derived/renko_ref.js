// The reference side: technicalindicators' renko over the closes in argv[2] (one per line),
// with the brick size in argv[3]; prints the median microseconds of argv[4] runs and the number
// of bricks made.
const fs = require('fs');
const { renko } = require('technicalindicators');
const close = fs.readFileSync(process.argv[2], 'utf8').trim().split('\n').map(Number);
const brickSize = Number(process.argv[3]);
const runs = Number(process.argv[4]);
const timestamp = close.map((_, i) => i);
const input = { open: close, high: close, low: close, close, volume: close, timestamp,
    brickSize, useATR: false };
const times = [];
let bricks = 0;
for (let r = 0; r < runs; ++r) {
    const start = process.hrtime.bigint();
    const out = renko(input);
    times.push(Number(process.hrtime.bigint() - start) / 1000);
    bricks = out.close.length;
}
times.sort((a, b) => a - b);
console.log(times[Math.floor(runs / 2)].toFixed(1), bricks);
