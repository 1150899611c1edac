# RSSZentiq for LibreOffice Calc: the small part of the spreadsheet add-in that runs inside Calc.
#
# Every worksheet function of functions.json is forwarded over a same-user Unix socket to the add-in
# process RSSZentiq, which holds the bodies, the dialogs and the channel to the trading program.
# Nothing here shows a window or runs Qt: a call that the process does not answer in time, or a
# process that is gone, gives the cell an error value and Calc goes on.
#
# Rules of this file:
# - Calc calls the functions on its main thread while it calculates. A value function waits for the
#   process's answer (at most CALL_TIMEOUT); an order function sends its call and returns its own
#   call text at once, so a confirmation window in the process never blocks Calc. A live result
#   asks for its value without waiting (it shows #N/A until the answer comes): the process may be
#   waiting for Calc's main thread itself (a table call asking about the sheets), and neither may
#   wait for the other.
# - A link that drops (the process ended or did not answer in time) shows every live cell #N/A;
#   while live cells remain, the link is made again every CONNECT_RETRY seconds and each live
#   result subscribes again, so the cells follow the process that serves them next. So it is for
#   live cells calculated before any link was made (a workbook open before the process starts):
#   every new link, the first one too, subscribes each live result not yet subscribed on it.
# - Order functions do nothing until the calling document's load event has passed: a document saved
#   with its input-complete cells set must not trade when it is opened and recalculated.
# - An order call whose input cell plainly does not pass is answered here, with nothing looked up
#   or sent, unless the process may be remembering its cell as having ordered (OrderTriggers):
#   a sheet of thousands of order cells recalculates without a message per cell.
# - One reader thread reads the socket. It answers waiting calls and queues what the process pushes
#   (live values, deferred cell writes, the end of the connection); the queue is drained on Calc's
#   main thread through an asynchronous callback, outside the calculation. The reader never calls
#   into Calc itself, so a call waiting under Calc's lock can never dead-lock with it.
# - Calc's automatic calculation is never left off between drain passes: the process's hold of
#   the calculation around its writes lasts only while a pass applies them (CalculationHold).
# - Calc does not tell an add-in function which cell called it. The caller is found by searching
#   the calling sheet for the formula that calls the function with the same references, and the
#   answer is cached until that cell's formula changes.
# - Every line read from the process is bounded (MAX_LINE); a longer one ends the connection.

import collections
import functools
import itertools
import json
import os
import re
import socket
import stat
import struct
import sys
import threading
import time

import uno
import unohelper
import rssconvert  # from the extension's pythonpath folder
import rssrate
from com.sun.star.awt import XCallback
from com.sun.star.container import NoSuchElementException
from com.sun.star.document import XDocumentEventListener
from com.sun.star.sheet import XActivationEventListener
from com.sun.star.util import XChangesListener
from com.sun.star.view import XSelectionChangeListener
from com.sun.star.frame import FeatureStateEvent, XDispatch, XDispatchProvider
from com.sun.star.lang import XInitialization, XServiceInfo, XServiceName
from com.sun.star.sheet import XVolatileResult
# Taken once: an import inside a function goes through the UNO import hook at every call, which
# costs about as much as reading the cell itself.
from com.sun.star.table.CellContentType import EMPTY, FORMULA, TEXT, VALUE
from com.zentiq.rss import XZentiqFunctions

MAX_LINE = 1 << 20
CALL_TIMEOUT = 3.0
CONNECT_TIMEOUT = 0.5
CONNECT_RETRY = 2.0
FUNCTIONS_SERVICE = "com.zentiq.rss.Functions"
COMMANDS_SERVICE = "com.zentiq.rss.Commands"
COMMAND_PROTOCOL = "vnd.zentiq.rss:"
# Calc's API formula (Formula) names an add-in function by its service and method in capitals; a
# user, and FormulaLocal, see the plain name.
PROGRAMMATIC_PREFIX = FUNCTIONS_SERVICE.upper() + "."

with open(os.path.join(os.path.dirname(__file__), "functions.json"), encoding="utf-8") as _f:
    TABLE = json.load(_f)


def socket_path():
    """The add-in process's socket: RSSZENTIQ_SOCKET, else RSSZentiq.sock in the user's private
    IPC folder (the one the trading program's channels use)."""
    path = os.environ.get("RSSZENTIQ_SOCKET")
    if path:
        return path
    runtime = os.environ.get("XDG_RUNTIME_DIR", "")
    folder = runtime + "/kx-ipc" if runtime.startswith("/") else "/tmp/kx-ipc-%d" % os.geteuid()
    return folder + "/RSSZentiq.sock"


def folder_is_private(path):
    info = os.lstat(os.path.dirname(path))
    return (stat.S_ISDIR(info.st_mode) and info.st_uid == os.geteuid()
            and (info.st_mode & 0o077) == 0)


def peer_is_this_user(sock):
    creds = sock.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, struct.calcsize("3i"))
    _pid, uid, _gid = struct.unpack("3i", creds)
    return uid == os.geteuid()


class Link:
    """The one connection of this Calc process to the add-in process."""

    def __init__(self):
        self.lock = threading.Lock()
        self.sock = None
        self.next_id = 1
        self.waiting = {}  # id -> [threading.Event, reply]
        self.retry_after = 0.0
        self.retry = None  # the timer that makes the link again, while one is pending
        self.pushed = []  # (op, message) for the main thread
        self.drain = None  # set by the component that owns the main-thread callback
        self.epoch = 0
        self.asked = {}  # id -> what to do with the answer of a request not waited for

    def connected(self):
        with self.lock:
            return self.sock is not None

    def _connect_locked(self):
        if self.sock is not None:
            return True
        # A process that is not running refuses at once; one that listens but does not accept
        # would hold every call up to the connect time-out, so after a time-out calls wait
        # CONNECT_RETRY before trying again.
        if time.monotonic() < self.retry_after:
            return False
        path = socket_path()
        sock = None
        try:
            if not folder_is_private(path):
                return False
            sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            sock.settimeout(CONNECT_TIMEOUT)
            sock.connect(path)
            if not peer_is_this_user(sock):
                sock.close()
                return False
            sock.settimeout(None)
        except socket.timeout:
            sock.close()
            self.retry_after = time.monotonic() + CONNECT_RETRY
            return False
        except OSError:
            if sock is not None:
                sock.close()
            return False
        self.sock = sock
        self.epoch += 1
        self.pushed.append(("up", {}))
        self._wake()
        threading.Thread(target=self._read, args=(sock, self.epoch), daemon=True).start()
        return True

    @staticmethod
    def encode(message):
        """A message as the line that goes over the link."""
        return (json.dumps(message, ensure_ascii=False) + "\n").encode("utf-8")

    def _send_locked(self, message):
        data = message if isinstance(message, bytes) else Link.encode(message)
        try:
            self.sock.sendall(data)
            return True
        except OSError:
            self._drop_locked()
            return False

    def _drop_locked(self):
        if self.sock is None:
            return
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.sock.close()
        self.sock = None
        for entry in self.waiting.values():
            entry[0].set()
        self.waiting.clear()
        self.asked.clear()  # their answers will not come
        self.pushed.append(("down", {}))

    def send(self, message):
        """Sends without waiting (a message, or a line made by encode); False when there is no
        connection."""
        with self.lock:
            if not self._connect_locked():
                return False
            return self._send_locked(message)

    def ask(self, message, answered):
        """Sends a request without waiting for its answer: answered(answer) is called on the
        reader thread when it comes; never when the link drops first. Returns the epoch of the
        link it went on (a positive number); 0 without a connection."""
        with self.lock:
            if not self._connect_locked():
                return 0
            ident = self.next_id
            self.next_id += 1
            self.asked[ident] = answered
            if not self._send_locked(dict(message, id=ident)):
                self.asked.pop(ident, None)
                return 0
            return self.epoch

    def current_epoch(self):
        """The epoch of the link that is up; 0 while none is."""
        with self.lock:
            return self.epoch if self.sock is not None else 0

    def reconnect_later(self):
        """Tries the link again after CONNECT_RETRY seconds, off Calc's main thread; one try is
        pending at a time, however many ask for one."""
        with self.lock:
            if self.retry is not None:
                return
            self.retry = threading.Timer(CONNECT_RETRY, self.reconnect)
            self.retry.daemon = True
            self.retry.start()

    def reconnect(self):
        """Makes the link again if it is down (from a timer thread); the main thread hears
        "retry" when it could not."""
        with self.lock:
            self.retry = None
            connected = self._connect_locked()
            if not connected:
                self.pushed.append(("retry", {}))
        self._wake()

    def request(self, message, timeout=CALL_TIMEOUT):
        """Sends and waits for the answer with the same id; None on time-out or lost link."""
        with self.lock:
            if not self._connect_locked():
                return None
            ident = self.next_id
            self.next_id += 1
            message = dict(message, id=ident)
            entry = [threading.Event(), None]
            self.waiting[ident] = entry
            if not self._send_locked(message):
                self.waiting.pop(ident, None)
                return None
        answered = entry[0].wait(timeout)
        with self.lock:
            self.waiting.pop(ident, None)
            if not answered and self.sock is not None:
                # A process that does not answer in time is treated as gone, so the cells after
                # this one do not each wait the full time too; the next call connects anew.
                self._drop_locked()
        return entry[1]

    def _read(self, sock, epoch):
        buffer = b""
        while True:
            try:
                chunk = sock.recv(65536)
            except OSError:
                chunk = b""
            if not chunk:
                break
            buffer += chunk
            while b"\n" in buffer:
                line, buffer = buffer.split(b"\n", 1)
                self._handle(line)
            if len(buffer) > MAX_LINE:
                break
        with self.lock:
            if self.epoch == epoch and self.sock is sock:
                self._drop_locked()
        self._wake()

    def _handle(self, line):
        try:
            message = json.loads(line.decode("utf-8"))
        except ValueError:
            return
        if not isinstance(message, dict):
            return
        if "reply" in message:
            with self.lock:
                entry = self.waiting.get(message["reply"])
                if entry is not None:
                    entry[1] = message
                    entry[0].set()
                answered = self.asked.pop(message["reply"], None)
            if answered is not None:
                answered(message)
            return
        op = message.get("op")
        if op in PUSHED or op in REQUESTS:
            with self.lock:
                self.pushed.append((op, message))
            self._wake()

    def push(self, op, message):
        """Queues something for Calc's main thread (from any thread)."""
        with self.lock:
            self.pushed.append((op, message))
        self._wake()

    def _wake(self):
        drain = self.drain
        if drain is not None:
            drain()

    def take_pushed(self):
        with self.lock:
            pushed, self.pushed = self.pushed, []
        return pushed


LINK = Link()

# What the process tells Calc without waiting; applied on Calc's main thread in the order sent.
PUSHED = ("update", "write", "state", "watchselection", "calculation")
# What the process asks of Calc; answered on Calc's main thread with {"reply": id, ...}.
REQUESTS = ("read", "readblock", "readmany", "find", "findcall", "sheets", "screen", "refresh",
            "selection", "select", "formula", "formulas", "frame")
# Error codes of a formula Calc could not compile (501 to 512) or whose function it does not know
# (525, #NAME?): a formula written with one of them is taken back.
REFUSED_FORMULA_ERRORS = set(range(501, 513)) | {525}


def frame_window(model):
    """The X11 window id of the document's frame window, which the process's windows stand over;
    0 without one (a headless Calc, another window system)."""
    try:
        from com.sun.star.lang.SystemDependent import SYSTEM_XWINDOW
        controller = model.getCurrentController()
        frame = controller.getFrame() if controller is not None else None
        window = frame.getContainerWindow() if frame is not None else None
        if window is None:
            return 0
        handle = window.getWindowHandle(uno.ByteSequence(bytes(16)), SYSTEM_XWINDOW)
        return int(getattr(handle, "WindowHandle", 0) or 0)
    except Exception:  # no peer, no system window: nothing to stand over
        return 0


# --- values ---------------------------------------------------------------------------------

NUMBER_TYPES = {int, float}
TEXT_TYPES = {str}


def number_text(value):
    return str(int(value)) if float(value).is_integer() else repr(float(value))


def encode_value(value):
    """A Calc argument value as the wire's typed value."""
    if value is None:
        return {"kind": "missing"}
    if isinstance(value, bool):
        return {"kind": "number", "value": 1.0 if value else 0.0}
    if isinstance(value, (int, float)):
        return {"kind": "number", "value": float(value)}
    if isinstance(value, str):
        return {"kind": "text", "value": value}
    if isinstance(value, tuple):
        rows = [[("" if c is None else c if isinstance(c, str) else number_text(c)) for c in row]
                for row in value]
        return {"kind": "table", "rows": rows}
    return {"kind": "missing"}


def decode_value(value):
    """The wire's result value as what Calc takes; None shows #N/A."""
    if not isinstance(value, dict):
        return None
    kind = value.get("kind")
    if kind == "number":
        return float(value.get("value", 0.0))
    if kind == "text":
        return str(value.get("value", ""))
    if kind == "table":
        return tuple(tuple(str(c) for c in row) for row in value.get("rows", []))
    return None


def block_rows(rows):
    """The rows of a block write as setDataArray takes them (numbers as floats, anything else as
    its text); None unless they are a rectangle of at least one cell. A block of numbers alone or
    texts alone, the usual one, is converted without a Python step per cell."""
    widths = set(map(len, rows))
    if not rows or len(widths) != 1 or 0 in widths:
        return None
    kinds = set(map(type, itertools.chain.from_iterable(rows)))
    if kinds <= NUMBER_TYPES:
        return tuple(map(tuple, map(functools.partial(map, float), rows)))
    if kinds == TEXT_TYPES:
        return tuple(map(tuple, rows))
    return tuple(tuple(float(v) if isinstance(v, (int, float)) else str(v) for v in row)
                 for row in rows)


def cell_value(cell, kind=None):
    """The value of one cell as the wire's typed value (a formula gives its result); kind is
    the cell's content type when the caller has it already."""
    if kind is None:
        kind = cell.getType()
    if kind == EMPTY:
        return {"kind": "empty"}
    if kind == FORMULA:
        if cell.getError() != 0:
            return {"kind": "error", "value": cell.getError()}
        # FormulaResultType2: 1 VALUE, 2 TEXT (com.sun.star.sheet.FormulaResult)
        if cell.getPropertyValue("FormulaResultType2") == 2:
            return {"kind": "text", "value": cell.getString()}
        return {"kind": "number", "value": cell.getValue()}
    if kind == TEXT:
        return {"kind": "text", "value": cell.getString()}
    return {"kind": "number", "value": cell.getValue()}


# What an error cell adds to a block's line at most: its object in place of its value.
ERROR_SIZE = len(json.dumps({"kind": "error"}))


def block_values(sheet, address, rows, columns, budget=MAX_LINE // 4):
    """The values of rows x columns cells from address as rows of plain values: a number, a text,
    "" for an empty cell (an empty cell and an empty text read alike) and {"kind": "error"} for a
    formula's error, read with one getDataArray (a formula gives its result). As many whole rows as
    keep the answer within budget bytes (at least one row while that stays below half the line
    limit): the process asks again for the rest. Without a budget, every row."""
    if rows <= 0 or columns <= 0:
        return []
    start = sheet.getCellRangeByName(address).getCellAddress()
    block = sheet.getCellRangeByPosition(start.Column, start.Row, start.Column + columns - 1,
                                         start.Row + rows - 1)
    errors = []
    found = block.queryFormulaCells(4)  # com.sun.star.sheet.FormulaResult.ERROR
    cells = found.getCells().createEnumeration()
    while cells.hasMoreElements():
        at = cells.nextElement().getCellAddress()
        errors.append((at.Row - start.Row, at.Column - start.Column))
    data = block.getDataArray()
    # The size as JSON with every text at its longest escape (what the line takes at most) and
    # each error's object added: a block within budget, the usual one, is sent as Calc gave it
    # without a Python step per cell; a larger one is cut at the last whole row that fits.
    if budget is None or len(json.dumps(data)) + ERROR_SIZE * len(errors) <= budget:
        lines = list(map(list, data))
    else:
        per_row = collections.Counter(r for r, _ in errors)
        lines, size = [], 0
        for r, row in enumerate(data):
            size += len(json.dumps(row)) + 2 + ERROR_SIZE * per_row[r]
            if size > budget and (lines or size > MAX_LINE // 2):
                break
            lines.append(list(row))
    for r, c in errors:
        if r < len(lines):
            lines[r][c] = {"kind": "error"}
    return lines


def side_by_side(wires):
    """The blocks of a readmany that Calc can read as one: groups of indices into wires whose
    blocks lie on one sheet, start on one row and follow each other column by column (a table
    rewrite's columns, usually). A block alone, or one whose address is not an A1 cell ("B2" or
    "$B$2"), makes a group of its own."""
    runs, alone = {}, []
    for i, wire in enumerate(wires):
        plain = PLAIN_CELL.match(wire.get("address", "").replace("$", ""))
        if not plain or int(wire.get("rows", 0)) <= 0 or int(wire.get("columns", 0)) <= 0:
            alone.append([i])
            continue
        key = (wire.get("sheet", ""), int(plain.group(2)))
        runs.setdefault(key, []).append((column_index(plain.group(1)), i))
    groups = []
    for starts in runs.values():
        starts.sort()
        group, end = [], None
        for column, i in starts:
            if group and column != end:
                groups.append(group)
                group = []
            group.append(i)
            end = column + int(wires[i]["columns"])
        groups.append(group)
    return groups + alone


def column_name(index):
    name = ""
    index += 1
    while index:
        index, rest = divmod(index - 1, 26)
        name = chr(65 + rest) + name
    return name


def column_index(name):
    index = 0
    for letter in name:
        index = index * 26 + ord(letter) - 64
    return index - 1


PLAIN_CELL = re.compile(r"([A-Z]{1,3})([1-9][0-9]{0,6})$")


def block_range(sheet, address, height, width):
    """The range of `height` rows and `width` columns whose first cell is at `address`: named at
    once for a plain A1 address (the add-in's), which is one call into Calc instead of three."""
    plain = PLAIN_CELL.match(address)
    if plain:
        column, row = column_index(plain.group(1)), int(plain.group(2)) - 1
        return sheet.getCellRangeByName(
            "%s:%s" % (address, plain_address(column + width - 1, row + height - 1)))
    start = sheet.getCellRangeByName(address).getCellAddress()
    return sheet.getCellRangeByPosition(start.Column, start.Row, start.Column + width - 1,
                                        start.Row + height - 1)


def plain_address(column, row):
    return "%s%d" % (column_name(column), row + 1)


def absolute_address(column, row):
    return "$%s$%d" % (column_name(column), row + 1)


def encode_reference(cell_range):
    address = cell_range.getRangeAddress()
    # The range's own sheet: one call into Calc where the document's sheet list takes three.
    sheet = cell_range.getSpreadsheet().getName()
    text = absolute_address(address.StartColumn, address.StartRow)
    if address.EndColumn != address.StartColumn or address.EndRow != address.StartRow:
        text += ":" + absolute_address(address.EndColumn, address.EndRow)
    return {"kind": "reference", "sheet": sheet, "address": text,
            "value": cell_value(cell_range.getCellByPosition(0, 0))}


# --- caller cell ----------------------------------------------------------------------------

class CallerLocator:
    """Finds the cell whose formula calls a function with the arguments of a call: the same
    references and, where the formula writes a literal, the same value (rssconvert.call_matches).

    A miss indexes every add-in call of the document once (document -> function -> the calling
    cells in sheet and row order, with their written arguments and formula), so a sheet of n
    calling cells costs one pass, not one per cell. Each call written with a reference is found
    again through that reference (the input cell an order or table formula names), so finding a
    call's cell costs the same for the ten-thousandth calling cell as for the first; a found cell
    is checked against its formula before it is trusted. A call no cell makes (the Function
    Wizard's preview, a call through the API) has no caller.

    While the process writes formulas, each cell written is calculated at once (to see whether
    Calc took it) and is the caller of what it calls: that cell is tried first, so a batch of n
    new calling cells is not n misses that each index the whole document again."""

    def __init__(self):
        # uid -> {FUNCTION: CallIndex}
        self.index = {}
        self.writing = None  # (uid, sheet, address) of the cell a formula write calculates

    def _build(self, document, uid):
        calls = {}
        sheets = document.Sheets
        for name in sheets.ElementNames:
            cells = sheets.getByName(name).queryContentCells(16).getCells().createEnumeration()
            found = []
            while cells.hasMoreElements():
                cell = cells.nextElement()
                formula = cell.getFormula()
                if PROGRAMMATIC_PREFIX not in formula.upper():
                    continue
                address = cell.getCellAddress()
                found.append((address.Row, address.Column, formula))
            for row, column, formula in sorted(found):
                for function in sorted(set(re.findall(re.escape(PROGRAMMATIC_PREFIX) + r"(\w+)\(",
                                                      formula.upper()))):
                    for written in written_calls(formula, PROGRAMMATIC_PREFIX + function, name):
                        calls.setdefault(function, rssconvert.CallIndex()).add(
                            name, absolute_address(column, row), written, formula)
        self.index[uid] = calls

    def _still_calls(self, document, sheet, address, function, passed, formula=None):
        """Whether the cell still makes the call; formula is the one it was indexed with, whose
        calls are known already (the usual case: the cell has not changed since)."""
        try:
            now = document.Sheets.getByName(sheet).getCellRangeByName(address).getFormula()
        except NoSuchElementException:
            return False
        if formula is not None and now == formula:
            return True
        return any(rssconvert.call_matches(w, passed)
                   for w in written_calls(now, PROGRAMMATIC_PREFIX + function, sheet))

    def _lookup(self, document, uid, function, passed):
        calls = self.index.get(uid, {}).get(function)
        if calls is None:
            return None
        for sheet, address, written, formula in calls.candidates(passed):
            if rssconvert.call_matches(written, passed):
                if self._still_calls(document, sheet, address, function, passed, formula):
                    return (sheet, address)
                return None
        return None

    def locate(self, document, uid, function, passed):
        function = function.upper()
        if self.writing is not None and self.writing[0] == uid:
            sheet, address = self.writing[1:]
            if self._still_calls(document, sheet, address, function, passed):
                return (sheet, address)
        found = self._lookup(document, uid, function, passed)
        if found is None:
            self._build(document, uid)
            found = self._lookup(document, uid, function, passed)
        return found

    def forget(self, uid):
        self.index.pop(uid, None)


@functools.lru_cache(maxsize=1024)
def written_calls(formula, function, sheet):
    """rssconvert.calls_in, kept per formula text: a calling cell is checked against its formula
    on every call it makes, and its formula seldom changes between them. The lists are shared:
    read them, never change them."""
    return rssconvert.calls_in(formula, function, sheet)


# The one caller locator of this Calc process: Calc makes its own instance of the functions
# component to call the functions, besides the one that serves the process's requests, and the
# cell a formula write calculates must be seen by the call it makes.
CALLERS = CallerLocator()


class OrderTriggers:
    """The order cells the process may hold as having ordered: it remembers a cell that passed
    its input-complete gate until that cell is calculated with its input set back (a call whose
    input does not pass), and a cell it remembers does nothing when it passes again.

    A call whose input cell plainly does not pass (empty, 0 or FALSE, an empty text, an error)
    changes nothing in the process unless the process remembers its cell: such a call is
    answered here with the order function's call text, which is what the cell shows in any case,
    and nothing is looked up or sent. Every cell whose call was sent with an input that may pass
    is kept here, by its input cell, until a call of that cell with its input not passing has
    been sent; while any cell of an input cell is kept, every call naming that input cell goes to
    the process as before. What is kept is always at least what the process remembers, so a
    recalculation neither orders again nor loses the next order. Calc's main thread only."""

    def __init__(self):
        # uid -> {(sheet, first cell of the input reference): {(sheet, address) of the caller}}
        self.kept = {}

    @staticmethod
    def unset(cell_range):
        """Whether the input reference's first cell plainly does not pass, read with as few
        calls into Calc as can be (an order sheet has thousands of these): a single cell is read
        with getDataArray, which gives a number as a float, a text or an empty cell as its text
        and an error as None. A larger range is not judged here."""
        address = cell_range.getRangeAddress()
        if address.StartRow != address.EndRow or address.StartColumn != address.EndColumn:
            return False
        value = cell_range.getDataArray()[0][0]
        return value is None or value == "" or (isinstance(value, float) and value == 0)

    @staticmethod
    def input_key(reference):
        """The input cell of an encoded reference, as the process keys it: its first cell."""
        return (reference["sheet"], reference["address"].split(":")[0])

    def may_be_held(self, document, cell_range):
        """Whether a call of an order cell with this input reference may matter to the process.
        Nothing kept (the usual case), no call into Calc is made."""
        if not self.kept:
            return False
        inputs = self.kept.get(runtime_uid(document))
        if not inputs:
            return False
        address = cell_range.getRangeAddress()
        return (cell_range.getSpreadsheet().getName(),
                absolute_address(address.StartColumn, address.StartRow)) in inputs

    def sending(self, uid, reference, caller, unset):
        """Before a call of caller with this input reference is sent: one whose input may pass
        is kept from now on (the process may remember it whether or not the send goes
        through)."""
        if not unset:
            self.kept.setdefault(uid, {}).setdefault(self.input_key(reference), set()).add(caller)

    def sent(self, uid, reference, caller):
        """After a call of caller with its input not passing reached the link: the process
        forgets the cell when it reads it, and so does this."""
        inputs = self.kept.get(uid)
        key = self.input_key(reference)
        if not inputs or key not in inputs:
            return
        inputs[key].discard(caller)
        if not inputs[key]:
            del inputs[key]
        if not inputs:
            del self.kept[uid]


# Kept for the whole Calc process, as CALLERS: Calc calls the functions through its own
# instance of the functions component.
ORDER_TRIGGERS = OrderTriggers()


# --- document load state --------------------------------------------------------------------

LOAD_EVENTS = ("OnLoadFinished", "OnLoad", "OnCreate", "OnNew")


class Documents(unohelper.Base, XDocumentEventListener):
    """Which documents have passed their load event; forwards workbook events to the process."""

    def __init__(self, ctx):
        self.loaded = set()
        self.watchers = {}
        desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        components = desktop.getComponents().createEnumeration()
        while components.hasMoreElements():
            model = components.nextElement()
            uid = runtime_uid(model)
            if uid and hasattr(model, "getCurrentController") and model.getCurrentController():
                self.loaded.add(uid)
        broadcaster = ctx.getValueByName(
            "/singletons/com.sun.star.frame.theGlobalEventBroadcaster")
        broadcaster.addDocumentEventListener(self)

    def documentEventOccured(self, event):
        uid = runtime_uid(event.Source)
        if not uid:
            return
        # OnLoadFinished comes after everything Calc calculates while it loads (a recalculation
        # on load included); OnLoad and OnNew follow only once a visible view is up, so a hidden
        # document never sees them. A new document has nothing to recalculate: OnCreate.
        if event.EventName in LOAD_EVENTS and uid not in self.loaded:
            self.loaded.add(uid)
            LINK.send({"op": "event", "name": "WorkbookOpen", "document": uid,
                       "url": document_url(event.Source)})
            if hasattr(event.Source, "Sheets"):
                self.watchers[uid] = SheetWatcher(event.Source, uid)
        elif event.EventName == "OnViewCreated" and uid in self.watchers:
            self.watchers[uid].watch_view()
        elif event.EventName == "OnPrepareUnload":
            LINK.send({"op": "event", "name": "WorkbookBeforeClose", "document": uid})
        elif event.EventName == "OnUnload":
            self.loaded.discard(uid)
            self.watchers.pop(uid, None)

    def disposing(self, source):
        pass


def document_url(model):
    try:
        return model.getURL()
    except Exception:
        return ""


def document_title(model):
    """The document's name as its window shows it ("Book1.ods", "Untitled 1")."""
    try:
        return model.getTitle()
    except Exception:
        return ""


def current_document(ctx):
    desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    model = desktop.getCurrentComponent()
    return runtime_uid(model) if model is not None else ""


class SheetWatcher(unohelper.Base, XChangesListener, XActivationEventListener):
    """A loaded document's cell changes and sheet activations, forwarded to the process as the
    sheet events SheetChange and SheetActivate."""

    def __init__(self, model, uid):
        self.model = model
        self.uid = uid
        self.view = None
        model.addChangesListener(self)
        self.watch_view()

    def watch_view(self):
        controller = self.model.getCurrentController()
        if controller is not None and controller != self.view:
            self.view = controller
            controller.addActivationEventListener(self)

    def changesOccurred(self, event):
        for change in event.Changes:
            target = change.ReplacedElement
            if hasattr(target, "getRangeAddresses"):
                addresses = target.getRangeAddresses()
            elif hasattr(target, "getRangeAddress"):
                addresses = (target.getRangeAddress(),)
            else:
                continue
            for a in addresses:
                text = absolute_address(a.StartColumn, a.StartRow)
                if (a.StartColumn, a.StartRow) != (a.EndColumn, a.EndRow):
                    text += ":" + absolute_address(a.EndColumn, a.EndRow)
                LINK.send({"op": "event", "name": "SheetChange", "document": self.uid,
                           "sheet": self.model.Sheets.getByIndex(a.Sheet).Name, "address": text})

    def activeSpreadsheetChanged(self, event):
        LINK.send({"op": "event", "name": "SheetActivate", "document": self.uid,
                   "sheet": event.ActiveSheet.Name})

    def disposing(self, source):
        pass


def selection_of(model, uid):
    """The range selected in a document's view (the first of several), as the process reads it."""
    controller = model.getCurrentController()
    selected = controller.getSelection() if controller is not None else None
    if selected is not None and hasattr(selected, "getRangeAddresses"):
        addresses = selected.getRangeAddresses()
        address = addresses[0] if addresses else None
    elif selected is not None and hasattr(selected, "getRangeAddress"):
        address = selected.getRangeAddress()
    else:
        address = None
    if address is None:
        return {"found": False}
    text = absolute_address(address.StartColumn, address.StartRow)
    if (address.StartColumn, address.StartRow) != (address.EndColumn, address.EndRow):
        text += ":" + absolute_address(address.EndColumn, address.EndRow)
    return {"found": True, "document": uid or runtime_uid(model),
            "sheet": model.Sheets.getByIndex(address.Sheet).Name, "address": text,
            "title": document_title(model)}


def select_range(model, sheet_name, address):
    """Shows the document, makes the sheet active and selects the range."""
    if not model.Sheets.hasByName(sheet_name):
        return False
    controller = model.getCurrentController()
    if controller is None:
        return False
    sheet = model.Sheets.getByName(sheet_name)
    try:
        controller.getFrame().activate()
    except Exception:
        pass
    controller.setActiveSheet(sheet)
    return bool(controller.select(sheet.getCellRangeByName(address)))


def write_formula(model, sheet_name, address, formula):
    """Sets a cell's API formula; one Calc cannot compile, or whose function it does not know, is
    taken back (the cell keeps what it held) and answers False."""
    if not model.Sheets.hasByName(sheet_name):
        return False
    sheet = model.Sheets.getByName(sheet_name)
    cell = sheet.getCellRangeByName(address)
    kind = cell.getType()
    held = (cell.getFormula() if kind == FORMULA else cell.getString() if kind == TEXT
            else cell.getValue())
    cell.setFormula(formula)
    if cell.getType() == FORMULA and cell.getError() not in REFUSED_FORMULA_ERRORS:
        return True
    if kind == FORMULA:
        cell.setFormula(held)
    elif kind == TEXT:
        cell.setString(held)
    elif kind == VALUE:
        cell.setValue(held)
    else:
        cell.clearContents(1 | 2 | 4 | 16)  # values, dates, texts, formulas
    return False


def held_contents(cell):
    """What a cell holds, to be put back by restore_contents."""
    kind = cell.getType()
    if kind == FORMULA:
        return (kind, cell.getFormula())
    if kind == TEXT:
        return (kind, cell.getString())
    return (kind, cell.getValue() if kind == VALUE else None)


def restore_contents(cell, held):
    kind, content = held
    if kind == FORMULA:
        cell.setFormula(content)
    elif kind == TEXT:
        cell.setString(content)
    elif kind == VALUE:
        cell.setValue(content)
    else:
        cell.clearContents(1 | 2 | 4 | 16)  # values, dates, texts, formulas


def write_formulas(model, cells, callers):
    """Sets the API formulas of many cells in one pass with the view not redrawn meanwhile: all
    are taken, or, when Calc cannot compile one or does not know its function, every cell written
    gets back what it held and the answer is False. Each cell is the caller of what it calls
    while it is calculated here (callers, the CallerLocator)."""
    sheets = model.Sheets
    uid = runtime_uid(model)
    written = []
    model.lockControllers()
    try:
        for entry in cells:
            name = entry.get("sheet", "")
            taken = False
            if sheets.hasByName(name):
                cell = sheets.getByName(name).getCellRangeByName(entry.get("address", ""))
                held = held_contents(cell)
                cell.setFormula(entry.get("formula", ""))
                written.append((cell, held))
                at = cell.getCellAddress()
                callers.writing = (uid, name, absolute_address(at.Column, at.Row))
                try:
                    taken = (cell.getType() == FORMULA
                             and cell.getError() not in REFUSED_FORMULA_ERRORS)
                finally:
                    callers.writing = None
            if not taken:
                for cell, held in reversed(written):
                    restore_contents(cell, held)
                return False
        return True
    finally:
        model.unlockControllers()


class SelectionWatcher(unohelper.Base, XSelectionChangeListener):
    """While the process's reference window is up, every selection the user makes in a document
    is forwarded to it ("selection")."""

    def __init__(self):
        self.views = []

    def watch(self, ctx, on):
        for view in self.views:
            try:
                view.removeSelectionChangeListener(self)
            except Exception:
                pass
        self.views = []
        if not on:
            return
        desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        components = desktop.getComponents().createEnumeration()
        while components.hasMoreElements():
            model = components.nextElement()
            if hasattr(model, "Sheets") and model.getCurrentController() is not None:
                view = model.getCurrentController()
                view.addSelectionChangeListener(self)
                self.views.append(view)

    def selectionChanged(self, event):
        try:
            model = event.Source.getModel()
            answer = selection_of(model, runtime_uid(model))
        except Exception:
            return
        if answer.get("found"):
            answer.pop("found")
            answer["op"] = "selection"
            LINK.send(answer)

    def disposing(self, source):
        pass


SELECTIONS = SelectionWatcher()

_DOCUMENTS = []


def documents(ctx):
    """The one load-state listener of this Calc process (Calc makes more than one component)."""
    if not _DOCUMENTS:
        _DOCUMENTS.append(Documents(ctx))
    return _DOCUMENTS[0]


def runtime_uid(model):
    try:
        return str(model.getPropertyValue("RuntimeUID"))
    except Exception:
        return ""


def passed_argument(wire):
    """An argument of the process's caller search as rssconvert.call_matches takes it."""
    kind = wire.get("kind") if isinstance(wire, dict) else None
    if kind == "reference":
        return ("ref", (wire.get("sheet", ""), wire.get("address", "")))
    if kind == "value":
        value = wire.get("value")
        if isinstance(value, dict) and value.get("kind") == "empty":
            return ("value", None)
        return ("value", decode_value(value))
    return ("any", None)


def null_date(document):
    """The day a document's serial 0 stands for (Calc lets a document choose it)."""
    try:
        d = document.getPropertyValue("NullDate")
        return rssconvert.datetime.date(d.Year, d.Month, d.Day)
    except Exception:
        return rssconvert.SERIAL_EPOCH


def refresh_formulas(model, texts):
    """The Refresh command's work in one pass over the active sheet: every formula that holds one
    of texts (as typed, without regard to case) and is not part of an array formula is entered
    again, so Calc calculates it anew; the view does not redraw meanwhile. The cells entered, as
    (sheet, absolute address)."""
    controller = model.getCurrentController()
    if controller is None:
        return []
    sheet = controller.getActiveSheet()
    wanted = [t.upper() for t in texts if t]
    entered = []
    model.lockControllers()
    try:
        cells = sheet.queryContentCells(16).getCells().createEnumeration()
        found = []
        while cells.hasMoreElements():
            cell = cells.nextElement()
            local = cell.getPropertyValue("FormulaLocal").upper()
            if any(t in local for t in wanted) and not cell.getArrayFormula():
                found.append(cell)
        for cell in found:
            cell.setFormula(cell.getFormula())
            address = cell.getCellAddress()
            entered.append((sheet.Name, absolute_address(address.Column, address.Row)))
        model.calculate()
    finally:
        model.unlockControllers()
    return entered


# --- live values ----------------------------------------------------------------------------

class LiveResult(unohelper.Base, XVolatileResult):
    """One live topic as Calc sees it: the cells that show it listen here."""

    def __init__(self, owner, topic):
        self.owner = owner
        self.topic = topic
        self.listeners = []
        self.value = None
        self.epoch = 0  # of the link the last subscription went on; 0: none went

    def addResultListener(self, listener):
        self.listeners.append(listener)
        if len(self.listeners) == 1:
            self.subscribe()
        listener.modified(self.event())

    def subscribe(self):
        """Asks the process for the topic's value without waiting: the answer is published on
        Calc's main thread as an update. Without a link, the link is tried again later and the
        result subscribes on the link that is made."""
        topic = self.topic
        self.epoch = LINK.ask(
            {"op": "subscribe", "topic": topic},
            lambda answer: LINK.push("update", {"topic": topic, "value": answer.get("value")}))
        if not self.epoch:
            self.owner.reconnect_later()

    def removeResultListener(self, listener):
        self.listeners = [l for l in self.listeners if l != listener]
        if not self.listeners:
            LINK.send({"op": "unsubscribe", "topic": self.topic})
            self.owner.live.pop(self.topic, None)

    def event(self):
        event = uno.createUnoStruct("com.sun.star.sheet.ResultEvent")
        event.Source = self
        event.Value = self.value
        return event

    def publish(self, value):
        self.value = value
        for listener in list(self.listeners):
            listener.modified(self.event())


class RateResult(unohelper.Base, XVolatileResult):
    """One item of the trading program's rate server as Calc sees it: the cells that show it
    listen here. Its text shows as a number where it is one; #N/A while the item cannot be had
    (no program running, an unknown item)."""

    def __init__(self, owner, key):
        self.owner = owner
        self.key = key  # (service, topic, item)
        self.listeners = []
        self.value = None

    def addResultListener(self, listener):
        self.listeners.append(listener)
        if len(self.listeners) == 1:
            self.value = rate_value(RATES.watch(*self.key))
        listener.modified(self.event())

    def removeResultListener(self, listener):
        self.listeners = [l for l in self.listeners if l != listener]
        if not self.listeners:
            RATES.unwatch(*self.key)
            self.owner.rates.pop(self.key, None)

    def event(self):
        event = uno.createUnoStruct("com.sun.star.sheet.ResultEvent")
        event.Source = self
        event.Value = self.value
        return event

    def publish(self, value):
        self.value = value
        for listener in list(self.listeners):
            listener.modified(self.event())


def rate_value(text):
    return None if text is None else rssrate.cell_value(text)


# The rate server's items the cells show, one per (service, topic, item) in this Calc process,
# whichever instance of the functions component made it and whichever applies what is heard.
RATE_RESULTS = {}

# The rate server's conversations; what they hear is applied on Calc's main thread.
RATES = rssrate.RateServers(lambda service, topic, item, value: LINK.push(
    "rate", {"key": (service, topic, item), "value": value}))


def report_failed_push(op, message, error):
    """What the process pushed and Calc refused: said on Calc's error output, where the add-in's
    other faults go, with the address when there is one."""
    print("RSSZentiq: %s %s failed: %r" % (op, message.get("address", ""), error),
          file=sys.stderr, flush=True)


class CalculationHold:
    """The process holds the calculation around a table's writes ("calculation" off, the writes,
    "calculation" on), as a workbook is set to manual calculation while many cells are written.
    Calc holds it only while its main thread applies a run of those writes: a document that
    calculates automatically is set to manual before the run's first write to it, and back to
    automatic before anything else is applied (a request answered, a value published) and at the
    end of the drain pass. Between passes other callers reach the documents (a user, a script
    through the API, a view's paint): a formula entered then is calculated as it is read, whatever
    the process holds; a document its user set to manual is left manual. Calc's main thread
    only."""

    def __init__(self):
        self.held = False
        self.written = []  # the documents this run has written
        self.switched = []  # those of them this run set to manual

    def set(self, held):
        self.held = held
        if not held:
            self.end_run()

    def before_write(self, model):
        if not self.held or any(model == seen for seen in self.written):
            return
        self.written.append(model)
        if model.isAutomaticCalculationEnabled():
            model.enableAutomaticCalculation(False)
            self.switched.append(model)

    def end_run(self):
        switched, self.switched, self.written = self.switched, [], []
        for model in switched:
            try:
                model.enableAutomaticCalculation(True)
            except Exception:  # a document closed during the run has nothing left to calculate
                pass


HOLD = CalculationHold()


class MainThreadDrain(unohelper.Base, XCallback):
    """Runs on Calc's main thread, outside any calculation: applies what the process pushed."""

    def __init__(self, owner):
        self.owner = owner

    def notify(self, data):
        self.owner.apply_pushed()


# --- the functions component ----------------------------------------------------------------

class Functions(unohelper.Base, XZentiqFunctions, XServiceName, XServiceInfo):
    def __init__(self, ctx):
        self.ctx = ctx
        self.live = {}
        self.rates = RATE_RESULTS
        self.callers = CALLERS
        self.documents = documents(ctx)
        self.async_callback = ctx.ServiceManager.createInstanceWithContext(
            "com.sun.star.awt.AsyncCallback", ctx)
        self.drain = MainThreadDrain(self)
        self.scheduled = threading.Lock()
        self.pending = False
        self.last_document = None  # (uid, model) of the last document found
        LINK.drain = self.schedule

    def schedule(self):
        with self.scheduled:
            if self.pending:
                return
            self.pending = True
        self.async_callback.addCallback(self.drain, None)

    def apply_pushed(self):
        with self.scheduled:
            self.pending = False
        try:
            rssconvert.apply_each(LINK.take_pushed(), self.apply_one, report_failed_push)
        finally:
            HOLD.end_run()

    def apply_one(self, op, message):
        if op != "write":
            HOLD.end_run()
        if op == "update":
            live = self.live.get(message.get("topic"))
            if live is not None:
                live.publish(decode_value(message.get("value")))
        elif op == "rate":
            rate = self.rates.get(message["key"])
            if rate is not None:
                rate.publish(rate_value(message["value"]))
        elif op == "write":
            self.write_cell(message)
        elif op == "calculation":
            HOLD.set(not message.get("automatic", True))
        elif op == "state":
            COMMAND_STATES.set(message.get("command", ""), bool(message.get("checked")),
                               str(message.get("caption") or ""))
        elif op in REQUESTS:
            answer, line = {}, None
            try:
                answer = self.answer(op, message) or {}
                if op == "readmany" and "id" in message:
                    # Read whole, the answer is made into its line once and sent as it is when
                    # it fits (the usual case, known exactly rather than reckoned block by
                    # block); otherwise it is read again with the blocks cut.
                    answer["reply"] = message["id"]
                    line = Link.encode(answer)
                    if len(line) >= MAX_LINE:
                        answer, line = self.answer(op, message, cut=True) or {}, None
            except Exception:
                answer, line = {}, None
            if "id" in message:
                answer["reply"] = message["id"]
                LINK.send(line if line is not None else answer)
        elif op == "watchselection":
            SELECTIONS.watch(self.ctx, bool(message.get("on")))
        elif op == "down":
            HOLD.set(False)
            for live in list(self.live.values()):
                live.publish(None)
            COMMAND_STATES.set("ConnectionStatus", False, "未接続")
            self.reconnect_later()
        elif op == "retry":
            self.reconnect_later()
        elif op == "up":
            # A new link (the first one too): each live cell not yet subscribed on it subscribes,
            # and the toolbar asks for its states.
            epoch = LINK.current_epoch()
            for live in list(self.live.values()):
                if live.listeners and live.epoch != epoch:
                    live.subscribe()
            if COMMAND_STATES.listeners:
                LINK.send({"op": "states"})

    def reconnect_later(self):
        """While live cells remain, the link is tried again after CONNECT_RETRY seconds, off
        Calc's main thread."""
        if any(live.listeners for live in self.live.values()):
            LINK.reconnect_later()

    def document(self, uid):
        # The document of the last call is asked first: a run of writes goes to one document,
        # and finding it among the desktop's components takes a dozen calls into Calc.
        last = self.last_document
        if last is not None and uid and last[0] == uid and runtime_uid(last[1]) == uid:
            return last[1]
        self.last_document = None
        model = self.find_document(uid)
        if model is not None:
            self.last_document = (uid, model)
        return model

    def find_document(self, uid):
        desktop = self.ctx.ServiceManager.createInstanceWithContext(
            "com.sun.star.frame.Desktop", self.ctx)
        components = desktop.getComponents().createEnumeration()
        while components.hasMoreElements():
            model = components.nextElement()
            if runtime_uid(model) == uid and hasattr(model, "Sheets"):
                return model
        return None

    def answer(self, op, message, cut=False):
        """What Calc answers to a request of the process. A readmany reads its blocks whole
        unless cut is set (see apply_one)."""
        model = self.document(message.get("document"))
        if model is None:
            return {}
        sheets = model.Sheets

        def read(wire):
            if not sheets.hasByName(wire.get("sheet", "")):
                return {"found": False}
            cell = sheets.getByName(wire["sheet"]).getCellRangeByName(wire["address"])
            kind = cell.getType()
            formula = cell.getPropertyValue("FormulaLocal") if kind == FORMULA else ""
            return {"found": True, "value": cell_value(cell, kind), "formula": formula,
                    "array": kind == FORMULA and bool(cell.getArrayFormula())}

        def read_block(wire, budget=MAX_LINE // 4):
            if not sheets.hasByName(wire.get("sheet", "")):
                return {"found": False}
            sheet = sheets.getByName(wire["sheet"])
            return {"found": True,
                    "rows": block_values(sheet, wire["address"], int(wire.get("rows", 0)),
                                         int(wire.get("columns", 0)), budget)}

        def read_side_by_side(wires, budget):
            # Blocks side by side are read with one getDataArray (one call into Calc instead of
            # one per block) and cut apart again; the group shares its blocks' budgets. A block
            # one column wide is answered as that column's values ("column"), which takes no
            # list per cell on either side.
            answers = [None] * len(wires)
            for group in side_by_side(wires):
                first = wires[group[0]]
                heights = [int(wires[i].get("rows", 0)) for i in group]
                widths = [int(wires[i].get("columns", 0)) for i in group]
                whole = read_block({"sheet": first.get("sheet", ""),
                                    "address": first.get("address", ""), "rows": max(heights),
                                    "columns": sum(widths)},
                                   None if budget is None else budget * len(group))
                if not whole["found"]:
                    for i in group:
                        answers[i] = whole
                    continue
                rows = whole["rows"]
                columns = list(zip(*rows))
                at = 0
                for i, height, width in zip(group, heights, widths):
                    if width == 1:
                        values = list(columns[at][:height]) if columns else []
                        answers[i] = {"found": True, "column": values}
                    elif width == sum(widths):
                        answers[i] = {"found": True, "rows": rows[:height]}
                    else:
                        answers[i] = {"found": True,
                                      "rows": [row[at:at + width] for row in rows[:height]]}
                    at += width
            return answers

        if op == "read":
            return read(message)
        if op == "readblock":
            return read_block(message)
        if op == "readmany":
            # Cut, the blocks share half the line limit (their sizes are reckoned at the
            # longest); one cut short is read on by the process.
            blocks = message.get("blocks", [])
            budget = MAX_LINE // 2 // max(1, len(blocks)) if cut else None
            return {"cells": [read(wire) for wire in message.get("cells", [])],
                    "blocks": read_side_by_side(blocks, budget)}
        if op == "find":
            text = message.get("text", "").upper()
            cells = []
            for name in sheets.ElementNames:
                found = []
                enumeration = sheets.getByName(name).queryContentCells(16).getCells()
                enumeration = enumeration.createEnumeration()
                while enumeration.hasMoreElements():
                    cell = enumeration.nextElement()
                    if text in cell.getPropertyValue("FormulaLocal").upper():
                        address = cell.getCellAddress()
                        found.append((address.Row, address.Column))
                cells += [{"sheet": name, "address": absolute_address(c, r)}
                          for r, c in sorted(found)]
            return {"cells": cells}
        if op == "findcall":
            passed = [passed_argument(a) for a in message.get("arguments", [])]
            found = self.callers.locate(model, message.get("document"),
                                        message.get("function", ""), passed)
            return {"cell": {"sheet": found[0], "address": found[1]} if found else None}
        if op == "refresh":
            entered = refresh_formulas(model, message.get("texts", []))
            return {"count": len(entered),
                    "cells": [{"sheet": sheet, "address": address} for sheet, address in entered]}
        if op == "sheets":
            controller = model.getCurrentController()
            active = controller.getActiveSheet().Name if controller else sheets.ElementNames[0]
            visible = [n for n in sheets.ElementNames if sheets.getByName(n).IsVisible]
            # The document whose window is active; without one (no window has the focus), the
            # document asked about stands for it.
            current = current_document(self.ctx) or message.get("document", "")
            return {"active": active, "visible": visible, "current": current,
                    "viewed": controller is not None}
        if op == "selection":
            return selection_of(model, message.get("document"))
        if op == "select":
            return {"done": select_range(model, message.get("sheet", ""), message.get("address", ""))}
        if op == "formula":
            return {"taken": write_formula(model, message.get("sheet", ""),
                                           message.get("address", ""), message.get("formula", ""))}
        if op == "formulas":
            return {"taken": write_formulas(model, message.get("cells", []), self.callers)}
        if op == "frame":
            return {"window": frame_window(model)}
        if op == "screen":
            if message.get("on", True):
                while model.hasControllersLocked():
                    model.unlockControllers()
            elif not model.hasControllersLocked():
                model.lockControllers()
        return {}

    def write_cell(self, message):
        model = self.document(message.get("document"))
        if model is not None:
            try:
                sheet = model.Sheets.getByName(message.get("sheet", ""))
            except NoSuchElementException:
                return
            HOLD.before_write(model)
            if "rows" in message:
                rows = block_rows(message["rows"])
                if rows is None:
                    return
                block_range(sheet, message["address"], len(rows), len(rows[0])).setDataArray(rows)
                return
            cell = sheet.getCellRangeByName(message["address"])
            if "formula" in message:
                if message.get("array"):
                    cell.setArrayFormula(message["formula"])
                else:  # as a user types it (FormulaLocal), which is how the add-in writes it
                    cell.setPropertyValue("FormulaLocal", message["formula"])
            else:
                value = decode_value(message.get("value"))
                if isinstance(value, float):
                    cell.setValue(value)
                elif value is None:
                    cell.setString("")
                else:
                    cell.setString(value)
            return

    def call(self, spec, document, args):
        """A call of a value, order or table function. Order and table functions answer their
        call text at once and send their call, after their date arguments passed the check, only
        for the cell that makes it: the Function Wizard's preview and calls through the API make
        none, so nothing is ordered or asked while a user fills in a formula."""
        call_text = spec["name"] + "()"
        deferred = spec["kind"] in ("order", "table")
        order = spec["kind"] == "order"
        # An order function's input-complete reference is its last argument, as the process
        # reads it. Before anything else: a call answered here is answered the same whether or
        # not the document's load event has passed.
        trigger, unset = None, None
        if order and spec["args"] and spec["args"][-1]["type"] == "reference" and \
                len(args) == len(spec["args"]):
            if args[-1] is None:
                return call_text  # no input cell: the process does nothing with the call
            trigger = args[-1]
            unset = ORDER_TRIGGERS.unset(trigger)
            if unset and not ORDER_TRIGGERS.may_be_held(document, trigger):
                return call_text
        uid = runtime_uid(document)
        if order and uid not in self.documents.loaded:
            return call_text
        encoded, passed = [], []
        for arg, value in zip(spec["args"], args):
            if arg["type"] == "reference" and value is not None:
                reference = encode_reference(value)
                passed.append(("ref", (reference["sheet"], reference["address"])))
                encoded.append(reference)
                continue
            passed.append(("value", value))
            if arg["type"] == "date" and deferred:
                day = rssconvert.date_serial(value, null_date(document))
                if day is None:
                    return rssconvert.date_error(arg["name"])
                encoded.append({"kind": "number", "value": float(day)})
            else:
                encoded.append(encode_value(value))
        caller = self.callers.locate(document, uid, spec["name"], passed)
        if deferred and caller is None:
            return call_text
        message = {"op": "call", "function": spec["name"], "args": encoded, "document": uid,
                   "caller": {"sheet": caller[0], "address": caller[1]} if caller else None}
        if deferred:
            if trigger is not None:
                ORDER_TRIGGERS.sending(uid, encoded[-1], caller, unset)
            if LINK.send(message) and unset:
                ORDER_TRIGGERS.sent(uid, encoded[-1], caller)
            return call_text
        answer = LINK.request(message)
        return decode_value(answer.get("value")) if answer else None

    def call_live(self, spec, document, args):
        topic = json.dumps([spec["name"]] + [encode_value(a) for a in args], ensure_ascii=False)
        live = self.live.get(topic)
        if live is None:
            live = LiveResult(self, topic)
            self.live[topic] = live
        return live

    def call_rate(self, spec, document, args):
        """An item of the trading program's rate server: service, topic and item as texts (a
        number argument as its text)."""
        key = tuple("" if a is None else a if isinstance(a, str) else number_text(a)
                    for a in args)
        rate = self.rates.get(key)
        if rate is None:
            rate = RateResult(self, key)
            self.rates[key] = rate
        return rate

    # XServiceName, XServiceInfo
    def getServiceName(self):
        return FUNCTIONS_SERVICE

    def getImplementationName(self):
        return FUNCTIONS_SERVICE

    def supportsService(self, name):
        return name in self.getSupportedServiceNames()

    def getSupportedServiceNames(self):
        return (FUNCTIONS_SERVICE, "com.sun.star.sheet.AddIn")


def _make_function(spec):
    if spec["kind"] == "live":
        def function(self, document, *args):
            return self.call_live(spec, document, args)
    elif spec["kind"] == "rate":
        def function(self, document, *args):
            return self.call_rate(spec, document, args)
    else:
        def function(self, document, *args):
            return self.call(spec, document, args)
    function.__name__ = spec["name"]
    return function


for _spec in TABLE["functions"]:
    setattr(Functions, _spec["name"], _make_function(_spec))


# --- the toolbar commands -------------------------------------------------------------------

class CommandStates:
    """The state of the toolbar's state buttons (order enable, connection, message show), as the
    process reports it: checked, which Calc's toolbar shows pressed, and the caption of that
    state, which it shows as the button's text and tool tip. Used on Calc's main thread only. A
    button the process has not reported yet asks for the states."""

    def __init__(self):
        self.states = {}  # command -> (checked, caption)
        self.listeners = []  # (listener, url)

    def event(self, url, state):
        event = FeatureStateEvent()
        event.FeatureURL = url
        event.IsEnabled = True
        event.Requery = False
        if state is not None:
            event.State = state
        return event

    def tell(self, listener, url, state):
        """A button's state as two events: a text event sets the button's text and tool tip and
        leaves it unchecked, so the checked state follows it."""
        if state is None:
            listener.statusChanged(self.event(url, None))
            return
        checked, caption = state
        if caption:
            listener.statusChanged(self.event(url, caption))
        listener.statusChanged(self.event(url, checked))

    def listen(self, url, listener):
        self.listeners.append((listener, url))
        state = self.states.get(url.Path)
        if state is None and url.Path in STATE_COMMANDS:
            LINK.send({"op": "states"})
        self.tell(listener, url, state)

    def forget(self, listener):
        self.listeners = [(l, u) for l, u in self.listeners if l != listener]

    def set(self, command, checked, caption=""):
        self.states[command] = (checked, caption)
        for listener, url in list(self.listeners):
            if url.Path == command:
                try:
                    self.tell(listener, url, self.states[command])
                except Exception:
                    self.forget(listener)


_DRAINS = []
STATE_COMMANDS = ("SetOrderEnable", "ConnectionStatus", "MessageShowOnOff")
COMMAND_STATES = CommandStates()


class Commands(unohelper.Base, XInitialization, XDispatchProvider, XDispatch, XServiceInfo):
    """The toolbar's protocol handler: each button's command goes to the add-in process."""

    def __init__(self, ctx):
        self.ctx = ctx
        self.frame = None
        if LINK.drain is None:
            # What the process pushes (button states among it) is applied on Calc's main thread
            # by a functions component; before Calc has made one, the toolbar makes it.
            _DRAINS.append(Functions(ctx))

    def initialize(self, arguments):
        # Calc hands a protocol handler the frame it serves: its document is the command's.
        self.frame = arguments[0] if arguments else None

    def queryDispatch(self, url, target, flags):
        return self if url.Protocol == COMMAND_PROTOCOL else None

    def queryDispatches(self, requests):
        return tuple(self.queryDispatch(r.FeatureURL, r.FrameName, r.SearchFlags)
                     for r in requests)

    def dispatch(self, url, arguments):
        # Not waited for: the command's body may then ask Calc about the document.
        LINK.send({"op": "command", "name": url.Path, "document": self.document()})

    def document(self):
        try:
            return runtime_uid(self.frame.getController().getModel())
        except Exception:
            return current_document(self.ctx)

    def addStatusListener(self, listener, url):
        COMMAND_STATES.listen(url, listener)

    def removeStatusListener(self, listener, url):
        COMMAND_STATES.forget(listener)

    def getImplementationName(self):
        return COMMANDS_SERVICE

    def supportsService(self, name):
        return name in self.getSupportedServiceNames()

    def getSupportedServiceNames(self):
        return ("com.sun.star.frame.ProtocolHandler",)


g_ImplementationHelper = unohelper.ImplementationHelper()
g_ImplementationHelper.addImplementation(Functions, FUNCTIONS_SERVICE,
                                         (FUNCTIONS_SERVICE, "com.sun.star.sheet.AddIn"))
g_ImplementationHelper.addImplementation(Commands, COMMANDS_SERVICE,
                                         ("com.sun.star.frame.ProtocolHandler",))
