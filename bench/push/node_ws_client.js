#!/usr/bin/env node
// Reference client for the push benchmark: the npm "ws" client receiving the same stream.
// Logs in, takes the socket.io session, connects, and for every price event parses the JSON and
// takes the delay from the send time in the event (CLOCK_MONOTONIC, as process.hrtime). CPU is
// the whole process's (process.cpuUsage: getrusage of the process, every thread).
// Usage: node node_ws_client.js BASE_URL CA_FILE EVENTS WARMUP
'use strict';
const fs = require('fs');
const https = require('https');
const path = require('path');
const WebSocket = require(path.join(__dirname, '../../testing/peers/node_modules/ws'));

const [baseUrl, caFile, eventsText, warmupText] = process.argv.slice(2);
const events = Number(eventsText);
const warmup = Number(warmupText);
const ca = fs.readFileSync(caFile);

function request(method, url, body, cookies) {
  return new Promise((resolve, reject) => {
    const headers = {'Cache-Control': 'no-cache'};
    if (body) {
      headers['Content-Type'] = 'application/x-www-form-urlencoded';
      headers['Content-Length'] = Buffer.byteLength(body);
    }
    if (cookies.length) headers.Cookie = cookies.join('; ');
    const req = https.request(url, {method, headers, ca}, (res) => {
      let data = '';
      res.on('data', (c) => { data += c; });
      res.on('end', () => resolve({
        cookies: (res.headers['set-cookie'] || []).map((c) => c.split(';')[0].trim()),
        body: data,
      }));
    });
    req.on('error', reject);
    if (body) req.write(body);
    req.end();
  });
}

async function main() {
  const login = await request('POST', baseUrl + 'app/login_luma', 'accountId=bench&password=bench', []);
  const hs = await request('GET', baseUrl + 'socket.io/1/?clientType=pc&t=' + Date.now(), null,
                           login.cookies);
  const sid = hs.body.split(':')[0];
  const cookies = hs.cookies.concat(login.cookies.filter((c) => c.startsWith('JSESSIONID')));
  const wsUrl = 'wss' + baseUrl.slice(5) + 'socket.io/1/websocket/' + sid + '/?clientType=pc';
  const ws = new WebSocket(wsUrl, {ca, headers: {Cookie: cookies.join('; ')}, perMessageDeflate: false});
  const delays = [];
  let received = 0;
  let cpuStart = null;
  let reported = false;  // events still arriving while the socket closes are not reported again
  ws.on('message', (data) => {
    for (const packet of data.toString().split('\ufffd')) {
      if (!packet.startsWith('5:')) continue;
      const event = JSON.parse(packet.slice(packet.indexOf('{')));
      const now = process.hrtime.bigint();
      received += 1;
      if (received === warmup) cpuStart = process.cpuUsage();
      if (received > warmup) delays.push(Number(now - BigInt(event.args[0].body[7])));
    }
    if (received >= events && !reported) {
      reported = true;
      const cpu = process.cpuUsage(cpuStart);
      delays.sort((a, b) => a - b);
      const median = delays[Math.floor(delays.length / 2)] / 1000;
      const p99 = delays[Math.min(delays.length - 1, Math.floor(delays.length * 99 / 100))] / 1000;
      const cpuPer = (cpu.user + cpu.system) / delays.length;
      console.log(`RESULT node-ws events=${delays.length} median_us=${median.toFixed(1)} ` +
                  `p99_us=${p99.toFixed(1)} cpu_us_per_event=${cpuPer.toFixed(2)}`);
      ws.close(1001);
    }
  });
  ws.on('error', (e) => { console.error(e); process.exit(1); });
  ws.on('close', () => process.exit(0));
}
main().catch((e) => { console.error(e); process.exit(1); });
setTimeout(() => { console.error('timed out'); process.exit(2); }, 120000).unref();
