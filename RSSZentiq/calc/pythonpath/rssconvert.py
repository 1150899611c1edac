# What the RSSZentiq extension decides about a call before anything leaves Calc: the date
# arguments' conversion, the arguments of each add-in call written in a formula and the index of
# the calling cells by the references they write (for finding the calling cell), and the argument
# help of the function table; and how it applies what the process pushed. Plain Python without UNO, so it is tested without a Calc (tests/calc/test_convert.py).
#
# Calc gives the formula of a cell in its API form (getFormula): an add-in function named by its
# service and method in capitals ("COM.ZENTIQ.RSS.FUNCTIONS.FXORDERINFO("), arguments separated
# by ";", texts in double quotes with "" for a quote, references like B1, $Sheet2.$A$1 or
# 'A sheet'.A1:B3.

import datetime
import math
import re

# Serial day numbers count from 30 December 1899, as in the spreadsheet programs the add-in was
# written for; the first date the add-in takes is day 30000 (18 February 1982).
SERIAL_EPOCH = datetime.date(1899, 12, 30)
FIRST_SERIAL = 30000
LAST_SERIAL = 2147483647
DATE_TEXT = re.compile(r"\s*(\d{4})([/-])(\d{1,2})\2(\d{1,2})\s*")


def date_error(argument):
    return "#ERROR: Expected date for " + argument


def date_serial(value, null_date=SERIAL_EPOCH):
    """The day a date argument names, as a serial day from SERIAL_EPOCH, or None.

    A number is a serial of the document whose null date is null_date (Calc lets a document
    count from another day); its fraction (the time) is dropped. A text is a date written
    yyyy/mm/dd or yyyy-mm-dd, as the add-in's input dialogs write it. Anything before day 30000,
    past the last serial, empty or unreadable is no date."""
    if isinstance(value, bool) or value is None:
        return None
    if isinstance(value, (int, float)):
        if not math.isfinite(value):
            return None
        serial = value + (null_date - SERIAL_EPOCH).days
    elif isinstance(value, str):
        match = DATE_TEXT.fullmatch(value)
        if not match:
            return None
        try:
            day = datetime.date(int(match.group(1)), int(match.group(3)), int(match.group(4)))
        except ValueError:
            return None
        serial = (day - SERIAL_EPOCH).days
    else:
        return None
    if not FIRST_SERIAL <= serial <= LAST_SERIAL:
        return None
    return int(serial)  # truncates toward zero; the serial is positive here


def help_text(argument):
    """An argument's help as Calc's Function Wizard shows it: its help text and, when it has
    choices, the values a user may write, each in 「」 (an empty one as 「」, a blank as 「 」)."""
    choices = argument.get("choices")
    if not choices:
        return argument["help"]
    return argument["help"] + " " + "".join("「%s」" % c for c in choices)


# --- the calls written in a formula ---------------------------------------------------------

_CELL = r"\$?[A-Za-z]{1,3}\$?\d+"
_SHEET = r"\$?(?:'(?:[^']|'')+'|[A-Za-z_][\w]*)"
REFERENCE = re.compile(r"(?:(%s)\.)?(%s)(?::(?:%s\.)?(%s))?" % (_SHEET, _CELL, _SHEET, _CELL))
NUMBER = re.compile(r"[+-]?(?:\d+\.?\d*|\.\d+)(?:[Ee][+-]?\d+)?")

# What a written argument is: a reference ("ref", (sheet, address)), a text or number literal
# ("text", value) / ("number", value), nothing ("missing", None), or an expression whose value
# only Calc knows ("expr", None).


def plain_cell(text):
    match = re.fullmatch(r"\$?([A-Za-z]{1,3})\$?(\d+)", text)
    return "$%s$%s" % (match.group(1).upper(), match.group(2))


def sheet_name(text, own_sheet):
    if not text:
        return own_sheet
    text = text.lstrip("$")
    if text.startswith("'"):
        text = text[1:-1].replace("''", "'")
    return text


def _split_arguments(body):
    """The top-level arguments of a call's body (the text between its parentheses)."""
    parts, depth, quoted, start = [], 0, False, 0
    for i, c in enumerate(body):
        if c == '"':
            quoted = not quoted
        elif quoted:
            continue
        elif c in "({":
            depth += 1
        elif c in ")}":
            depth -= 1
        elif c == ";" and depth == 0:
            parts.append(body[start:i])
            start = i + 1
    parts.append(body[start:])
    return parts


def written_argument(text, own_sheet):
    text = text.strip()
    if not text:
        return ("missing", None)
    if len(text) >= 2 and text[0] == '"' and text[-1] == '"' and '"' not in text[1:-1].replace(
            '""', ""):
        return ("text", text[1:-1].replace('""', '"'))
    if NUMBER.fullmatch(text):
        return ("number", float(text))
    match = REFERENCE.fullmatch(text)
    if match:
        address = plain_cell(match.group(2))
        if match.group(3):
            address += ":" + plain_cell(match.group(3))
        return ("ref", (sheet_name(match.group(1), own_sheet), address))
    return ("expr", None)


def calls_in(formula, function, own_sheet):
    """The written arguments of each call of function (its name as the formula writes it, for
    example "COM.ZENTIQ.RSS.FUNCTIONS.FXORDERINFO") in formula: a list per call."""
    calls = []
    upper = formula.upper()
    needle = function.upper() + "("
    start = 0
    while True:
        at = upper.find(needle, start)
        if at < 0:
            return calls
        if at > 0 and (upper[at - 1].isalnum() or upper[at - 1] in "_."):
            start = at + 1
            continue
        i = at + len(needle)
        depth, quoted, body_start = 1, False, i
        while i < len(formula) and depth:
            c = formula[i]
            if c == '"':
                quoted = not quoted
            elif not quoted and c == "(":
                depth += 1
            elif not quoted and c == ")":
                depth -= 1
            i += 1
        body = formula[body_start:i - 1]
        arguments = [] if not body.strip() else [written_argument(a, own_sheet)
                                                 for a in _split_arguments(body)]
        calls.append(arguments)
        start = i


def _same_value(written, passed):
    kind, literal = written
    if kind == "expr":
        return True
    if kind == "missing":
        return passed is None or passed == ""
    if kind == "text":
        return isinstance(passed, str) and passed == literal
    if kind == "number":
        return (isinstance(passed, (int, float)) and not isinstance(passed, bool)
                and float(passed) == literal)
    return False


def call_matches(written, passed):
    """Whether a call written in a formula is the call Calc made: passed holds, per argument,
    ("ref", (sheet, address)) for a reference argument, ("value", value) for any other, or
    ("any", None) for one that matches whatever is written (a table). A
    reference must name the same cells; a literal must equal the value passed; an expression
    (or a reference given to a value argument) matches any value. Arguments the formula leaves
    out count as missing."""
    if len(written) > len(passed):
        return False
    for index, (kind, value) in enumerate(passed):
        mine = written[index] if index < len(written) else ("missing", None)
        if kind == "any":
            continue
        if kind == "ref":
            if mine[0] != "ref" or mine[1] != value:
                return False
        elif mine[0] == "ref":
            continue  # a cell's value: Calc read it for this call
        elif not _same_value(mine, value):
            return False
    return True


class CallIndex:
    """The calling cells of one function in one document, in sheet and row order, and the same
    cells by each reference they write (its argument's position and cells)."""

    def __init__(self):
        self.cells = []  # (sheet, address, written arguments, formula)
        self.by_reference = {}  # (position, (sheet, address)) -> [cell...]

    def add(self, sheet, address, written, formula):
        entry = (sheet, address, written, formula)
        self.cells.append(entry)
        for position, (kind, value) in enumerate(written):
            if kind == "ref":
                self.by_reference.setdefault((position, value), []).append(entry)

    def candidates(self, passed):
        """The cells that may make a call: a call that passes a reference is made only by a
        formula that writes that reference at that place (call_matches), so those
        cells alone; otherwise every cell."""
        for position, (kind, value) in enumerate(passed):
            if kind == "ref":
                return self.by_reference.get((position, value), ())
        return self.cells


def apply_each(messages, apply, report):
    """Applies each pushed (op, message) on its own: a message that fails (a write to a sheet
    that went, a range Calc refuses) is reported with its cause and the ones after it are still
    applied, so one bad write never drops the rest of a drain pass."""
    for op, message in messages:
        try:
            apply(op, message)
        except Exception as error:  # noqa: BLE001 - anything Calc raises ends this message only
            report(op, message, error)
