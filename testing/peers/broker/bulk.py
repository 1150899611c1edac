"""Many records at once, for tests of long lists and paging (the admin command "bulk").

add(broker, login_id, kind, count, product, close) appends `count` records of one kind to an
account, stamped with the broker's current time, and sends no notices:

  orders      working buy limit orders of the product, priced a price limit below the bid so
              that they never fill (they hold ordering margin like any working order)
  executions  execution records of new buys at the bid, one trading unit each, with no
              position behind them (the execution list only); with close, settling ones
  cash        movements of another kind, +1000 and -1000 yen in turn (so the balance moves by
              at most 1000 yen)
  news        gateway news articles, newest first, ahead of the data file's articles
"""

from decimal import ROUND_FLOOR

from . import clock as clk
from .model import BUY, EXPIRY_NONE, LIMIT, MARKET, Execution
from .state import BrokerError

KINDS = ("orders", "executions", "cash", "news")
MAX_COUNT = 20000


def add(broker, login_id, kind, count, product_key="USD/JPY", close=False):
    """Returns the number of records added; ValueError for an unknown kind, account or a count
    outside 1..MAX_COUNT."""
    if kind not in KINDS:
        raise ValueError(f"bulk kind {kind!r} is not one of {', '.join(KINDS)}")
    count = int(count)
    if not 1 <= count <= MAX_COUNT:
        raise ValueError(f"bulk count {count} is outside 1..{MAX_COUNT}")
    with broker.lock:
        account = broker.account(login_id)
        if account is None:
            raise ValueError(f"no account {login_id!r}")
        product = broker.data.product(product_key)
        if product is None:
            raise BrokerError("GW-0009002", what="product", id=product_key)
        now = broker.now()
        bid = broker.market.quote(product.product_id).bid
        if kind == "orders":
            far = bid - product.price_limit
            price = max(product.tick, (far / product.tick).to_integral_value(ROUND_FLOOR)
                        * product.tick)
            for _ in range(count):
                order = broker._new_order(account, product, BUY, LIMIT, product.unit, "0",
                                          price=price, expiration_type=EXPIRY_NONE)
                broker._history(order, "注文")
        elif kind == "executions":
            for _ in range(count):
                account.executions.append(Execution(
                    broker._next_id("execution"), "1", now, product, BUY, bool(close), product.unit,
                    MARKET, bid, "", ""))
        elif kind == "cash":
            for i in range(count):
                broker.adjust_cash(account, 1000 if i % 2 == 0 else -1000)
        else:
            stamp = now.strftime(clk.STAMP)
            start = len(broker.data.news)
            broker.data.news[:0] = [
                {"newsId": f"B{start + count - i:07d}", "newsTimestamp": stamp,
                 "newsTitle": f"一括配信ニュース {count - i}", "newsBody": f"本文 {count - i}"}
                for i in range(count)]
        return count
