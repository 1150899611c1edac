#!/usr/bin/python3
"""The add-in's toolbar in a Calc a user sees, clicked as a user clicks it.

    test_calc_toolbar.py --oxt RSSZentiq.oxt --addin RSSZentiq --soffice soffice

Starts a virtual X display (Xvfb), Calc on it with the shipped extension in a throw-away profile
and a visible document, and the add-in process under test control (without the program). The
toolbar is read as Calc shows it, through its accessible objects (what a screen reader reads):
its title, each button's caption and whether it is shown pressed, and each button's place on the
screen, where xdotool clicks it (pointer there, button down, button up). Checks:
  - the toolbar is titled RSSZentiq and shows the five buttons in their opening states;
  - each click reaches the process as one command and acts once: 注文できません。 turns on and
    off again, メッセージ表示 turns off, each saved to ToolbarEnv.ini and shown with its caption
    and pressed or not; 未接続 without the program stays 未接続; 更新 refreshes once; 関数入力
    opens one chooser.
Every wait has a deadline; Calc, the process and the display are ended whatever happened.
"""
import os
import shutil
import sys
import tempfile

import uno

from calc_office import (AddInProcess, Office, VirtualDisplay, check, driver_main,
                         in_throwaway_folder, say, say_addin_lines, wait_for)

TOOLBAR = "private:resource/toolbar/addon_com.zentiq.rss.toolbar"
CHECKED = uno.getConstantByName("com.sun.star.accessibility.AccessibleStateType.CHECKED")
OPENING = [("関数入力", False), ("注文できません。", False), ("更新", False), ("未接続", False),
           ("メッセージ表示", True)]


def toolbar_of(doc):
    """The accessible toolbar of the add-in in the document's window; None until Calc shows it."""
    element = doc.getCurrentController().getFrame().LayoutManager.getElement(TOOLBAR)
    window = element.RealInterface if element is not None else None
    if window is None or not window.isVisible():
        return None
    return window.getAccessibleContext()


def buttons_of(bar):
    """Each button as Calc shows it: (caption, shown pressed, its centre on the screen)."""
    shown = []
    for index in range(bar.getAccessibleChildCount()):
        button = bar.getAccessibleChild(index).getAccessibleContext()
        at, size = button.getLocationOnScreen(), button.getSize()
        shown.append((button.getAccessibleName(),
                      button.getAccessibleStateSet().contains(CHECKED),
                      (at.X + size.Width // 2, at.Y + size.Height // 2)))
    return shown


def faces(bar):
    return [(caption, pressed) for caption, pressed, _ in buttons_of(bar)]


def settings_of(path):
    try:
        with open(path, encoding="utf-8") as f:
            return dict(line.strip().split("=", 1) for line in f if "=" in line)
    except OSError:
        return {}


def run(args, folder):
    display = VirtualDisplay()
    sockets = tempfile.mkdtemp(prefix="rss-sock-")  # 0700, as the extension requires
    socket_path = os.path.join(sockets, "RSSZentiq.sock")
    office = Office(args.soffice, folder, args.oxt)
    addin = AddInProcess(args.addin, socket_path, os.path.join(folder, "data"))
    settings = os.path.join(folder, "data", "VarendaVuzadiSecurities", "Quorvex Zentiq", "RSS",
                            "ToolbarEnv.ini")
    try:
        office.start(socket_path, display.name)
        doc = office.new_sheet(hidden=False)
        bar = wait_for("the add-in's toolbar on the screen", lambda: toolbar_of(doc))
        check(bar.getAccessibleName() == "RSSZentiq", "the toolbar is titled %r"
              % bar.getAccessibleName())
        try:
            wait_for("the opening states", lambda: faces(bar) == OPENING)
        except AssertionError:
            raise AssertionError("the toolbar shows %r, expected %r" % (faces(bar), OPENING))

        def click(position, command, shows=None, saved=None):
            """Clicks the button once and checks that the process ran its command once and
            that the toolbar shows `shows` (caption, pressed) for it and ToolbarEnv.ini holds
            `saved`."""
            sent = len(addin.seen("calc ", '"name":"%s","op":"command"' % command))
            display.click(*buttons_of(bar)[position][2])
            wait_for("the command " + command, lambda: len(
                addin.seen("calc ", '"name":"%s","op":"command"' % command)) > sent)
            if shows is not None:
                try:
                    wait_for("%s shown as %r" % (command, shows),
                             lambda: faces(bar)[position] == shows)
                except AssertionError:
                    raise AssertionError("after a click %s shows %r, expected %r"
                                         % (command, faces(bar)[position], shows))
            # A question answered on Calc's main thread: whatever the click did there (the
            # button's release among it) has been done and sent before the answer.
            addin.control("selection")
            got = len(addin.seen("calc ", '"name":"%s","op":"command"' % command)) - sent
            check(got == 1, "one click on %s ran it %d times" % (command, got))
            if saved is not None:
                key, value = saved
                check(settings_of(settings).get(key) == value, "after %s ToolbarEnv.ini holds %r"
                      % (command, settings_of(settings)))

        click(1, "SetOrderEnable", ("注文できます。", True), ("ORDERENABLE", "1"))
        click(1, "SetOrderEnable", ("注文できません。", False), ("ORDERENABLE", "0"))
        click(4, "MessageShowOnOff", ("メッセージ非表示", False), ("MESSAGESHOW", "0"))
        # Without the program a connection cannot be made: the button stays 未接続.
        click(3, "ConnectionStatus", ("未接続", False))
        addin.control("state")
        check(addin.seen("state ")[-1] == "state ConnectionStatus 0 SetOrderEnable 0 "
              "MessageShowOnOff 0", "the process holds %r" % addin.seen("state ")[-1])
        # 更新 asks Calc to enter the list formulas again, once a run.
        refreshes = len(addin.seen("calc ", '"op":"refresh"'))
        click(2, "Refresh")
        check(len(addin.seen("calc ", '"op":"refresh"')) == refreshes + 1,
              "one click on 更新 refreshed %d times"
              % (len(addin.seen("calc ", '"op":"refresh"')) - refreshes))
        # 関数入力 opens one chooser; once it is closed (キャンセル) no second one follows.
        click(0, "FunctionInput")
        wait_for("the chooser", lambda: addin.seen("window 関数入力 "))
        addin.control("press 2")
        wait_for("the chooser to close", lambda: addin.seen("closed 関数入力"))
        addin.control("selection")
        check(len(addin.seen("window 関数入力 ")) == 1, "one click on 関数入力 opened %d choosers"
              % len(addin.seen("window 関数入力 ")))
        check(faces(bar) == [("関数入力", False), ("注文できません。", False), ("更新", False),
                             ("未接続", False), ("メッセージ非表示", False)],
              "at the end the toolbar shows %r" % faces(bar))
    except AssertionError:
        say_addin_lines(addin, 40)
        raise
    finally:
        office.kill()
        addin.kill()
        display.kill()
        shutil.rmtree(sockets, ignore_errors=True)


def main():
    import argparse
    parser = argparse.ArgumentParser()
    parser.add_argument("--oxt", required=True)
    parser.add_argument("--addin", required=True)
    parser.add_argument("--soffice", required=True)
    args = parser.parse_args()
    driver_main(lambda: in_throwaway_folder("rss-toolbar-", lambda folder: run(args, folder)))


if __name__ == "__main__":
    sys.exit(main())
