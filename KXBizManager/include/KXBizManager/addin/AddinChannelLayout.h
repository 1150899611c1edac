/*
 * The byte layouts of the spreadsheet add-in channel, shared by the trading program's request
 * broker and the add-in. Plain C: both sides include this header, and every offset and size is
 * checked at compile time.
 *
 * Conventions
 * - Integers are little-endian; texts are CP932, NUL-padded.
 * - Areas: four named shared-memory areas of KX_RSS_AREA_SIZE bytes each. The broker creates
 *   them; the add-in opens them.
 * - Request area: the channel header at 0, the request record at KX_RSS_RECORD_OFFSET, the
 *   payload at KX_RSS_PAYLOAD_OFFSET (part 2, where a kind has one, directly behind part 1).
 *   Payload texts are written by the add-in and need not be terminated within their field:
 *   read them bounded by the field's size.
 * - Reply area: the reply head at 0 for asynchronous replies and kind 0; what follows starts at
 *   KX_RSS_REPLY_DATA_OFFSET. A list is a count of exactly four decimal digits ("%04d", no
 *   terminator, at most KX_RSS_MAX_ROWS) followed by packed rows. Synchronous lists and kind 21
 *   have no head: count at 0, rows at 4.
 * - Reply rows: every text field is terminated within its field, so a field of N bytes holds
 *   at most N - 1 text bytes, cut on a CP932 character boundary. The exceptions are named where
 *   they occur (the per-product lists behind the margin record).
 *
 * Layer: header only and Qt-free; the model and the Qt layer both include it.
 */
#ifndef KXBIZMANAGER_ADDINCHANNELLAYOUT_H
#define KXBIZMANAGER_ADDINCHANNELLAYOUT_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define KX_RSS_ASSERT(condition, what) static_assert(condition, what)
#else
#define KX_RSS_ASSERT(condition, what) _Static_assert(condition, what)
#endif
#define KX_RSS_AT(type, field, offset) \
    KX_RSS_ASSERT(offsetof(type, field) == (offset), #type "." #field " at " #offset)
#define KX_RSS_SIZE(type, size) KX_RSS_ASSERT(sizeof(type) == (size), #type " of " #size " bytes")

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the add-in channel's integers are little-endian"
#endif

/* Names of the shared areas and of the add-in's mutex. */
#define KX_RSS_AREA_REQUEST "KX Shared Memory Rq"
#define KX_RSS_AREA_REPLY "KX Shared Memory Rp"
#define KX_RSS_AREA_REAL "KX Shared Memory Real"
#define KX_RSS_AREA_REPLY2 "KX Shared Memory Rp2"
#define KX_RSS_MUTEX "KX_RSS_FX_Mutex"
#define KX_RSS_AREA_SIZE 0x200000u

/* Window messages. */
enum {
    WM_RSS_REPLY = 1725,       /* broker to requester, sent; wParam the sequence number */
    WM_RSS_ORDER_REPLY = 1726, /* used inside the add-in only */
    WM_RSS_NOTICE = 1727,      /* broker to every registered window */
    WM_RSS_REQUEST = 1729      /* add-in to broker, sent or posted */
};

/* Request kinds (_tag_Shared_Data_Info.kind). */
typedef enum RssRequestKind {
    RSS_REQ_REGISTER = 0,           /* wParam 1 register, other unregister the window in lParam */
    RSS_REQ_REALTIME = 1,           /* wParam 1 start, 2 stop; payload RssPairCodeRequest */
    RSS_REQ_NEW_ORDER = 2,          /* tagRSS_ORDER_REQUEST + n RssCloseConditionRow */
    RSS_REQ_QUICK_ORDER = 3,        /* as 2 */
    RSS_REQ_CHANGE_ORDER = 4,       /* tagRSS_MODIFY_REQUEST */
    RSS_REQ_CANCEL_ORDER = 5,       /* RssCancelListHead + n _tag_CancelOrderRequestUnit */
    RSS_REQ_SETTLE_ALL = 6,         /* no payload */
    RSS_REQ_SETTLE_CANCEL = 7,      /* as 5 */
    RSS_REQ_ACCOUNT = 20,           /* sync: RssAccountRecord */
    RSS_REQ_MARGIN_MASTER = 21,     /* count + tagRSS_MASTER_INFO rows, no head */
    RSS_REQ_WORKING_ORDERS = 22,    /* sync: count + _tag_OrderInfo rows */
    RSS_REQ_POSITIONS = 23,         /* sync: count + _tag_PositionInfo rows */
    RSS_REQ_ORDER_HISTORY = 24,     /* RssOrderHistoryRequest; list of RssOrderHistoryRow */
    RSS_REQ_EXECUTIONS = 25,        /* RssExecutionHistoryRequest; list of RssExecutionRow */
    RSS_REQ_MARGIN_STATUS = 26,     /* RssMarginRecord and the per-product lists */
    RSS_REQ_LATEST_PRICE = 27,      /* RssPairCodeRequest; one RssRealPriceRecord */
    RSS_REQ_DAILY_BARS = 28,        /* RssDailyBarRequest; list of RssDailyBarRow */
    RSS_REQ_CHART_BARS = 29,        /* RssChartRequest; list of _tag_HistoricalRateData */
    RSS_REQ_RELAY_ORDERS = 30,      /* sync: count + _tag_RelayOrderInfo rows */
    RSS_REQ_ORDER_DETAIL = 31,      /* RssOrderDetailRequest; list of detail rows by type */
    RSS_REQ_CLOSE_DESIGNATION = 33, /* RssCloseDesignationRequest; head + 1 byte */
    RSS_REQ_PRODUCT_MASTER = 98,    /* sync: count + tagRSS_MASTER_INFO rows */
    RSS_REQ_ALL_LATEST_PRICES = 99  /* list of RssRealPriceRecord */
} RssRequestKind;

/* Notices: WM_RSS_NOTICE wParam, and the lParam that goes with it. */
enum {
    RSS_NOTICE_DATA_CHANGED = 0, /* lParam: 0 orders, 1 positions, 2 margin, 3 relay orders */
    RSS_NOTICE_PRICE = 1,        /* lParam: 1 price record, 0 trade-price record in Real */
    RSS_NOTICE_CLOSING = 2,      /* lParam 0 */
    RSS_NOTICE_SESSION = 3       /* lParam 27: ask the latest prices again */
};

/* Positions in the areas. */
#define KX_RSS_RECORD_OFFSET 268u
#define KX_RSS_PAYLOAD_OFFSET 4420u
#define KX_RSS_REPLY_DATA_OFFSET 4122u
#define KX_RSS_REPLY_ROWS_OFFSET 4126u
#define KX_RSS_SYNC_ROWS_OFFSET 4u
#define KX_RSS_COUNT_DIGITS 4u
#define KX_RSS_MAX_ROWS 9999u
#define KX_RSS_MARGIN_LISTS_OFFSET 4485u
/* Behind the margin record: per-product pair codes of 7 bytes (no terminator), then
   per-product profit texts of 21 bytes (no terminator when they fill it). */
#define KX_RSS_MARGIN_PAIR_WIDTH 7u
#define KX_RSS_MARGIN_PL_WIDTH 21u
/* Order replies: the order number at KX_RSS_REPLY_DATA_OFFSET. */
#define KX_RSS_ORDER_NUMBER_WIDTH 21u
#define KX_RSS_PAYLOAD_ROOM (KX_RSS_AREA_SIZE - KX_RSS_PAYLOAD_OFFSET)

#pragma pack(push, 1)

/* Start of the request area, written once by the broker. */
typedef struct RssChannelHeader {
    int64_t brokerWindow; /* the broker window's cross-process handle */
    char appPath[260];    /* the trading program's folder */
} RssChannelHeader;
KX_RSS_SIZE(RssChannelHeader, 268);
KX_RSS_AT(RssChannelHeader, appPath, 8);

/* The request record at KX_RSS_RECORD_OFFSET. */
typedef struct _tag_Shared_Data_Info {
    uint32_t takeState;    /* who has the record: RssTakeState, 0 from a writer without it */
    uint32_t kind;         /* RssRequestKind */
    uint32_t dataLength;   /* payload length, part 1 plus part 2 */
    int64_t hWnd;          /* the requesting window; replies go there */
    uint32_t seqNo;        /* 0-9999, echoed as wParam of WM_RSS_REPLY */
    uint8_t confirmFlag;   /* the requester's own */
    uint8_t receiptFlag;   /* the requester's own */
    char replyCopy[4122];  /* the requester's own, zero in a request */
    uint32_t followUpFlag; /* the requester's own */
} _tag_Shared_Data_Info;
KX_RSS_SIZE(_tag_Shared_Data_Info, 4152);
KX_RSS_AT(_tag_Shared_Data_Info, kind, 4);
KX_RSS_AT(_tag_Shared_Data_Info, dataLength, 8);
KX_RSS_AT(_tag_Shared_Data_Info, hWnd, 12);
KX_RSS_AT(_tag_Shared_Data_Info, seqNo, 20);
KX_RSS_AT(_tag_Shared_Data_Info, confirmFlag, 24);
KX_RSS_AT(_tag_Shared_Data_Info, receiptFlag, 25);
KX_RSS_AT(_tag_Shared_Data_Info, replyCopy, 26);
KX_RSS_AT(_tag_Shared_Data_Info, followUpFlag, 4148);
KX_RSS_ASSERT(KX_RSS_RECORD_OFFSET + sizeof(_tag_Shared_Data_Info) == KX_RSS_PAYLOAD_OFFSET,
              "the payload follows the request record");

/* The reply head at 0 of the reply area. */
typedef struct _tag_Response_Data_Info {
    char status[12];         /* "OK", "NG" */
    char errorCode[13];      /* for instance "CG-02001" */
    char errorMessage[4097]; /* "<br>" forms turned into CR LF */
} _tag_Response_Data_Info;
KX_RSS_SIZE(_tag_Response_Data_Info, 4122);
KX_RSS_AT(_tag_Response_Data_Info, errorCode, 12);
KX_RSS_AT(_tag_Response_Data_Info, errorMessage, 25);
KX_RSS_ASSERT(sizeof(_tag_Response_Data_Info) == KX_RSS_REPLY_DATA_OFFSET,
              "reply data follows the head");

/* ---- Payloads (request area, KX_RSS_PAYLOAD_OFFSET) ---- */

/* Kinds 1 and 27. */
typedef struct RssPairCodeRequest {
    char currencyPair[8];
} RssPairCodeRequest;
KX_RSS_SIZE(RssPairCodeRequest, 8);

/* Kind 24. */
typedef struct RssOrderHistoryRequest {
    char currencyPair[8];
    char orderStatusType[3]; /* empty: all ("99") */
    char buySellType[2];
    char fromDate[11];
    char toDate[11];
} RssOrderHistoryRequest;
KX_RSS_SIZE(RssOrderHistoryRequest, 35);
KX_RSS_AT(RssOrderHistoryRequest, orderStatusType, 8);
KX_RSS_AT(RssOrderHistoryRequest, buySellType, 11);
KX_RSS_AT(RssOrderHistoryRequest, fromDate, 13);
KX_RSS_AT(RssOrderHistoryRequest, toDate, 24);

/* Kind 25. */
typedef struct RssExecutionHistoryRequest {
    char currencyPair[8];
    char isCloseOrder[2];
    char buySellType[2];
    char fromDate[9];
    char toDate[9];
} RssExecutionHistoryRequest;
KX_RSS_SIZE(RssExecutionHistoryRequest, 30);
KX_RSS_AT(RssExecutionHistoryRequest, isCloseOrder, 8);
KX_RSS_AT(RssExecutionHistoryRequest, buySellType, 10);
KX_RSS_AT(RssExecutionHistoryRequest, fromDate, 12);
KX_RSS_AT(RssExecutionHistoryRequest, toDate, 21);

/* Kind 28. */
typedef struct RssDailyBarRequest {
    char currencyPair[8];
    char fromDate[11];
    char toDate[11];
} RssDailyBarRequest;
KX_RSS_SIZE(RssDailyBarRequest, 30);
KX_RSS_AT(RssDailyBarRequest, fromDate, 8);
KX_RSS_AT(RssDailyBarRequest, toDate, 19);

/* Kind 29. */
typedef struct RssChartRequest {
    char currencyPair[8];
    char rateKind[2]; /* "0" quote prices, other trade prices */
    char period[3];   /* "TK", "01", "05", "15", "30", "60", "2H", "4H", "DY", "WK", "MN" */
    char reserved[30];
} RssChartRequest;
KX_RSS_SIZE(RssChartRequest, 43);
KX_RSS_AT(RssChartRequest, rateKind, 8);
KX_RSS_AT(RssChartRequest, period, 10);
KX_RSS_AT(RssChartRequest, reserved, 13);

/* Kind 31. */
typedef struct RssOrderDetailRequest {
    char orderId[21];
    char dispType[2]; /* decimal text: 0 contracts, 1 parents, 2 children, 3 status history */
} RssOrderDetailRequest;
KX_RSS_SIZE(RssOrderDetailRequest, 23);
KX_RSS_AT(RssOrderDetailRequest, dispType, 21);

/* Kind 33. */
typedef struct RssCloseDesignationRequest {
    char isFifo[2]; /* "1": auto-netting */
} RssCloseDesignationRequest;
KX_RSS_SIZE(RssCloseDesignationRequest, 2);

/* Kinds 2 and 3, part 1: the order block. Legs 2 and 3 are read for composite types. */
typedef struct tagRSS_ORDER_REQUEST {
    char currencyPair[8];
    char compositeType[3]; /* "0" single/streaming, "1" IFD, "3" OCO, "5" IFD-OCO */
    char orderType[3];
    char buySellType[2];
    char orderPrice[18];
    char triggerPrice[18];
    char orderQty[16];
    char expirationType[2];
    char expirationYmd[9];
    char expirationHm[5];
    char orderType2[3];
    char buySellType2[2];
    char orderPrice2[18];
    char triggerPrice2[18];
    char orderQty2[16];
    char expirationType2[2];
    char expirationYmd2[9];
    char expirationHm2[5];
    char orderType3[3];
    char buySellType3[2];
    char orderPrice3[18];
    char triggerPrice3[18];
    char orderQty3[16];
    char expirationType3[2];
    char expirationYmd3[9];
    char expirationHm3[5];
    char trailFlg[2];
    char trailDistance[18];
    char spareText5[18];
    char isCloseOrder[2];
    char legOption2[2];
    char legOption3[2];
    char reserved[42];
    uint32_t closeConditionCount; /* rows behind the block when isCloseOrder is "1" */
} tagRSS_ORDER_REQUEST;
KX_RSS_SIZE(tagRSS_ORDER_REQUEST, 320);
KX_RSS_AT(tagRSS_ORDER_REQUEST, compositeType, 8);
KX_RSS_AT(tagRSS_ORDER_REQUEST, orderType, 11);
KX_RSS_AT(tagRSS_ORDER_REQUEST, buySellType, 14);
KX_RSS_AT(tagRSS_ORDER_REQUEST, orderPrice, 16);
KX_RSS_AT(tagRSS_ORDER_REQUEST, triggerPrice, 34);
KX_RSS_AT(tagRSS_ORDER_REQUEST, orderQty, 52);
KX_RSS_AT(tagRSS_ORDER_REQUEST, expirationType, 68);
KX_RSS_AT(tagRSS_ORDER_REQUEST, expirationYmd, 70);
KX_RSS_AT(tagRSS_ORDER_REQUEST, expirationHm, 79);
KX_RSS_AT(tagRSS_ORDER_REQUEST, orderType2, 84);
KX_RSS_AT(tagRSS_ORDER_REQUEST, buySellType2, 87);
KX_RSS_AT(tagRSS_ORDER_REQUEST, orderPrice2, 89);
KX_RSS_AT(tagRSS_ORDER_REQUEST, triggerPrice2, 107);
KX_RSS_AT(tagRSS_ORDER_REQUEST, orderQty2, 125);
KX_RSS_AT(tagRSS_ORDER_REQUEST, expirationType2, 141);
KX_RSS_AT(tagRSS_ORDER_REQUEST, expirationYmd2, 143);
KX_RSS_AT(tagRSS_ORDER_REQUEST, expirationHm2, 152);
KX_RSS_AT(tagRSS_ORDER_REQUEST, orderType3, 157);
KX_RSS_AT(tagRSS_ORDER_REQUEST, buySellType3, 160);
KX_RSS_AT(tagRSS_ORDER_REQUEST, orderPrice3, 162);
KX_RSS_AT(tagRSS_ORDER_REQUEST, triggerPrice3, 180);
KX_RSS_AT(tagRSS_ORDER_REQUEST, orderQty3, 198);
KX_RSS_AT(tagRSS_ORDER_REQUEST, expirationType3, 214);
KX_RSS_AT(tagRSS_ORDER_REQUEST, expirationYmd3, 216);
KX_RSS_AT(tagRSS_ORDER_REQUEST, expirationHm3, 225);
KX_RSS_AT(tagRSS_ORDER_REQUEST, trailFlg, 230);
KX_RSS_AT(tagRSS_ORDER_REQUEST, trailDistance, 232);
KX_RSS_AT(tagRSS_ORDER_REQUEST, spareText5, 250);
KX_RSS_AT(tagRSS_ORDER_REQUEST, isCloseOrder, 268);
KX_RSS_AT(tagRSS_ORDER_REQUEST, legOption2, 270);
KX_RSS_AT(tagRSS_ORDER_REQUEST, legOption3, 272);
KX_RSS_AT(tagRSS_ORDER_REQUEST, reserved, 274);
KX_RSS_AT(tagRSS_ORDER_REQUEST, closeConditionCount, 316);

/* Kinds 2 and 3, part 2: one row per position to close. */
typedef struct RssCloseConditionRow {
    char contractId[21];
    char contractIdSubNo[10];
    char version[19];
    char closeQty[16]; /* lots, decimal text */
    /* The position's execution time and price, for the add-in's own display; the broker reads
       the four fields above. */
    char executionDateTime[20];
    char executionPrice[18];
} RssCloseConditionRow;
KX_RSS_SIZE(RssCloseConditionRow, 104);
KX_RSS_AT(RssCloseConditionRow, contractIdSubNo, 21);
KX_RSS_AT(RssCloseConditionRow, version, 31);
KX_RSS_AT(RssCloseConditionRow, closeQty, 50);
KX_RSS_AT(RssCloseConditionRow, executionDateTime, 66);
KX_RSS_AT(RssCloseConditionRow, executionPrice, 86);

/* Kind 4. */
typedef struct _tag_ModifyOrderRequest {
    char changeType[2];
    char currencyPair[8];
    char orderId[21];
    char version[19];
    char orderPrice[18];
    int32_t orderQty; /* lots */
    char expirationType[2];
    char expirationYmd[9]; /* used when expirationType is 3 */
    char expirationHm[5];  /* used when expirationType is 3 */
} _tag_ModifyOrderRequest;
typedef _tag_ModifyOrderRequest tagRSS_MODIFY_REQUEST;
KX_RSS_SIZE(_tag_ModifyOrderRequest, 88);
KX_RSS_AT(_tag_ModifyOrderRequest, currencyPair, 2);
KX_RSS_AT(_tag_ModifyOrderRequest, orderId, 10);
KX_RSS_AT(_tag_ModifyOrderRequest, version, 31);
KX_RSS_AT(_tag_ModifyOrderRequest, orderPrice, 50);
KX_RSS_AT(_tag_ModifyOrderRequest, orderQty, 68);
KX_RSS_AT(_tag_ModifyOrderRequest, expirationType, 72);
KX_RSS_AT(_tag_ModifyOrderRequest, expirationYmd, 74);
KX_RSS_AT(_tag_ModifyOrderRequest, expirationHm, 83);

/* Kinds 5 and 7: the count, then that many units. */
typedef struct RssCancelListHead {
    char count[5]; /* decimal text terminated within the field ("%04d") */
} RssCancelListHead;
KX_RSS_SIZE(RssCancelListHead, 5);

typedef struct _tag_CancelOrderRequestUnit {
    char orderId[21]; /* empty: the unit is skipped */
    char version[19];
} _tag_CancelOrderRequestUnit;
KX_RSS_SIZE(_tag_CancelOrderRequestUnit, 40);
KX_RSS_AT(_tag_CancelOrderRequestUnit, version, 21);

/* ---- Replies (reply area) ---- */

/* Kind 20, at 0. */
typedef struct RssAccountRecord {
    char loginId[61];
    char reserved1[21];
    char customerCode[11];
    char customerName[61];
    char isFifo[2]; /* "1": auto-netting */
    char marginGroupId[11];
    char marginCutBaseId[11];
    char marginCallBaseId[11];
    char version[19];
    char reserved2[3];
} RssAccountRecord;
KX_RSS_SIZE(RssAccountRecord, 211);
KX_RSS_AT(RssAccountRecord, reserved1, 61);
KX_RSS_AT(RssAccountRecord, customerCode, 82);
KX_RSS_AT(RssAccountRecord, customerName, 93);
KX_RSS_AT(RssAccountRecord, isFifo, 154);
KX_RSS_AT(RssAccountRecord, marginGroupId, 156);
KX_RSS_AT(RssAccountRecord, marginCutBaseId, 167);
KX_RSS_AT(RssAccountRecord, marginCallBaseId, 178);
KX_RSS_AT(RssAccountRecord, version, 189);

/* Kinds 21 and 98. */
typedef struct tagRSS_MASTER_INFO {
    char currencyPair[8];
    char productName[31];
    char tradeUnit[12];
    char tickPrice[18];
    char requiredMargin[22];
    char exRequiredMargin[22];
    char maxOrderQty[16];
    char priceLimit[18];
    char productId[13];
    char swapPoint[16];
    char masterText1[18];
    char showFlag[3];
    char canProductTradeType[2];
    int32_t priceDecimals;
} tagRSS_MASTER_INFO;
KX_RSS_SIZE(tagRSS_MASTER_INFO, 203);
KX_RSS_AT(tagRSS_MASTER_INFO, productName, 8);
KX_RSS_AT(tagRSS_MASTER_INFO, tradeUnit, 39);
KX_RSS_AT(tagRSS_MASTER_INFO, tickPrice, 51);
KX_RSS_AT(tagRSS_MASTER_INFO, requiredMargin, 69);
KX_RSS_AT(tagRSS_MASTER_INFO, exRequiredMargin, 91);
KX_RSS_AT(tagRSS_MASTER_INFO, maxOrderQty, 113);
KX_RSS_AT(tagRSS_MASTER_INFO, priceLimit, 129);
KX_RSS_AT(tagRSS_MASTER_INFO, productId, 147);
KX_RSS_AT(tagRSS_MASTER_INFO, swapPoint, 160);
KX_RSS_AT(tagRSS_MASTER_INFO, masterText1, 176);
KX_RSS_AT(tagRSS_MASTER_INFO, showFlag, 194);
KX_RSS_AT(tagRSS_MASTER_INFO, canProductTradeType, 197);
KX_RSS_AT(tagRSS_MASTER_INFO, priceDecimals, 199);

/* Kind 23. */
typedef struct _tag_PositionInfo {
    char executionDateTime[20];
    char contractId[21];
    char contractSubNo[10];
    char version[19];
    char currencyPair[8];
    char buySellType[2]; /* "3" buy, "1" sell */
    char noSettledAmount[16];
    char possibleOrderAmount[16];
    char executionPrice[18];
    char quoteCurrency[8];
    char conversionPrice[18];
    char valuation[22];    /* yen, 64-bit decimal text */
    char swapInterest[22]; /* 64-bit decimal text */
    char reserved[30];
} _tag_PositionInfo;
KX_RSS_SIZE(_tag_PositionInfo, 230);
KX_RSS_AT(_tag_PositionInfo, contractId, 20);
KX_RSS_AT(_tag_PositionInfo, contractSubNo, 41);
KX_RSS_AT(_tag_PositionInfo, version, 51);
KX_RSS_AT(_tag_PositionInfo, currencyPair, 70);
KX_RSS_AT(_tag_PositionInfo, buySellType, 78);
KX_RSS_AT(_tag_PositionInfo, noSettledAmount, 80);
KX_RSS_AT(_tag_PositionInfo, possibleOrderAmount, 96);
KX_RSS_AT(_tag_PositionInfo, executionPrice, 112);
KX_RSS_AT(_tag_PositionInfo, quoteCurrency, 130);
KX_RSS_AT(_tag_PositionInfo, conversionPrice, 138);
KX_RSS_AT(_tag_PositionInfo, valuation, 156);
KX_RSS_AT(_tag_PositionInfo, swapInterest, 178);
KX_RSS_AT(_tag_PositionInfo, reserved, 200);

/* Kind 22. */
typedef struct _tag_OrderInfo {
    char orderDatetime[20];
    char cOrderId[21];
    char version[19];
    char orderStatusType[3];
    char compositeType[3];
    char currencyPair[8];
    char buySellType[2];
    char isCloseOrder[2];
    char orderType[3];
    char orderPrice[18];
    char orderAmount[16];
    char trailStartPrice[18];
    char trailDistance[18];
    char triggerPrice[18];
    char expiryText[20];
    char executionAmount[16];
    char trailStatusType[3];
    char trailType[3];
    char isTrailStarted[2];
    char parentOrderId[21];
    char ocoOrderId[21];
    char cRelayOrderId[11];
    char specialExecutionOrderType[2];
    char cancelReasonType[3];
    char expirationType[2];
    char isChangeable[2];
    char isCancelable[2];
    char isFifo[2];
    char reserved[21];
} _tag_OrderInfo;
KX_RSS_SIZE(_tag_OrderInfo, 300);
KX_RSS_AT(_tag_OrderInfo, cOrderId, 20);
KX_RSS_AT(_tag_OrderInfo, version, 41);
KX_RSS_AT(_tag_OrderInfo, orderStatusType, 60);
KX_RSS_AT(_tag_OrderInfo, compositeType, 63);
KX_RSS_AT(_tag_OrderInfo, currencyPair, 66);
KX_RSS_AT(_tag_OrderInfo, buySellType, 74);
KX_RSS_AT(_tag_OrderInfo, isCloseOrder, 76);
KX_RSS_AT(_tag_OrderInfo, orderType, 78);
KX_RSS_AT(_tag_OrderInfo, orderPrice, 81);
KX_RSS_AT(_tag_OrderInfo, orderAmount, 99);
KX_RSS_AT(_tag_OrderInfo, trailStartPrice, 115);
KX_RSS_AT(_tag_OrderInfo, trailDistance, 133);
KX_RSS_AT(_tag_OrderInfo, triggerPrice, 151);
KX_RSS_AT(_tag_OrderInfo, expiryText, 169);
KX_RSS_AT(_tag_OrderInfo, executionAmount, 189);
KX_RSS_AT(_tag_OrderInfo, trailStatusType, 205);
KX_RSS_AT(_tag_OrderInfo, trailType, 208);
KX_RSS_AT(_tag_OrderInfo, isTrailStarted, 211);
KX_RSS_AT(_tag_OrderInfo, parentOrderId, 213);
KX_RSS_AT(_tag_OrderInfo, ocoOrderId, 234);
KX_RSS_AT(_tag_OrderInfo, cRelayOrderId, 255);
KX_RSS_AT(_tag_OrderInfo, specialExecutionOrderType, 266);
KX_RSS_AT(_tag_OrderInfo, cancelReasonType, 268);
KX_RSS_AT(_tag_OrderInfo, expirationType, 271);
KX_RSS_AT(_tag_OrderInfo, isChangeable, 273);
KX_RSS_AT(_tag_OrderInfo, isCancelable, 275);
KX_RSS_AT(_tag_OrderInfo, isFifo, 277);
KX_RSS_AT(_tag_OrderInfo, reserved, 279);

/* The add-in's own record of an order to cancel, shown by its cancel confirmation: the first
   order as a working-order row, then the group's second and third legs. Never sent. */
typedef struct tagRSS_CANCEL_DISPLAY {
    _tag_OrderInfo order; /* the first order; "-" fields when it is no longer listed */
    char cOrderId2[21];
    char orderDatetime2[20];
    char buySellType2[2];
    char isCloseOrder2[2];
    char orderType2[3];
    char orderPrice2[18];
    char triggerPrice2[18];
    int32_t orderAmount2; /* lots */
    char expirationType2[2];
    char expiryText2[20];
    char cOrderId3[21];
    char orderDatetime3[20];
    char buySellType3[2];
    char isCloseOrder3[2];
    char orderType3[3];
    char orderPrice3[18];
    int32_t orderAmount3; /* lots */
    char expirationType3[2];
    char expiryText3[20];
    char hasChild; /* non-zero: the order has child orders */
} tagRSS_CANCEL_DISPLAY;
KX_RSS_SIZE(tagRSS_CANCEL_DISPLAY, 503);
KX_RSS_AT(tagRSS_CANCEL_DISPLAY, cOrderId2, 300);
KX_RSS_AT(tagRSS_CANCEL_DISPLAY, orderDatetime2, 321);
KX_RSS_AT(tagRSS_CANCEL_DISPLAY, buySellType2, 341);
KX_RSS_AT(tagRSS_CANCEL_DISPLAY, isCloseOrder2, 343);
KX_RSS_AT(tagRSS_CANCEL_DISPLAY, orderType2, 345);
KX_RSS_AT(tagRSS_CANCEL_DISPLAY, orderPrice2, 348);
KX_RSS_AT(tagRSS_CANCEL_DISPLAY, triggerPrice2, 366);
KX_RSS_AT(tagRSS_CANCEL_DISPLAY, orderAmount2, 384);
KX_RSS_AT(tagRSS_CANCEL_DISPLAY, expirationType2, 388);
KX_RSS_AT(tagRSS_CANCEL_DISPLAY, expiryText2, 390);
KX_RSS_AT(tagRSS_CANCEL_DISPLAY, cOrderId3, 410);
KX_RSS_AT(tagRSS_CANCEL_DISPLAY, orderDatetime3, 431);
KX_RSS_AT(tagRSS_CANCEL_DISPLAY, buySellType3, 451);
KX_RSS_AT(tagRSS_CANCEL_DISPLAY, isCloseOrder3, 453);
KX_RSS_AT(tagRSS_CANCEL_DISPLAY, orderType3, 455);
KX_RSS_AT(tagRSS_CANCEL_DISPLAY, orderPrice3, 458);
KX_RSS_AT(tagRSS_CANCEL_DISPLAY, orderAmount3, 476);
KX_RSS_AT(tagRSS_CANCEL_DISPLAY, expirationType3, 480);
KX_RSS_AT(tagRSS_CANCEL_DISPLAY, expiryText3, 482);
KX_RSS_AT(tagRSS_CANCEL_DISPLAY, hasChild, 502);

/* The add-in's position totals of one symbol, summed from the position rows (kind 23). */
typedef struct _tag_PositionSumInfo {
    char symbol[8];     /* at most 7 characters and a NUL */
    int32_t buyTotal;   /* rows with side code "3" */
    int32_t otherTotal; /* all other rows */
} _tag_PositionSumInfo;
KX_RSS_SIZE(_tag_PositionSumInfo, 16);
KX_RSS_AT(_tag_PositionSumInfo, buyTotal, 8);
KX_RSS_AT(_tag_PositionSumInfo, otherTotal, 12);

/* Kind 30. */
typedef struct _tag_RelayOrderInfo {
    char searchRelayOrderId[11];
    char orderStatusType[3];
    char compositeType[3];
    char currencyPair[8];
    char buySellType[2];
    char isCloseOrder[2];
    char orderType[3];
    char orderPrice[18];
    char orderAmount[16];
    char executionAmount[16];
    char cOrderId[21];
    char childOrderId[189]; /* or the child order ids, each followed by a line feed */
    char relayFlg[2];
    char trailType[3];
    char parentContractId[21];
    char parentContractIdSubNo[10];
    char parentOrderId[21];
    char isFifo[2];
} _tag_RelayOrderInfo;
KX_RSS_SIZE(_tag_RelayOrderInfo, 351);
KX_RSS_AT(_tag_RelayOrderInfo, orderStatusType, 11);
KX_RSS_AT(_tag_RelayOrderInfo, compositeType, 14);
KX_RSS_AT(_tag_RelayOrderInfo, currencyPair, 17);
KX_RSS_AT(_tag_RelayOrderInfo, buySellType, 25);
KX_RSS_AT(_tag_RelayOrderInfo, isCloseOrder, 27);
KX_RSS_AT(_tag_RelayOrderInfo, orderType, 29);
KX_RSS_AT(_tag_RelayOrderInfo, orderPrice, 32);
KX_RSS_AT(_tag_RelayOrderInfo, orderAmount, 50);
KX_RSS_AT(_tag_RelayOrderInfo, executionAmount, 66);
KX_RSS_AT(_tag_RelayOrderInfo, cOrderId, 82);
KX_RSS_AT(_tag_RelayOrderInfo, childOrderId, 103);
KX_RSS_AT(_tag_RelayOrderInfo, relayFlg, 292);
KX_RSS_AT(_tag_RelayOrderInfo, trailType, 294);
KX_RSS_AT(_tag_RelayOrderInfo, parentContractId, 297);
KX_RSS_AT(_tag_RelayOrderInfo, parentContractIdSubNo, 318);
KX_RSS_AT(_tag_RelayOrderInfo, parentOrderId, 328);
KX_RSS_AT(_tag_RelayOrderInfo, isFifo, 349);

/* Kind 24. */
typedef struct RssOrderHistoryRow {
    char statusText[51];
    char methodText[21];
    char currencyPair[8];
    char buySellType[2];
    char isCloseOrder[2];
    char conditionText[21];
    char orderPrice[18];
    char orderAmount[16];
    char trailStartPrice[18];
    char trailDistance[18];
    char triggerPrice[18];
    char expiryText[20];
    char executionPrice[18];
    char executionAmount[16];
    char orderDatetime[20];
    char cOrderId[21];
    char expirationType[2];
    char isFifo[2];
} RssOrderHistoryRow;
KX_RSS_SIZE(RssOrderHistoryRow, 292);
KX_RSS_AT(RssOrderHistoryRow, methodText, 51);
KX_RSS_AT(RssOrderHistoryRow, currencyPair, 72);
KX_RSS_AT(RssOrderHistoryRow, buySellType, 80);
KX_RSS_AT(RssOrderHistoryRow, isCloseOrder, 82);
KX_RSS_AT(RssOrderHistoryRow, conditionText, 84);
KX_RSS_AT(RssOrderHistoryRow, orderPrice, 105);
KX_RSS_AT(RssOrderHistoryRow, orderAmount, 123);
KX_RSS_AT(RssOrderHistoryRow, trailStartPrice, 139);
KX_RSS_AT(RssOrderHistoryRow, trailDistance, 157);
KX_RSS_AT(RssOrderHistoryRow, triggerPrice, 175);
KX_RSS_AT(RssOrderHistoryRow, expiryText, 193);
KX_RSS_AT(RssOrderHistoryRow, executionPrice, 213);
KX_RSS_AT(RssOrderHistoryRow, executionAmount, 231);
KX_RSS_AT(RssOrderHistoryRow, orderDatetime, 247);
KX_RSS_AT(RssOrderHistoryRow, cOrderId, 267);
KX_RSS_AT(RssOrderHistoryRow, expirationType, 288);
KX_RSS_AT(RssOrderHistoryRow, isFifo, 290);

/* Kind 31, display type 0. */
typedef struct RssOrderContractRow {
    char executionDateTime[20];
    char buySellType[2];
    char initialAmount[16];
    char settledAmount[16];
    char possibleOrderAmount[16];
    char executionPrice[18];
    char currencyPair[8];
} RssOrderContractRow;
KX_RSS_SIZE(RssOrderContractRow, 96);
KX_RSS_AT(RssOrderContractRow, buySellType, 20);
KX_RSS_AT(RssOrderContractRow, initialAmount, 22);
KX_RSS_AT(RssOrderContractRow, settledAmount, 38);
KX_RSS_AT(RssOrderContractRow, possibleOrderAmount, 54);
KX_RSS_AT(RssOrderContractRow, executionPrice, 70);
KX_RSS_AT(RssOrderContractRow, currencyPair, 88);

/* Kind 31, display types 1 and 2. 181 bytes: the last field is terminated too, as the add-in
   steps through these rows 181 bytes at a time. */
typedef struct RssOrderDetailRow {
    char orderDatetime[20];
    char cOrderId[21];
    char orderStatusType[3];
    char compositeType[3];
    char currencyPair[8];
    char buySellType[2];
    char isCloseOrder[2];
    char orderType[3];
    char orderPrice[18];
    char orderAmount[16];
    char trailDistance[18];
    char triggerPrice[18];
    char expiryText[20];
    char executionAmount[16];
    char trailStatusType[3];
    char trailType[3];
    char specialExecutionOrderType[2];
    char cancelReasonType[3];
    char isFifo[2];
} RssOrderDetailRow;
KX_RSS_SIZE(RssOrderDetailRow, 181);
KX_RSS_AT(RssOrderDetailRow, cOrderId, 20);
KX_RSS_AT(RssOrderDetailRow, orderStatusType, 41);
KX_RSS_AT(RssOrderDetailRow, compositeType, 44);
KX_RSS_AT(RssOrderDetailRow, currencyPair, 47);
KX_RSS_AT(RssOrderDetailRow, buySellType, 55);
KX_RSS_AT(RssOrderDetailRow, isCloseOrder, 57);
KX_RSS_AT(RssOrderDetailRow, orderType, 59);
KX_RSS_AT(RssOrderDetailRow, orderPrice, 62);
KX_RSS_AT(RssOrderDetailRow, orderAmount, 80);
KX_RSS_AT(RssOrderDetailRow, trailDistance, 96);
KX_RSS_AT(RssOrderDetailRow, triggerPrice, 114);
KX_RSS_AT(RssOrderDetailRow, expiryText, 132);
KX_RSS_AT(RssOrderDetailRow, executionAmount, 152);
KX_RSS_AT(RssOrderDetailRow, trailStatusType, 168);
KX_RSS_AT(RssOrderDetailRow, trailType, 171);
KX_RSS_AT(RssOrderDetailRow, specialExecutionOrderType, 174);
KX_RSS_AT(RssOrderDetailRow, cancelReasonType, 176);
KX_RSS_AT(RssOrderDetailRow, isFifo, 179);

/* Kind 31, display type 3. */
typedef struct RssOrderStatusRow {
    char cOrderId[21];
    char lastUpdateDatetime[20];
    char event[65];
    char orderStatusType[3];
    char price[18];
    char orderAmount[16];
    char executionAmount[16];
    char executionPrice[18];
    char canceledAmount[16];
    char expiryText[20];
    char cancelReasonType[3];
    char currencyPair[8];
} RssOrderStatusRow;
KX_RSS_SIZE(RssOrderStatusRow, 224);
KX_RSS_AT(RssOrderStatusRow, lastUpdateDatetime, 21);
KX_RSS_AT(RssOrderStatusRow, event, 41);
KX_RSS_AT(RssOrderStatusRow, orderStatusType, 106);
KX_RSS_AT(RssOrderStatusRow, price, 109);
KX_RSS_AT(RssOrderStatusRow, orderAmount, 127);
KX_RSS_AT(RssOrderStatusRow, executionAmount, 143);
KX_RSS_AT(RssOrderStatusRow, executionPrice, 159);
KX_RSS_AT(RssOrderStatusRow, canceledAmount, 177);
KX_RSS_AT(RssOrderStatusRow, expiryText, 193);
KX_RSS_AT(RssOrderStatusRow, cancelReasonType, 213);
KX_RSS_AT(RssOrderStatusRow, currencyPair, 216);

/* Kind 25. */
typedef struct RssExecutionRow {
    char executionDatetime[20];
    char currencyPair[8];
    char buySellType[2];
    char isCloseOrder[2];
    char executionAmount[16];
    char orderType[3];
    char executionPrice[18];
    char contractPrice[18];
    char quoteCurrency[8];
    char plConversionPrice[18];
    char settlePl[22];
    char swapPl[22];
    char commission[22];
} RssExecutionRow;
KX_RSS_SIZE(RssExecutionRow, 179);
KX_RSS_AT(RssExecutionRow, currencyPair, 20);
KX_RSS_AT(RssExecutionRow, buySellType, 28);
KX_RSS_AT(RssExecutionRow, isCloseOrder, 30);
KX_RSS_AT(RssExecutionRow, executionAmount, 32);
KX_RSS_AT(RssExecutionRow, orderType, 48);
KX_RSS_AT(RssExecutionRow, executionPrice, 51);
KX_RSS_AT(RssExecutionRow, contractPrice, 69);
KX_RSS_AT(RssExecutionRow, quoteCurrency, 87);
KX_RSS_AT(RssExecutionRow, plConversionPrice, 95);
KX_RSS_AT(RssExecutionRow, settlePl, 113);
KX_RSS_AT(RssExecutionRow, swapPl, 135);
KX_RSS_AT(RssExecutionRow, commission, 157);

/* Kind 26, at KX_RSS_REPLY_DATA_OFFSET; the per-product lists follow at
   KX_RSS_MARGIN_LISTS_OFFSET: productCount pair codes, then productCount profit texts. */
typedef struct RssMarginRecord {
    char netAssetRatio[21];
    char effectiveMargin[21];
    char receivedMargin[21];
    char marginBuyingPower[21];
    char reservedDeposit[21];
    char withdrawalLimit[21];
    char registeredCashOut[21];
    char previousAdditionalMargin[21];
    char losscutAlertRate[21];
    char losscutAlertLine[21];
    char positionRequiredMargin[21];
    char orderingRequiredMargin[21];
    char unsettledPL[21];
    char unsettledSwap[21];
    char plUnrealizedCashflowValue[21];
    char unrealizedCommission[21];
    char receivableCommission[21];
    uint32_t productCount;
    char reserved[2];
} RssMarginRecord;
KX_RSS_SIZE(RssMarginRecord, 363);
KX_RSS_AT(RssMarginRecord, effectiveMargin, 21);
KX_RSS_AT(RssMarginRecord, receivedMargin, 42);
KX_RSS_AT(RssMarginRecord, marginBuyingPower, 63);
KX_RSS_AT(RssMarginRecord, reservedDeposit, 84);
KX_RSS_AT(RssMarginRecord, withdrawalLimit, 105);
KX_RSS_AT(RssMarginRecord, registeredCashOut, 126);
KX_RSS_AT(RssMarginRecord, previousAdditionalMargin, 147);
KX_RSS_AT(RssMarginRecord, losscutAlertRate, 168);
KX_RSS_AT(RssMarginRecord, losscutAlertLine, 189);
KX_RSS_AT(RssMarginRecord, positionRequiredMargin, 210);
KX_RSS_AT(RssMarginRecord, orderingRequiredMargin, 231);
KX_RSS_AT(RssMarginRecord, unsettledPL, 252);
KX_RSS_AT(RssMarginRecord, unsettledSwap, 273);
KX_RSS_AT(RssMarginRecord, plUnrealizedCashflowValue, 294);
KX_RSS_AT(RssMarginRecord, unrealizedCommission, 315);
KX_RSS_AT(RssMarginRecord, receivableCommission, 336);
KX_RSS_AT(RssMarginRecord, productCount, 357);
KX_RSS_AT(RssMarginRecord, reserved, 361);
KX_RSS_ASSERT(KX_RSS_REPLY_DATA_OFFSET + sizeof(RssMarginRecord) == KX_RSS_MARGIN_LISTS_OFFSET,
              "the per-product lists follow the margin record");

/* The real-time area's record (price and trade-price notices), and the rows of kinds 27 and
   99. Fields 26 and 62 carry the bid and ask amounts in a notice, the bid and ask limits in a
   latest-price row. */
typedef struct RssRealPriceRecord {
    char currencyPair[8];
    char bidPrice[18];
    char bidAmount[18];
    char askPrice[18];
    char askAmount[18];
    char tradePrice[18];
    char openPrice[18];
    char highPrice[18];
    char lowPrice[18];
    char volume[18];
    char netChange[18];
    char settlementPrice[18];
    char swapPoint[18];
    char midPrice[21];
} RssRealPriceRecord;
KX_RSS_SIZE(RssRealPriceRecord, 245);
KX_RSS_AT(RssRealPriceRecord, bidPrice, 8);
KX_RSS_AT(RssRealPriceRecord, bidAmount, 26);
KX_RSS_AT(RssRealPriceRecord, askPrice, 44);
KX_RSS_AT(RssRealPriceRecord, askAmount, 62);
KX_RSS_AT(RssRealPriceRecord, tradePrice, 80);
KX_RSS_AT(RssRealPriceRecord, openPrice, 98);
KX_RSS_AT(RssRealPriceRecord, highPrice, 116);
KX_RSS_AT(RssRealPriceRecord, lowPrice, 134);
KX_RSS_AT(RssRealPriceRecord, volume, 152);
KX_RSS_AT(RssRealPriceRecord, netChange, 170);
KX_RSS_AT(RssRealPriceRecord, settlementPrice, 188);
KX_RSS_AT(RssRealPriceRecord, swapPoint, 206);
KX_RSS_AT(RssRealPriceRecord, midPrice, 224);

/* Kind 28. */
typedef struct RssDailyBarRow {
    char currencyPair[8];
    char date[11];
    char openingPrice[18];
    char highPrice[18];
    char lowPrice[18];
    char latestTradePrice[18];
    char settlementPrice[18];
    char swapPoint[18];
    char tradeVolume[18];
} RssDailyBarRow;
KX_RSS_SIZE(RssDailyBarRow, 145);
KX_RSS_AT(RssDailyBarRow, date, 8);
KX_RSS_AT(RssDailyBarRow, openingPrice, 19);
KX_RSS_AT(RssDailyBarRow, highPrice, 37);
KX_RSS_AT(RssDailyBarRow, lowPrice, 55);
KX_RSS_AT(RssDailyBarRow, latestTradePrice, 73);
KX_RSS_AT(RssDailyBarRow, settlementPrice, 91);
KX_RSS_AT(RssDailyBarRow, swapPoint, 109);
KX_RSS_AT(RssDailyBarRow, tradeVolume, 127);

/* Kind 29. */
typedef struct _tag_HistoricalRateData {
    char barTime[20];
    char openPrice[18];
    char highPrice[18];
    char lowPrice[18];
    char closePrice[18];
    char volume[18];
} _tag_HistoricalRateData;
KX_RSS_SIZE(_tag_HistoricalRateData, 110);
KX_RSS_AT(_tag_HistoricalRateData, openPrice, 20);
KX_RSS_AT(_tag_HistoricalRateData, highPrice, 38);
KX_RSS_AT(_tag_HistoricalRateData, lowPrice, 56);
KX_RSS_AT(_tag_HistoricalRateData, closePrice, 74);
KX_RSS_AT(_tag_HistoricalRateData, volume, 92);

#pragma pack(pop)

#endif /* KXBIZMANAGER_ADDINCHANNELLAYOUT_H */
