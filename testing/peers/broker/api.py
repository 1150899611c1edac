"""The gateway's request paths on the simulated broker.

GatewayApi.answer takes one decoded request (message type, head and body as texts and lists of
row objects) and returns a reply entry in the scripted gateway's vocabulary ({"status", "body",
"errors"}, {"redirect"} or {"pdf"}), so that gateway_server.py renders simulated and scripted
replies alike. Every path except login needs an active session: the head's serial number and
login id name it. Refusals are replies with status "NG" and one error row of level "2".

The reply fields are those the client reads; lists are paged by "pageSize" and "pageNo" (from
0; a size of 0 or none means 1000) and carry "totalCount".
"""

import datetime
import secrets
from decimal import Decimal

from . import clock as clk
from .model import (ACTIVE_STATES, IFD_SECOND, IFDOCO_FIRST, IFDOCO_LIMIT, IFDOCO_STOP, LIMIT,
                    STOP, STOP_LIMIT)
from .pdf_document import document as pdf_document
from .state import BrokerError

# The test environment's maintenance page as the client knows it: plain http on the gateway's
# host and port (the demo configuration names that host as the test maintenance host).
MAINTENANCE_PAGE = "http://localhost:{port}/sorry/"
DEFAULT_PAGE_SIZE = 1000
# The order state of a list request that asks for orders of every state.
ALL_STATES = "99"
# The result status of a withdrawal over the withdrawal limit.
OVER_LIMIT = "1"
# The contract key of a settlement whose positions the broker chose itself (a FIFO account's
# order that closed positions): the order names no contract of its own.
AUTO_SETTLED_CONTRACT = "DUMMY-0"
# The product name of a day's total line in the daily prices.
TOTAL_LINE = "合計"


def paged(rows, body, name):
    """The page the request asks for, with the paging fields of the reply."""
    try:
        size = int(body.get("pageSize") or 0) or DEFAULT_PAGE_SIZE
        page = max(0, int(body.get("pageNo") or 0))
    except ValueError:
        raise BrokerError("OR-0001017", field="pageSize/pageNo",
                          value=f"{body.get('pageSize')}/{body.get('pageNo')}")
    return {"pageSize": str(size), "pageNo": str(page), "totalCount": str(len(rows)),
            name: rows[page * size:(page + 1) * size]}


def simple_list(value, column):
    """A request list as texts: simple lists arrive as texts, record lists as row objects."""
    out = []
    for v in value or []:
        out.append(v.get(column, "") if isinstance(v, dict) else v)
    return out


def _japanese_date(day):
    return f"{day.year}年{day.month}月{day.day}日"


def agreement_document(doc, now):
    """The PDF of an agreement document: its title, clauses, dates and id."""
    apply = clk.parse_ymd(doc["applyYmdDate"])
    return pdf_document(
        doc["agreementCategoryName"],
        [f"適用日　{_japanese_date(apply)}"] + list(doc.get("clauses", [])),
        f"交付日　{_japanese_date(now.date())}　　書面番号　{doc['agreementDocumentId']}")


def stamp(moment):
    return moment.strftime(clk.STAMP) if moment else ""


def in_range(day_text, from_text, to_text):
    return (not from_text or day_text >= from_text) and (not to_text or day_text <= to_text)


class GatewayApi:
    def __init__(self, broker):
        self.broker = broker
        self.routes = {
            "login/GetAgreementInfo": self.agreement_info,
            "login/SetAgreement": self.set_agreement,
            "login/GetAgreementDocumentList": self.agreement_documents,
            "login/SetAgreementDocumentIsAgree": self.agree_documents,
            "price/GetLatestPrice": self.latest_prices,
            "market/GetDailyBarDataList": self.daily_bars,
            "market/GetFxEMarginProductMasterList": self.margin_product_master,
            "market/GetProdOpeCalendarListWithSwapAmount": self.calendar,
            "util/GetCurrentFrontDate": self.current_front_date,
            "util/GetPreviousOrNextFrontDate": self.previous_or_next_front_date,
            "util/GetBeginningBusinessDateOfMonth": self.beginning_of_month,
            "util/GetAllProductList": self.all_products,
            "order/neworder/NewOrderSingle": self.new_single,
            "order/neworder/NewOrderStreaming": self.new_streaming,
            "order/neworder/NewOrderIfd": self.new_ifd,
            "order/neworder/NewOrderOco": self.new_oco,
            "order/neworder/NewOrderIfdOco": self.new_ifdoco,
            "order/neworder/GetRelayOrderList": self.relay_orders,
            "order/close/CloseOrderSingle": self.close_single,
            "order/close/CloseOrderStreaming": self.close_streaming,
            "order/close/CloseOrderOco": self.close_oco,
            "order/close/ContractNettingOrder": self.contract_netting,
            "SubmitRegisterPositionNettingRequest": self.position_netting,
            "order/DoAllSettlementOrder": self.settle_all,
            "order/change/ChangeOrder": self.change_order,
            "order/cancel/CancelOrder": self.cancel_order,
            "reference/GetOrderList": self.orders,
            "reference/GetOrderStateHistory": self.order_history,
            "reference/GetExecutionList": self.executions,
            "reference/GetOpenContractList": self.open_contracts,
            "reference/GetAccountMargin": self.account_margin,
            "reference/GetFxECommMasterInfo": self.commission_rank,
            "asset/GetWithdrawalLimit": self.withdrawal_limit,
            "asset/GetWithdrawalList": self.withdrawals,
            "asset/RequestFxEWithdrawal": self.request_withdrawal,
            "asset/CancelFxEWithdrawal": self.cancel_withdrawal,
            "asset/GetCashBalanceInfoList": self.cash_balance,
            "news/GetNx24NewsList": self.news_list,
            "news/GetNx24NewsByNewsId": self.news_item,
            "info/GetCustInformationForAccountId": self.notices,
            "info/GetComInfoMessage": self.notice_message,
            "account/GetAccountInfo": self.account_info,
            "account/UpdateAccount": self.update_account,
            "account/ChangePassword": self.change_password,
            "account/GetTriggerMailPriceInfoList": self.trigger_mail,
            "account/SaveOrUpdateTriggerMailPrice": self.save_trigger_mail,
            "account/SetTargetContract": self.set_target_contract,
            "account/GetLeverageCourseList": self.leverage_courses,
            "account/SetLeverageCourse": self.set_leverage_course,
            "account/GetLosscutAlertBaseList": self.losscut_alert_bases,
            "account/SetLosscutAlertBase": self.set_losscut_alert_base,
            "InquirePresetInfoRequest": self.presets,
            "SubmitRegisterPresetInfoRequest": self.register_preset,
            "SubmitRegisterSlippageInfoRequest": self.register_slippage,
        }

    # ---- entry --------------------------------------------------------------------------------

    def answer(self, type_id, head, body):
        b = self.broker
        if b.maintenance:
            return {"redirect": MAINTENANCE_PAGE}
        b.tick_request()
        try:
            if type_id == "login/Login":
                return self._ok(self.login(head, body))
            account = b.session(head.get("serialNo", ""), head.get("loginId", ""))
            if type_id == "login/GetAgreementDocumentPdf":
                return self.agreement_pdf(account, body)
            handler = self.routes.get(type_id)
            return self._ok(handler(account, body) if handler else {})
        except BrokerError as e:
            return self._ng(e)

    def _ok(self, body):
        return {"status": "OK", "body": body, "literal": True,
                "responseDateTime": self.broker.now().strftime(clk.STAMP) + "000"}

    def _ng(self, error):
        return {"status": "NG", "literal": True,
                "responseDateTime": self.broker.now().strftime(clk.STAMP) + "000",
                "errors": [{"errorLevelType": "2", "errorCode": error.code,
                            "errorMessage": self.broker.text(error.code, **error.facts)}]}

    # ---- login and agreement ------------------------------------------------------------------

    def login(self, head, body):
        serial = head.get("serialNo", "")
        addin = body.get("isReLoginFlg") == "1" or serial.startswith("rss")
        account = self.broker.login(serial, body.get("loginId", ""), body.get("password", ""),
                                    addin)
        return {"accountId": account.account_id, "loginId": account.login_id,
                "customerId": account.customer_id, "hasAgreed": account.has_agreed,
                "unreadDocumentList": self._unread(account)}

    def _unread(self, account):
        return [{"agreementDocumentId": d["agreementDocumentId"],
                 "agreementCategoryName": d["agreementCategoryName"],
                 "readingStartYmdDate": d["readingStartYmdDate"],
                 "applyYmdDate": d["applyYmdDate"]}
                for d in self.broker.data.documents if d["agreementDocumentId"] in account.unread]

    def agreement_info(self, account, body):
        return {"hasAgreed": account.has_agreed, "agreementDatetime": account.agreed_at}

    def set_agreement(self, account, body):
        with self.broker.lock:
            account.has_agreed = "1"
            account.agreed_at = stamp(self.broker.now())
        return {"hasAgreed": "1"}

    def agreement_documents(self, account, body):
        return {"unreadDocumentList": self._unread(account)}

    def agreement_pdf(self, account, body):
        doc_id = body.get("agreementDocumentId", "")
        doc = next((d for d in self.broker.data.documents if d["agreementDocumentId"] == doc_id),
                   None)
        if doc is None:
            raise BrokerError("GW-0009002", what="agreementDocumentId", id=doc_id or "-")
        return {"pdf": agreement_document(doc, self.broker.now())}

    def agree_documents(self, account, body):
        with self.broker.lock:
            for row in body.get("agreementDocumentList") or []:
                if row.get("hasAgreed") == "1" and row.get("agreementDocumentId") in account.unread:
                    account.unread.remove(row["agreementDocumentId"])
            if not account.unread:
                account.has_agreed = "1"
                account.agreed_at = stamp(self.broker.now())
            return {"hasAgreed": account.has_agreed}

    # ---- master data and prices ---------------------------------------------------------------

    def _products(self):
        return self.broker.data.products

    def latest_prices(self, account, body):
        wanted = simple_list(body.get("productIdList"), "productId")
        products = self._products() if not wanted or "SPOT_ALL" in wanted else \
            [p for p in (self.broker.data.product(w) for w in wanted) if p is not None]
        with self.broker.lock:
            return {"priceList": [self._price_row(p) for p in products]}

    def _price_row(self, p):
        q = self.broker.market.quote(p.product_id)
        return {"productId": p.product_id, "currencyPair": p.pair, "symbolCode": p.pair,
                "bidStreamingPrice": p.text(q.bid), "askStreamingPrice": p.text(q.ask),
                # The amounts quoted at the bid and ask, in whole currency units.
                "bidLimit": p.bid_amount.split(".")[0],
                "askLimit": p.ask_amount.split(".")[0],
                "tradePrice": p.text(q.last), "openingPrice": p.text(q.day_open),
                "tradingSessionHighPrice": p.text(q.high), "tradingSessionLowPrice": p.text(q.low),
                "settlementPrice": p.text(q.prev_close), "tradeVolum": str(q.volume),
                "netChangePreviousDay": p.text(q.last - q.prev_close)}

    def daily_bars(self, account, body):
        wanted = body.get("productId", "")
        frm, to = body.get("fromYmdDate", ""), body.get("toYmdDate", "")
        rows = []
        volumes = {}
        with self.broker.lock:
            for p in self._products():
                if wanted and wanted not in (p.product_id, p.pair):
                    continue
                for bar in self.broker.market.bars_with_today(p.product_id, self.broker.front):
                    if in_range(bar.date, frm, to):
                        volumes[bar.date] = volumes.get(bar.date, 0) + bar.volume
                        rows.append({"date": bar.date, "productId": p.product_id,
                                     "currencyPair": p.pair, "productName": p.name,
                                     "openingPrice": p.text(bar.open),
                                     "highPrice": p.text(bar.high),
                                     "lowPrice": p.text(bar.low),
                                     "latestTradePrice": p.text(bar.close),
                                     "settlementPrice": p.text(bar.close),
                                     "swapPoint": str(bar.swap), "tradeVolume": str(bar.volume)})
        if not wanted:
            # A list of every product ends each day with its total line.
            rows += [{"date": day, "productId": "", "currencyPair": "", "productName": TOTAL_LINE,
                      "openingPrice": "", "highPrice": "", "lowPrice": "",
                      "latestTradePrice": "", "settlementPrice": "", "swapPoint": "",
                      "tradeVolume": str(volume)} for day, volume in volumes.items()]
        # Newest day first; a sort that keeps each day's rows (and its total last) in order.
        rows.sort(key=lambda r: r["date"], reverse=True)
        return paged(rows, body, "dailyBarDataList")

    def margin_product_master(self, account, body):
        b = self.broker
        groups = b.data.margin_groups
        rows = []
        with b.lock:
            for p in self._products():
                row = {"productId": p.product_id, "currencyPair": p.pair, "productName": p.name}
                for g in groups:
                    row[f"requiredMarginAmount({g['marginGroupId']})"] = str(
                        b.required_per_lot(p, g["marginGroupId"]))
                row["exRequiredMarginAmount"] = str(b.base_required_per_lot(p))
                rows.append(row)
        return {"searchYmdDate": body.get("searchYmdDate", "") or clk.ymd(b.front),
                "marginGroupList": [{"marginGroupId": g["marginGroupId"],
                                     "marginGroupName": g["marginGroupName"]} for g in groups],
                "marginProductMasterList": rows}

    def calendar(self, account, body):
        b = self.broker
        product = b.data.product(body.get("productId", ""))
        if product is None:
            raise BrokerError("GW-0009002", what="productId", id=body.get("productId") or "-")
        try:
            year, month = int(body.get("targetYear", "")), int(body.get("targetMonth", ""))
            day = datetime.date(year, month, 1)
        except ValueError:
            raise BrokerError("OR-0001017", field="targetYear/targetMonth",
                              value=f"{body.get('targetYear')}/{body.get('targetMonth')}")
        rows = []
        while day.month == month:
            if b.calendar.is_business_day(day):
                days = b.calendar.swap_days(day)
                rows.append({"productId": product.product_id, "basisYmdDate": clk.ymd(day),
                             "spotYmdDate": clk.ymd(b.calendar.shift(day, 2)),
                             "swapDayCount": str(days),
                             "swapAmount": str(product.swap_buy * days),
                             "swapAmountSell": str(product.swap_sell * days)})
            day += datetime.timedelta(days=1)
        return {"prodOpeCalendarList": rows}

    def current_front_date(self, account, body):
        return {"currentFrontDate": clk.ymd(self.broker.front)}

    def previous_or_next_front_date(self, account, body):
        try:
            day = clk.parse_ymd(body.get("frontDate", ""))
            days = int(body.get("days", ""))
        except ValueError:
            raise BrokerError("OR-0001017", field="frontDate/days",
                              value=f"{body.get('frontDate')}/{body.get('days')}")
        return {"previousOrNextFrontDate": clk.ymd(self.broker.calendar.shift(day, days))}

    def beginning_of_month(self, account, body):
        front = self.broker.front
        return {"beginningBusinessDate":
                clk.ymd(self.broker.calendar.front_date(front.replace(day=1)))}

    def all_products(self, account, body):
        return {"allProductList": [{
            "productId": p.product_id, "currencyPair": p.pair, "productName": p.name,
            "tickPrice": p.text(p.tick), "tradeRuleTradeUnit": str(p.unit),
            "tradeRuleOrderMaxQuantity": str(p.max_lots * p.unit),
            "tradeRulePriceLimit": p.text(p.price_limit),
            "tradeRuleCanProductTradeType": p.tradable} for p in self._products()]}

    # ---- orders -------------------------------------------------------------------------------

    def _placed(self, orders):
        first = orders[0]
        return {"cOrderId": first.order_id, "orderId": first.order_id,
                "orderIdList": [{"orderId": o.order_id} for o in orders]}

    def new_single(self, account, body):
        return self._placed(self.broker.place_single(account, body))

    def new_streaming(self, account, body):
        return self._placed(self.broker.place_streaming(account, body))

    def new_ifd(self, account, body):
        return self._placed(self.broker.place_ifd(account, body))

    def new_oco(self, account, body):
        return self._placed(self.broker.place_oco(account, body))

    def new_ifdoco(self, account, body):
        return self._placed(self.broker.place_ifdoco(account, body))

    def close_single(self, account, body):
        return self._placed(self.broker.place_single(account, body, body.get("contractList") or []))

    def close_streaming(self, account, body):
        return self._placed(self.broker.place_streaming(account, body,
                                                        body.get("contractList") or []))

    def close_oco(self, account, body):
        return self._placed(self.broker.place_oco(account, body, body.get("contractList") or []))

    def settle_all(self, account, body):
        orders = self.broker.settle_all(account)
        return {"orderIdList": [{"orderId": o.order_id} for o in orders]}

    def contract_netting(self, account, body):
        b = self.broker
        with b.lock:
            first = account.contract(body.get("openContractId", ""),
                                     body.get("openContractSubNo", ""))
            pairs = []
            for row in body.get("contractNettingList") or []:
                other = account.contract(row.get("closeContractId", ""),
                                         row.get("closeContractSubNo", ""))
                try:
                    amount = int(Decimal(row.get("organizeAmount", "")))
                except Exception:
                    raise BrokerError("OR-0001017", field="organizeAmount",
                                      value=row.get("organizeAmount") or "-")
                pairs.append((first, other, amount))
            if not pairs:
                raise BrokerError("GW-0009001", field="contractNettingList")
            b.net(account, body.get("productId", ""), pairs)
        return {}

    def position_netting(self, account, body):
        b = self.broker
        with b.lock:
            buy = account.contract(body.get("KaiYakujoSeiritsuNO", ""),
                                   body.get("KaiYakujoSeiritsuNoSEQ", ""))
            sell = account.contract(body.get("UriYakujoSeiritsuNO", ""),
                                    body.get("UriYakujoSeiritsuNoSEQ", ""))
            if buy is None or sell is None:
                raise BrokerError("OR-0001018", reason="建玉が見つかりません")
            lots_text = body.get("ShinseiNUM", "")
            if lots_text:
                try:
                    amount = int(lots_text) * buy.product.unit
                except ValueError:
                    raise BrokerError("OR-0001017", field="ShinseiNUM", value=lots_text)
            else:
                amount = min(buy.possible, sell.possible)
            b.net(account, buy.product.product_id, [(buy, sell, amount)])
        return {}

    def change_order(self, account, body):
        order = self.broker.change(account, body)
        return {"cOrderId": order.order_id, "orderId": order.order_id,
                "version": str(order.version)}

    def cancel_order(self, account, body):
        orders = self.broker.cancel(account, body.get("orderList") or [])
        return {"orderIdList": [{"orderId": o.order_id} for o in orders]}

    # ---- order, execution and position lists ----------------------------------------------------

    def _order_row(self, o):
        p = o.product
        px = (lambda v: p.text(v) if v is not None else "0")
        trailing = o.trail_distance is not None
        return {
            "cOrderId": o.order_id, "version": str(o.version), "orderStatusType": o.status,
            "cancelReasonType": o.cancel_reason, "compositeType": o.composite,
            "productId": p.product_id, "currencyPair": p.pair, "productName": p.name,
            "buySellType": o.side, "isCloseOrder": "1" if o.is_close else "0",
            "isFifo": o.account.is_fifo, "orderType": o.order_type, "orderPrice": px(o.price),
            "orderAmount": str(o.amount),
            "trailStatusType": ("2" if trailing and o.active else "0"),
            "trailType": "1" if trailing else "",
            "trailStartPrice": px(o.trail_start), "trailDistance": px(o.trail_distance),
            "isTrailStarted": "1" if trailing else "0", "triggerPrice": px(o.trigger),
            "expirationDatetime": stamp(o.expiration), "expirationType": o.expiration_type,
            "executionAmount": str(o.executed),
            "executionPrice": px(o.execution_price),
            "orderDatetime": stamp(o.ordered_at), "parentOrderId": o.parent_id,
            "ocoOrderId": o.oco_id, "specialExecutionOrderType": o.special,
            "cRelayOrderId": o.relay_id,
            "isChangeable": "1" if o.active and o.order_type in (LIMIT, STOP, STOP_LIMIT) else "0",
            "isCancelable": "1" if o.active else "0"}

    def orders(self, account, body):
        states = simple_list(body.get("orderStatusTypeList"), "orderStatusType")
        if ALL_STATES in states:
            states = []
        trails = simple_list(body.get("trailStatusTypeList"), "trailStatusType")
        product = body.get("productId", "")
        side = body.get("buySellType", "")
        frm, to = body.get("fromOrderYmdDate", ""), body.get("toOrderYmdDate", "")
        with self.broker.lock:
            rows = []
            for o in account.orders:
                row = self._order_row(o)
                if states and o.status not in states:
                    continue
                if trails and row["trailStatusType"] not in trails:
                    continue
                if product and product not in (o.product.product_id, o.product.pair):
                    continue
                if side and o.side != side:
                    continue
                # Every list counts days as business days (an order placed at 03:00 belongs
                # to the day that began at the roll hour before), as the executions do.
                if not in_range(clk.ymd(self.broker.front_of(o.ordered_at)), frm, to):
                    continue
                rows.append(row)
            return paged(rows, body, "orderList")

    def relay_orders(self, account, body):
        """The legs of IFD and IFD-OCO orders: each row names its chain's first order."""
        with self.broker.lock:
            rows = []
            for o in account.orders:
                if o.composite not in ("1", IFD_SECOND, IFDOCO_FIRST, IFDOCO_LIMIT, IFDOCO_STOP):
                    continue
                if o.status not in ACTIVE_STATES:
                    continue
                children = [c.order_id for c in account.orders if c.parent_id == o.order_id]
                settles = o.reservation.closes[0][0] if (
                    o.reservation is not None and o.reservation.closes) else None
                rows.append({
                    "cOrderId": o.order_id, "relayFlg": "1" if o.parent_id else "0",
                    "searchRelayOrderId": o.relay_id,
                    "orderStatusType": o.status, "productName": o.product.name,
                    "currencyPair": o.product.pair, "buySellType": o.side,
                    "isCloseOrder": "1" if o.is_close else "0", "isFifo": account.is_fifo,
                    "compositeType": o.composite,
                    "trailType": "1" if o.trail_distance is not None else "",
                    "orderType": o.order_type,
                    "orderPrice": o.product.text(o.price if o.price is not None else
                                                 (o.trigger or 0)),
                    "orderAmount": str(o.amount), "executionAmount": str(o.executed),
                    "childOrderId": children[0] if children else "-",
                    "parentContractId": settles.contract_id if settles else "",
                    "parentContractIdSubNo": settles.sub_no if settles else "",
                    "parentOrderId": o.parent_id or "-"})
            return paged(rows, body, "orderList")

    def order_history(self, account, body):
        order_id = body.get("COrderId", "")
        with self.broker.lock:
            order = account.order(order_id)
            if order is None:
                raise BrokerError("OR-0001009", orderId=order_id or "-")
            p = order.product
            px = (lambda v: p.text(v) if v is not None else "0")
            family = [o for o in account.orders
                      if o is order or o.order_id in (order.parent_id, order.oco_id)
                      or o.parent_id == order.order_id]
            history = []
            for h in order.history:
                history.append({
                    "COrderId": order.order_id, "lastUpdateDatetime": stamp(h["at"]) + "000",
                    "event": h["event"], "orderStatusType": h["status"],
                    "price": px(order.price if order.price is not None else order.trigger),
                    "orderAmount": str(h["amount"]), "executionAmount": str(h["executed"]),
                    "executionPrice": px(h["price"]),
                    "canceledAmount": str(h["amount"] - h["executed"])
                    if h["status"] == "2" else "0",
                    "expirationType": order.expiration_type,
                    "expirationDatetime": stamp(order.expiration), "memo": ""})
            contracts = []
            if account.fifo and any(e.order_id == order.order_id and e.is_close
                                    for e in account.executions):
                contracts.append(self._auto_settled_row(order))
            # The positions a waiting close order holds count as its own.
            held = [c for c, _ in order.reservation.closes] if (
                order.reservation is not None and order.reservation.held) else []
            for c in account.contracts:
                touched = c.order_id == order.order_id or any(c is h for h in held) or (
                    not account.fifo and any(
                        e.contract_id == c.contract_id and e.order_id == order.order_id
                        for e in account.executions))
                if touched:
                    contracts.append({
                        "fxEContractPK": c.contract_id, "contractId": c.contract_id,
                        "contractIdSubNo": c.sub_no, "productName": p.name,
                        "executionDateTime": stamp(c.opened_at), "buySellType": c.side,
                        "executionPrice": p.text(c.price), "initialAmount": str(c.initial),
                        "settledAmount": str(c.initial - c.amount),
                        "possibleOrderAmount": str(c.possible)})
            parents = [self._order_row(o) for o in family if o.order_id == order.parent_id]
            children = [self._order_row(o) for o in family if o.parent_id == order.order_id]
            return {"orderHistoryInfoList": [self._order_row(o) for o in family],
                    "orderStatusHistList": history, "contractList": contracts,
                    "parentOrderList": parents,
                    "childrenOrderList": children}

    def _auto_settled_row(self, order):
        p = order.product
        return {"fxEContractPK": AUTO_SETTLED_CONTRACT, "contractId": AUTO_SETTLED_CONTRACT,
                "contractIdSubNo": "0", "productName": p.name,
                "executionDateTime": stamp(order.ordered_at), "buySellType": order.side,
                "executionPrice": p.text(order.execution_price or 0),
                "initialAmount": str(order.amount), "settledAmount": str(order.executed),
                "possibleOrderAmount": "0"}

    def _execution_row(self, e):
        p = e.product
        quote = p.quote if p.quote != "JPY" else ""
        return {
            "cExecutionId": e.execution_id, "cExecutionIdSubNo": e.sub_no,
            "executionDatetime": stamp(e.at), "productId": p.product_id, "currencyPair": p.pair,
            "productName": p.name, "buySellType": e.side,
            "isCloseOrder": "1" if e.is_close else "0",
            "executionAmount": str(e.amount), "orderType": e.order_type,
            "specialExecutionType": e.special, "executionPrice": p.text(e.price),
            "contractPrice": p.text(e.contract_price) if e.contract_price is not None else "0",
            "quoteCurrency": quote,
            "plConversionPrice": (f"{e.conversion:.4f}" if quote and e.conversion else "0"),
            "baseSettlePl": str(e.settle_pl), "baseSwapPl": str(e.swap_pl),
            "commissionAmount": str(e.commission), "cOrderId": e.order_id,
            "cContractId": e.contract_id}

    def executions(self, account, body):
        product = body.get("productId", "")
        close = body.get("isCloseOrder", "")
        side = body.get("buySellType", "")
        frm, to = body.get("fromExecutionYmdDate", ""), body.get("toExecutionYmdDate", "")
        b = self.broker
        with b.lock:
            rows = []
            for e in account.executions:
                if product and product not in (e.product.product_id, e.product.pair):
                    continue
                if close and ("1" if e.is_close else "0") != close:
                    continue
                if side and e.side != side:
                    continue
                day = clk.ymd(b._day_of(e.at))
                if not in_range(day, frm, to):
                    continue
                rows.append(self._execution_row(e))
            reply = paged(rows, body, "executionList")
            reply["settlePlSummary"] = str(sum(int(r["baseSettlePl"]) for r in rows))
            reply["swapPlSummary"] = str(sum(int(r["baseSwapPl"]) for r in rows))
            reply["commissionAmountSummary"] = str(sum(int(r["commissionAmount"]) for r in rows))
            return reply

    def _contract_row(self, c):
        b = self.broker
        p = c.product
        if p.quote == "JPY":
            conversion, decimals = "1", "0"
        else:
            conv = b.data.product(p.quote + "/JPY")
            digits = (conv.decimals if conv else 3) + 1
            conversion = f"{b.market.yen_rate(p.quote):.{digits}f}"
            decimals = str(digits)
        return {
            "cContractId": c.contract_id, "cSubNo": c.sub_no, "version": str(c.version),
            "productId": p.product_id, "currencyPair": p.pair, "productName": p.name,
            "buySellType": c.side, "executionDateTime": stamp(c.opened_at),
            "noSettledAmount": str(c.amount), "possibleOrderAmount": str(c.possible),
            "executionPrice": p.text(c.price),
            "conversionPriceToBaseCurrency": conversion,
            "conversionPriceDecimalToBaseCurrency": decimals,
            "baseSpotPl": str(b.position_pl_yen(c, conversion)),
            "baseSwapInterest": str(c.swap), "cOrderId": c.order_id}

    def open_contracts(self, account, body):
        product = body.get("productId", "")
        side = body.get("buySellType", "")
        key = body.get("sortItemSortKey", "") or "executionDateTime"
        ascending = body.get("sortItemAsk", "1") != "0"
        with self.broker.lock:
            rows = [self._contract_row(c) for c in account.open_contracts()
                    if (not product or product in (c.product.product_id, c.product.pair))
                    and (not side or c.side == side)]
        rows.sort(key=lambda r: r["executionDateTime"] + r["cContractId"])
        rows.sort(key=lambda r: r.get(key, ""), reverse=not ascending)
        return paged(rows, body, "openContractList")

    def account_margin(self, account, body):
        b = self.broker
        with b.lock:
            m = b.margin(account)
            products = []
            for row in m["products"]:
                p = row["product"]
                q = b.market.quote(p.product_id)
                products.append({
                    "currencyPair": p.pair, "productName": p.name,
                    "positionRequriedMargin": str(row["required"]),
                    "constraintOrderingRequriedMargin": str(row["ordering"]),
                    "unsettledPL": str(row["pl"]), "unsettledSwap": str(row["swap"]),
                    "unrealizedSettledPL": str(row["pl"] + row["swap"]),
                    "evalMidPrice": f"{q.mid:.{p.decimals + 1}f}",
                    "eodClosePrice": p.text(q.prev_close)})
            ratio = m["ratio"]
            return {
                "netAssetRatio": f"{ratio:.4f}" if ratio is not None else "-",
                "effectiveMargin": str(m["effective"]), "receivedMargin": str(m["received"]),
                "marginBuyingPower": str(m["buying_power"]),
                "reservedDeposit": "0", "withdrawalLimit": str(m["withdrawal_limit"]),
                "registeredCashOut": str(-m["registered"]) if m["registered"] else "0",
                "previousAddtionalMargin": "0",
                "positionRequiredMargin": str(m["position_required"]),
                "orderingRequiredMargin": str(m["ordering_required"]),
                "unsettledPL": str(m["unsettled_pl"]), "unsettledSwap": str(m["unsettled_swap"]),
                # Unrealized cash flows beyond the positions' P/L and swap (none here): the
                # client adds this to unsettledPL and unsettledSwap for its total.
                "plUnrealizedCashflowValue": "0",
                "unrealizedCommission": "0", "receivableCommission": "0",
                "fxEAccountMarginProductList": products}

    def commission_rank(self, account, body):
        b = self.broker
        groups = b.data.commission_groups
        with b.lock:
            lots = sum(e.amount // e.product.unit for e in account.executions)
            front = b.front
        start = front.replace(day=1)
        next_reset = (start + datetime.timedelta(days=32)).replace(day=1)
        return {"totalStartDate": clk.ymd(start), "applyToDate": clk.ymd(front),
                "accumulateTradeAmount": str(lots), "nextResetDate": clk.ymd(next_reset),
                "commissionGroupId": account.commission_group,
                "commRankMasterInfoList": [dict((k, g[k]) for k in (
                    "commSystemSubNo", "commissionGroupId", "execSumMinAmount",
                    "commissionGroupName")) for g in groups]}

    # ---- funds --------------------------------------------------------------------------------

    def withdrawal_limit(self, account, body):
        b = self.broker
        with b.lock:
            return {"withdrawableLimit": str(b.margin(account)["withdrawal_limit"]),
                    "withdrawalExpectYmdDate": clk.ymd(b.withdrawal_date())}

    def _withdrawal_row(self, w):
        return {"withdrawalId": w.withdrawal_id, "withdrawalStatusType": w.status,
                "withdrawalAmount": str(-w.amount), "currency": "JPY",
                "withdrawalAcceptDatetime": stamp(w.accepted_at),
                "withdrawalExpectYmdDate": w.expect_date, "withdrawDuePlus1Date": w.due_plus1,
                "withdrawalType": w.withdrawal_type}

    def withdrawals(self, account, body):
        states = simple_list(body.get("withdrawalStatusTypeList"), "withdrawalStatusType")
        expect = body.get("withdrawalExpectYmdDate", "")
        with self.broker.lock:
            return {"withdrawalList": [
                self._withdrawal_row(w) for w in account.withdrawals
                if (not states or w.status in states)
                and (not expect or w.expect_date == expect)]}

    def request_withdrawal(self, account, body):
        w = self.broker.request_withdrawal(account, body.get("withdrawalAmount", ""),
                                           body.get("withdrawalExpectYmdDate", ""),
                                           body.get("withdrawalType", ""))
        if w is None:
            # Over the limit: the request is answered, but nothing is registered.
            return {"withdrawalAmountResultStatus": OVER_LIMIT, "withdrawalId": ""}
        return {"withdrawalAmountResultStatus": "0", "withdrawalId": w.withdrawal_id}

    def cancel_withdrawal(self, account, body):
        w = self.broker.cancel_withdrawal(account, body.get("withdrawalId", ""))
        return {"withdrawalId": w.withdrawal_id}

    def cash_balance(self, account, body):
        types = simple_list(body.get("cashflowTypeList"), "cashflowType")
        frm, to = body.get("fromEventYmdDate", ""), body.get("toEventYmdDate", "")
        with self.broker.lock:
            rows = [{"cashflowId": e.event_id, "eventDatetime": stamp(e.at),
                     "valueYmdDate": e.value_date, "cashflowType": e.flow_type,
                     "isPaymentSide": "1" if e.amount < 0 else "0",
                     "cashflowAmount": str(e.amount), "currency": "JPY"}
                    for e in reversed(account.cash_events)
                    if (not types or e.flow_type in types)
                    and in_range(clk.ymd(self.broker.front_of(e.at)), frm, to)]
        return paged(rows, body, "cashBalanceInfoList")

    # ---- news and notices ---------------------------------------------------------------------

    def news_list(self, account, body):
        frm = body.get("fromDate", "")
        rows = [{"newsId": n["newsId"], "newsTimestamp": n["newsTimestamp"],
                 "newsTitle": n["newsTitle"]}
                for n in self.broker.data.news if not frm or n["newsTimestamp"][:8] >= frm]
        return paged(rows, body, "nx24NewsList")

    def news_item(self, account, body):
        news_id = body.get("newsId", "")
        n = next((n for n in self.broker.data.news if n["newsId"] == news_id), None)
        if n is None:
            raise BrokerError("GW-0009002", what="newsId", id=news_id or "-")
        return dict(n)

    def notices(self, account, body):
        return {"custInformationList": [{k: v for k, v in n.items() if k != "messageBody"}
                                        for n in self.broker.data.notices]}

    def notice_message(self, account, body):
        message_id = body.get("messageId", "")
        n = next((n for n in self.broker.data.notices if n["messageId"] == message_id), None)
        if n is None:
            raise BrokerError("GW-0009002", what="messageId", id=message_id or "-")
        return dict(n)

    # ---- account settings ---------------------------------------------------------------------

    def account_info(self, account, body):
        return {"customerId": account.customer_id, "comCustNameKanji": account.name,
                "genderType": account.gender, "accountOpenYmdhmDateTime": account.opened,
                "isFifo": account.is_fifo, "marginGroupId": account.margin_group,
                "marginCutBaseId": account.cut_base, "marginCallBaseId": account.alert_base,
                "version": str(account.version),
                "mailAddressList": [dict(m) for m in account.mail]}

    def _check_version(self, given, current):
        if given != str(current):
            raise BrokerError("AC-0003003", given=given or "-", current=current)

    # A mail address change is confirmed by a code the broker mails to the new address: the
    # first request (without "authcode") issues one code for exactly those addresses and that
    # version, which replaces any earlier pending change; the second request must name the same
    # addresses, the same version and that code within 30 broker minutes.
    CODE_LIFETIME = datetime.timedelta(minutes=30)

    def update_account(self, account, body):
        with self.broker.lock:
            self._check_version(body.get("version", ""), account.version)
            addresses = {}
            for kind, key in (("0", "primary"), ("1", "secondary")):
                new = body.get(key + "MailAddress", "")
                if new != body.get("confirm" + key[0].upper() + key[1:] + "MailAddress", ""):
                    raise BrokerError("AC-0003005", field=key + "MailAddress")
                addresses[kind] = new
            code = body.get("authcode", "")
            now = self.broker.now()
            if not code:
                account.mail_code = {"code": f"{secrets.randbelow(1000000):06d}",
                                     "addresses": addresses, "version": str(account.version),
                                     "issued": now}
                return {"version": str(account.version)}
            pending = account.mail_code
            if pending is None:
                raise BrokerError("AC-0003015")
            if pending["addresses"] != addresses or pending["version"] != str(account.version) \
                    or code != pending["code"]:
                raise BrokerError("AC-0003006")
            if now - pending["issued"] > self.CODE_LIFETIME:
                account.mail_code = None
                raise BrokerError("AC-0003014")
            account.mail_code = None
            for kind, new in addresses.items():
                if not new:
                    continue
                row = next((m for m in account.mail if m["mailAddressId"] == kind), None)
                if row is None:
                    account.mail.append({"mailAddressId": kind, "mailAddress": new,
                                         "mailAddressType": str(int(kind) + 1)})
                else:
                    row["mailAddress"] = new
            account.version += 1
            return {"version": str(account.version)}

    PASSWORD_SYMBOLS = "#+-./:_"

    @classmethod
    def _password_refusal(cls, password):
        """The refusal of a new password that breaks the published rules, or None."""
        if not 6 <= len(password) <= 47:
            return BrokerError("AC-0003010")
        for ch in password:
            if not (ch.isascii() and (ch.isalnum() or ch in cls.PASSWORD_SYMBOLS)):
                return BrokerError("AC-0003012", char=ch)
        kinds = sum(1 for test in (str.isupper, str.islower, str.isdigit,
                                   lambda c: c in cls.PASSWORD_SYMBOLS)
                    if any(test(c) for c in password))
        if kinds < 2:
            return BrokerError("AC-0003011")
        # Four equal characters ("aaaa", "1111") or four in a row up or down ("1234", "dcba").
        for i in range(len(password) - 3):
            run = password[i:i + 4]
            steps = {ord(run[j + 1]) - ord(run[j]) for j in range(3)}
            same_kind = all(c.isdigit() for c in run) or all(c.isalpha() for c in run)
            if len(steps) == 1 and same_kind and steps.pop() in (-1, 0, 1):
                return BrokerError("AC-0003013", run=run)
        return None

    def change_password(self, account, body):
        with self.broker.lock:
            if body.get("password", "") != account.password:
                raise BrokerError("AC-0003001")
            if body.get("newPassword1", "") != body.get("newPassword2", "") \
                    or not body.get("newPassword1"):
                raise BrokerError("AC-0003002")
            refusal = self._password_refusal(body["newPassword1"])
            if refusal is not None:
                raise refusal
            account.password = body["newPassword1"]
            return {}

    def trigger_mail(self, account, body):
        t = account.trigger_mail
        primary = next((m["mailAddress"] for m in account.mail if m["mailAddressId"] == "0"), "")
        secondary = next((m["mailAddress"] for m in account.mail if m["mailAddressId"] == "1"), "")
        return {"primaryMailAddress": primary, "primaryIsActive": t["primaryIsActive"],
                "primaryVersion": t["primaryVersion"], "secondaryMailAddress": secondary,
                "secondaryIsActive": t["secondaryIsActive"],
                "secondaryVersion": t["secondaryVersion"],
                "triggerMailPriceInfoList": [dict(r) for r in t["rows"]]}

    def save_trigger_mail(self, account, body):
        with self.broker.lock:
            t = account.trigger_mail
            self._check_version(body.get("primaryVersion", ""), t["primaryVersion"])
            t["primaryIsActive"] = body.get("primaryIsActive", "0") or "0"
            t["secondaryIsActive"] = body.get("secondaryIsActive", "0") or "0"
            t["primaryVersion"] = str(int(t["primaryVersion"]) + 1)
            t["secondaryVersion"] = str(int(t["secondaryVersion"]) + 1)
            rows = []
            for r in body.get("triggerMailPriceInfoList") or []:
                product = self.broker.data.product(r.get("productId", ""))
                if product is None or not any(r.get(k) for k in (
                        "sellPrice1", "sellPrice2", "buyPrice1", "buyPrice2")):
                    continue
                rows.append({"productId": product.product_id, "currencyPair": product.pair,
                             "productName": product.name,
                             **{k: r.get(k, "") for k in ("sellPrice1", "sellPrice2",
                                                          "buyPrice1", "buyPrice2")}})
            t["rows"] = rows
            return {}

    def set_target_contract(self, account, body):
        value = body.get("isFifo", "")
        with self.broker.lock:
            self._check_version(body.get("version", ""), account.version)
            if value not in ("0", "1"):
                raise BrokerError("AC-0003004", field="isFifo", value=value or "-")
            if value != account.is_fifo:
                # The settlement designation may change only without working orders and
                # without executions of the current business day.
                working = sum(1 for o in account.orders if o.active)
                if working:
                    raise BrokerError("AC-0003007", count=working)
                today = sum(1 for e in account.executions if self.broker._day_of(e.at) ==
                            self.broker.front)
                if today:
                    raise BrokerError("AC-0003008", count=today)
            account.is_fifo = value
            account.version += 1
            return {"version": str(account.version)}

    def leverage_courses(self, account, body):
        b = self.broker
        with b.lock:
            m = b.margin(account)
            rows = []
            for g in b.data.margin_groups:
                required = sum(b.required_per_lot(c.product, g["marginGroupId"]) * c.amount
                               // c.product.unit for c in account.open_contracts())
                ratio = f"{Decimal(m['effective']) / required * 100:.2f}" if required else "-"
                rows.append({"marginGroupId": g["marginGroupId"],
                             "marginGroupName": g["marginGroupName"],
                             "isSelected": "1" if g["marginGroupId"] == account.margin_group
                             else "0", "netAssetRatio": ratio})
            return {"version": str(account.version), "marginGroupList": rows}

    def set_leverage_course(self, account, body):
        b = self.broker
        group_id = body.get("marginGroupId", "")
        with b.lock:
            self._check_version(body.get("version", ""), account.version)
            group = b.data.margin_group(group_id)
            current = b.data.margin_group(account.margin_group) or {}
            if group is None or group.get("corporate") != current.get("corporate") \
                    or group.get("closed") or current.get("closed"):
                raise BrokerError("AC-0003004", field="marginGroupId", value=group_id or "-")
            # The course may change only without working orders (the page's note says so).
            working = sum(1 for o in account.orders if o.active)
            if working:
                raise BrokerError("AC-0003009", count=working)
            account.margin_group = group_id
            account.cut_base = b.data.margin_cut_bases[0]["marginCutBaseId"]
            account.alert_base = b.data.alert_bases[0]["marginCallBaseId"]
            account.version += 1
            return {"version": str(account.version)}

    def losscut_alert_bases(self, account, body):
        b = self.broker
        with b.lock:
            required = b.margin(account)["position_required"]
            cut = [{"marginCutBaseId": c["marginCutBaseId"],
                    "marginCutBaseName": c["marginCutBaseName"],
                    "marginCutSelected": "1" if c["marginCutBaseId"] == account.cut_base else "0",
                    "marginCutRate": c["marginCutRate"],
                    "marginCutLine": str(int(required * Decimal(c["marginCutRate"])))}
                   for c in b.data.margin_cut_bases]
            call = [{"marginCallBaseId": c["marginCallBaseId"],
                     "marginCallBaseName": c["marginCallBaseName"],
                     "marginCallSelected": "1" if c["marginCallBaseId"] == account.alert_base
                     else "0",
                     "marginCallRate": c["marginCallRate"],
                     "marginCallLine": str(int(required * Decimal(c["marginCallRate"])))}
                    for c in b.data.alert_bases]
            return {"version": str(account.version), "marginCutBaseList": cut,
                    "marginCallBaseList": call}

    def set_losscut_alert_base(self, account, body):
        b = self.broker
        cut_id, alert_id = body.get("marginCutBaseId", ""), body.get("alertBaseId", "")
        with b.lock:
            self._check_version(body.get("version", ""), account.version)
            if b.data.cut_base(cut_id) is None:
                raise BrokerError("AC-0003004", field="marginCutBaseId", value=cut_id or "-")
            if not any(a["marginCallBaseId"] == alert_id for a in b.data.alert_bases):
                raise BrokerError("AC-0003004", field="alertBaseId", value=alert_id or "-")
            account.cut_base, account.alert_base = cut_id, alert_id
            account.version += 1
            return {"version": str(account.version)}

    def presets(self, account, body):
        """The order preset, the slippage switch and every product's slippage allowance (the
        registered one, else the product's default)."""
        b = self.broker
        with b.lock:
            preset = next(iter(account.presets.values()), None)
            reply = dict(preset) if preset else {}
            reply["SlippageSetteiKBN"] = account.slippage_mode
            reply["slippageInfoList"] = [
                {"ShohinCD": p.pair, "KyoyochiKIN": str(account.slippage.get(
                    p.product_id, p.tick * p.slippage_ticks))} for p in b.data.products]
            return reply

    def register_preset(self, account, body):
        with self.broker.lock:
            key = body.get("ShohinCD", "")
            account.presets[key] = {k: body.get(k, "") for k in (
                "ShohinCD", "PresetKakakuKIN", "PresetNUM", "PresetYukoKigenKBN")}
            return {}

    def register_slippage(self, account, body):
        # Every row is checked before anything is stored: a refused save changes nothing.
        with self.broker.lock:
            allowances = {}
            for row in body.get("slippageInfo") or []:
                product = self.broker.data.product(row.get("ShohinCD", ""))
                if product is None:
                    raise BrokerError("GW-0009002", what="ShohinCD", id=row.get("ShohinCD") or "-")
                try:
                    allowance = Decimal(row.get("KyoyochiKIN") or "0")
                except Exception:
                    allowance = None
                if allowance is None or not allowance.is_finite() or allowance < 0:
                    raise BrokerError("OR-0001017", field="KyoyochiKIN",
                                      value=row.get("KyoyochiKIN") or "-")
                allowances[product.product_id] = allowance
            account.slippage_mode = body.get("SlippageSetteiKBN", "0")
            account.slippage.update(allowances)
            return {}

