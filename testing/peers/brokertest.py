"""Test support for the simulated broker: an in-process broker driven through its gateway paths.

Sim builds a broker from the data files and a scenario, logs users in and sends requests through
GatewayApi exactly as the gateway handler would (head and body as texts and row objects). The
body of every request is a DefinedFields view that fails the test when the broker reads a field
the message-definition file does not define for that message type: such a field never reaches
the wire, so a broker that relied on it would only work against itself.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gwwire  # noqa: E402
from broker import api, master, state  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DEFS = gwwire.Definitions.load(os.path.join(os.path.dirname(os.path.dirname(HERE)), "resources",
                                            "Data", "gwmessagedef.txt"))

# Fixed starting prices of the tests (bid; the ask adds the product's spread).
PRICES = {"USD/JPY": "150.000", "EUR/JPY": "162.000", "EUR/USD": "1.08000",
          "AUD/USD": "0.65500", "ZAR/JPY": "8.000"}


class UndefinedField(AssertionError):
    pass


class DefinedFields(dict):
    """A request body that only lets the fields of the message definition be read."""

    def __init__(self, values, names, where):
        super().__init__(values)
        self.names = set(names)
        self.where = where

    def _check(self, key):
        if key not in self.names:
            raise UndefinedField(f"the broker reads {self.where}.{key}, which "
                                 f"gwmessagedef.txt does not define")

    def get(self, key, default=None):
        self._check(key)
        return super().get(key, default)

    def __getitem__(self, key):
        self._check(key)
        return super().__getitem__(key)


def defined_body(type_id, body):
    record = DEFS.get(type_id)
    out = {}
    for name, value in body.items():
        field_type = record.get(name.encode())
        if isinstance(value, list) and isinstance(field_type, gwwire.ListType) and \
                isinstance(field_type.element, gwwire.RecordType):
            columns = [n.decode() for n in field_type.element.names()]
            value = [DefinedFields(row, columns, f"{type_id}.{name}[]") for row in value]
        out[name] = value
    return DefinedFields(out, [n.decode() for n in record.names()], type_id)


class Collector(state.Listener):
    def __init__(self):
        self.notices = []  # (login id, name, notification type, body)
        self.price_steps = []
        self.dropped = []

    def notice(self, login_id, name, notification_type, body):
        self.notices.append((login_id, name, notification_type, dict(body)))

    def prices(self, quotes):
        self.price_steps.append({q.product.pair: (q.bid, q.ask) for q in quotes})

    def session_dropped(self, login_id):
        self.dropped.append(login_id)

    def kinds(self, login_id=None):
        return [(n, t) for who, n, t, _ in self.notices if login_id in (None, who)]


class Reply:
    def __init__(self, entry):
        self.entry = entry
        self.status = entry.get("status")
        self.body = entry.get("body", {})
        self.errors = entry.get("errors", [])

    @property
    def code(self):
        return self.errors[0]["errorCode"] if self.errors else ""

    def __repr__(self):
        return f"Reply({self.entry!r})"


class Sim:
    def __init__(self, scenario=None):
        scenario = dict(scenario or {})
        scenario.setdefault("prices", PRICES)
        scenario.setdefault("lossCut", False)
        self.listener = Collector()
        self.broker = state.Broker(master.load(scenario), listener=self.listener)
        self.api = api.GatewayApi(self.broker)
        self.heads = {}

    def call(self, type_id, body=None, who="tr01", head=None):
        head = head if head is not None else self.heads.get(who, {})
        return Reply(self.api.answer(type_id, dict(head), defined_body(type_id, body or {})))

    def login(self, who="tr01", password=None, serial=None, addin=False):
        account = self.broker.data.accounts
        if password is None:
            password = next(a["password"] for a in account if a["loginId"] == who)
        serial = serial or ("rss" if addin else "S") + who + str(len(self.heads))
        body = {"loginId": who, "password": password}
        if addin:
            body["isReLoginFlg"] = "1"
        reply = self.call("login/Login", body, head={"serialNo": serial, "loginId": ""})
        if reply.status == "OK":
            self.heads[who + ("+addin" if addin else "")] = {"serialNo": serial, "loginId": who}
        return reply

    def ok(self, type_id, body=None, who="tr01"):
        reply = self.call(type_id, body, who)
        if reply.status != "OK":
            raise AssertionError(f"{type_id} refused: {reply.errors}")
        return reply.body

    def account(self, who="tr01"):
        return self.broker.accounts[who]

    def price(self, pair, bid):
        self.broker.set_price(pair, bid)

    def positions(self, who="tr01", **filters):
        return self.ok("reference/GetOpenContractList", filters, who)["openContractList"]

    def orders(self, who="tr01", **filters):
        return self.ok("reference/GetOrderList", filters, who)["orderList"]

    def executions(self, who="tr01", **filters):
        return self.ok("reference/GetExecutionList", filters, who)["executionList"]

    def margin(self, who="tr01"):
        return self.ok("reference/GetAccountMargin", {}, who)


def close_rows(*contracts):
    """contractList rows for (position row, amount) pairs."""
    return [{"contractId": p["cContractId"], "contractIdSubNo": p["cSubNo"],
             "orderAmount": str(amount), "version": p["version"]} for p, amount in contracts]
