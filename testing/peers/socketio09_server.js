#!/usr/bin/env node
// A real socket.io 0.9 server (the npm package, pinned by package-lock.json) standing in for the
// push service, to check that the client speaks the protocol as the reference implementation
// does. One TLS port serves:
//   POST <base>app/login_luma   form login: 200 with a JSESSIONID cookie
//   <base>socket.io/...         socket.io 0.9 (handshake and the WebSocket transport only,
//                               heartbeats off)
// Behaviour: on "subscribe" with a body "price.SPOT_<pair>" the server emits one price event for
// that pair; on "keepAlive" it emits a "notification" event whose body carries the secure key it
// received, so the client can see its keep-alive was understood. Every event received is
// printed as one JSON line {"ev":"event","name":...,"args":...}; the port as "PORT <n>".
// Usage: node socketio09_server.js --cert C --key K [--base /push/] [--lifetime S]

'use strict';
const fs = require('fs');
const https = require('https');

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

const base = option('--base', '/push/');
const lifetime = Number(option('--lifetime', '60'));
const server = https.createServer({
  cert: fs.readFileSync(option('--cert')),
  key: fs.readFileSync(option('--key')),
});

function print(record) {
  process.stdout.write(JSON.stringify(record) + '\n');
}

server.on('request', (req, res) => {
  if (req.method === 'POST' && req.url === base + 'app/login_luma') {
    let body = '';
    req.on('data', (chunk) => { body += chunk; });
    req.on('end', () => {
      print({ev: 'login', length: body.length});
      res.writeHead(200, {'Set-Cookie': 'JSESSIONID=conformance1; Path=/; Secure'});
      res.end('ok');
    });
  } else if (!req.url.startsWith(base + 'socket.io')) {
    res.writeHead(404);
    res.end();
  }
});

const io = require('socket.io').listen(server, {log: false});
io.set('resource', base + 'socket.io');
io.set('heartbeats', false);
io.set('transports', ['websocket']);

io.sockets.on('connection', (socket) => {
  print({ev: 'connection', id: socket.id});
  socket.on('subscribe', (...args) => {
    print({ev: 'event', name: 'subscribe', args});
    const topic = typeof args[0] === 'object' && args[0] ? args[0].body : undefined;
    const match = /^price\.SPOT_(.+)$/.exec(topic || '');
    if (match) {
      socket.emit('price', {
        meta: {notificationType: 'PRICE'},
        body: ['SPOT_' + match[1], '1', '150.123', '150.126'],
      });
    }
  });
  socket.on('keepAlive', (...args) => {
    print({ev: 'event', name: 'keepAlive', args});
    const key = args[0] && args[0].body ? args[0].body.secureKey : '';
    socket.emit('notification', {
      meta: {notificationType: 'notification'},
      body: {NdNotification: {kind: 'keepAliveSeen', secureKey: key}},
    });
  });
  socket.on('disconnect', () => print({ev: 'disconnect'}));
});

server.listen(0, '127.0.0.1', 128, () => {
  print({ev: 'listening'});
  process.stdout.write('PORT ' + server.address().port + '\n');
});
setTimeout(() => process.exit(0), lifetime * 1000).unref();
process.on('SIGTERM', () => process.exit(0));
