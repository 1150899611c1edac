#!/usr/bin/python3
"""From the launcher's start to the first painted price of each screen open at start-up.

  launcher_price.py --repo DIR --build DIR [--rounds N]      (run.sh runs it on an X server)

Each round, as ./demo.sh does: the built install image (build/dist) laid out afresh with the
demo's settings (./demo.sh layout: the saved login id, the demo layout of rate board, rate panel
and order entry), the simulated broker started on 127.0.0.1 for it (sim_broker.py --demo, prices
moving every half second), and the launcher "VARENDA DodivId" started as a process, with its own
start delay, which starts the program. The benchmark's user types the demo password into the login
dialog and presses Enter as soon as the dialog is painted. Every process of the install folder
writes its start-up log (StartupLog.cpp, loaded with LD_PRELOAD; PaintProbe.cpp in the program):
the paint events on the monotonic clock, so the times below are the ones the processes saw. The
round ends when every screen that painted has painted a price, or 4 s after the main window; then
the program and the processes it started are ended, and the broker stops.

Printed per round and as min / median / max over the rounds after a warm-up round, with the
machine's load: the launcher's start to its first paint, to the program's start, to the login
dialog; the user's time at the dialog (its first paint to the Enter key reaching it); from the
Enter key to the main window; from the main window to each screen's first painted price; and the
launcher's start to the first price on the rate board and to the last screen's price, the user's
time at the login dialog left out. Goals: launcher to the first price at most 1.8 s (1.0 s of
it the launcher's start delay), every screen open at start-up priced within 1 s of the main
window.
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

PASSWORD = "Zentiq2024"
BOARD, PANEL, ORDER_ENTRY = "3001", "2006", "2001"
SCREEN_NAMES = {BOARD: "rate board", PANEL: "rate panel", ORDER_ENTRY: "order entry"}
GOAL_FIRST_PRICE_S = 1.8
GOAL_SCREEN_AFTER_MAIN_S = 1.0
ROUND_LIMIT_S = 60.0
AFTER_MAIN_S = 4.0


def fail(text):
    print("launcher_price: " + text, file=sys.stderr)
    sys.exit(1)


def load_average():
    with open("/proc/loadavg", encoding="ascii") as f:
        return " ".join(f.read().split()[:3])


class StartupLog:
    """The lines the processes append: event, arguments, monotonic ns last."""

    def __init__(self, path):
        self.path = path
        self.events = []

    def read(self):
        try:
            with open(self.path, encoding="utf-8") as f:
                lines = f.read().splitlines()
        except FileNotFoundError:
            return
        events = []
        for line in lines:
            parts = line.split()
            if len(parts) >= 2 and parts[-1].isdigit():
                events.append((parts[0], parts[1:-1], int(parts[-1])))
        self.events = events

    def first(self, name, *args):
        for event, rest, ns in self.events:
            if event == name and list(args) == rest[:len(args)]:
                return ns, rest
        return None

    def all(self, name):
        return [(rest, ns) for event, rest, ns in self.events if event == name]


class GatewayRecord(threading.Thread):
    """The broker's record of gateway requests, each with the time its line appeared (read every
    5 ms): where the program's time goes between the login and the prices."""

    def __init__(self, path):
        super().__init__(daemon=True)
        self.path = path
        self.seen = []
        self.stopping = threading.Event()

    def run(self):
        offset = 0
        pending = b""
        while not self.stopping.is_set():
            try:
                with open(self.path, "rb") as f:
                    f.seek(offset)
                    chunk = f.read()
            except FileNotFoundError:
                chunk = b""
            now = time.monotonic_ns()
            if chunk:
                offset += len(chunk)
                pending += chunk
                *lines, pending = pending.split(b"\n")
                for line in lines:
                    self.seen.append((now, line))
            time.sleep(0.005)

    def requests(self):
        import json
        out = []
        for ns, line in self.seen:
            try:
                record = json.loads(line)
            except ValueError:
                continue
            if record.get("ev") == "request":
                body = record.get("body") or {}
                product = ""
                if isinstance(body, dict) and isinstance(body.get("productList"), list):
                    product = ",".join(str(p.get("productId", p)) if isinstance(p, dict) else str(p)
                                       for p in body["productList"])
                out.append((ns, record.get("type", ""), product))
        return out


def program_processes(install):
    """Pids of the processes whose program file lies in the install folder."""
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            exe = os.readlink(f"/proc/{entry}/exe")
        except OSError:
            continue
        if exe.startswith(install + "/"):
            pids.append(int(entry))
    return pids


def end_processes(install):
    deadline = time.monotonic() + 5
    for sig in (signal.SIGTERM, signal.SIGKILL):
        for pid in program_processes(install):
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        while program_processes(install) and time.monotonic() < deadline:
            time.sleep(0.05)
        if not program_processes(install):
            return
        deadline = time.monotonic() + 5


def layout_screens(install):
    """The screens of the layout the program opens at start-up (the install's default layout,
    which a user without a layout of their own starts with): lines "NN SCREEN x y ..." after the
    frame's line 00."""
    screens = []
    with open(os.path.join(install, "Data", "ScreenLayoutinfo1.dat"), encoding="latin-1") as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 2 and parts[0].isdigit() and parts[0] != "00":
                screens.append(parts[1])
    return screens


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True, stdout=subprocess.DEVNULL, timeout=20)


def one_round(repo, build, work, verbose):
    """The events of one start, as seconds from the launcher's start."""
    install = os.path.join(work, "install")
    shutil.rmtree(install, ignore_errors=True)
    subprocess.run([os.path.join(repo, "demo.sh"), "layout", os.path.join(build, "dist"), install],
                   check=True, stdout=subprocess.DEVNULL)
    expected = layout_screens(install)
    if not expected:
        fail("the install's layout opens no screen")
    ports = os.path.join(work, "ports.txt")
    record = os.path.join(work, "gateway.jsonl")
    log_path = os.path.join(work, "startup.log")
    for path in (ports, record, log_path):
        if os.path.exists(path):
            os.remove(path)
    broker_log = open(os.path.join(work, "broker.log"), "wb")
    broker = subprocess.Popen(
        ["/usr/bin/python3", os.path.join(repo, "testing/peers/sim_broker.py"), "--demo", install,
         "--lifetime", "120", "--ports-file", ports, "--record", record],
        stdout=broker_log, stderr=subprocess.STDOUT, env=dict(os.environ, PYTHONDONTWRITEBYTECODE="1"))
    watcher = GatewayRecord(record)
    try:
        deadline = time.monotonic() + 60
        while not (os.path.exists(ports) and os.path.getsize(ports) > 0):
            if broker.poll() is not None or time.monotonic() > deadline:
                fail("the simulated broker did not start (see %s)" % broker_log.name)
            time.sleep(0.05)
        watcher.start()
        env = dict(os.environ,
                   LD_PRELOAD=os.path.join(build, "bench/bench-launcher-price-preload.so"),
                   KX_BENCH_PAINT_PROBE=os.path.join(build, "bench/bench-launcher-price-probe.so"),
                   KX_BENCH_PAINT_LOG=log_path, QT_QPA_PLATFORM="xcb")
        launcher_log = open(os.path.join(work, "launcher.log"), "wb")
        start = time.monotonic_ns()
        launcher = subprocess.Popen([os.path.join(install, "VARENDA DodivId")], cwd=install, env=env,
                                    stdout=launcher_log, stderr=subprocess.STDOUT)
        log = StartupLog(log_path)
        deadline = time.monotonic() + ROUND_LIMIT_S
        keyed = False
        while time.monotonic() < deadline:
            time.sleep(0.005)
            log.read()
            login = log.first("login-paint")
            if login and not keyed:
                window = login[1][0]
                # The user: the dialog's window takes the keyboard, the password is typed (the
                # login id is saved) and Enter pressed.
                xdotool("windowfocus", "--sync", window)
                xdotool("type", "--delay", "0", PASSWORD)
                xdotool("key", "Return")
                keyed = True
            main = log.first("main-paint")
            if main is None:
                continue
            priced = [rest[0] for rest, _ in log.all("price")]
            if all(s in priced for s in expected) or \
                    time.monotonic_ns() - main[0] > AFTER_MAIN_S * 1e9:
                break
        else:
            fail("the round did not reach the main window within %d s (log %s)" %
                 (ROUND_LIMIT_S, log_path))
        launcher.wait(timeout=30)
    finally:
        watcher.stopping.set()
        end_processes(install)
        broker.terminate()
        try:
            broker.wait(timeout=20)
        except subprocess.TimeoutExpired:
            broker.kill()
            broker.wait()
    log.read()

    def at(name, *args):
        found = log.first(name, *args)
        return None if found is None else (found[0] - start) / 1e9

    times = {
        "launcher painted": at("first-paint", "VARENDA_DodivId"),
        "program started": at("exec", "Quorvex_Zentiq"),
        "login dialog painted": at("login-paint"),
        "Enter at the login dialog": at("login-key"),
        "login dialog closed": at("login-closed"),
        "main window painted": at("main-paint"),
    }
    screens = {screen: {"painted": None, "price": None, "what": ""} for screen in expected}
    for rest, ns in log.all("screen-paint"):
        screens.setdefault(rest[0], {"painted": None, "price": None, "what": ""})
        screens[rest[0]]["painted"] = (ns - start) / 1e9
    for rest, ns in log.all("price"):
        screens.setdefault(rest[0], {"painted": None, "price": None, "what": ""})
        screens[rest[0]]["price"] = (ns - start) / 1e9
        screens[rest[0]]["what"] = rest[1] if len(rest) > 1 else ""
    if verbose:
        print("  gateway requests (s from the launcher's start, as the broker's record showed them):")
        for ns, kind, product in watcher.requests():
            print("    %7.3f  %s %s" % ((ns - start) / 1e9, kind, product))
        for event, rest, ns in log.events:
            print("    log %7.3f  %s %s" % ((ns - start) / 1e9, event, " ".join(rest)))
    return times, screens


def spread(values):
    values = [v for v in values if v is not None]
    if not values:
        return "no figure"
    return "min %7.3f s  median %7.3f s  max %7.3f s" % (min(values), statistics.median(values),
                                                         max(values))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--repo", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    if args.rounds < 1:
        fail("--rounds must be at least 1")
    repo, build = os.path.abspath(args.repo), os.path.abspath(args.build)
    if not os.environ.get("DISPLAY"):
        fail("no X display (run.sh starts one)")
    figures = []
    with tempfile.TemporaryDirectory(prefix="kx-launcher-price-") as work:
        for n in range(args.rounds + 1):
            times, screens = one_round(repo, build, work, args.verbose)
            user = None
            if times["Enter at the login dialog"] is not None and times["login dialog painted"] is not None:
                user = times["Enter at the login dialog"] - times["login dialog painted"]
            main_at = times["main window painted"]
            row = {"times": times, "screens": screens, "user": user}
            label = "warm-up round" if n == 0 else "round %d" % n
            print("%s (load average %s):" % (label, load_average()))
            for name, value in times.items():
                print("  %-28s %s" % (name, "-" if value is None else "%7.3f s" % value))
            print("  user's time at the login dialog %s" % ("-" if user is None else "%.3f s" % user))
            for screen in sorted(screens):
                s = screens[screen]
                after = None if s["price"] is None or main_at is None else s["price"] - main_at
                print("  screen %s %-12s painted %s, first price %s (%s after the main window) %s" % (
                    screen, SCREEN_NAMES.get(screen, ""),
                    "-" if s["painted"] is None else "%.3f s" % s["painted"],
                    "none" if s["price"] is None else "%.3f s" % s["price"],
                    "-" if after is None else "%.3f s" % after, s["what"]))
            sys.stdout.flush()
            if n > 0:
                figures.append(row)

    def less_user(row, value):
        return None if value is None or row["user"] is None else value - row["user"]

    def between(row, first, then):
        a, b = row["times"][first], row["times"][then]
        return None if a is None or b is None else b - a

    print()
    print("launcher to first painted price: %d rounds after a warm-up round (load average %s)" %
          (len(figures), load_average()))
    phases = [
        ("launcher's start to its window painted", None, "launcher painted"),
        ("launcher's start to the program's start (its delay in it)", None, "program started"),
        ("program's start to the login dialog painted", "program started", "login dialog painted"),
        ("user's time at the login dialog (left out below)", "login dialog painted",
         "Enter at the login dialog"),
        ("Enter to the login done (the dialog closed)", "Enter at the login dialog",
         "login dialog closed"),
        ("login done to the main window painted", "login dialog closed", "main window painted"),
    ]
    for name, first, then in phases:
        values = [r["times"][then] if first is None else between(r, first, then) for r in figures]
        print("  %-58s %s" % (name, spread(values)))
    screens = sorted({s for r in figures for s in r["screens"]})
    late = []
    never = []
    for screen in screens:
        after = []
        for r in figures:
            s = r["screens"].get(screen)
            main_at = r["times"]["main window painted"]
            after.append(None if s is None or s["price"] is None or main_at is None
                         else s["price"] - main_at)
        unpriced = sum(1 for a in after if a is None)
        name = "main window to the %s's first price" % SCREEN_NAMES.get(screen, "screen " + screen)
        note = "" if unpriced == 0 else "  (none painted within %.0f s in %d of %d rounds)" % (
            AFTER_MAIN_S, unpriced, len(after))
        print("  %-58s %s%s" % (name, spread(after), note))
        if unpriced == len(after):
            never.append(SCREEN_NAMES.get(screen, screen))
        elif unpriced or max(a for a in after if a is not None) > GOAL_SCREEN_AFTER_MAIN_S:
            late.append(SCREEN_NAMES.get(screen, screen))
    board = [less_user(r, r["screens"].get(BOARD, {}).get("price")) for r in figures]
    print("  %-58s %s" % ("launcher's start to the rate board's first price", spread(board)))
    first = []
    for r in figures:
        prices = [s["price"] for s in r["screens"].values() if s["price"] is not None]
        first.append(less_user(r, min(prices)) if prices else None)
    print("  %-58s %s" % ("launcher's start to the first price of any screen", spread(first)))
    board_values = [b for b in board if b is not None]
    met_first = len(board_values) == len(figures) and \
        statistics.median(board_values) <= GOAL_FIRST_PRICE_S
    print("  goal: launcher's start to the rate board's first price at most %.1f s (median, the "
          "user's time left out): %s" % (GOAL_FIRST_PRICE_S, "met" if met_first else "NOT met"))
    print("  goal: every screen open at start-up priced within %.1f s of the main window (every "
          "round): %s%s" % (
              GOAL_SCREEN_AFTER_MAIN_S, "NOT met (%s)" % ", ".join(late) if late else "met",
              "; painted no price at all: %s" % ", ".join(never) if never else ""))
    print("  load average: %s" % load_average())


if __name__ == "__main__":
    main()
