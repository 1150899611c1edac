"""The simulated broker's push channel: form login, socket.io 0.9 handshake and WebSocket.

  POST <base>app/login_luma        form accountId (the login id) and password; a good pair gets
                                   a JSESSIONID cookie, anything else 403
  GET  <base>socket.io/1/?...      with that cookie: "sid:60:60:websocket,xhr-polling"
  GET  <base>socket.io/1/websocket/<sid>/?clientType=pc
                                   the channel: "1::" first, then the notices of the topics the
                                   client subscribes ("order", "execution", "notification",
                                   "reloadContract", "price.SPOT_<pair>", "tradeprice.SPOT_<pair>")
                                   and, as socket.io 0.9 does, a heartbeat "2::" every
                                   HEARTBEAT_INTERVAL seconds, well within the close time-out
                                   after which a client counts a silent connection as lost

A hub told to be silent (Admin "push-silence") behaves as a server or path that died without
closing its connections: they stay open and nothing more is sent on them (heartbeats, notices,
answers; what the broker makes meanwhile is lost) until it is told to speak again. The heartbeat
interval can be changed (Admin "push-heartbeat"); a connection's next heartbeat follows it.

Notices of an account go to that account's connections that subscribed their topic (system
notifications to all of them); prices to every connection that subscribed the product. The
broker reports from its own threads (PushHub is its Listener); the hub hands every frame to the
event loop, where each connection has one writer task, so frames leave in the order the broker
made them.

Every request and client message is written to the record file as push_server.py does
({"ev": "login" | "handshake" | "ws-open" | "frame" | "ws-closed" | "unknown", ...}).
"""

import asyncio
import http
import json
import secrets
import urllib.parse

import websockets
from websockets.datastructures import Headers

import push_server

from .state import Listener

HEARTBEAT_TIMEOUT = 60
CLOSE_TIMEOUT = 60
HEARTBEAT_INTERVAL = 25


def event_frame(name, meta, body):
    return "5:::" + json.dumps({"name": name, "args": [{"meta": meta, "body": body}]},
                               ensure_ascii=False, separators=(",", ":"))


def price_frames(quote):
    """The "price" and "tradeprice" events of a quote: their bodies list values by position. The
    volume is written as the channel writes amounts, with thousands separators ("12,345.00")."""
    p = quote.product
    price = [p.product_id, p.pair, p.text(quote.bid), p.text(quote.ask), p.bid_amount,
             p.ask_amount]
    trade = [p.product_id, p.pair, p.text(quote.last), f"{quote.volume:,}.00",
             p.text(quote.last - quote.prev_close), p.text(quote.day_open), p.text(quote.high),
             p.text(quote.low), p.text(quote.prev_close)]
    return (event_frame("price", {"notificationType": "PRICE"}, price),
            event_frame("tradeprice", {"notificationType": "TRADEPRICE"}, trade))


CLOSE = object()  # queued after the last frame of a connection the broker ends


class Connection:
    def __init__(self, ws, login_id, hub=None):
        self.ws = ws
        self.login_id = login_id
        self.topics = set()
        self.queue = asyncio.Queue()
        self.hub = hub

    def push(self, frame):
        if self.hub is not None and self.hub.silent and isinstance(frame, str):
            return  # a silent server sends nothing
        self.queue.put_nowait(frame)

    def close_after_queue(self):
        """Closes the channel once the frames queued before have left."""
        self.queue.put_nowait(CLOSE)

    async def writer(self):
        while True:
            frame = await self.queue.get()
            if frame is None:
                return
            if frame is CLOSE:
                await self.ws.close()
                return
            await self.ws.send(frame)


class PushHub(Listener):
    """The broker's listener on the push side, and the channel's sessions."""

    def __init__(self, broker, recorder, base):
        self.broker = broker
        self.recorder = recorder
        self.base = base
        self.loop = None
        self.cookies = {}  # JSESSIONID -> login id
        self.sockets = {}  # socket id -> login id
        self.connections = set()
        self.silent = False
        self.heartbeat_interval = HEARTBEAT_INTERVAL

    # ---- broker side (any thread, broker lock held) ------------------------------------------

    def _post(self, fn, *args):
        if self.loop is not None:
            try:
                self.loop.call_soon_threadsafe(fn, *args)
            except RuntimeError:
                pass  # the loop has ended: the broker is shutting down

    def notice(self, login_id, name, notification_type, body):
        meta = {"notificationType": notification_type}
        frame = event_frame(name, meta, {"NdNotification": body})
        self._post(self._deliver_notice, login_id, name, frame)

    def prices(self, quotes):
        frames = [(q.product.product_id, *price_frames(q)) for q in quotes]
        self._post(self._deliver_prices, frames)

    def session_dropped(self, login_id):
        self._post(self._drop, login_id)

    def set_silent(self, on):
        """Any thread: the connections stay open and say nothing while on."""
        self._post(setattr, self, "silent", bool(on))
        return bool(on)

    def set_heartbeat_interval(self, seconds):
        self._post(setattr, self, "heartbeat_interval", float(seconds))
        return float(seconds)

    # ---- loop side ----------------------------------------------------------------------------

    def _deliver_notice(self, login_id, name, frame):
        # System notifications reach the user's connections whatever they subscribed.
        for c in self.connections:
            if (login_id is None or c.login_id == login_id) and (
                    name in c.topics or name == "system_notification"):
                c.push(frame)

    def _deliver_prices(self, frames):
        for c in self.connections:
            for product_id, price, trade in frames:
                if "price." + product_id in c.topics:
                    c.push(price)
                if "tradeprice." + product_id in c.topics:
                    c.push(trade)

    def _drop(self, login_id):
        # As the real channel does when the server ends a session: the session's connections
        # are told to log in again ("reconnect"), then closed; their cookies open nothing more.
        for token in [t for t, who in self.cookies.items() if who == login_id]:
            del self.cookies[token]
        for sid in [s for s, who in self.sockets.items() if who == login_id]:
            del self.sockets[sid]
        ended = event_frame("system_notification", {"notificationType": "reconnect"},
                            {"NdNotification": {}})
        for c in list(self.connections):
            if c.login_id == login_id:
                c.push(ended)
                c.close_after_queue()

    def login(self, form):
        login_id, password = form.get("accountId", ""), form.get("password", "")
        if not self.broker.check_password(login_id, password):
            return None
        token = secrets.token_hex(16)
        self.cookies[token] = login_id
        return token

    def handshake(self, cookie_header):
        cookies = dict(part.strip().split("=", 1) for part in (cookie_header or "").split(";")
                       if "=" in part)
        login_id = self.cookies.get(cookies.get("JSESSIONID", ""))
        if login_id is None:
            return None
        sid = secrets.token_hex(10)
        self.sockets[sid] = login_id
        return sid

    async def serve(self, ws, path):
        self.recorder.write(ev="ws-open", path=path,
                            headers=[[k, v] for k, v in ws.request_headers.raw_items()])
        sid = path[len(self.base + "socket.io/1/websocket/"):].split("/", 1)[0]
        connection = Connection(ws, self.sockets.get(sid, ""), self)
        self.connections.add(connection)
        writer = asyncio.create_task(connection.writer())
        heartbeats = asyncio.create_task(self._heartbeats(connection, self))
        connection.push("1::")
        try:
            async for message in ws:
                text = message if isinstance(message, str) else message.decode("utf-8", "replace")
                self.recorder.write(ev="frame", text=text)
                self._client_packet(connection, text)
        except websockets.ConnectionClosed:
            pass
        finally:
            heartbeats.cancel()
            self.connections.discard(connection)
            connection.push(None)
            await asyncio.wait([writer], timeout=5)
            self.recorder.write(ev="ws-closed", code=ws.close_code, reason=ws.close_reason)

    @staticmethod
    async def _heartbeats(connection, hub):
        while True:
            await asyncio.sleep(hub.heartbeat_interval)
            connection.push("2::")

    def _client_packet(self, connection, text):
        for packet in text.split(push_server.SEPARATOR) if text.startswith(
                push_server.SEPARATOR) else [text]:
            if packet.startswith("2:"):
                connection.push("2::")  # heartbeat answered
            elif packet.startswith("5:") and "{" in packet:
                try:
                    event = json.loads(packet[packet.index("{"):])
                except json.JSONDecodeError:
                    continue
                if event.get("name") == "subscribe":
                    for arg in event.get("args") or []:
                        topic = arg.get("body") if isinstance(arg, dict) else None
                        if isinstance(topic, str):
                            connection.topics.add(topic)


class BrokerPushProtocol(push_server.PushProtocol):
    """Answers the form login and the handshake from the broker's accounts."""

    async def process_request(self, path, headers):
        hub = self.hub
        base = hub.base
        record_headers = [[k, v] for k, v in headers.raw_items()]
        if self.method == "POST" and path == base + "app/login_luma":
            body = self.body.decode("ascii", "replace")
            form = {k: v[0] for k, v in urllib.parse.parse_qs(body, keep_blank_values=True).items()}
            hub.recorder.write(ev="login", path=path, headers=record_headers, body=body,
                               form=form)
            token = hub.login(form)
            if token is None:
                return (http.HTTPStatus.FORBIDDEN, Headers(), b"login refused\n")
            h = Headers()
            h["Set-Cookie"] = f"JSESSIONID={token}; Path=/; Secure"
            return (http.HTTPStatus.OK, h, b"<html>ok</html>\n")
        if self.method == "GET" and path.startswith(base + "socket.io/1/?"):
            hub.recorder.write(ev="handshake", path=path, headers=record_headers)
            sid = hub.handshake(headers.get("Cookie"))
            if sid is None:
                return (http.HTTPStatus.FORBIDDEN, Headers(), b"no session\n")
            h = Headers()
            h["Set-Cookie"] = "AWSELB=broker; Path=/"
            return (http.HTTPStatus.OK, h,
                    f"{sid}:{HEARTBEAT_TIMEOUT}:{CLOSE_TIMEOUT}:websocket,xhr-polling".encode())
        if self.method == "GET" and path.startswith(base + "socket.io/1/websocket/"):
            sid = path[len(base + "socket.io/1/websocket/"):].split("/", 1)[0]
            if sid not in hub.sockets:
                return (http.HTTPStatus.FORBIDDEN, Headers(), b"unknown socket\n")
            return None
        hub.recorder.write(ev="unknown", method=self.method, path=path)
        return (http.HTTPStatus.NOT_FOUND, Headers(), b"not found\n")
