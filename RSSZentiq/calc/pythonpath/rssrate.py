"""The trading program's rate server as a spreadsheet reads it: a service on a same-user Unix
socket, conversations on a topic, items advised as their values change (the wire format of the
program's platform/dde library, which its command-line client kxdde speaks too).

Every message is one frame: a 4-byte little-endian body length, then the body: a one-byte type,
a 2-byte little-endian number (the format of a request or an advise, the status of a reply) and the
type's fields, each a 2-byte little-endian length and that many bytes (at most 255).

RateServers keeps one conversation per service and topic while some cell advises an item of it.
Values reach the owner through on_value(service, topic, item, value) from the socket's reader thread
(value None: the item cannot be had, the server is gone or refused it); the owner hands them to
Calc's main thread. A server that is not there, or goes away, is tried again every RETRY seconds
while items are wanted, and its items are advised again when it answers. No Calc here; any thread.
"""
import os
import queue
import re
import socket
import stat
import struct
import threading

FORMAT_TEXT = 1
CONNECT, REQUEST, ADVISE_START, ADVISE_STOP = 1, 2, 3, 4
REPLY, ADVISE_DATA = 16, 17
ACK = 0
MAX_FIELD = 255
MAX_BODY = 1 + 2 + 4 * (2 + MAX_FIELD)
FIELD_COUNTS = {CONNECT: 2, REQUEST: 1, ADVISE_START: 1, ADVISE_STOP: 1, REPLY: 1, ADVISE_DATA: 3}
CONNECT_TIMEOUT = 0.5
REPLY_TIMEOUT = 3.0
RETRY = 2.0
NUMBER = re.compile(r"[+-]?(\d{1,3}(,\d{3})+|\d+)(\.\d+)?|[+-]?\.\d+")


def frame(kind, number, fields):
    """The bytes of one message; ValueError when a field is longer than the limit."""
    body = struct.pack("<BH", kind, number)
    for field in fields:
        data = field.encode("utf-8") if isinstance(field, str) else bytes(field)
        if len(data) > MAX_FIELD:
            raise ValueError("a field of %d bytes is longer than %d" % (len(data), MAX_FIELD))
        body += struct.pack("<H", len(data)) + data
    return struct.pack("<I", len(body)) + body


class FrameReader:
    """Collects bytes and hands out whole messages as (type, number, [fields as text])."""

    def __init__(self):
        self.buffer = b""

    def feed(self, data):
        self.buffer += data

    def next(self):
        """The next whole message, None when more bytes are needed; ValueError for a stream that
        breaks the format (the connection is then of no use)."""
        if len(self.buffer) < 4:
            return None
        (size,) = struct.unpack_from("<I", self.buffer)
        if size < 3 or size > MAX_BODY:
            raise ValueError("a frame body of %d bytes" % size)
        if len(self.buffer) < 4 + size:
            return None
        body, self.buffer = self.buffer[4:4 + size], self.buffer[4 + size:]
        kind, number = struct.unpack_from("<BH", body)
        fields, at = [], 3
        while at < len(body):
            if at + 2 > len(body):
                raise ValueError("a field length runs past the frame")
            (length,) = struct.unpack_from("<H", body, at)
            at += 2
            if length > MAX_FIELD or at + length > len(body):
                raise ValueError("a field runs past the frame")
            fields.append(body[at:at + length].decode("utf-8", "replace"))
            at += length
        if FIELD_COUNTS.get(kind) != len(fields):
            raise ValueError("a message of type %d with %d fields" % (kind, len(fields)))
        return kind, number, fields


def socket_path(service):
    """The service's socket in the user's private IPC folder (the trading program's); None for a
    service that is not one plain file name of at most 64 bytes."""
    if (not service or len(service.encode("utf-8")) > 64 or service in (".", "..")
            or any(c in "/\\" or ord(c) < 0x20 or ord(c) == 0x7f for c in service)):
        return None
    runtime = os.environ.get("XDG_RUNTIME_DIR", "")
    folder = runtime + "/kx-ipc" if runtime.startswith("/") else "/tmp/kx-ipc-%d" % os.geteuid()
    return folder + "/dde-" + service + ".sock"


def cell_value(text):
    """A value text as a cell shows it: a number (thousands separators allowed) as a number, any
    other text as it stands."""
    stripped = text.strip()
    if NUMBER.fullmatch(stripped):
        return float(stripped.replace(",", ""))
    return text


def _private(path):
    try:
        folder = os.lstat(os.path.dirname(path))
        sock = os.lstat(path)
    except OSError:
        return False
    return (stat.S_ISDIR(folder.st_mode) and folder.st_uid == os.geteuid()
            and (folder.st_mode & 0o077) == 0 and stat.S_ISSOCK(sock.st_mode)
            and sock.st_uid == os.geteuid())


class Conversation:
    """One conversation with a service on a topic. Exchanges wait for their reply at most
    REPLY_TIMEOUT; one that gets none ends the conversation."""

    def __init__(self, service, topic, on_advise, on_end):
        self.service = service
        self.topic = topic
        self.on_advise = on_advise  # (item, value text), on the reader thread
        self.on_end = on_end  # (), once, on the reader thread or the caller's
        self.sock = None
        self.talk = threading.Lock()
        self.replies = queue.Queue()
        self.state = threading.Lock()
        self.ended = False

    def open(self):
        """Connects and opens the conversation; False when the server is not there or refuses."""
        path = socket_path(self.service)
        if path is None or not _private(path):
            return False
        sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            sock.settimeout(CONNECT_TIMEOUT)
            sock.connect(path)
            creds = sock.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, struct.calcsize("3i"))
            if struct.unpack("3i", creds)[1] != os.geteuid():
                sock.close()
                return False
            sock.settimeout(None)
        except OSError:
            sock.close()
            return False
        self.sock = sock
        threading.Thread(target=self._read, daemon=True).start()
        answer = self.exchange(CONNECT, 0, [self.service, self.topic])
        return answer is not None and answer[0] == ACK

    def exchange(self, kind, number, fields):
        """Sends one message and waits for its reply: (status, data), or None when the
        conversation ended or the reply did not come in time."""
        try:
            data = frame(kind, number, fields)
        except ValueError:
            return None
        with self.talk:
            sock = self.sock
            if self.ended or sock is None:
                return None
            try:
                sock.sendall(data)
                answer = self.replies.get(timeout=REPLY_TIMEOUT)
                if answer is not None:
                    return answer
            except (OSError, queue.Empty):
                pass
        self.close()
        return None

    def advise(self, item):
        """Starts the item's advise loop and asks its value: the value text, or None when the
        server refuses the item or the conversation ended."""
        started = self.exchange(ADVISE_START, FORMAT_TEXT, [item])
        if started is None or started[0] != ACK:
            return None
        value = self.exchange(REQUEST, FORMAT_TEXT, [item])
        return value[1] if value is not None and value[0] == ACK else None

    def stop(self, item):
        self.exchange(ADVISE_STOP, 0, [item])

    def close(self):
        sock, self.sock = self.sock, None
        if sock is not None:
            try:
                sock.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            sock.close()
        self._end()

    def _end(self):
        with self.state:
            if self.ended:
                return
            self.ended = True
        self.replies.put(None)  # wakes an exchange that waits for its reply
        self.on_end()

    def _read(self):
        reader = FrameReader()
        sock = self.sock
        try:
            while sock is not None:
                chunk = sock.recv(65536)
                if not chunk:
                    break
                reader.feed(chunk)
                while True:
                    message = reader.next()
                    if message is None:
                        break
                    kind, number, fields = message
                    if kind == REPLY:
                        self.replies.put((number, fields[0]))
                    elif kind == ADVISE_DATA and fields[0] == self.topic:
                        self.on_advise(fields[1], fields[2])
        except (OSError, ValueError):
            pass
        self.close()


class RateServers:
    """The conversations the cells of this Calc need, one per service and topic, and the items
    each advises."""

    def __init__(self, on_value):
        self.on_value = on_value
        self.lock = threading.Lock()
        self.wanted = {}  # (service, topic) -> set of items
        self.open = {}  # (service, topic) -> Conversation
        self.retrying = False

    def watch(self, service, topic, item):
        """The item is wanted: its value text now, or None (not to be had yet). Later values
        come through on_value."""
        key = (service, topic)
        with self.lock:
            self.wanted.setdefault(key, set()).add(item)
        conversation = self._conversation(key)
        if conversation is None:
            self._retry()
            return None
        return conversation.advise(item)

    def unwatch(self, service, topic, item):
        key = (service, topic)
        with self.lock:
            items = self.wanted.get(key, set())
            items.discard(item)
            conversation = self.open.get(key)
            if not items:
                self.wanted.pop(key, None)
                self.open.pop(key, None)
        if conversation is not None:
            if items:
                conversation.stop(item)
            else:
                conversation.close()

    def _conversation(self, key):
        with self.lock:
            conversation = self.open.get(key)
        if conversation is not None and not conversation.ended:
            return conversation
        conversation = Conversation(key[0], key[1],
                                    lambda item, value: self.on_value(key[0], key[1], item,
                                                                      value),
                                    lambda: self._ended(key, conversation))
        if not conversation.open():
            conversation.close()
            return None
        with self.lock:
            if key not in self.wanted:
                conversation.on_end = lambda: None
                conversation.close()
                return None
            self.open[key] = conversation
        return conversation

    def _ended(self, key, conversation):
        with self.lock:
            if self.open.get(key) is not conversation:
                return
            del self.open[key]
            items = sorted(self.wanted.get(key, ()))
        for item in items:
            self.on_value(key[0], key[1], item, None)
        self._retry()

    def _retry(self):
        with self.lock:
            if self.retrying:
                return
            self.retrying = True
        threading.Thread(target=self._retry_loop, daemon=True).start()

    def _retry_loop(self):
        stop = threading.Event()
        while True:
            stop.wait(RETRY)
            with self.lock:
                missing = [k for k in self.wanted if k not in self.open]
                if not missing:
                    self.retrying = False
                    return
            for key in missing:
                conversation = self._conversation(key)
                if conversation is None:
                    continue
                with self.lock:
                    items = sorted(self.wanted.get(key, ()))
                for item in items:
                    self.on_value(key[0], key[1], item, conversation.advise(item))
