#!/usr/bin/python3
"""The simulated broker: the trading gateway, the push service and the chart data of one broker
state.

  sim_broker.py --cert C --key K [--scenario FILE|JSON] [--script FILE|JSON] [--defs FILE]
                [--base /gw/] [--push-base /push/] [--port N] [--push-port N]
                [--record FILE] [--push-record FILE] [--ports-file FILE] [--tick-ms N]
                [--lifetime S] [--chart-base /hist/] [--feed-port N] [--feed-heartbeat S]
                [--feed-record FILE] [--state FILE]
  sim_broker.py --demo DIR [--lifetime S] [--state FILE] ...

One process on 127.0.0.1 serves the gateway (HTTPS POST <base><message type>, the wire codec of
gwwire.py and the message-definition file, as gateway_server.py) and the push channel (form
login, socket.io handshake and WebSocket, broker/push.py) from one broker state (broker/), and the
chart-data vendor's history files (GET <chart base><code>_<period><page>.dat on the gateway's
port) and real-time feed (its own TCP port) from the same market (broker/chart.py). It prints
"PORT <gateway port>", "PUSH <push port>" and "FEED <feed port>" (and, with --ports-file, writes
them to that file first, as "gateway <n>", "push <n>" and "feed <n>" lines), and stops by itself
after --lifetime seconds or on SIGTERM/SIGINT. Prices move only when a test says so, unless --tick-ms asks for a
price step every N milliseconds.

Accounts, products, holidays and starting prices are the data files in broker/data; a scenario
(JSON, a file or inline text) is merged over them (see broker/master.py). The scripted layer of
gateway_server.py stays on top: a --script entry for a message type answers in place of the
simulation, request by request ("simulate": true hands one back to it).

Tests drive the broker through its admin interface on the gateway port: POST /admin/<command>
with a JSON object, answered with JSON ({"ok": true, ...} or status 400 and {"error": text}):

  price          {"product": "USD/JPY" | "SPOT_USD/JPY", "bid": "150.200"}   set a price;
                 "volume": N with it sets the day's traded volume the notices carry
  ticks          {"product", "count": N, "intervalMs": M}   a flood of quotes: the bid one tick
                 up N times (at most 1,000), each pushed M ms after the one before (at most 1,000)
  step           {"seconds": N}           move the clock, one price step per second (at most 600)
  advance-day    {}                       close the business day; the clock to the next one
  drop-session   {"loginId": id}          the user's sessions end (CG-02003); push connections
                                          are cut
  maintenance    {"on": true | false}     every gateway request is sent to the maintenance page
  script         {"replies": {...}}       merge a gateway script (gateway_server.py)
  notify         {"loginId", "name", "notificationType", "body"}   push a notice
  hold-notices   {"on": true | false}     order and execution notices are kept back; off sends
                                          the kept ones in their order
  hold-market    {"on": true | false}     market orders stay working instead of filling at once;
                                          off fills the waiting ones at the market
  state          {"loginId": id}          the account's cash, orders, positions, margin and
                                          withdrawal instructions
  clock          {}                       the simulated time and the business date
  bulk           {"loginId", "kind": "orders" | "executions" | "cash" | "news", "count": N}
                                          N records at once (broker/bulk.py), no notices
  portfolio      {}                       play the demo customer's starting portfolio
                                          (broker/portfolio.py) from the current business day on
                                          the simulated clock, before 09:05 of that day
  push-silence   {"on": true | false}     push connections stay open and say nothing (no
                                          heartbeat, no notice) while on, as a server that died
                                          without closing them; off, they speak again
  push-heartbeat {"seconds": S}           the push channel's heartbeat interval (25 s)
  chart-error    {"infoNum": "ERR00201"}  an "ERR" with that number to every feed connection
  chart-drop     {}                       every feed connection cut without a word
  chart-silence  {"on": true | false}     feed connections stay open and say nothing while on
  chart-heartbeat {"seconds": S}          the feed's heartbeat interval (30 s, --feed-heartbeat)
  chart-history  {"code": code or "", "mode": "" | "empty" | "delay" | "hang" | status,
                  "delayMs": N, "page": p} the history files of a request code (of every code
                                          with ""; of page p alone when given): served as made,
                                          empty, after delayMs (2000), never, or answered with
                                          that HTTP status

--demo DIR runs on the wall clock with a price step every tickIntervalMs of the scenario (or
--tick-ms), on the client's paths ("/fxcommongw-ex/", "/fxpushgw/"). DIR is an install folder:
the broker writes a fresh certificate authority and server certificate into DIR/certs (unless
there), and points the install at itself (broker/demo_config.py): the authority as
DIR/Data/g-cacert.pem, and in DIR/Config/System.ini the test environment with the two service
addresses and the news host (other keys kept). Before it listens, the demo customer's starting
portfolio (broker/data/demo_portfolio.json) is played over the past business days
(broker/portfolio.py); the gateway port also serves the XML news feed under /varenda-i/
(broker/news_feed.py; its items that name files it refuses, as a hostile feed would, only with
the scenario's "newsFeedHostileNames": true), and the gateway's own news articles and the
customer notices are dated up to the present (broker/demo_dates.py). Without --demo neither
exists: every account starts as its data says.

--state FILE keeps the broker's state between runs: when FILE holds a state saved by an earlier
run, the broker starts from it (accounts with their orders, positions, executions, cash and
withdrawals, the record numbers, the prices and their bars; the days passed since close as every
day does) instead of the data files' start (and the demo's portfolio); when the broker stops it
saves its state there. Sessions are not kept.
"""

import argparse
import asyncio
import datetime
import json
import os
import signal
import ssl
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gateway_server  # noqa: E402
import gwwire  # noqa: E402
import peerlib  # noqa: E402
import websockets  # noqa: E402
from broker import (api, bulk, chart, demo_config, demo_dates, master, news_feed,  # noqa: E402
                    portfolio, push)
from broker.clock import STAMP, Calendar  # noqa: E402
from broker.state import Broker, BrokerError  # noqa: E402


class Admin:
    """The test-facing commands; each returns a JSON-able dict or raises BrokerError/ValueError."""

    def __init__(self, broker, gateway, history=None, feed=None, hub=None):
        self.broker = broker
        self.gateway = gateway
        self.history = history
        self.feed = feed
        self.hub = hub

    def run(self, command, args):
        b = self.broker
        if command == "price":
            q = b.set_price(args.get("product", ""), args.get("bid", ""), args.get("volume"))
            return {"bid": q.product.text(q.bid), "ask": q.product.text(q.ask)}
        if command == "ticks":
            # A busy market: the product's bid moves up one tick `count` times, each quote
            # pushed on its own `intervalMs` after the one before (at most 1,000 of 1 s).
            product = b.data.product(args.get("product", ""))
            if product is None:
                raise BrokerError("GW-0009002", what="product", id=args.get("product", ""))
            count = max(1, min(int(args.get("count", 1)), 1000))
            pause = max(0, min(int(args.get("intervalMs", 0)), 1000)) / 1000
            q = b.market.quote(product.product_id)
            for n in range(count):
                if n:
                    time.sleep(pause)
                q = b.set_price(product.product_id, q.bid + product.tick)
            return {"bid": q.product.text(q.bid), "ask": q.product.text(q.ask)}
        if command == "step":
            return {"steps": b.step(int(args.get("seconds", 1))), "clock": self._clock()}
        if command == "advance-day":
            b.advance_day()
            return {"clock": self._clock()}
        if command == "drop-session":
            return {"dropped": b.drop_sessions(args.get("loginId", ""))}
        if command == "maintenance":
            with b.lock:
                b.maintenance = bool(args.get("on", True))
            return {"maintenance": b.maintenance}
        if command == "script":
            self.gateway.set_script(args)
            return {}
        if command == "hold-market":
            b.hold_market_orders(args.get("on", True))
            return {"hold": b.market_orders_wait}
        if command == "hold-notices":
            b.hold_notices(args.get("on", True))
            return {"held": b.notices_held}
        if command == "notify":
            b.notify(args.get("loginId"), args.get("name", "notification"),
                     args.get("notificationType", ""), args.get("body", {}))
            return {}
        if command == "state":
            return self._state(args.get("loginId", ""))
        if command == "clock":
            return {"clock": self._clock()}
        if command == "mail-code":
            # The confirmation code the broker "mailed" for the pending address change.
            with b.lock:
                account = b.account(args.get("loginId", ""))
                pending = account.mail_code if account is not None else None
                return {"code": pending["code"] if pending else ""}
        if command == "bulk":
            return {"added": bulk.add(b, args.get("loginId", ""), args.get("kind", ""),
                                      args.get("count", 0), args.get("product", "USD/JPY"),
                                      args.get("close", False))}
        if command == "portfolio":
            portfolio.apply(b, api.GatewayApi(b), portfolio.load())
            return {"clock": self._clock()}
        if command == "push-silence":
            return {"silent": self.hub.set_silent(args.get("on", True))}
        if command == "push-heartbeat":
            return {"seconds": self.hub.set_heartbeat_interval(args.get("seconds", 25))}
        if command == "chart-error":
            return {"connections": self.feed.send_error(args.get("infoNum", ""))}
        if command == "chart-drop":
            return {"connections": self.feed.drop()}
        if command == "chart-silence":
            return {"connections": self.feed.set_silent(args.get("on", True))}
        if command == "chart-heartbeat":
            return {"seconds": self.feed.set_heartbeat(args.get("seconds", 30))}
        if command == "chart-history":
            return {"mode": self.history.set_mode(args.get("code", ""), args.get("mode", ""),
                                                  args.get("delayMs", 2000),
                                                  args.get("page", ""))}
        raise ValueError(f"unknown admin command {command}")

    def _clock(self):
        return {"now": self.broker.now().strftime("%Y%m%d%H%M%S"),
                "frontDate": self.broker.front.strftime("%Y%m%d")}

    def _state(self, login_id):
        b = self.broker
        with b.lock:
            account = b.account(login_id)
            if account is None:
                raise ValueError(f"no account {login_id!r}")
            m = b.margin(account)
            return {
                "cash": account.cash,
                "isFifo": account.is_fifo,
                "orders": [{"orderId": o.order_id, "status": o.status, "composite": o.composite,
                            "side": o.side, "type": o.order_type, "amount": o.amount,
                            "product": o.product.product_id, "version": o.version,
                            "cancelReason": o.cancel_reason} for o in account.orders],
                "contracts": [{"contractId": c.contract_id, "side": c.side, "amount": c.amount,
                               "reserved": c.reserved, "price": str(c.price), "swap": c.swap,
                               "product": c.product.product_id} for c in account.contracts],
                "margin": {k: (str(v) if k == "ratio" else v) for k, v in m.items()
                           if k != "products"},
                "withdrawals": [{"withdrawalId": w.withdrawal_id, "status": w.status,
                                 "amount": w.amount} for w in account.withdrawals],
                "marginGroupId": account.margin_group,
                "marginCutBaseId": account.cut_base,
                "marginCallBaseId": account.alert_base,
                "mailAddresses": {m["mailAddressId"]: m["mailAddress"] for m in account.mail},
                "triggerMail": {k: ([dict(r) for r in v] if k == "rows" else v)
                                for k, v in account.trigger_mail.items()},
                "slippage": {"kind": account.slippage_mode,
                             "allowances": {b.data.product(pid).pair: str(v)
                                            for pid, v in account.slippage.items()}},
            }


class BrokerHandler(gateway_server.Handler):
    def do_GET(self):
        history = self.server.history
        if history is not None and self.path.startswith(history.base):
            status, body = history.answer(self.path)
            self.server.recorder.write(ev="chart", path=self.path, status=status)
            self.reply(status, body, [("Content-Type", "application/octet-stream")])
            return
        news = self.server.news
        if news is not None and self.path.startswith(news_feed.BASE):
            status, headers, body = news.answer(self.path, self.headers.get("Authorization"))
            self.server.recorder.write(ev="news", path=self.path, status=status)
            self.reply(status, body, headers)
            return
        super().do_GET()

    def do_POST(self):
        if self.path.startswith("/admin/"):
            raw = self.read_body()
            try:
                args = json.loads(raw.decode("utf-8") or "{}")
                result = dict(self.server.admin.run(self.path[len("/admin/"):], args), ok=True)
                status = 200
            except BrokerError as e:
                result, status = {"error": self.server.broker.text(e.code, **e.facts),
                                  "code": e.code}, 400
            except (ValueError, TypeError, KeyError) as e:
                result, status = {"error": str(e)}, 400
            self.server.recorder.write(ev="admin", path=self.path, status=status)
            self.reply(status, json.dumps(result, ensure_ascii=False).encode("utf-8"),
                       [("Content-Type", "application/json")])
            return
        super().do_POST()


class GatewayServer(peerlib.TlsHttpServer):
    def __init__(self, cert, key, port):
        self.wanted_port = port
        self.news = None
        self.history = None
        super().__init__(BrokerHandler, cert, key)

    def server_bind(self):
        self.server_address = ("127.0.0.1", self.wanted_port)
        super().server_bind()


def demo_certs(folder):
    certs = os.path.join(folder, "certs")
    if not os.path.exists(os.path.join(certs, "localhost.pem")):
        peerlib.make_certs(certs)
    return (os.path.join(certs, "localhost.pem"), os.path.join(certs, "localhost.key"),
            os.path.join(certs, "ca.pem"))


def ticker(broker, interval, stop):
    while not stop.wait(interval):
        broker.walk()


async def serve(args, scenario):
    ca_file = None
    if args.demo:
        args.cert, args.key, ca_file = demo_certs(args.demo)
    if not args.cert or not args.key:
        raise SystemExit("--cert and --key are needed (or --demo DIR)")
    data = master.load(scenario)
    recorder = peerlib.Recorder(args.push_record)
    hub = push.PushHub(None, recorder, args.push_base)
    saved_moment = Broker.saved_moment(args.state) if args.state else None
    if saved_moment is not None:
        # The state of the last run goes on from the moment it was saved.
        data.scenario["clock"] = saved_moment.strftime(STAMP)
    elif args.demo:
        # The portfolio is played on the simulated clock from its first day, then the broker
        # goes over to the wall clock.
        played = portfolio.load()
        data.scenario["clock"] = portfolio.start_moment(
            played, datetime.datetime.now(), Calendar(data.holidays)).strftime(STAMP)
    broker = Broker(data, listener=hub)
    if saved_moment is not None:
        broker.restore(args.state)
    elif args.demo:
        portfolio.apply(broker, api.GatewayApi(broker), played)
    if args.demo:
        broker.use_wall_clock()
    hub.broker = broker
    hub.loop = asyncio.get_running_loop()
    # Made once the broker stands on its clock: its seeded past ends at this moment.
    chart_market = chart.ChartMarket(broker)
    feed = chart.Feed(chart_market, peerlib.Recorder(args.feed_record), args.feed_heartbeat)
    feed_port = await feed.start(args.feed_port)

    gateway = GatewayServer(args.cert, args.key, args.port)
    gateway.base = args.base
    gateway.broker = broker
    gateway.gateway = gateway_server.Gateway(gwwire.Definitions.load(args.defs),
                                             gateway_server.load_script(args.script),
                                             lambda: gateway.port, api.GatewayApi(broker))
    gateway.history = chart.HistoryFiles(chart_market, args.chart_base, gateway_server.STOPPING)
    gateway.admin = Admin(broker, gateway.gateway, gateway.history, feed, hub)
    gateway.recorder = peerlib.Recorder(args.record)
    if args.demo:
        gateway.news = news_feed.load(broker.now, broker.calendar,
                                      hostile_names=bool(data.scenario.get("newsFeedHostileNames")))
        demo_dates.apply(data, broker.now(), broker.calendar)

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)

    def make_protocol(*a, **kw):
        protocol = push.BrokerPushProtocol(*a, **kw)
        protocol.hub = hub
        return protocol

    stop_ticker = threading.Event()
    async with websockets.serve(hub.serve, "127.0.0.1", args.push_port, ssl=context,
                                create_protocol=make_protocol, ping_interval=None,
                                compression=None, backlog=128, max_size=None) as ws_server:
        push_port = ws_server.sockets[0].getsockname()[1]
        if args.demo:
            demo_config.write_server_config(args.demo, gateway.port, push_port, ca_file,
                                            feed_port, args.chart_base)
        if args.ports_file:
            with open(args.ports_file + ".tmp", "w", encoding="utf-8") as f:
                f.write(f"gateway {gateway.port}\npush {push_port}\nfeed {feed_port}\n")
            os.replace(args.ports_file + ".tmp", args.ports_file)
        # The lines in one write: a test may stop reading once it has the first.
        sys.stdout.write(f"PORT {gateway.port}\nPUSH {push_port}\nFEED {feed_port}\n")
        sys.stdout.flush()
        threads = [threading.Thread(target=gateway.serve_forever,
                                    kwargs={"poll_interval": 0.05}, daemon=True)]
        tick_ms = args.tick_ms
        if args.demo and not tick_ms:
            tick_ms = int(data.scenario.get("tickIntervalMs", 500))
        if tick_ms > 0:
            interval = tick_ms / 1000.0
            threads.append(threading.Thread(target=ticker, args=(broker, interval, stop_ticker),
                                            daemon=True))
        for t in threads:
            t.start()
        stop = asyncio.get_running_loop().create_future()
        for sig in (signal.SIGTERM, signal.SIGINT):
            asyncio.get_running_loop().add_signal_handler(sig, stop.cancel)
        loop = asyncio.get_running_loop()
        peerlib.when_parent_ends(lambda: loop.call_soon_threadsafe(stop.cancel))
        try:
            await asyncio.wait_for(stop, timeout=args.lifetime)
        except (asyncio.TimeoutError, asyncio.CancelledError):
            pass
        finally:
            stop_ticker.set()
            gateway_server.STOPPING.set()
            feed.close()
            await asyncio.get_running_loop().run_in_executor(None, gateway.shutdown)
            gateway.server_close()
            if args.state:
                broker.save(args.state)
            for c in list(hub.connections):
                c.ws.transport.abort()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", default="")
    parser.add_argument("--key", default="")
    parser.add_argument("--defs", default=gateway_server.DEFAULT_DEFS)
    parser.add_argument("--scenario", default="")
    parser.add_argument("--script", default="")
    parser.add_argument("--base", default="")
    parser.add_argument("--push-base", default="")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--push-port", type=int, default=0)
    parser.add_argument("--record", default="")
    parser.add_argument("--push-record", default="")
    parser.add_argument("--lifetime", type=float, default=60.0)
    parser.add_argument("--ports-file", default="")
    parser.add_argument("--tick-ms", type=int, default=0)
    parser.add_argument("--demo", default="")
    parser.add_argument("--chart-base", default="/hist/")
    parser.add_argument("--feed-port", type=int, default=0)
    parser.add_argument("--feed-heartbeat", type=float, default=30.0)
    parser.add_argument("--feed-record", default="")
    parser.add_argument("--state", default="")
    args = parser.parse_args()
    if not args.base:
        args.base = "/fxcommongw-ex/" if args.demo else "/gw/"
    if not args.push_base:
        args.push_base = "/fxpushgw/" if args.demo else "/push/"
    scenario = gateway_server.load_script(args.scenario)
    asyncio.run(serve(args, scenario))


if __name__ == "__main__":
    main()
