"""Driving the RSSZentiq extension in a real LibreOffice Calc from a test, shared by the host's
own test (test_calc_host.py) and the program's end-to-end test (addin_end_to_end.py).

Office installs an extension with unopkg into a throw-away user profile under a temporary folder
(as root unopkg refuses a user profile, so it runs as "nobody" and the profile is taken over
afterwards), starts headless soffice on it and reaches it over UNO from the test's process, an
outside program as a user's script would be. AddInProcess runs the add-in process under test
control and keeps what it prints. Every wait has a deadline; kill() ends what was started.
"""
import argparse
import json
import os
import pwd
import secrets
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

import uno
import unohelper
from com.sun.star.beans import PropertyValue
from com.sun.star.frame import XStatusListener
from com.sun.star.util import XModifyListener

STEP_TIMEOUT = 20.0
START_TIMEOUT = 60.0


def wait_for(what, predicate, timeout=STEP_TIMEOUT, poll=0.05):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(poll)


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


class AddInProcess:
    """The add-in process with its test control: lines it prints are kept for the checks."""

    def __init__(self, program, socket_path=None, data_home=None):
        # Its settings (ToolbarEnv.ini) go below data_home; its windows are drawn offscreen.
        # Without a socket path it listens where the extension looks by default.
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        if data_home is not None:
            env["XDG_DATA_HOME"] = data_home
        command = [program, "--test-control"]
        if socket_path is not None:
            command += ["--socket", socket_path]
        # A byte that is not UTF-8 is shown escaped: a reader that stopped on it would leave the
        # process blocked on its full output pipe.
        self.proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT, text=True, bufsize=1, env=env,
                                     errors="backslashreplace")
        self.lines = []
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()
        wait_for("the add-in process to listen", lambda: self.seen("listening"), START_TIMEOUT)

    def _read(self):
        for line in self.proc.stdout:
            with self.lock:
                self.lines.append(line.rstrip("\n"))

    def seen(self, prefix, contains=""):
        with self.lock:
            return [l for l in self.lines if l.startswith(prefix) and contains in l]

    def calls(self, function):
        found = []
        for line in self.seen("calc "):
            message = json.loads(line[5:])
            if message.get("function") == function:
                found.append(message)
        return found

    def control(self, line):
        done = len(self.seen("done "))
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        wait_for("the process to run " + line, lambda: len(self.seen("done ")) > done)

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait(10)


class VirtualDisplay:
    """An X display of its own (Xvfb) for a Calc a test sees and clicks as a user does; the
    server picks a free display number. kill() ends it."""

    def __init__(self, width=1280, height=800):
        read, write = os.pipe()
        try:
            self.proc = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % (width, height),
                 "-nolisten", "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL, start_new_session=True)
        finally:
            os.close(write)
        number = b""
        deadline = time.monotonic() + START_TIMEOUT
        try:
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([read], [], [], left)[0]:
                    break
                chunk = os.read(read, 16)
                if not chunk:
                    break
                number += chunk
        finally:
            os.close(read)
        if not number.strip().isdigit():
            self.kill()
            raise AssertionError("Xvfb did not start (it said %r)" % number)
        self.name = ":" + number.decode().strip()

    def click(self, x, y):
        """A left click at a screen position as a user makes it: the pointer moves there, the
        button goes down and up again."""
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"],
                       env=dict(os.environ, DISPLAY=self.name), check=True, timeout=STEP_TIMEOUT)

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait(10)


class Office:
    def __init__(self, soffice, folder, oxt):
        self.folder = folder
        self.profile = os.path.join(folder, "profile")
        self.soffice = soffice
        self.proc = None
        self.watchdog = None
        self.pipe = None  # named at each start
        self.installed = None  # unopkg's result
        self.install(oxt)

    def install(self, oxt):
        unopkg = os.path.join(os.path.dirname(self.soffice), "unopkg")
        command = [unopkg, "add", "--suppress-license",
                   "-env:UserInstallation=" + uno.systemPathToFileUrl(self.profile), oxt]
        env = dict(os.environ, HOME=self.folder)
        if os.geteuid() == 0:
            # unopkg refuses a user profile as root: install as nobody, then take it over.
            nobody = pwd.getpwnam("nobody")
            staged = os.path.join(self.folder, "staged")
            os.mkdir(staged)
            shutil.copy(oxt, staged)
            os.chmod(self.folder, 0o755)
            os.chown(staged, nobody.pw_uid, nobody.pw_gid)
            command[-1] = os.path.join(staged, os.path.basename(oxt))
            os.chown(command[-1], nobody.pw_uid, nobody.pw_gid)
            os.mkdir(self.profile)
            os.chown(self.profile, nobody.pw_uid, nobody.pw_gid)
            command = ["runuser", "-u", "nobody", "--", "env", "HOME=" + staged] + command
        result = subprocess.run(command, env=env, capture_output=True, text=True, timeout=180)
        self.installed = result  # kept for the report of a function Calc does not know
        if os.geteuid() == 0:
            for root, dirs, files in os.walk(self.folder):
                for name in dirs + files:
                    os.lchown(os.path.join(root, name), 0, 0)
            os.chmod(self.folder, 0o700)
        # unopkg now and then crashes as it ends, after the extension is in place: what counts
        # is whether the profile holds the extension.
        if result.returncode != 0 and not self.holds_extension(oxt):
            raise AssertionError("unopkg failed (%d): %s%s" % (result.returncode, result.stdout,
                                                               result.stderr))

    def holds_extension(self, oxt):
        name = os.path.basename(oxt)
        for root, dirs, files in os.walk(os.path.join(self.profile, "user", "uno_packages")):
            if name in dirs or name in files:
                return True
        return False

    def start(self, socket_path=None, display=None):
        # Without a socket path the extension finds the process where the program's channels
        # are, in the user's private IPC folder. With a display (an X display name) Calc shows
        # its windows there, as a user sees them; without one it runs headless.
        env = dict(os.environ, HOME=self.folder, SAL_USE_VCLPLUGIN="svp")
        shown = ["--headless", "--invisible"]
        if display is not None:
            env.update(SAL_USE_VCLPLUGIN="gen", DISPLAY=display)
            shown = []
        # A new pipe name for each office started: a process id alone is unique only among live
        # processes, and an office left running by an earlier process of the same id would
        # answer on it.
        self.pipe = "rsszentiq-test-%d-%s" % (os.getpid(), secrets.token_hex(8))
        if socket_path is not None:
            env["RSSZENTIQ_SOCKET"] = socket_path
        self.proc = subprocess.Popen(
            [self.soffice, "-env:UserInstallation=" + uno.systemPathToFileUrl(self.profile),
             *shown, "--norestore", "--nologo", "--nodefault",
             "--nolockcheck", "--accept=pipe,name=%s;urp;" % self.pipe],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)

        def connect():
            try:
                return resolver.resolve(
                    "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe)
            except Exception:
                if self.proc.poll() is not None:
                    raise AssertionError("soffice ended with %d" % self.proc.returncode)
                return None

        # Should this program die without its finally (killed on a time-out), a watchdog ends
        # soffice's whole process group once this process is gone.
        self.watchdog = subprocess.Popen(
            ["/bin/sh", "-c", "while kill -0 %d 2>/dev/null; do sleep 1; done; "
             "kill -9 -%d 2>/dev/null" % (os.getpid(), self.proc.pid)],
            start_new_session=True)
        self.ctx = wait_for("soffice to accept", connect, START_TIMEOUT, poll=0.2)
        # Should another office answer on this pipe all the same, it would lack this profile's
        # extension: only the office on this profile is driven.
        serving = self.expand("vnd.sun.star.expand:"
                              "${$BRAND_BASE_DIR/program/bootstraprc:UserInstallation}")
        if serving != uno.systemPathToFileUrl(self.profile):
            raise AssertionError("the office on pipe %s runs on the profile %s, not on %s"
                                 % (self.pipe, serving, uno.systemPathToFileUrl(self.profile)))
        self.smgr = self.ctx.ServiceManager
        self.desktop = self.smgr.createInstanceWithContext("com.sun.star.frame.Desktop",
                                                           self.ctx)

    def extension_state(self):
        """The user extensions this office has deployed and whether each is registered, for a
        check that finds the extension's functions unknown."""
        manager = self.ctx.getValueByName("/singletons/com.sun.star.deployment.ExtensionManager")
        states = []
        for extension in manager.getDeployedExtensions("user", None, None):
            registered = extension.isRegistered(None, None)
            states.append("%s registered: %s" % (
                extension.getName(),
                registered.Value.Value if registered.IsPresent else "unknown"))
        return "; ".join(states) if states else "no user extension deployed"

    def function_table_state(self, service):
        """For a check that finds a function of the extension unknown to Calc: whether the
        office's configuration and service manager know the add-in service, the configuration
        files the profile's extension registry lists, and what unopkg said."""
        names = self.configuration("/org.openoffice.Office.CalcAddIns/AddInInfo").getElementNames()
        lines = ["%s in the configuration: %s" % (service, service in names),
                 "%s in the service manager: %s" % (
                     service, service in self.smgr.getAvailableServiceNames())]
        ini = os.path.join(self.profile, "user", "uno_packages", "cache", "registry",
                           "com.sun.star.comp.deployment.configuration.PackageRegistryBackend",
                           "configmgr.ini")
        try:
            with open(ini, encoding="utf-8", errors="backslashreplace") as f:
                lines.append("configmgr.ini: " + " ".join(f.read().split()))
        except OSError as error:
            lines.append("configmgr.ini: %s" % error)
        if self.installed is not None:
            lines.append("unopkg ended with %d: %s" % (
                self.installed.returncode,
                (self.installed.stdout + self.installed.stderr).strip()[-600:] or "no output"))
        return "; ".join(lines)

    def set_recalculation_on_load(self, always):
        provider = self.smgr.createInstanceWithContext(
            "com.sun.star.configuration.ConfigurationProvider", self.ctx)
        access = provider.createInstanceWithArguments(
            "com.sun.star.configuration.ConfigurationUpdateAccess",
            (prop("nodepath", "/org.openoffice.Office.Calc/Formula/Load"),))
        access.setPropertyValue("ODFRecalcMode", 0 if always else 1)
        access.commitChanges()

    def configuration(self, path):
        provider = self.smgr.createInstanceWithContext(
            "com.sun.star.configuration.ConfigurationProvider", self.ctx)
        return provider.createInstanceWithArguments(
            "com.sun.star.configuration.ConfigurationAccess", (prop("nodepath", path),))

    def expand(self, url):
        """A configuration URL with the office's macros (the extension's %origin%) expanded."""
        if url.startswith("vnd.sun.star.expand:"):
            expander = self.ctx.getValueByName(
                "/singletons/com.sun.star.util.theMacroExpander")
            url = expander.expandMacros(urllib.parse.unquote(url[len("vnd.sun.star.expand:"):]))
        return url

    def new_sheet(self, hidden=True):
        return self.desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0,
                                                 (prop("Hidden", hidden),))

    def open(self, path):
        return self.desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0,
                                                 (prop("Hidden", True),))

    def dispatch(self, document, url, arguments=()):
        helper = self.smgr.createInstanceWithContext("com.sun.star.frame.DispatchHelper",
                                                     self.ctx)
        frame = document.getCurrentController().getFrame()
        helper.executeDispatch(frame, url, "", 0, arguments)

    def alive(self):
        return self.proc is not None and self.proc.poll() is None

    def cpu_seconds(self):
        """The processor time Calc's processes (soffice's process group) have used so far: a
        measure of Calc's own work that other load on the machine does not stretch."""
        ticks = 0
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            # After the name: state, ppid, pgrp, ..., utime and stime (fields 14 and 15).
            if int(fields[2]) == self.proc.pid:
                ticks += int(fields[11]) + int(fields[12])
        return ticks / os.sysconf("SC_CLK_TCK")

    def kill(self):
        if self.proc is None or self.watchdog is None:
            if self.proc is not None:
                self.proc.kill()
            return
        try:
            os.killpg(self.proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.proc.wait(20)
        if self.watchdog.poll() is None:
            self.watchdog.kill()
        self.watchdog.wait(10)


def cell(document, name, sheet=0):
    return document.Sheets.getByIndex(sheet).getCellRangeByName(name)


def check(condition, text):
    if not condition:
        raise AssertionError(text)


def shown(c):
    return c.getString()


def check_shows(doc, name, expected):
    """Checks what a cell shows at its first read (the read a view's paint stands for). On a
    mismatch the message keeps that first read, then a second read and whether the document
    calculates automatically: a value shown only for a moment is not hidden by the re-read."""
    first = shown(cell(doc, name))
    if first != expected:
        raise AssertionError("%s shows %r, expected %r (read again: %r; automatic calculation %s)"
                             % (name, first, expected, shown(cell(doc, name)),
                                "on" if doc.isAutomaticCalculationEnabled() else "off"))


def export_png(document, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    document.storeToURL(uno.systemPathToFileUrl(path), (prop("FilterName", "calc_png_Export"),))


class Changes(unohelper.Base, XModifyListener):
    """When Calc tells of a change in a range it was given to: the time of the first change since
    arm(); Calc calls this from its own thread, so the waits poll nothing in Calc."""

    def __init__(self):
        self.at = None
        self.ready = threading.Event()

    def arm(self):
        self.at = None
        self.ready.clear()

    def modified(self, event):
        if self.at is None:
            self.at = time.perf_counter()
            self.ready.set()

    def disposing(self, source):
        pass


class StateListener(unohelper.Base, XStatusListener):
    """What Calc's toolbar is told of a state button."""

    def __init__(self):
        self.states = []

    def statusChanged(self, event):
        self.states.append(event.State if isinstance(event.State, bool) else None)

    def disposing(self, source):
        pass


def listen_to(doc, command):
    """A listener to the state of one of the add-in's toolbar commands in doc's frame; its
    remove() stops listening."""
    url = uno.createUnoStruct("com.sun.star.util.URL")
    url.Complete = "vnd.zentiq.rss:" + command
    url.Protocol = "vnd.zentiq.rss:"
    url.Path = command
    dispatcher = doc.getCurrentController().getFrame().queryDispatch(url, "_self", 0)
    listener = StateListener()
    dispatcher.addStatusListener(listener, url)
    listener.remove = lambda: dispatcher.removeStatusListener(listener, url)
    return listener


def say(line):
    """A line to the test that runs the driver, at once."""
    print(line, flush=True)


def driver_arguments(scenarios=(), addin_required=True):
    """The command line every end-to-end driver takes (and --scenario where it has several)."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--oxt", required=True)
    parser.add_argument("--addin", required=addin_required, default=None)
    parser.add_argument("--soffice", required=True)
    parser.add_argument("--talk", required=True)
    parser.add_argument("--pictures", default=None)
    if scenarios:
        parser.add_argument("--scenario", choices=scenarios, default=scenarios[0])
    return parser.parse_args()


def in_throwaway_folder(prefix, body):
    """body(folder) in a fresh temporary folder, removed afterwards whatever happens."""
    folder = tempfile.mkdtemp(prefix=prefix)
    try:
        return body(folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def say_addin_lines(addin, last=30, width=300, leave_out=None):
    """For a driver whose check failed: "add-in process said:" and the last `last` lines the
    add-in process printed, without those leave_out(line) is true of, each cut to `width`
    characters."""
    say("add-in process said:")
    lines = [l for l in addin.lines if leave_out is None or not leave_out(l)]
    for line in lines[-last:]:
        say("  " + line[:width])


def driver_main(body):
    """Runs body(); a failed check prints "FAILED: <why>" and exits 1, else "passed" and 0."""
    try:
        body()
    except AssertionError as failure:
        say("FAILED: %s" % failure)
        sys.exit(1)
    say("passed")
    sys.exit(0)
