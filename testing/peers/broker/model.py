"""Records of the simulated broker: accounts, sessions, orders, contracts (open positions),
executions, cash movements and withdrawals, with the codes they carry on the wire."""

from dataclasses import dataclass, field
from decimal import ROUND_HALF_UP, Decimal

# Sides: a buy is "3", a sell "1".
BUY, SELL = "3", "1"
# Order types: limit, stop (trigger), market, streaming, stop with a limit price.
LIMIT, STOP, MARKET, STREAMING, STOP_LIMIT = "0", "1", "2", "3", "12"
# Order states: working, waiting for its parent, cancelled, executed.
WORKING, WAITING, CANCELLED, EXECUTED = "0", "1", "2", "3"
ACTIVE_STATES = ("0", "1", "4", "5", "6")
# Why an order was cancelled: by the customer, expired, its OCO partner executed, its parent
# was cancelled, loss cut.
BY_CUSTOMER, EXPIRED, OCO_DONE, PARENT_CANCELLED, LOSS_CUT = "1", "2", "3", "4", "5"
# Expiry types: end of the day, end of the week, none, a given date and time.
EXPIRY_DAY, EXPIRY_WEEK, EXPIRY_NONE, EXPIRY_AT = "0", "1", "2", "3"
# Composite types: single; IFD first and second; OCO legs; IFD-OCO first and its OCO legs.
SINGLE, IFD_FIRST, IFD_SECOND, OCO_FIRST, OCO_SECOND = "0", "1", "2", "3", "4"
IFDOCO_FIRST, IFDOCO_LIMIT, IFDOCO_STOP = "5", "6", "7"
# The special execution type of the executions of a netting (建玉整理).
NETTING = "5"
# Cash movement types (摘要 codes). A profit or loss, a swap and any other movement each have a
# received and a paid code; the cash history asks for both of a pair together.
CASH_DEPOSIT, CASH_WITHDRAWAL, CASH_COMMISSION = "1", "2", "3"
CASH_PL_GAIN, CASH_PL_LOSS = "4", "5"
CASH_SWAP_GAIN, CASH_SWAP_LOSS = "6", "7"
CASH_OTHER_IN, CASH_OTHER_OUT = "20", "21"
CASH_TYPES = (CASH_DEPOSIT, CASH_WITHDRAWAL, CASH_COMMISSION, CASH_PL_GAIN, CASH_PL_LOSS,
              CASH_SWAP_GAIN, CASH_SWAP_LOSS, CASH_OTHER_IN, CASH_OTHER_OUT)
# The paid code of each received code of a pair.
CASH_PAID_CODE = {CASH_PL_GAIN: CASH_PL_LOSS, CASH_SWAP_GAIN: CASH_SWAP_LOSS,
                  CASH_OTHER_IN: CASH_OTHER_OUT}


def opposite(side):
    return SELL if side == BUY else BUY


def round_yen(value):
    """Whole yen, halves away from zero."""
    return int(Decimal(value).quantize(Decimal(1), rounding=ROUND_HALF_UP))


def truncate(value):
    """Whole units toward zero."""
    return int(Decimal(value))


@dataclass
class Session:
    serial: str
    login_id: str
    addin: bool
    state: str = "active"  # "active", "dropped" (by the server), "replaced" (by a newer login)


@dataclass
class Contract:
    contract_id: str
    product: object = field(repr=False)
    side: str
    price: Decimal
    initial: int  # amount in currency units when opened
    amount: int  # not yet settled
    opened_at: object  # datetime
    order_id: str
    sub_no: str = "1"
    version: int = 1
    reserved: int = 0  # held by working close orders
    swap: int = 0  # yen accrued, not yet paid

    @property
    def possible(self):
        return self.amount - self.reserved

    def quote_pl(self, price, amount=None):
        """Profit or loss in the quote currency of closing `amount` (all) at `price`."""
        amount = self.amount if amount is None else amount
        diff = price - self.price if self.side == BUY else self.price - price
        return diff * amount


@dataclass
class Reservation:
    """Positions a close order settles, held against other close orders. The two legs of an
    OCO pair share one reservation: it is released once, by a cancel or by the executed leg."""

    closes: list  # [[Contract, amount]]
    held: bool = True

    @property
    def amount(self):
        return sum(a for _, a in self.closes)

    def release(self):
        if self.held:
            for contract, amount in self.closes:
                contract.reserved -= amount
                contract.version += 1
            self.held = False

    def shrink(self, amount):
        """Holds only `amount` in all, giving up the last entries first."""
        excess = self.amount - amount
        for entry in reversed(self.closes):
            take = min(excess, entry[1])
            if take <= 0:
                break
            entry[1] -= take
            if self.held:
                entry[0].reserved -= take
                entry[0].version += 1
            excess -= take
        self.closes[:] = [e for e in self.closes if e[1] > 0]


@dataclass
class Order:
    order_id: str
    account: object = field(repr=False)
    product: object = field(repr=False)
    side: str
    order_type: str
    amount: int
    composite: str
    ordered_at: object
    price: Decimal = None  # limit price
    trigger: Decimal = None  # stop price
    status: str = WORKING
    version: int = 1
    is_close: bool = False
    expiration_type: str = EXPIRY_NONE
    expiration: object = None  # datetime of expiry
    parent_id: str = ""
    oco_id: str = ""
    trail_distance: Decimal = None
    trail_start: Decimal = None
    stop_triggered: bool = False  # a stop-limit whose stop has been reached
    reservation: Reservation = None  # what a close order settles
    executed: int = 0
    execution_price: Decimal = None
    cancel_reason: str = ""
    special: str = "0"
    relay_id: str = ""  # the relay order number of an If-Done chain: its first order's id
    history: list = field(default_factory=list)  # state changes, oldest first

    @property
    def active(self):
        return self.status in (WORKING, WAITING)


@dataclass
class Execution:
    execution_id: str
    sub_no: str
    at: object
    product: object = field(repr=False)
    side: str
    is_close: bool
    amount: int
    order_type: str
    price: Decimal
    order_id: str
    contract_id: str
    contract_price: Decimal = None
    conversion: Decimal = None  # yen per quote-currency unit used for the settlement
    settle_pl: int = 0  # yen
    swap_pl: int = 0  # yen
    commission: int = 0  # yen
    special: str = "0"


@dataclass
class CashEvent:
    event_id: str
    at: object
    value_date: str
    flow_type: str
    amount: int  # signed yen
    memo: str = ""


@dataclass
class Withdrawal:
    withdrawal_id: str
    amount: int
    accepted_at: object
    expect_date: str
    due_plus1: str
    withdrawal_type: str
    status: str = "0"  # "0" registered, "1" cancelled, "2" paid


class Account:
    """One customer: settings from the data file and everything the broker records for it."""

    def __init__(self, data):
        self.login_id = data["loginId"]
        self.password = data["password"]
        self.account_id = data.get("accountId", "ACC-" + self.login_id)
        self.customer_id = data.get("customerId", "")
        self.name = data.get("name", "")
        self.gender = data.get("genderType", "1")
        self.opened = data.get("opened", "202001010900")
        self.is_fifo = data.get("isFifo", "0")
        self.margin_group = data.get("marginGroupId", "MARGIN25")
        self.cut_base = data.get("marginCutBaseId", "CUT100")
        self.alert_base = data.get("marginCallBaseId", "CALL100")
        self.locked = bool(data.get("locked", False))
        self.has_agreed = data.get("hasAgreed", "1")
        self.unread = list(data.get("unreadDocuments", []))
        self.agreed_at = data.get("agreedAt", "20240105101500")
        self.commission_group = data.get("commissionGroupId", "G1")
        self.mail = [dict(m) for m in data.get("mailAddresses", [])]
        self.cash = int(data.get("cash", 0))
        self.version = 1
        self.failures = 0
        self.orders = []  # every order, oldest first
        self.contracts = []  # every contract, open and settled, oldest first
        self.executions = []
        self.cash_events = []
        self.withdrawals = []
        self.slippage = {}  # product id -> allowed distance (a price)
        self.slippage_mode = "0"
        self.presets = {}
        self.trigger_mail = {"primaryIsActive": "0", "secondaryIsActive": "0",
                             "primaryVersion": "1", "secondaryVersion": "1",
                             "rows": [dict(r) for r in data.get("triggerMailRows", [])]}
        self.mail_code = None  # the pending mail address change and its confirmation code

    @property
    def fifo(self):
        return self.is_fifo == "1"

    def open_contracts(self, product=None):
        return [c for c in self.contracts
                if c.amount > 0 and (product is None or c.product is product)]

    def order(self, order_id):
        return next((o for o in self.orders if o.order_id == order_id), None)

    def contract(self, contract_id, sub_no):
        return next((c for c in self.contracts
                     if c.contract_id == contract_id and c.sub_no == sub_no), None)
