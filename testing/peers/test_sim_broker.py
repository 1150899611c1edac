"""The simulated broker as a process: the gateway over HTTPS, the push channel over a TLS
WebSocket, the scripted layer on top, the admin interface and the demo mode.

Every broker process runs on 127.0.0.1 with a lifetime of its own and is stopped by the test;
every wait has a deadline.
"""

import asyncio
import datetime
import http.client
import json
import os
import shutil
import ssl
import subprocess
import sys
import tempfile
import threading
import unittest
import urllib.parse

import websockets

import gwwire
import peerlib
from broker import demo_config, master
from broker.clock import Calendar

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.join(os.path.dirname(os.path.dirname(HERE)), "resources")
DEFS = gwwire.Definitions.load(os.path.join(os.path.dirname(os.path.dirname(HERE)), "resources",
                                            "Data", "gwmessagedef.txt"))
PASSWORD = "Pw&s3cret=+x"
SCENARIO = {"prices": {"USD/JPY": "150.000"}, "lossCut": False}
DEADLINE = 10.0


class BrokerProcess:
    """sim_broker.py with its two ports, a TLS context for its certificate and small clients."""

    def __init__(self, args, cafile, base="/gw/", push_base="/push/"):
        self.proc = subprocess.Popen([sys.executable, os.path.join(HERE, "sim_broker.py")] + args,
                                     stdout=subprocess.PIPE, text=True)
        self.port = int(self.proc.stdout.readline().split()[1])
        self.push_port = int(self.proc.stdout.readline().split()[1])
        self.tls = ssl.create_default_context(cafile=cafile)
        self.base, self.push_base = base, push_base
        self.heads = {}

    def stop(self):
        self.proc.terminate()
        self.proc.wait(5)
        self.proc.stdout.close()

    def https(self, method, path, body=b"", headers=None, port=None):
        conn = http.client.HTTPSConnection("localhost", port or self.port, context=self.tls,
                                           timeout=DEADLINE)
        conn.request(method, path, body, headers or {})
        resp = conn.getresponse()
        out = resp.status, dict(resp.getheaders()), resp.read()
        conn.close()
        return out

    def post(self, type_id, body=None, who="tr01"):
        """A gateway request; returns (header, fields) decoded, or the HTTP status."""
        head = self.heads.get(who, {"serialNo": "S-" + who})
        data = gwwire.encode_request(DEFS, type_id, head, body or {})
        status, headers, reply = self.https("POST", self.base + type_id, data,
                                            {"Content-Type": "application/x-www-form-urlencoded"})
        if status != 200:
            return status, headers
        header, fields = gwwire.decode_reply(DEFS, reply)
        if type_id == "login/Login" and header[b"status"] == b"OK":
            self.heads[who] = {"serialNo": "S-" + who, "loginId": who}
        return header, fields

    def admin(self, command, args=None):
        status, _, body = self.https("POST", "/admin/" + command,
                                     json.dumps(args or {}).encode())
        return status, json.loads(body)

    def push_session(self, login_id, password):
        """Form login and handshake: the socket id, or the failing HTTP status."""
        form = urllib.parse.urlencode({"accountId": login_id, "password": password}).encode()
        status, headers, _ = self.https("POST", self.push_base + "app/login_luma", form,
                                        {"Content-Type": "application/x-www-form-urlencoded"},
                                        self.push_port)
        if status != 200:
            return status
        cookie = headers["Set-Cookie"].split(";")[0]
        status, _, body = self.https("GET", self.push_base + "socket.io/1/?clientType=pc&t=1",
                                     headers={"Cookie": cookie}, port=self.push_port)
        if status != 200:
            return status
        return body.decode().split(":")[0]

    def ws_url(self, sid):
        return (f"wss://localhost:{self.push_port}{self.push_base}socket.io/1/websocket/{sid}/"
                f"?clientType=pc")


async def subscribe(ws, *topics):
    """Subscribes the topics; the heartbeat's answer shows that the broker has taken them.

    A broker that ticks by itself may already send events for a topic between taking it and
    answering the heartbeat: those frames are returned in the order they came."""
    assert await asyncio.wait_for(ws.recv(), DEADLINE) == "1::"
    for n, topic in enumerate(topics, 1):
        await ws.send(f'5:{n}+::{{"name":"subscribe","args":[{{"meta":{{}},"body":"{topic}"}}]}}')
    await ws.send("2::")
    early = []
    while (frame := await asyncio.wait_for(ws.recv(), DEADLINE)) != "2::":
        assert frame.startswith("5:::"), frame
        early.append(frame)
    return early


async def events(ws, count, early=()):
    """The next `count` events as (name, notification type, body), starting with the frames
    that `subscribe` returned."""
    out = []
    pending = list(early)
    while len(out) < count:
        frame = pending.pop(0) if pending else await asyncio.wait_for(ws.recv(), DEADLINE)
        assert frame.startswith("5:::"), frame
        event = json.loads(frame[4:])
        arg = event["args"][0]
        out.append((event["name"], arg["meta"]["notificationType"], arg["body"]))
    return out


def run(coroutine):
    return asyncio.run(asyncio.wait_for(coroutine, 3 * DEADLINE))


class SimBrokerProcess(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        peerlib.make_certs(cls.dir.name)
        script = {"replies": {"price/GetLatestPrice": [
            {"status": "NG", "errors": [{"errorLevelType": "2", "errorCode": "X-1",
                                         "errorMessage": "scripted"}]},
            {"simulate": True, "delay_ms": 50}]}}
        cls.record = os.path.join(cls.dir.name, "record.jsonl")
        cls.broker = BrokerProcess(
            ["--cert", os.path.join(cls.dir.name, "localhost.pem"),
             "--key", os.path.join(cls.dir.name, "localhost.key"),
             "--scenario", json.dumps(SCENARIO), "--script", json.dumps(script),
             "--record", cls.record, "--lifetime", "40"],
            os.path.join(cls.dir.name, "ca.pem"))

    @classmethod
    def tearDownClass(cls):
        cls.broker.stop()
        cls.dir.cleanup()

    def test_gateway_orders_reach_the_push_channel_of_the_same_account(self):
        b = self.broker
        header, fields = b.post("login/Login", {"loginId": "tr01", "password": PASSWORD})
        self.assertEqual((b"OK", b"ACC-tr01"), (header[b"status"], fields[b"accountId"]))
        sid = b.push_session("tr01", PASSWORD)

        async def scenario():
            async with websockets.connect(b.ws_url(sid), ssl=b.tls) as ws:
                await subscribe(ws, "order", "execution", "price.SPOT_EUR/JPY")
                header, fields = b.post("order/neworder/NewOrderSingle",
                                        {"productId": "SPOT_EUR/JPY", "buySellType": "3",
                                         "orderType": "2", "orderAmount": "20000"})
                self.assertEqual(b"OK", header[b"status"], header)
                order_id = fields[b"cOrderId"].decode()
                got = await events(ws, 2)
                self.assertEqual(b.admin("price", {"product": "EUR/JPY", "bid": "163.000"})[0],
                                 200)
                got += await events(ws, 1)
                return order_id, got

        order_id, got = run(scenario())
        self.assertEqual([("order", "ORDER_CREATED"), ("execution", "EXECUTION"),
                          ("price", "PRICE")], [(n, t) for n, t, _ in got])
        created = got[0][2]["NdNotification"]
        self.assertEqual((order_id, "SPOT_EUR/JPY", "3", "0", "false"),
                         (created["orderId"], created["productId"], created["buySellType"],
                          created["compositeType"], created["isCloseOrder"]))
        self.assertEqual(["SPOT_EUR/JPY", "EUR/JPY", "163.000", "163.004"], got[2][2][:4])
        with open(self.record, encoding="utf-8") as f:
            types = [json.loads(line).get("type") for line in f]
        self.assertIn("order/neworder/NewOrderSingle", types)

    def test_push_refuses_unknown_users_cookies_and_sockets(self):
        b = self.broker
        self.assertEqual(403, b.push_session("tr01", "wrong"))
        status, _, _ = b.https("GET", "/push/socket.io/1/?clientType=pc&t=1",
                               headers={"Cookie": "JSESSIONID=forged"}, port=b.push_port)
        self.assertEqual(403, status)

        async def connect():
            async with websockets.connect(b.ws_url("nosuchsocket"), ssl=b.tls):
                pass

        with self.assertRaises(websockets.InvalidStatusCode) as refused:
            run(connect())
        self.assertEqual(403, refused.exception.status_code)

    def test_script_answers_first_then_hands_back_to_the_simulation(self):
        b = self.broker
        b.post("login/Login", {"loginId": "tr02", "password": "pw"}, "tr02")
        body = {"productIdList": [{"productId": "SPOT_USD/JPY"}]}
        header, _ = b.post("price/GetLatestPrice", body, "tr02")
        self.assertEqual((b"NG", b"X-1"), (header[b"status"],
                                           header[b"errorInfoList"].rows[0][b"errorCode"]))
        header, fields = b.post("price/GetLatestPrice", body, "tr02")
        self.assertEqual(b"OK", header[b"status"])
        [row] = fields[b"priceList"].rows
        self.assertEqual(b"SPOT_USD/JPY", row[b"productId"])

    def test_an_edit_changes_the_simulations_reply_fields(self):
        b = self.broker
        b.post("login/Login", {"loginId": "tr02", "password": "pw"}, "tr02")
        status, _ = b.admin("script", {"replies": {"reference/GetExecutionList": [
            {"simulate": True, "edit": {"pageNo": None, "totalCount": "7"}}]}})
        self.assertEqual(200, status)
        header, fields = b.post("reference/GetExecutionList",
                                {"pageSize": "1000", "pageNo": "0"}, "tr02")
        self.assertEqual(b"OK", header[b"status"])
        self.assertNotIn(b"pageNo", fields)
        self.assertEqual(b"7", fields[b"totalCount"])
        self.assertEqual(b"1000", fields[b"pageSize"])

    def test_admin_moves_time_and_ends_sessions(self):
        b = self.broker
        b.post("login/Login", {"loginId": "corp01", "password": "pw"}, "corp01")
        status, before = b.admin("clock")
        self.assertEqual(200, status)
        status, stepped = b.admin("step", {"seconds": 120})
        self.assertEqual((200, 120), (status, stepped["steps"]))
        self.assertGreater(stepped["clock"]["now"], before["clock"]["now"])
        status, state = b.admin("state", {"loginId": "corp01"})
        self.assertEqual((200, 10000000, []), (status, state["cash"], state["orders"]))
        self.assertEqual(400, b.admin("no-such-command")[0])
        self.assertEqual(400, b.admin("price", {"product": "USD/JPY", "bid": "150.0005"})[0])

        sid = b.push_session("corp01", "pw")

        async def dropped():
            async with websockets.connect(b.ws_url(sid), ssl=b.tls) as ws:
                await subscribe(ws, "order")
                # A system notification reaches the user without a subscription of its own.
                b.admin("notify", {"loginId": "corp01", "name": "system_notification",
                                   "notificationType": "reconnect", "body": {"text": "bye"}})
                [(name, kind, body)] = await events(ws, 1)
                self.assertEqual(("system_notification", "reconnect", "bye"),
                                 (name, kind, body["NdNotification"]["text"]))
                status, reply = b.admin("drop-session", {"loginId": "corp01"})
                self.assertEqual((200, 1), (status, reply["dropped"]))
                # The ended session is told to log in again, then its channel closes.
                [(name, kind, _)] = await events(ws, 1)
                self.assertEqual(("system_notification", "reconnect"), (name, kind))
                with self.assertRaises(websockets.ConnectionClosed):
                    await asyncio.wait_for(ws.recv(), DEADLINE)

        run(dropped())
        header, _ = b.post("util/GetCurrentFrontDate", {}, "corp01")
        self.assertEqual((b"NG", b"CG-02003"), (header[b"status"],
                                                header[b"errorInfoList"].rows[0][b"errorCode"]))

    def test_maintenance_redirects_gateway_requests(self):
        b = self.broker
        self.assertEqual(200, b.admin("maintenance", {"on": True})[0])
        try:
            status, headers = b.post("util/GetCurrentFrontDate", {}, "tr04")
            self.assertEqual((302, f"http://localhost:{b.port}/sorry/"),
                             (status, headers["Location"]))
        finally:
            b.admin("maintenance", {"on": False})
        header, _ = b.post("login/Login", {"loginId": "tr04", "password": "pw"}, "tr04")
        self.assertEqual(b"OK", header[b"status"])


class ParentEnds(unittest.TestCase):
    def test_a_broker_whose_test_program_died_stops_and_saves_its_state(self):
        # A test program that crashes never stops its broker: the broker notices its parent is
        # gone and stops as on SIGTERM (saving its state) instead of living out its lifetime.
        with tempfile.TemporaryDirectory() as folder:
            peerlib.make_certs(folder)
            saved = os.path.join(folder, "broker-state")
            broker = [sys.executable, os.path.join(HERE, "sim_broker.py"),
                      "--cert", os.path.join(folder, "localhost.pem"),
                      "--key", os.path.join(folder, "localhost.key"),
                      "--scenario", json.dumps(SCENARIO), "--lifetime", "600", "--state", saved]
            parent = subprocess.Popen(["sh", "-c", 'exec "$@" & wait', "sh"] + broker,
                                      stdout=subprocess.PIPE, text=True)
            try:
                self.assertTrue(parent.stdout.readline().startswith("PORT "))
                parent.kill()
                parent.wait(DEADLINE)
                # The broker's end closes the pipe it shares with the parent.
                reader = threading.Thread(target=parent.stdout.read, daemon=True)
                reader.start()
                reader.join(DEADLINE)
                self.assertFalse(reader.is_alive(), "the broker outlived its parent")
                self.assertTrue(os.path.exists(saved))
            finally:
                parent.stdout.close()


def read_ini(path):
    """{section: {key: value}} with lower-case names, as the client's INI reader sees them."""
    out, section = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            if line.startswith("["):
                section = out.setdefault(line.strip()[1:-1].lower(), {})
            elif section is not None and "=" in line and not line.startswith(";"):
                key, _, value = line.partition("=")
                section.setdefault(key.strip().lower(), value)
    return out


DEMO_SCRIPT = os.path.join(os.path.dirname(os.path.dirname(HERE)), "demo.sh")


def fake_dist(folder):
    """A built install folder with only the shipped files the demo's layout step reads."""
    dist = os.path.join(folder, "dist")
    for name in ("Config/System.ini", "Data/MainEnv.ini", "Data/DemoLayout1.dat",
                 "Data/DemoLayout1_.ini"):
        os.makedirs(os.path.dirname(os.path.join(dist, name)), exist_ok=True)
        shutil.copyfile(os.path.join(RESOURCES, name), os.path.join(dist, name))
    return dist


class DemoMode(unittest.TestCase):
    def test_demo_points_an_install_folder_at_itself_and_prices_move_by_themselves(self):
        with tempfile.TemporaryDirectory() as folder:
            os.makedirs(os.path.join(folder, "Config"))
            shipped = os.path.join(RESOURCES, "Config", "System.ini")
            with open(shipped, encoding="utf-8") as src, \
                    open(os.path.join(folder, "Config", "System.ini"), "w",
                         encoding="utf-8") as dst:
                dst.write(src.read())
            ports = os.path.join(folder, "ports.txt")
            broker = BrokerProcess(["--demo", folder, "--lifetime", "20", "--ports-file", ports,
                                    "--scenario", json.dumps({"tickIntervalMs": 50})],
                                   os.path.join(folder, "Data", "g-cacert.pem"),
                                   "/fxcommongw-ex/", "/fxpushgw/")
            try:
                with open(ports, encoding="utf-8") as f:
                    lines = f.read().splitlines()
                self.assertEqual([f"gateway {broker.port}", f"push {broker.push_port}"],
                                 lines[:2])
                feed_port = int(lines[2].split()[1])
                self.assertEqual(f"feed {feed_port}", lines[2])
                # The test environment on the broker's addresses; every other key is kept.
                want = read_ini(shipped)
                want["sysenv"]["type"] = "1"
                want["server"]["testgatewayhost"] = f"localhost:{broker.port}"
                want["server"]["testpushhost"] = f"localhost:{broker.push_port}"
                want["server"]["testmaintenancehost"] = f"localhost:{broker.port}"
                want["server"]["newshost"] = f"localhost:{broker.port}"
                # The chart service at the history files and the feed of the same broker.
                want["server"]["defaultchartserviceurl"] = f"https://localhost:{broker.port}/hist"
                want["server"]["defaultchartrealserver"] = f"localhost:{feed_port}"
                self.assertEqual(want, read_ini(os.path.join(folder, "Config", "System.ini")))
                header, _ = broker.post("login/Login", {"loginId": "demo",
                                                        "password": "demo1234"}, "demo")
                self.assertEqual(b"OK", header[b"status"])
                # The gateway's news list, asked from the previous business day on as the news
                # list asks, has articles of that day on, none dated after the present (the
                # demo may run on a weekend or before the day's first article).
                _, clock = broker.admin("clock")
                clock = clock["clock"]
                front = datetime.datetime.strptime(clock["frontDate"], "%Y%m%d").date()
                previous = Calendar(master.load({}).holidays).shift(front, -1)
                _, news = broker.post("news/GetNx24NewsList", {
                    "pageSize": "50", "pageNo": "0", "fromDate": previous.strftime("%Y%m%d")},
                    "demo")
                stamps = sorted(row[b"newsTimestamp"].decode()
                                for row in news[b"nx24NewsList"].rows)
                self.assertTrue(stamps)
                self.assertLessEqual(previous.strftime("%Y%m%d"), stamps[0][:8])
                self.assertLessEqual(stamps[-1], clock["now"])
                # The demo customer starts with the portfolio; the news feed needs its account.
                _, demo_state = broker.admin("state", {"loginId": "zq100001"})
                self.assertTrue(demo_state["orders"] and demo_state["contracts"], demo_state)
                status, _, _ = broker.https("GET", "/varenda-i/index.xml")
                self.assertEqual(401, status)
                status, _, index = broker.https("GET", "/varenda-i/index.xml", headers={
                    "Authorization": "Basic dmFyZW5kYTo4MjkxNTI2ODM5MTgyNTY4NDE="})
                self.assertEqual((200, b"<newsindex>"), (status, index.split(b"\n")[1]))
                sid = broker.push_session("demo", "demo1234")

                async def watch():
                    async with websockets.connect(broker.ws_url(sid), ssl=broker.tls) as ws:
                        early = await subscribe(ws, "price.SPOT_USD/JPY")
                        return await events(ws, 3, early)

                got = run(watch())
                self.assertEqual({"PRICE"}, {t for _, t, _ in got})
            finally:
                broker.stop()

    def test_a_demo_broker_goes_on_from_the_state_its_last_run_saved(self):
        with tempfile.TemporaryDirectory() as folder:
            os.makedirs(os.path.join(folder, "Config"))
            shutil.copyfile(os.path.join(RESOURCES, "Config", "System.ini"),
                            os.path.join(folder, "Config", "System.ini"))
            saved = os.path.join(folder, "broker-state")
            # No price steps: nothing fills between the looks at the state.
            args = ["--demo", folder, "--lifetime", "60", "--state", saved,
                    "--scenario", json.dumps({"tickIntervalMs": 3600000})]
            cafile = os.path.join(folder, "Data", "g-cacert.pem")

            def run(orders_to_add):
                broker = BrokerProcess(args, cafile, "/fxcommongw-ex/", "/fxpushgw/")
                try:
                    _, before = broker.admin("state", {"loginId": "zq100001"})
                    broker.admin("bulk", {"loginId": "zq100001", "kind": "orders",
                                          "count": orders_to_add})
                    _, after = broker.admin("state", {"loginId": "zq100001"})
                finally:
                    broker.stop()
                return before, after

            first_before, first_after = run(2)
            self.assertTrue(first_before["orders"] and first_before["contracts"])
            self.assertTrue(os.path.exists(saved))
            second_before, second_after = run(1)
            # The second run starts where the first ended, not from the portfolio again.
            self.assertEqual(first_after, second_before)
            ids = [o["orderId"] for o in second_after["orders"]]
            self.assertEqual(len(first_after["orders"]) + 1, len(ids))
            self.assertEqual(len(ids), len(set(ids)), "order numbers go on, never repeat")

    def test_demo_layout_copies_the_install_folder_and_keeps_user_data(self):
        with tempfile.TemporaryDirectory() as folder:
            dist, dest = fake_dist(folder), os.path.join(folder, "demo")
            with open(os.path.join(dist, "Quorvex Zentiq"), "w", encoding="utf-8") as f:
                f.write("program")
            user = os.path.join(dest, "User", "zq100001", "MainEnv.ini")
            os.makedirs(os.path.dirname(user))
            with open(user, "w", encoding="utf-8") as f:
                f.write("[THEME]\nINDEX=1\n")
            subprocess.run(["bash", DEMO_SCRIPT, "layout", dist, dest], check=True, timeout=DEADLINE)
            with open(os.path.join(dest, "Quorvex Zentiq"), encoding="utf-8") as f:
                self.assertEqual("program", f.read())
            with open(user, encoding="utf-8") as f:
                self.assertEqual("[THEME]\nINDEX=1\n", f.read())
            self.assertEqual({"download": "0"},
                             read_ini(os.path.join(dest, "Config", "System.ini"))["version"])
            self.assertEqual({"save": "1", "id": "zq100001"},
                             read_ini(os.path.join(dest, "Config", "CommInfo.ini"))["login"])
            # The shipped defaults in the install folder itself are untouched.
            self.assertNotIn("version", read_ini(os.path.join(dist, "Config", "System.ini")))

    def test_demo_layout_again_keeps_what_the_program_wrote(self):
        with tempfile.TemporaryDirectory() as folder:
            dist, dest = fake_dist(folder), os.path.join(folder, "demo")
            with open(os.path.join(dist, "Quorvex Zentiq"), "w", encoding="utf-8") as f:
                f.write("program 1")
            subprocess.run(["bash", DEMO_SCRIPT, "layout", dist, dest], check=True, timeout=DEADLINE)
            # The program saves a password and a setting of the user; a stray settings file
            # and a new program reach the built folder.
            with open(os.path.join(dest, "Config", "CommInfo.ini"), "a", encoding="utf-8") as f:
                f.write("[PASSWORD]\nSAVE=1\n")
            with open(os.path.join(dest, "Data", "MainEnv.ini"), "a", encoding="utf-8") as f:
                f.write("[USER_CHOICE]\nKEPT=1\n")
            with open(os.path.join(dist, "Config", "CommInfo.ini"), "w", encoding="utf-8") as f:
                f.write("[PASSWORD]\nSAVE=0\n")
            with open(os.path.join(dist, "Quorvex Zentiq"), "w", encoding="utf-8") as f:
                f.write("program 2")
            os.makedirs(os.path.join(dist, "User", "zq100001"))
            with open(os.path.join(dist, "User", "zq100001", "x.ini"), "w",
                      encoding="utf-8") as f:
                f.write("dist")
            user = os.path.join(dest, "User", "zq100001", "x.ini")
            os.makedirs(os.path.dirname(user))
            with open(user, "w", encoding="utf-8") as f:
                f.write("mine")
            subprocess.run(["bash", DEMO_SCRIPT, "layout", dist, dest], check=True, timeout=DEADLINE)
            with open(os.path.join(dest, "Quorvex Zentiq"), encoding="utf-8") as f:
                self.assertEqual("program 2", f.read())
            comm = read_ini(os.path.join(dest, "Config", "CommInfo.ini"))
            self.assertEqual({"save": "1"}, comm["password"])
            self.assertEqual({"save": "1", "id": "zq100001"}, comm["login"])
            self.assertEqual({"kept": "1"},
                             read_ini(os.path.join(dest, "Data", "MainEnv.ini"))["user_choice"])
            with open(user, encoding="utf-8") as f:
                self.assertEqual("mine", f.read())

    def test_demo_layout_never_takes_what_a_program_run_from_dist_wrote(self):
        # A program run from the built install folder itself saves its login id, password, user
        # folders and logs there; none of it reaches the demo's copy, not even a first one.
        with tempfile.TemporaryDirectory() as folder:
            dist, dest = fake_dist(folder), os.path.join(folder, "demo")
            written = {"Config/CommInfo.ini": "[PASSWORD]\nSAVE=1\nPASSWORD=stray\n",
                       "User/zq100009/MainEnv.ini": "[THEME]\nINDEX=1\n",
                       "log/20240105.log": "stray\n"}
            for name, text in written.items():
                os.makedirs(os.path.dirname(os.path.join(dist, name)), exist_ok=True)
                with open(os.path.join(dist, name), "w", encoding="utf-8") as f:
                    f.write(text)
            subprocess.run(["bash", DEMO_SCRIPT, "layout", dist, dest], check=True, timeout=DEADLINE)
            comm = read_ini(os.path.join(dest, "Config", "CommInfo.ini"))
            self.assertNotIn("password", comm)
            self.assertEqual({"save": "1", "id": "zq100001"}, comm["login"])
            self.assertFalse(os.path.exists(os.path.join(dest, "User", "zq100009")))
            self.assertFalse(os.path.exists(os.path.join(dest, "log")))
            # The shipped defaults still come with a first layout.
            self.assertTrue(os.path.isfile(os.path.join(dest, "Data", "MainEnv.ini")))

    def test_ini_edits_keep_every_other_line(self):
        cases = [  # (file before, values, file after)
            ("[A]\nx=1\n\n[B]\ny=2\n", {"a": {"Z": "3"}}, "[A]\nx=1\nZ=3\n\n[B]\ny=2\n"),
            ("[A]\n;X=old\nx = 1\n", {"A": {"X": "2"}}, "[A]\n;X=old\nX=2\n"),
            ("[A]\nx=1\n[A]\nx=9\n", {"A": {"x": "2"}}, "[A]\nx=2\n[A]\nx=9\n"),
            ("k=v\n", {"S": {"k": "1"}}, "k=v\n\n[S]\nk=1\n"),
            ("", {"S": {"k": ""}}, "[S]\nk=\n"),
        ]
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "t.ini")
            for before, values, after in cases:
                with open(path, "w", encoding="utf-8") as f:
                    f.write(before)
                demo_config.set_ini_values(path, values)
                with open(path, encoding="utf-8") as f:
                    self.assertEqual(after, f.read(), (before, values))
            with self.assertRaises(ValueError):
                demo_config.set_ini_values(path, {"S": {"k": "1\n[T]"}})

    def test_install_defaults_of_a_demo_folder(self):
        with tempfile.TemporaryDirectory() as folder:
            for name in ("Config/System.ini", "Data/MainEnv.ini", "Data/DemoLayout1.dat",
                         "Data/DemoLayout1_.ini"):
                os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
                shutil.copyfile(os.path.join(RESOURCES, name), os.path.join(folder, name))
            # The demo id is saved only where the program never saved a login choice: a user's
            # own choice (another id saved, or none) stays, and so does every other line.
            comm_info = os.path.join(folder, "Config", "CommInfo.ini")
            cases = [
                ("; kept\n[proxy]\nTYPE=0\n",
                 "; kept\n[proxy]\nTYPE=0\n\n[LOGIN]\nSAVE=1\nID=zq100001\n"),
                ("[login]\nsave=1\nid=zq100004\n", "[login]\nsave=1\nid=zq100004\n"),
                ("[proxy]\nTYPE=0\n[login]\nsave=0\nid=\n",
                 "[proxy]\nTYPE=0\n[login]\nsave=0\nid=\n"),
            ]
            for before, after in cases:
                with open(comm_info, "w", encoding="utf-8") as f:
                    f.write(before)
                subprocess.run([sys.executable, os.path.join(HERE, "broker", "demo_config.py"),
                                "install", folder], check=True, timeout=DEADLINE)
                with open(comm_info, encoding="utf-8") as f:
                    self.assertEqual(after, f.read(), before)
            system = read_ini(os.path.join(folder, "Config", "System.ini"))
            self.assertEqual({"download": "0"}, system["version"])
            self.assertEqual("", system["sysenv"]["type"])
            env = read_ini(os.path.join(folder, "Data", "MainEnv.ini"))
            self.assertEqual("0", env["order_confirm_notuse"]["check"])
            self.assertEqual("0", env["order_accept_notuse"]["check"])
            self.assertEqual("1", env["order_leave_notuse"]["check"])
            self.assertEqual("2001", env["currency_dblclick"]["screen"])
            # The demo layout is the install's default screen layout.
            for source, target in (("DemoLayout1.dat", "ScreenLayoutinfo1.dat"),
                                   ("DemoLayout1_.ini", "ScreenLayoutinfo1_.ini")):
                with open(os.path.join(RESOURCES, "Data", source), "rb") as f:
                    shipped = f.read()
                with open(os.path.join(folder, "Data", target), "rb") as f:
                    self.assertEqual(shipped, f.read())
            # The demo's own XDG configuration folder names the installed viewer as the opener
            # of PDF files (as xdg-mime reads a mimeapps.list).
            xdg = os.path.join(folder, "xdg")
            subprocess.run([sys.executable, os.path.join(HERE, "broker", "demo_config.py"),
                            "pdf-handler", xdg], check=True, timeout=DEADLINE)
            self.assertEqual({"default applications": {"application/pdf": "mupdf.desktop"}},
                             read_ini(os.path.join(xdg, "mimeapps.list")))
            bad = subprocess.run([sys.executable, os.path.join(HERE, "broker", "demo_config.py"),
                                  "install", folder, "--login", "../x"],
                                 capture_output=True, timeout=DEADLINE)
            self.assertNotEqual(0, bad.returncode)


if __name__ == "__main__":
    unittest.main()
