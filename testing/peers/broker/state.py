"""The simulated broker's state and its rules, behind one lock.

Broker holds the accounts, sessions, prices and clock, and applies every change: order entry
with its checks, fills at the market (a buy at the ask, a sell at the bid), limits that fill
when the price crosses them, stops that trigger, OCO legs that cancel each other, IFD legs that
wait for their parent's fill, expiry at the day's end, positions opened and settled (oldest
first on a FIFO account), P/L converted into yen, swap and commission, margin and an optional
loss cut. Every change of an order is reported to the listener as a notice for the push
channel; every price step as the changed quotes.

All public methods take the lock; callers on any thread may use them.
"""

import datetime
import io
import os
import pickle
import random
import threading
from decimal import ROUND_CEILING, Decimal

from . import clock as clk
from . import market as mkt
from .master import Product
from .model import (BUY, BY_CUSTOMER, CANCELLED, CASH_COMMISSION, CASH_DEPOSIT,
                    CASH_OTHER_IN, CASH_PAID_CODE, CASH_PL_GAIN, CASH_SWAP_GAIN,
                    CASH_WITHDRAWAL, EXECUTED, EXPIRED, EXPIRY_AT,
                    EXPIRY_DAY, EXPIRY_NONE, EXPIRY_WEEK, IFD_SECOND, IFDOCO_LIMIT, IFDOCO_STOP,
                    LIMIT, LOSS_CUT, MARKET, NETTING, OCO_DONE, PARENT_CANCELLED, SELL, STOP,
                    STOP_LIMIT, STREAMING, WAITING, WORKING, Account, CashEvent, Contract, Execution, Order,
                    Reservation, Session, Withdrawal, opposite, round_yen,
                    truncate)

ROLL_HOUR = 7  # the trading day starts at 07:00
LOCK_AFTER = 5  # failed logins in a row that lock an account
MAX_WALK_STEPS = 600  # price steps of one clock step at most


class BrokerError(Exception):
    """A refused request: an error code of errors.json and the facts its text names."""

    def __init__(self, code, **facts):
        super().__init__(code)
        self.code = code
        self.facts = facts


STATE_VERSION = 1  # the layout of a saved state (Broker.save)


class _StatePickler(pickle.Pickler):
    """Products are stored by id: they belong to the master data, not to the saved state."""

    def persistent_id(self, obj):
        if isinstance(obj, Product):
            return ("product", obj.product_id)
        return None


class _StateUnpickler(pickle.Unpickler):
    def __init__(self, file, data):
        super().__init__(file)
        self.data = data

    def persistent_load(self, pid):
        kind, product_id = pid
        product = self.data.product(product_id) if self.data is not None else None
        if kind != "product" or (self.data is not None and product is None):
            raise pickle.UnpicklingError(f"unknown product {product_id!r} in the saved state")
        return product


def _load_state(path, data):
    """The saved state at `path` (the broker's own file), or None when there is none or it was
    written in another layout."""
    try:
        with open(path, "rb") as f:
            saved = _StateUnpickler(f, data).load()
    except FileNotFoundError:
        return None
    if not isinstance(saved, dict) or saved.get("version") != STATE_VERSION:
        return None
    return saved


class Listener:
    """What the broker tells the push channel. Called with the broker's lock held: an
    implementation must only queue the work."""

    def notice(self, login_id, name, notification_type, body):
        pass

    def prices(self, quotes):
        pass

    def session_dropped(self, login_id):
        pass


def _stamp(moment):
    return moment.strftime(clk.STAMP)


class Broker:
    def __init__(self, data, wall_clock=False, listener=None):
        self.data = data
        self.lock = threading.RLock()
        scenario = data.scenario
        self.rng = random.Random(scenario.get("seed", 1))
        self.counters = {"order": 1000000000, "contract": 2000000000, "execution": 3000000000,
                         "withdrawal": 4000000000, "cash": 5000000000}
        start = None if wall_clock else clk.parse_stamp(scenario.get("clock", "20240304090000"))
        self.clock = clk.Clock(start, wall_clock)
        self.calendar = clk.Calendar(data.holidays)
        self.front = self._day_of(self.clock.now())
        self.market = mkt.Market(data.products, self.rng, self.calendar, self.front,
                                 int(scenario.get("historyDays", 20)),
                                 int(scenario.get("tickIntervalMs", 500)) / 1000)
        self.accounts = {a["loginId"]: Account(a) for a in data.accounts}
        opening = self.calendar.shift(self.front, -1)
        for account in self.accounts.values():
            if account.cash:
                # The balance at start arrived as one deposit on the business day before.
                account.cash_events.append(CashEvent(
                    self._next_id("cash"), datetime.datetime.combine(opening, datetime.time(15)),
                    clk.ymd(opening), CASH_DEPOSIT, account.cash, "入金"))
        self.sessions = {}
        self.maintenance = False
        # Market orders wait, working, instead of filling at once (hold_market_orders).
        self.market_orders_wait = False
        # Order and execution notices kept back while held (hold_notices), in their order.
        self.notices_held = False
        self._held_notices = []
        self.loss_cut = bool(scenario.get("lossCut", True))
        self.listener = listener or Listener()
        self.session_count = 0
        # Called with the moment of every price step, the lock held (broker/chart.py).
        self.observers = []

    # ---- basics ---------------------------------------------------------------------------

    def _day_of(self, moment):
        return mkt.day_of(moment, self.calendar, ROLL_HOUR)

    def front_of(self, moment):
        """The business date a moment belongs to."""
        return self._day_of(moment)

    def _stepped(self, moment):
        for observer in self.observers:
            observer(moment)

    def _next_id(self, kind):
        self.counters[kind] += 1
        return str(self.counters[kind])

    def now(self):
        return self.clock.now()

    def text(self, code, **facts):
        template = self.data.errors.get(code, code)
        try:
            return template.format(**facts)
        except (KeyError, IndexError):
            return template

    def account(self, login_id):
        return self.accounts.get(login_id)

    # ---- saved state ----------------------------------------------------------------------------

    def save(self, path):
        """Writes what the customers did (accounts with their orders, positions, executions,
        cash and withdrawals), the record counters, the prices with their bars and the clock to
        `path` (a temporary file renamed over it). Sessions are not kept: a program logs in
        again."""
        with self.lock:
            buffer = io.BytesIO()
            _StatePickler(buffer).dump({
                "version": STATE_VERSION, "moment": self.clock.now(), "front": self.front,
                "counters": dict(self.counters), "accounts": self.accounts,
                "quotes": self.market.quotes, "rng": self.rng.getstate()})
        tmp = path + ".tmp"
        with open(tmp, "wb") as f:
            f.write(buffer.getvalue())
        os.replace(tmp, path)

    @staticmethod
    def saved_moment(path):
        """The clock of the state saved at `path`, or None when there is none (or it is of
        another layout)."""
        saved = _load_state(path, None)
        return saved["moment"] if saved else None

    def restore(self, path):
        """Takes the state saved at `path`; products are this broker's own, found by id. Days
        that passed since it was saved close as every day does once the clock moves on.
        False when there is no usable saved state."""
        saved = _load_state(path, self.data)
        if saved is None:
            return False
        with self.lock:
            self.accounts = saved["accounts"]
            self.counters.update(saved["counters"])
            self.market.quotes.update(saved["quotes"])
            self.front = saved["front"]
            self.rng.setstate(saved["rng"])
            self.clock.set(saved["moment"])
        return True

    # ---- sessions -----------------------------------------------------------------------------

    def login(self, serial, login_id, password, addin):
        """Opens a session; a main login replaces the user's earlier main session."""
        with self.lock:
            if not login_id or not password:
                raise BrokerError("NH-04003")
            account = self.accounts.get(login_id)
            if account is None:
                raise BrokerError("NH-04001")
            if account.locked:
                raise BrokerError("NH-04002", failures=account.failures or LOCK_AFTER)
            if password != account.password:
                account.failures += 1
                if account.failures >= LOCK_AFTER:
                    account.locked = True
                raise BrokerError("NH-04001")
            account.failures = 0
            if not addin:
                for s in self.sessions.values():
                    if s.login_id == login_id and not s.addin and s.state == "active":
                        s.state = "replaced"
            self.session_count += 1
            self.sessions[serial] = Session(serial, login_id, addin)
            return account

    def session(self, serial, login_id):
        """The account of an active session, or the re-login error."""
        with self.lock:
            s = self.sessions.get(serial)
            if s is None or s.login_id != login_id:
                raise BrokerError("CG-02001", loginId=login_id or "-")
            if s.state == "dropped":
                raise BrokerError("CG-02003")
            if s.state == "replaced":
                raise BrokerError("CG-02004")
            return self.accounts[s.login_id]

    def drop_sessions(self, login_id):
        with self.lock:
            dropped = 0
            for s in self.sessions.values():
                if s.login_id == login_id and s.state == "active":
                    s.state = "dropped"
                    dropped += 1
            self.listener.session_dropped(login_id)
            return dropped

    def check_password(self, login_id, password):
        with self.lock:
            account = self.accounts.get(login_id)
            return account is not None and not account.locked and account.password == password

    # ---- clock, days and prices ---------------------------------------------------------------

    def tick_request(self):
        """The simulated clock moves one second with every gateway request."""
        with self.lock:
            self._clock_moved(self.clock.tick(1))

    def step(self, seconds):
        """Moves the clock on and walks the prices one step per second (at most
        MAX_WALK_STEPS), filling orders along the way. Returns the number of price steps."""
        with self.lock:
            seconds = max(0, int(seconds))
            steps = min(seconds, MAX_WALK_STEPS)
            start = self.clock.now()
            for n in range(steps):
                self.market.step()
                self._match_all()
                self._stepped(start + datetime.timedelta(seconds=n + 1))
            self._clock_moved(self.clock.tick(seconds))
            if steps:
                self.listener.prices(list(self.market.quotes.values()))
            return steps

    def walk(self):
        """One price step on the wall clock (the demo's ticker)."""
        with self.lock:
            self.market.step()
            self._match_all()
            self._stepped(self.clock.now())
            self._clock_moved(self.clock.now())
            self.listener.prices(list(self.market.quotes.values()))

    def set_price(self, key, bid, volume=None):
        """Moves a product's bid; `volume`, when given, becomes the day's traded volume."""
        with self.lock:
            product = self.data.product(key)
            if product is None:
                raise BrokerError("GW-0009002", what="product", id=key)
            bid = Decimal(str(bid))
            if bid <= 0 or bid % product.tick:
                raise BrokerError("OR-0001002", price=bid, tick=product.tick)
            self.market.set_bid(product.product_id, bid)
            self._match_all()
            quote = self.market.quote(product.product_id)
            if volume is not None:
                quote.volume = int(volume)
            self._stepped(self.clock.now())
            self.listener.prices([quote])
            return quote

    def advance_day(self):
        """Moves the clock to the start of the next business day, closing the current one."""
        with self.lock:
            next_day = self.calendar.shift(self.front, 1)
            start = datetime.datetime.combine(next_day, datetime.time(ROLL_HOUR, 0, 0))
            self.clock.set(start)
            self._clock_moved(start)
            return self.front

    def move_clock(self, moment):
        """Moves the simulated clock forward to `moment`, closing the days passed (never
        back)."""
        with self.lock:
            if moment > self.clock.now():
                self.clock.set(moment)
            self._clock_moved(self.clock.now())

    def use_wall_clock(self):
        """From now on the clock is the wall clock; the days up to today are closed."""
        with self.lock:
            self.clock.wall = True
            self._clock_moved(self.clock.now())

    def _clock_moved(self, now):
        day = self._day_of(now)
        while self.front < day:
            self._close_day(self.front)
            self.front = self.calendar.shift(self.front, 1)
        for account in self.accounts.values():
            for order in list(account.orders):
                if (order.active and order.expiration_type == EXPIRY_AT and order.expiration
                        and order.expiration <= now):
                    self._cancel(order, EXPIRED, "ORDER_EXPIRED")

    def _close_day(self, day):
        """Day end: day orders (and week orders on the week's last day) expire, open positions
        earn swap for the days until the next business day, withdrawals due are paid, the day's
        bar is stored."""
        week_end = self.calendar.week_end(day) == day
        days = self.calendar.swap_days(day)
        for account in self.accounts.values():
            for order in list(account.orders):
                if order.active and (order.expiration_type == EXPIRY_DAY
                                     or order.expiration_type == EXPIRY_WEEK and week_end):
                    self._cancel(order, EXPIRED, "ORDER_EXPIRED")
            for c in account.open_contracts():
                per_lot = c.product.swap_buy if c.side == BUY else c.product.swap_sell
                c.swap += per_lot * (c.amount // c.product.unit) * days
                c.version += 1
            for w in account.withdrawals:
                if w.status == "0" and w.expect_date <= clk.ymd(day):
                    w.status = "2"
                    self._cash(account, CASH_WITHDRAWAL, -w.amount, "出金")
        self.market.roll(day)

    # ---- valuation and margin -----------------------------------------------------------------

    def close_price(self, contract):
        """The price a position would be settled at now: a buy at the bid, a sell at the ask."""
        q = self.market.quote(contract.product.product_id)
        return q.bid if contract.side == BUY else q.ask

    def position_pl_yen(self, contract, conversion):
        """A position's profit or loss in yen as its record reports it: closed now (a buy at the
        bid, a sell at the ask), cut to whole units of the quote currency, then converted at the
        conversion rate text the record carries, halves away from zero. The client values a
        position the same way, so the record's figure and the client's agree to the yen."""
        quote = truncate(contract.quote_pl(self.close_price(contract)))
        if contract.product.quote == "JPY":
            return quote
        return round_yen(quote * Decimal(conversion))

    def margin_pl_yen(self, contract):
        """A position's profit or loss in yen as the account's margin counts it: valued at the
        mid price of its pair (the product's "evalMidPrice" in the margin reply), cut to whole
        units of the quote currency, then converted at the mid price of the quote currency's yen
        pair, halves away from zero. The client revalues the margin it was sent at the mid prices
        by the same rule, so while the prices stay its figures and the broker's agree to the yen."""
        q = self.market.quote(contract.product.product_id)
        quote = truncate(contract.quote_pl(q.mid))
        return round_yen(quote * self.market.yen_rate(contract.product.quote))

    def required_per_lot(self, product, group_id):
        group = self.data.margin_group(group_id) or {"leverage": 25}
        q = self.market.quote(product.product_id)
        value = q.mid * product.unit * self.market.yen_rate(product.quote)
        return int((value / Decimal(group["leverage"])).to_integral_value(rounding=ROUND_CEILING))

    def base_required_per_lot(self, product):
        top = max((g["leverage"] for g in self.data.margin_groups if not g.get("corporate")),
                  default=25)
        q = self.market.quote(product.product_id)
        value = q.mid * product.unit * self.market.yen_rate(product.quote)
        return int((value / Decimal(top)).to_integral_value(rounding=ROUND_CEILING))

    def margin(self, account):
        """The account's margin figures in yen, with the figures per product."""
        with self.lock:
            products = {}
            position_required = ordering_required = unsettled_pl = unsettled_swap = 0
            for c in account.open_contracts():
                per_lot = self.required_per_lot(c.product, account.margin_group)
                required = per_lot * c.amount // c.product.unit
                pl = self.margin_pl_yen(c)
                position_required += required
                unsettled_pl += pl
                unsettled_swap += c.swap
                row = products.setdefault(c.product.product_id, {
                    "product": c.product, "required": 0, "ordering": 0, "pl": 0, "swap": 0})
                row["required"] += required
                row["pl"] += pl
                row["swap"] += c.swap
            for o in account.orders:
                if o.status == WORKING and not o.is_close:
                    per_lot = self.required_per_lot(o.product, account.margin_group)
                    required = per_lot * (o.amount - o.executed) // o.product.unit
                    ordering_required += required
                    row = products.setdefault(o.product.product_id, {
                        "product": o.product, "required": 0, "ordering": 0, "pl": 0, "swap": 0})
                    row["ordering"] += required
            registered = sum(w.amount for w in account.withdrawals if w.status == "0")
            effective = account.cash + unsettled_pl + unsettled_swap
            buying_power = effective - position_required - ordering_required - registered
            # What may be withdrawn: the cash less the margin held and the instructions
            # registered, lowered by an unrealised loss but not raised by a gain, and never more
            # than the cash less the instructions. The client works the figure out again by this
            # rule when it revalues the positions, so both show one amount.
            free = (account.cash - position_required - ordering_required - registered
                    + min(0, unsettled_pl + unsettled_swap))
            withdrawal_limit = max(0, min(account.cash - registered, free))
            return {
                "effective": effective, "received": account.cash, "buying_power": buying_power,
                "position_required": position_required, "ordering_required": ordering_required,
                "unsettled_pl": unsettled_pl, "unsettled_swap": unsettled_swap,
                "registered": registered, "withdrawal_limit": withdrawal_limit,
                "ratio": (Decimal(effective) / position_required) if position_required else None,
                "products": list(products.values()),
            }

    # ---- order entry --------------------------------------------------------------------------

    def _tradable(self, product_id):
        product = self.data.product(product_id) if product_id else None
        if product is None or product.drop or product.tradable != "1":
            raise BrokerError("OR-0001001", productId=product_id or "-")
        return product

    def _amount(self, product, text, field="orderAmount"):
        try:
            amount = int(Decimal(text))
        except Exception:
            raise BrokerError("OR-0001017", field=field, value=text or "-")
        if amount <= 0 or amount % product.unit:
            raise BrokerError("OR-0001003", amount=text, unit=product.unit)
        lots = amount // product.unit
        if lots > product.max_lots:
            raise BrokerError("OR-0001004", lots=lots, maxLots=product.max_lots)
        return amount

    def _price(self, product, text, field):
        try:
            price = Decimal(text)
        except Exception:
            raise BrokerError("OR-0001017", field=field, value=text or "-")
        if price <= 0 or price % product.tick:
            raise BrokerError("OR-0001002", price=text, tick=product.text(product.tick))
        mid = self.market.quote(product.product_id).mid
        if abs(price - mid) > product.price_limit:
            raise BrokerError("OR-0001005", price=text, market=product.text(mid),
                              limit=product.text(product.price_limit))
        return price

    def _expiry(self, expiration_type, ymd, hm):
        """The moment an order of this expiry type ends (None: no end)."""
        now = self.now()
        if expiration_type == EXPIRY_DAY:
            return datetime.datetime.combine(self.calendar.shift(self.front, 1),
                                             datetime.time(ROLL_HOUR))
        if expiration_type == EXPIRY_WEEK:
            end = self.calendar.week_end(self.front)
            return datetime.datetime.combine(self.calendar.shift(end, 1), datetime.time(ROLL_HOUR))
        if expiration_type == EXPIRY_NONE:
            return None
        if expiration_type == EXPIRY_AT:
            try:
                hour, minute = int(hm[:2]), int(hm[2:4])
                if len(hm) != 4 or len(ymd) != 8:
                    raise ValueError
                moment = datetime.datetime.combine(clk.parse_ymd(ymd), datetime.time(0)) + \
                    datetime.timedelta(hours=hour, minutes=minute)
            except (ValueError, TypeError):
                raise BrokerError("OR-0001008", expiration=f"{ymd} {hm}".strip() or "-")
            if moment <= now:
                raise BrokerError("OR-0001008", expiration=f"{ymd} {hm}")
            return moment
        raise BrokerError("OR-0001017", field="expirationType", value=expiration_type or "-")

    def _side(self, text, field="buySellType"):
        if text not in (BUY, SELL):
            raise BrokerError("OR-0001017", field=field, value=text or "-")
        return text

    def _new_order(self, account, product, side, order_type, amount, composite, **kw):
        order = Order(self._next_id("order"), account, product, side, order_type, amount,
                      composite, self.now(), **kw)
        account.orders.append(order)
        return order

    def _limit_and_trigger(self, product, order_type, price_text, trigger_text, suffix=""):
        price = trigger = None
        if order_type in (LIMIT, STOP_LIMIT):
            price = self._price(product, price_text, "orderPrice" + suffix)
        if order_type in (STOP, STOP_LIMIT):
            trigger = self._price(product, trigger_text, "triggerPrice" + suffix)
        if order_type not in (LIMIT, STOP, STOP_LIMIT, MARKET):
            raise BrokerError("OR-0001017", field="orderType" + suffix, value=order_type or "-")
        return price, trigger

    def _check_buying_power(self, account, product, side, amount):
        """A new order needs margin for what it does not settle (FIFO accounts settle first)."""
        uncovered = amount
        if account.fifo:
            opposite_amount = sum(c.amount for c in account.open_contracts(product)
                                  if c.side != side)
            uncovered = max(0, amount - opposite_amount)
        if not uncovered:
            return
        required = self.required_per_lot(product, account.margin_group) * uncovered // product.unit
        available = self.margin(account)["buying_power"]
        if required > available:
            raise BrokerError("OR-0001006", required=required, available=available)

    def _closes(self, account, product, side, rows):
        """Validates a close order's contract list: [[Contract, amount]]."""
        closes = []
        if not rows:
            raise BrokerError("GW-0009001", field="contractList")
        for row in rows:
            cid, sub = row.get("contractId", ""), row.get("contractIdSubNo", "")
            contract = account.contract(cid, sub)
            if contract is None or contract.amount == 0 or contract.product is not product:
                raise BrokerError("OR-0001012", contractId=cid or "-", subNo=sub or "-")
            if row.get("version", "") != str(contract.version):
                raise BrokerError("OR-0001013", contractId=cid, subNo=sub,
                                  given=row.get("version", "") or "-", current=contract.version)
            if contract.side == side:
                raise BrokerError("OR-0001015", contractId=cid, subNo=sub, side=side)
            amount = self._amount(product, row.get("orderAmount", ""))
            held = sum(a for c, a in closes if c is contract)
            if amount + held > contract.possible:
                raise BrokerError("OR-0001014", amount=amount, contractId=cid, subNo=sub,
                                  possible=contract.possible - held)
            closes.append([contract, amount])
        return closes

    def _reserve(self, closes, *orders):
        """Holds the positions for the close order (or the OCO pair) that settles them."""
        for contract, amount in closes:
            contract.reserved += amount
            contract.version += 1
        reservation = Reservation(closes)
        for order in orders:
            order.reservation = reservation
            order.is_close = True
            order.amount = reservation.amount
        return reservation

    def place_single(self, account, f, close_rows=None):
        """NewOrderSingle / CloseOrderSingle."""
        with self.lock:
            product = self._tradable(f.get("productId"))
            side = self._side(f.get("buySellType"))
            order_type = f.get("orderType", "")
            price, trigger = self._limit_and_trigger(product, order_type, f.get("orderPrice"),
                                                     f.get("triggerPrice"))
            trail = None
            if order_type == STOP and f.get("trailFlg") == "1":
                trail = self._price_distance(product, f.get("trailDistance", ""))
            expiry_type = EXPIRY_DAY if order_type == MARKET else f.get("expirationType", "")
            expiration = self._expiry(expiry_type, f.get("expirationYmd", ""),
                                      f.get("expirationHm", ""))
            if close_rows is None:
                amount = self._amount(product, f.get("orderAmount", ""))
                self._check_buying_power(account, product, side, amount)
                closes = None
            else:
                closes = self._closes(account, product, side, close_rows)
                amount = sum(a for _, a in closes)
            order = self._new_order(account, product, side, order_type, amount, "0", price=price,
                                    trigger=trigger, expiration_type=expiry_type,
                                    expiration=expiration)
            if closes is not None:
                self._reserve(closes, order)
            if trail is not None:
                order.trail_distance = trail
                q = self.market.quote(product.product_id)
                order.trail_start = q.ask if side == BUY else q.bid
            self._created(order)
            self._try_fill(order)
            return [order]

    def _price_distance(self, product, text):
        try:
            distance = Decimal(text)
        except Exception:
            raise BrokerError("OR-0001017", field="trailDistance", value=text or "-")
        if distance <= 0 or distance % product.tick:
            raise BrokerError("OR-0001002", price=text, tick=product.text(product.tick))
        return distance

    def place_streaming(self, account, f, close_rows=None):
        """NewOrderStreaming / CloseOrderStreaming: filled at once at the current price when it
        is no worse than the price the customer saw by more than the customer's slippage
        allowance (the product's default allowance when the customer registered none)."""
        with self.lock:
            product = self._tradable(f.get("productId"))
            side = self._side(f.get("buySellType"))
            seen = self._price(product, f.get("orderPrice", ""), "orderPrice")
            q = self.market.quote(product.product_id)
            market = q.ask if side == BUY else q.bid
            allowance = account.slippage.get(product.product_id,
                                             product.tick * product.slippage_ticks)
            worse = market - seen if side == BUY else seen - market
            if worse > allowance:
                raise BrokerError("OR-0001007", price=product.text(seen),
                                  market=product.text(market), slippage=product.text(allowance))
            if close_rows is None:
                amount = self._amount(product, f.get("orderAmount", ""))
                self._check_buying_power(account, product, side, amount)
                closes = None
            else:
                closes = self._closes(account, product, side, close_rows)
                amount = sum(a for _, a in closes)
            order = self._new_order(account, product, side, STREAMING, amount, "0", price=seen,
                                    expiration_type=EXPIRY_DAY,
                                    expiration=self._expiry(EXPIRY_DAY, "", ""))
            if closes is not None:
                self._reserve(closes, order)
            self._created(order)
            self._fill(order, market)
            return [order]

    def _oco_type(self, product, side, price):
        """An OCO leg's kind follows from its price: a buy below the ask (a sell above the bid)
        is a limit, otherwise a stop."""
        q = self.market.quote(product.product_id)
        if side == BUY:
            return LIMIT if price < q.ask else STOP
        return LIMIT if price > q.bid else STOP

    def _oco_leg(self, account, product, side, price, amount, composite, expiry, status=WORKING):
        order_type = self._oco_type(product, side, price)
        return self._new_order(account, product, side, order_type, amount, composite,
                               price=price if order_type == LIMIT else None,
                               trigger=price if order_type == STOP else None, status=status,
                               expiration_type=expiry[0], expiration=expiry[1])

    def place_oco(self, account, f, close_rows=None):
        """NewOrderOco / CloseOrderOco: two legs, the first execution cancels the other."""
        with self.lock:
            product = self._tradable(f.get("productId"))
            side1 = self._side(f.get("buySellType"))
            side2 = self._side(f.get("buySellTypeOco"), "buySellTypeOco")
            price1 = self._price(product, f.get("orderPriceOco1", ""), "orderPriceOco1")
            price2 = self._price(product, f.get("orderPriceOco2", ""), "orderPriceOco2")
            expiry_type = f.get("expirationType", "")
            expiry = (expiry_type, self._expiry(expiry_type, f.get("expirationYmd", ""),
                                                f.get("expirationHm", "")))
            if close_rows is None:
                amount = self._amount(product, f.get("orderAmount", ""))
                self._check_buying_power(account, product, side1, amount)
                closes = None
            else:
                closes = self._closes(account, product, side1, close_rows)
                if side2 != side1:
                    raise BrokerError("OR-0001017", field="buySellTypeOco", value=side2)
                amount = sum(a for _, a in closes)
            first = self._oco_leg(account, product, side1, price1, amount, "3", expiry)
            second = self._oco_leg(account, product, side2, price2, amount, "4", expiry)
            first.oco_id, second.oco_id = second.order_id, first.order_id
            if closes is not None:
                self._reserve(closes, first, second)
            self._created(first)
            self._created(second)
            self._try_fill(first)
            if second.active:
                self._try_fill(second)
            return [first, second]

    def place_ifd(self, account, f):
        """NewOrderIfd: the second order waits until the first is executed."""
        with self.lock:
            product = self._tradable(f.get("productId"))
            side1 = self._side(f.get("buySellType1"), "buySellType1")
            side2 = self._side(f.get("buySellType2"), "buySellType2")
            type1, type2 = f.get("orderType1", ""), f.get("orderType2", "")
            price1, trigger1 = self._limit_and_trigger(product, type1, f.get("orderPrice1"),
                                                       f.get("triggerPrice1"), "1")
            if type2 == MARKET:
                raise BrokerError("OR-0001017", field="orderType2", value=type2)
            price2, trigger2 = self._limit_and_trigger(product, type2, f.get("orderPrice2"),
                                                       f.get("triggerPrice2"), "2")
            amount1 = self._amount(product, f.get("orderAmount1", ""), "orderAmount1")
            amount2 = self._amount(product, f.get("orderAmount2", ""), "orderAmount2")
            exp1 = f.get("expirationType1", "") if type1 != MARKET else EXPIRY_DAY
            expiration1 = self._expiry(exp1, f.get("expirationYmd1", ""),
                                       f.get("expirationHm1", ""))
            exp2 = f.get("expirationType2", "")
            expiration2 = self._expiry(exp2, f.get("expirationYmd2", ""),
                                       f.get("expirationHm2", ""))
            self._check_buying_power(account, product, side1, amount1)
            first = self._new_order(account, product, side1, type1, amount1, "1", price=price1,
                                    trigger=trigger1, expiration_type=exp1,
                                    expiration=expiration1)
            second = self._new_order(account, product, side2, type2, amount2, IFD_SECOND,
                                     price=price2, trigger=trigger2, status=WAITING,
                                     expiration_type=exp2, expiration=expiration2,
                                     parent_id=first.order_id)
            # The second leg of the opposite side settles what the first opens: it is a close
            # order from the start (the position it settles is held once the first fills).
            second.is_close = side2 != side1 and not account.fifo
            first.relay_id = second.relay_id = first.order_id
            self._created(first)
            self._created(second)
            self._try_fill(first)
            return [first, second]

    def place_ifdoco(self, account, f):
        """NewOrderIfdOco: an OCO pair (a limit and a stop) waits for the first order."""
        with self.lock:
            product = self._tradable(f.get("productId"))
            side1 = self._side(f.get("buySellType"))
            side2 = self._side(f.get("buySellTypeOco"), "buySellTypeOco")
            type1 = f.get("orderType", "")
            price1, trigger1 = self._limit_and_trigger(product, type1, f.get("orderPrice"),
                                                       f.get("triggerPrice"))
            limit2 = self._price(product, f.get("orderPriceOco1", ""), "orderPriceOco1")
            stop2 = self._price(product, f.get("triggerPriceOco2", ""), "triggerPriceOco2")
            amount1 = self._amount(product, f.get("orderAmount1", ""), "orderAmount1")
            amount2 = self._amount(product, f.get("orderAmount2", ""), "orderAmount2")
            exp1 = f.get("expirationType1", "") if type1 != MARKET else EXPIRY_DAY
            expiration1 = self._expiry(exp1, f.get("expirationYmd1", ""),
                                       f.get("expirationHm1", ""))
            exp2 = f.get("expirationType2", "")
            expiration2 = self._expiry(exp2, f.get("expirationYmd2", ""),
                                       f.get("expirationHm2", ""))
            self._check_buying_power(account, product, side1, amount1)
            first = self._new_order(account, product, side1, type1, amount1, "5", price=price1,
                                    trigger=trigger1, expiration_type=exp1,
                                    expiration=expiration1)
            limit = self._new_order(account, product, side2, LIMIT, amount2, IFDOCO_LIMIT,
                                    price=limit2, status=WAITING, expiration_type=exp2,
                                    expiration=expiration2, parent_id=first.order_id)
            stop = self._new_order(account, product, side2, STOP, amount2, IFDOCO_STOP,
                                   trigger=stop2, status=WAITING, expiration_type=exp2,
                                   expiration=expiration2, parent_id=first.order_id)
            limit.oco_id, stop.oco_id = stop.order_id, limit.order_id
            limit.is_close = stop.is_close = side2 != side1 and not account.fifo
            first.relay_id = limit.relay_id = stop.relay_id = first.order_id
            for o in (first, limit, stop):
                self._created(o)
            self._try_fill(first)
            return [first, limit, stop]

    def settle_all(self, account):
        """DoAllSettlementOrder: every open position at the market, working close orders
        cancelled first."""
        with self.lock:
            contracts = account.open_contracts()
            if not contracts:
                raise BrokerError("OR-0001016")
            for order in list(account.orders):
                # Only close orders that hold positions: a waiting second leg holds none yet.
                if order.active and order.reservation is not None:
                    self._cancel(order, BY_CUSTOMER, "CANCEL_ORDER_REQUEST")
            orders = []
            for c in account.open_contracts():
                if c.amount == 0:
                    continue
                order = self._new_order(account, c.product, opposite(c.side), MARKET, c.amount,
                                        "0", expiration_type=EXPIRY_DAY,
                                        expiration=self._expiry(EXPIRY_DAY, "", ""))
                self._reserve([[c, c.amount]], order)
                self._created(order)
                self._try_fill(order)
                orders.append(order)
            return orders

    def net(self, account, product_id, pairs):
        """Settles opposite positions against each other at their own prices: pairs of
        (buy or sell contract, opposite contract, amount)."""
        with self.lock:
            product = self._tradable(product_id)
            for first, second, amount in pairs:
                if first is None or second is None:
                    raise BrokerError("OR-0001018", reason="建玉が見つかりません")
                if first.product is not product or second.product is not product:
                    raise BrokerError("OR-0001018", reason="銘柄が異なります")
                if first.side == second.side:
                    raise BrokerError("OR-0001018", reason="同じ売買区分の建玉です")
                if amount <= 0 or amount % product.unit or amount > first.possible \
                        or amount > second.possible:
                    raise BrokerError("OR-0001018", reason=f"数量 {amount} が整理可能数量を超えています")
            results = []
            for first, second, amount in pairs:
                buy, sell = (first, second) if first.side == BUY else (second, first)
                # The buy is closed at the sell's price and the sell at its own: the two together
                # realise the difference of their prices once.
                results += self._settle(account, buy, amount, sell.price, "", "0", NETTING)
                results += self._settle(account, sell, amount, sell.price, "", "0", NETTING)
            # A netting has no order, but its executions are notified as every execution is:
            # the client learns from them that the positions are gone.
            for e in results:
                self._netting_notice(account, e)
            return results

    # ---- change and cancel --------------------------------------------------------------------

    def _own_order(self, account, order_id, version):
        order = account.order(order_id)
        if order is None:
            raise BrokerError("OR-0001009", orderId=order_id or "-")
        if version != str(order.version):
            raise BrokerError("OR-0001010", orderId=order_id, given=version or "-",
                              current=order.version)
        if not order.active:
            raise BrokerError("OR-0001011", orderId=order_id, status=order.status)
        return order

    def change(self, account, f):
        with self.lock:
            order = self._own_order(account, f.get("orderId", ""), f.get("version", ""))
            product = order.product
            if order.order_type in (MARKET, STREAMING):
                raise BrokerError("OR-0001011", orderId=order.order_id, status=order.status)
            text = f.get("orderPrice", "")
            if text not in ("", "0"):
                price = self._price(product, text, "orderPrice")
                if order.order_type == LIMIT:
                    order.price = price
                elif order.order_type in (STOP, STOP_LIMIT):
                    order.trigger = price
            amount_text = f.get("orderAmount", "")
            if amount_text not in ("", "0"):
                amount = self._amount(product, amount_text)
                if order.reservation is not None:
                    if amount > order.amount:
                        raise BrokerError("OR-0001014", amount=amount, contractId="-", subNo="-",
                                          possible=order.amount)
                    order.reservation.shrink(amount)
                    partner = account.order(order.oco_id) if order.oco_id else None
                    if partner is not None and partner.reservation is order.reservation:
                        partner.amount = amount
                order.amount = amount
            expiry_type = f.get("expirationType", "")
            if expiry_type:
                order.expiration = self._expiry(expiry_type, f.get("expirationYmd", ""),
                                                f.get("expirationHm", ""))
                order.expiration_type = expiry_type
            order.version += 1
            self._history(order, "変更")
            self._order_notice(order, "CHANGE_ORDER_REQUEST")
            if order.status == WORKING:
                self._try_fill(order)
            return order

    def cancel(self, account, rows):
        """CancelOrder: every listed order, each with its version; nothing changes when one of
        them cannot be cancelled."""
        with self.lock:
            orders = [self._own_order(account, r.get("orderId", ""), r.get("version", ""))
                      for r in rows]
            if not orders:
                raise BrokerError("GW-0009001", field="orderList")
            for order in orders:
                if order.active:
                    self._cancel(order, BY_CUSTOMER, "CANCEL_ORDER_REQUEST")
            return orders

    def _cancel(self, order, reason, notification):
        """Cancels an order with its linked legs: an OCO partner, and the legs waiting for it."""
        if not order.active:
            return
        order.status = CANCELLED
        order.cancel_reason = reason
        if order.reservation is not None:
            order.reservation.release()
        self._history(order, "取消" if reason != EXPIRED else "失効")
        self._order_notice(order, notification)
        partner = order.account.order(order.oco_id) if order.oco_id else None
        if partner is not None and partner.active:
            self._cancel(partner, reason, notification)
        for child in order.account.orders:
            if child.parent_id == order.order_id and child.active:
                self._cancel(child, PARENT_CANCELLED, notification)

    # ---- fills --------------------------------------------------------------------------------

    def _match_all(self):
        for account in self.accounts.values():
            for order in list(account.orders):
                if order.status == WORKING:
                    self._try_fill(order)
        if self.loss_cut:
            for account in self.accounts.values():
                self._check_loss_cut(account)

    def _try_fill(self, order):
        """Fills a working order when the market has reached it."""
        if order.status != WORKING:
            return
        q = self.market.quote(order.product.product_id)
        buy = order.side == BUY
        market = q.ask if buy else q.bid
        if order.order_type == MARKET:
            if not self.market_orders_wait:
                self._fill(order, market)
            return
        if order.trail_distance is not None:
            if buy:
                order.trigger = min(order.trigger, q.ask + order.trail_distance)
            else:
                order.trigger = max(order.trigger, q.bid - order.trail_distance)
        if order.order_type in (STOP, STOP_LIMIT) and not order.stop_triggered:
            reached = market >= order.trigger if buy else market <= order.trigger
            if not reached:
                return
            if order.order_type == STOP:
                self._fill(order, market)
                return
            order.stop_triggered = True
        if order.order_type in (LIMIT, STOP_LIMIT):
            if (market <= order.price) if buy else (market >= order.price):
                self._fill(order, market)

    def _fill(self, order, price):
        account = order.account
        executions = []
        if order.is_close:
            order.reservation.release()
            for contract, amount in order.reservation.closes:
                amount = min(amount, contract.amount)
                if amount:
                    executions += self._settle(account, contract, amount, price, order.order_id,
                                               order.order_type, order.special)
        else:
            left = order.amount
            if account.fifo:
                for contract in sorted(account.open_contracts(order.product),
                                       key=lambda c: (c.opened_at, c.contract_id)):
                    if left == 0:
                        break
                    if contract.side == order.side or contract.possible <= 0:
                        continue
                    amount = min(left, contract.possible)
                    executions += self._settle(account, contract, amount, price, order.order_id,
                                               order.order_type, order.special)
                    left -= amount
            if left:
                executions.append(self._open(account, order, left, price))
        order.status = EXECUTED
        order.executed = order.amount
        order.execution_price = price
        self._history(order, "約定", price=price)
        for e in executions:
            self._execution_notice(order, e)
        self._after_fill(order, executions)

    def _open(self, account, order, amount, price):
        contract = Contract(self._next_id("contract"), order.product, order.side, price, amount,
                            amount, self.now(), order.order_id)
        account.contracts.append(contract)
        commission = order.product.commission * (amount // order.product.unit)
        execution = Execution(self._next_id("execution"), "1", self.now(), order.product,
                              order.side, False, amount, order.order_type, price, order.order_id,
                              contract.contract_id, commission=commission, special=order.special)
        account.executions.append(execution)
        if commission:
            self._cash(account, CASH_COMMISSION, -commission)
        return execution

    def _settle(self, account, contract, amount, price, order_id, order_type, special):
        """Closes `amount` of a contract at `price`: realised P/L in yen, its share of the swap,
        commission; the cash balance takes all three."""
        product = contract.product
        rate = self.market.yen_rate(product.quote)
        pl = round_yen(contract.quote_pl(price, amount) * rate)
        swap = round_yen(Decimal(contract.swap) * amount / contract.amount)
        commission = product.commission * (amount // product.unit)
        contract.swap -= swap
        contract.amount -= amount
        contract.version += 1
        execution = Execution(self._next_id("execution"), "1", self.now(), product,
                              opposite(contract.side), True, amount, order_type, price, order_id,
                              contract.contract_id, contract_price=contract.price,
                              conversion=rate, settle_pl=pl, swap_pl=swap, commission=commission,
                              special=special)
        account.executions.append(execution)
        self._cash(account, CASH_PL_GAIN, pl)
        if swap:
            self._cash(account, CASH_SWAP_GAIN, swap)
        if commission:
            self._cash(account, CASH_COMMISSION, -commission)
        return [execution]

    def _after_fill(self, order, executions):
        account = order.account
        if order.oco_id:
            partner = account.order(order.oco_id)
            if partner is not None and partner.active:
                self._cancel(partner, OCO_DONE, "CANCEL_ORDER_REQUEST")
        opened = [e for e in executions if not e.is_close]
        children = [c for c in account.orders
                    if c.parent_id == order.order_id and c.status == WAITING]
        settling = [c for c in children if c.is_close]
        if settling and opened:
            # The second leg (or the OCO pair of legs) settles the position the first opened.
            contract = account.contract(opened[0].contract_id, "1")
            amount = min(settling[0].amount, contract.possible)
            self._reserve([[contract, amount]], *settling)
        for child in children:
            child.status = WORKING
            child.ordered_at = self.now()
            self._history(child, "有効")
        for child in list(account.orders):
            if child.parent_id == order.order_id and child.status == WORKING:
                self._try_fill(child)

    def _check_loss_cut(self, account):
        if not account.open_contracts():
            return
        base = self.data.cut_base(account.cut_base)
        if base is None:
            return
        m = self.margin(account)
        if m["position_required"] == 0:
            return
        line = Decimal(m["position_required"]) * Decimal(base["marginCutRate"])
        if Decimal(m["effective"]) >= line:
            return
        for order in list(account.orders):
            if order.active:
                self._cancel(order, LOSS_CUT, "CANCEL_ORDER_REQUEST")
        for c in account.open_contracts():
            order = self._new_order(account, c.product, opposite(c.side), MARKET, c.amount, "0",
                                    expiration_type=EXPIRY_DAY, expiration=None)
            order.special = "1"
            self._reserve([[c, c.amount]], order)
            self._created(order)
            self._try_fill(order)

    # ---- cash and withdrawals -----------------------------------------------------------------

    def _cash(self, account, flow_type, amount, memo=""):
        """Books a signed movement; a loss or payment of a paired type takes the paid code."""
        if amount < 0:
            flow_type = CASH_PAID_CODE.get(flow_type, flow_type)
        account.cash += amount
        account.cash_events.append(CashEvent(self._next_id("cash"), self.now(),
                                             clk.ymd(self.front), flow_type, amount, memo))

    def adjust_cash(self, account, amount, memo="調整"):
        """A movement of another kind (an adjustment): received when positive, paid when
        negative."""
        with self.lock:
            self._cash(account, CASH_OTHER_IN, int(amount), memo)

    def withdrawal_date(self):
        """Withdrawals are paid two business days after the current one."""
        return self.calendar.shift(self.front, 2)

    def request_withdrawal(self, account, amount_text, expect_date, withdrawal_type):
        """Registers a withdrawal; None when the amount is over the withdrawal limit."""
        with self.lock:
            try:
                amount = int(Decimal(amount_text))
            except Exception:
                raise BrokerError("AS-0002003", amount=amount_text or "-")
            if amount <= 0:
                raise BrokerError("AS-0002003", amount=amount_text)
            if amount > self.margin(account)["withdrawal_limit"]:
                return None  # answered with a result status other than "0"
            # An instruction keeps the date it was made for: it is due the business day
            # before, so the day after its due day is that date again.
            expect = expect_date or clk.ymd(self.withdrawal_date())
            w = Withdrawal(self._next_id("withdrawal"), amount, self.now(), expect, expect,
                           withdrawal_type or "1")
            account.withdrawals.append(w)
            return w

    def cancel_withdrawal(self, account, withdrawal_id):
        with self.lock:
            w = next((w for w in account.withdrawals
                      if w.withdrawal_id == withdrawal_id and w.status == "0"), None)
            if w is None:
                raise BrokerError("AS-0002002", withdrawalId=withdrawal_id or "-")
            w.status = "1"
            return w

    # ---- notices and history ------------------------------------------------------------------

    def _history(self, order, event, price=None):
        order.history.append({"at": self.now(), "event": event, "status": order.status,
                              "price": price, "executed": order.executed,
                              "amount": order.amount})

    def _created(self, order):
        self._history(order, "注文")
        self._order_notice(order, "ORDER_CREATED")

    def _notice_body(self, order):
        p = order.product
        return {
            "orderId": order.order_id, "productId": p.product_id, "currencyPair": p.pair,
            "buySellType": order.side, "compositeType": order.composite,
            "orderType": order.order_type, "orderStatusType": order.status,
            "isCloseOrder": "true" if order.is_close else "false",
            "orderAmount": str(order.amount), "version": str(order.version),
            "orderPrice": p.text(order.price) if order.price is not None else "0",
            "triggerPrice": p.text(order.trigger) if order.trigger is not None else "0",
            "timestamp": self.now().strftime("%Y/%m/%d %H:%M:%S"),
        }

    def _order_notice(self, order, notification_type):
        self._notice(order.account.login_id, "order", notification_type,
                             self._notice_body(order))

    def _execution_notice(self, order, execution):
        body = self._notice_body(order)
        body.update({"executionId": execution.execution_id,
                     "executionPrice": order.product.text(execution.price),
                     "executionAmount": str(execution.amount),
                     "contractId": execution.contract_id,
                     "isCloseOrder": "true" if execution.is_close else "false",
                     "specialExecutionOrderType": execution.special})
        self._notice(order.account.login_id, "execution", "EXECUTION", body)

    def _netting_notice(self, account, execution):
        p = execution.product
        body = {
            "orderId": "", "productId": p.product_id, "currencyPair": p.pair,
            "buySellType": execution.side, "isCloseOrder": "true",
            "executionId": execution.execution_id,
            "executionPrice": p.text(execution.price),
            "executionAmount": str(execution.amount), "contractId": execution.contract_id,
            "specialExecutionType": execution.special,
            "timestamp": self.now().strftime("%Y/%m/%d %H:%M:%S"),
        }
        self._notice(account.login_id, "execution", "EXECUTION", body)

    def hold_market_orders(self, on):
        """While on, market orders are accepted and stay working (an order entered while the
        market gives it no price yet); turned off, the waiting ones fill at the market."""
        with self.lock:
            self.market_orders_wait = bool(on)
            if not self.market_orders_wait:
                self._match_all()

    def hold_notices(self, on):
        """While on, the order and execution notices are kept back (a push service that lags
        behind the gateway); turned off, the kept ones are sent in their order."""
        with self.lock:
            self.notices_held = bool(on)
            if not self.notices_held:
                held, self._held_notices = self._held_notices, []
                for notice in held:
                    self.listener.notice(*notice)

    def _notice(self, login_id, name, notification_type, body):
        if self.notices_held:
            self._held_notices.append((login_id, name, notification_type, body))
        else:
            self.listener.notice(login_id, name, notification_type, body)

    def notify(self, login_id, name, notification_type, body):
        with self.lock:
            self.listener.notice(login_id, name, notification_type, body)
