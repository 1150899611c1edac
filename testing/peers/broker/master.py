"""Master and scenario data of the simulated broker, read from the JSON files in data/.

Everything a scenario may change lives in these files: products, accounts, margin courses,
holidays, documents, news, error texts and the scenario itself (seed, clock, history). A scenario
given on the command line is merged over the defaults: its "accounts" and "products" lists
replace the default lists, "prices" ({productId or pair: bid}) sets starting bids, every other
key replaces the default value.
"""

import copy
import json
import os
from dataclasses import dataclass, field
from decimal import Decimal

DATA_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")


class DataError(ValueError):
    """A data file that does not describe a usable broker."""


def _load(name, data_dir):
    path = os.path.join(data_dir, name)
    with open(path, encoding="utf-8") as f:
        try:
            return json.load(f)
        except json.JSONDecodeError as e:
            raise DataError(f"{path}: {e}") from e


@dataclass
class Product:
    product_id: str
    pair: str
    name: str
    tick: Decimal
    decimals: int
    unit: int
    max_lots: int
    price_limit: Decimal
    tradable: str
    start_bid: Decimal
    spread_ticks: int
    volatility_ticks: int
    swap_buy: int
    swap_sell: int
    commission: int
    bid_amount: str
    ask_amount: str
    drop: bool = False
    slippage_ticks: int = 10  # a streaming order's allowance when the customer set none

    @property
    def base(self):
        return self.pair[:3]

    @property
    def quote(self):
        return self.pair[4:]

    @property
    def spread(self):
        return self.tick * self.spread_ticks

    def text(self, price):
        """A price written with the product's decimals."""
        return f"{Decimal(price):.{self.decimals}f}"


def _product(p):
    tick = Decimal(p["tickPrice"])
    decimals = max(0, -tick.as_tuple().exponent)
    pair = p["currencyPair"]
    if len(pair) != 7 or pair[3] != "/":
        raise DataError(f"currency pair {pair!r} is not of the form AAA/BBB")
    return Product(
        product_id="SPOT_" + pair, pair=pair, name=p["productName"], tick=tick, decimals=decimals,
        unit=int(p["tradeUnit"]), max_lots=int(p["maxLots"]), price_limit=Decimal(p["priceLimit"]),
        tradable=str(p["tradable"]), start_bid=Decimal(p["bid"]),
        spread_ticks=int(p["spreadTicks"]),
        volatility_ticks=int(p["volatilityTicks"]), swap_buy=int(p["swapBuy"]),
        swap_sell=int(p["swapSell"]), commission=int(p.get("commission", 0)),
        bid_amount=p.get("bidAmount", "1000000.00"), ask_amount=p.get("askAmount", "1000000.00"),
        drop=bool(p.get("drop", False)), slippage_ticks=int(p.get("slippageTicks", 10)))


@dataclass
class MasterData:
    products: list  # [Product] in master order
    accounts: list  # [dict] as in accounts.json
    margin_groups: list
    margin_cut_bases: list
    alert_bases: list
    commission_groups: list
    holidays: set  # {"YYYYMMDD"}
    documents: list
    news: list
    notices: list
    errors: dict  # code -> text
    scenario: dict = field(default_factory=dict)

    def product(self, key):
        """The product of a product id ("SPOT_USD/JPY") or of a pair ("USD/JPY"), or None."""
        for p in self.products:
            if key in (p.product_id, p.pair):
                return p
        return None

    def margin_group(self, group_id):
        return next((g for g in self.margin_groups if g["marginGroupId"] == group_id), None)

    def cut_base(self, base_id):
        return next((b for b in self.margin_cut_bases if b["marginCutBaseId"] == base_id), None)


def _holidays(data_dir):
    out = set()
    with open(os.path.join(data_dir, "holidays.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                if len(line) != 8 or not line.isdigit():
                    raise DataError(f"holidays.txt: {line!r} is not a YYYYMMDD date")
                out.add(line)
    return out


def load(scenario=None, data_dir=DATA_DIR):
    """Reads the data files and merges the scenario (a dict) over them."""
    scenario = copy.deepcopy(scenario or {})
    base = _load("scenario.json", data_dir)
    base.pop("_comment", None)
    products = scenario.pop("products", None) or _load("products.json", data_dir)["products"]
    accounts = scenario.pop("accounts", None) or _load("accounts.json", data_dir)["accounts"]
    prices = scenario.pop("prices", {})
    base.update(scenario)
    margin = _load("margin.json", data_dir)
    documents = _load("documents.json", data_dir)
    data = MasterData(
        products=[_product(p) for p in products], accounts=copy.deepcopy(accounts),
        margin_groups=margin["marginGroups"], margin_cut_bases=margin["marginCutBases"],
        alert_bases=margin["alertBases"], commission_groups=margin["commissionGroups"],
        holidays=_holidays(data_dir), documents=documents["agreementDocuments"],
        news=documents["news"], notices=documents["notices"],
        errors=_load("errors.json", data_dir)["errors"], scenario=base)
    for key, bid in prices.items():
        product = data.product(key)
        if product is None:
            raise DataError(f"scenario price for unknown product {key}")
        product.start_bid = Decimal(str(bid))
    ids = [p.product_id for p in data.products]
    if len(set(ids)) != len(ids):
        raise DataError("products.json names a currency pair twice")
    return data
