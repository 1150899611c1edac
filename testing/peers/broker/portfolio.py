"""A starting portfolio played into the broker as the customer's own requests, over past days.

  {"loginId": id, "days": N, "steps": [step, ...]}     (data/demo_portfolio.json)

apply() runs the steps on the simulated clock, business day `day` (0 .. N-1) of the N business
days before the current one, at `time` ("HH:MM"), in order: the days in between close as every
day does (swap, paid withdrawals, expiry, the day's bar), so the account ends with the history a
customer would have. Afterwards the broker may go over to the wall clock. A step is one of

  {"day", "time", "prices": {pair: bid}}              set bids
  {"day", "time", "cash": yen, "memo": text}          a movement of another kind
  {"day", "time", "request": path, "body": {...}, "label": name,
   "close": [[label, amount], ...],                  the positions the labelled orders opened,
   "net": [label, label, amount]}                    as contractList / contractNettingList

A request goes through the gateway paths (GatewayApi) on a session of its own; a refused one is
an error of the data (PortfolioError), never a silent gap.
"""

import datetime
import json
import os

from . import market as mkt
from .state import ROLL_HOUR

DEMO_PORTFOLIO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data",
                              "demo_portfolio.json")


class PortfolioError(ValueError):
    """A portfolio that cannot be played: the step and the cause."""


def load(path=DEMO_PORTFOLIO):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    data.pop("_comment", None)
    return data


def start_moment(portfolio, now, calendar):
    """The clock a broker starts at to play the portfolio before `now`: the first step's
    business day, at the day's roll hour."""
    today = mkt.day_of(now, calendar, ROLL_HOUR)
    first = calendar.shift(today, -int(portfolio["days"]))
    return datetime.datetime.combine(first, datetime.time(ROLL_HOUR, 0))


def apply(broker, api, portfolio):
    """Plays the steps; the broker's clock must stand at start_moment()."""
    days = int(portfolio["days"])
    login_id = portfolio["loginId"]
    account = broker.account(login_id)
    if account is None:
        raise PortfolioError(f"no account {login_id!r}")
    first = broker.front
    head = {"serialNo": "portfolio-" + login_id, "loginId": login_id}
    broker.login(head["serialNo"], login_id, account.password, addin=True)
    labels = {}
    for n, step in enumerate(portfolio["steps"]):
        where = f"step {n} ({step.get('request') or ', '.join(sorted(step))})"
        day = int(step["day"])
        if not 0 <= day < days:
            raise PortfolioError(f"{where}: day {day} is outside 0..{days - 1}")
        hour, minute = (int(x) for x in step["time"].split(":"))
        moment = datetime.datetime.combine(broker.calendar.shift(first, day),
                                           datetime.time(hour, minute))
        if moment < broker.now():
            raise PortfolioError(f"{where}: {moment} is before the step above")
        broker.move_clock(moment)
        if "prices" in step:
            for pair, bid in step["prices"].items():
                broker.set_price(pair, bid)
        if "cash" in step:
            broker.adjust_cash(account, int(step["cash"]), step.get("memo", "調整"))
        if "request" in step:
            body = dict(step.get("body", {}))
            if "close" in step:
                body["contractList"] = [_close_row(account, labels, label, amount, where)
                                        for label, amount in step["close"]]
            if "net" in step:
                a, b, amount = step["net"]
                first_c, second_c = (_opened(account, labels, x, where) for x in (a, b))
                body.update({"openContractId": first_c.contract_id,
                             "openContractSubNo": first_c.sub_no,
                             "contractNettingList": [{
                                 "closeContractId": second_c.contract_id,
                                 "closeContractSubNo": second_c.sub_no,
                                 "organizeAmount": str(amount)}]})
            reply = api.answer(step["request"], dict(head), body)
            if reply.get("status") != "OK":
                raise PortfolioError(f"{where}: refused: {reply.get('errors')}")
            if "label" in step:
                labels[step["label"]] = reply["body"].get("orderId", "")


def _opened(account, labels, label, where):
    """The position the labelled order opened."""
    order_id = labels.get(label)
    for e in account.executions:
        if e.order_id == order_id and not e.is_close:
            return account.contract(e.contract_id, "1")
    raise PortfolioError(f"{where}: order {label!r} opened no position")


def _close_row(account, labels, label, amount, where):
    c = _opened(account, labels, label, where)
    return {"contractId": c.contract_id, "contractIdSubNo": c.sub_no,
            "orderAmount": str(amount), "version": str(c.version)}
