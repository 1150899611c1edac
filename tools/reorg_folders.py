#!/usr/bin/env python3
"""Moves the sources of KXCommonLib, KXGridEx and KXBizManager into folders by feature and layer.

Every library folder ends up as
    include/<library>/<feature>/X.h     public headers of one feature
    src/<feature>/X.cpp                 the feature's Qt part (the library itself)
    src/<feature>/model/X.cpp           its Qt-free part (the <library>-base library)
    tests/<feature>/XTest.cpp           tests of the Qt part (the library's test program)
    tests/<feature>/model/XTest.cpp     tests of the Qt-free part (the base test program)
and every #include of a moved header, anywhere in the tree, is rewritten to the new path.

A file's feature comes from the table FEATURES below (by file name without extension); its layer
from where it is now: the old Qt-free folders (src/base/, tests/base/ and, in KXBizManager, the
files directly in src/kit/ and tests/kit/) and any model/ folder hold the Qt-free part.

The tool can be run again on a later tree: a file it does not know is reported and left where it
is, a file with uncommitted changes is reported and left alone (neither moved nor edited), and a
tree that is already in place is not changed.

    tools/reorg_folders.py [--repo DIR] [--dry-run] [--no-format]
"""

import argparse
import os
import re
import subprocess
import sys

# Feature of every file, by library, by file name without its extension. Test files and
# test-support headers follow the feature they test.
FEATURES = {
    "KXCommonLib": {
        "controls": """
            CCtrlManager CHtmlCtrl CKXBaseTabCtrl CKXButton CKXMaskedEdit CKXStatic CKXTabCtrl
            ControlMessages CtrlLayout MaskedEditModel PriceText
            CCtrlManagerTest CHtmlCtrlTest CKXButtonTest CKXMaskedEditTest CKXStaticTest
            CKXTabCtrlTest ControlsGalleryTest ControlsTestSupport CtrlLayoutTest
            MaskedEditModelTest PriceTextTest""",
        "bridge": """
            CAPIRequestDataInfo CCommErrorDlg CRequestTimerEventWnd CVodavoZeverWnd CommSettings
            ReplyContinuation RequestPacing RequestPathTable XmlNewsListenerAdapter
            ReplyContinuationTest RequestPacingTest RequestPathTableTest VodavoZeverWndStackTest
            VodavoZeverWndTest VodavoZeverWndTestAgent""",
        "reply": """
            ReplyOutcome ListPaging
            ListPagingTest""",
        "frames": """
            CKXDialogWnd CKXMDIChildWnd CKXMDIFrameWnd CKXMDIFrameWndTabs
            CKXDialogWndTest CKXMDIChildWndTest CKXMDIFrameWndTest""",
        "forms": """
            CKXFormView FormFrameLink KXOpenDialogInfo
            CKXFormViewTest CKXFormViewTestSupport""",
        "screens": """
            CScreenManager KXScreenMessages ScreenLayout ScreenLibrary ScreenLoader
            ScreenManagerTest ScreenLayoutFileTest ScreenLoaderTest""",
        "menus": """
            CMenuManager MenuRecord
            MenuManagerTest ShippedMenuDataTest""",
        "theme": """
            CThemeManager FontManager FontTable ThemeTables
            CThemeManagerTest FontManagerTest FontTableTest ShippedThemeDataTest ThemeTablesTest""",
        "msgbox": """
            CKXMsgDlg KXMsgDlgLayout
            KXMessageBoxExTest KXMsgDlgLayoutTest""",
        "messages": """
            KXMessageNumbers
            KXMessageNumbersTest""",
        "text": """
            KXCommonUtil
            KXCommonUtilTest""",
        "link": """
            CDataLinkManager
            DataLinkManagerTest""",
        "prices": """
            CPriceInfo PriceInfoTable""",
        "kit": """
            LinkHandOverTest ListKitSearchTest""",
    },
    "KXGridEx": {
        "grid": """
            CKXGrid GridCellComposer GridCellInput GridCellFormat
            GridDescriptionApplier GridInfo ScopedGridUpdateLock
            CKXGridTest CKXGridBlockColorTest CKXGridThemeTest QueuePump GridCellFormatTest
            GridDescriptionApplierTest""",
        "cells": """
            CKXGridEdit GridCellControls GridRadioPictures
            CKXGridControlsTest""",
        "kit": """
            GridKitTest KitConfirmationPictureTest""",
    },
    "KXBizManager": {
        "records": """
            CAccountInfo CCloseCondition CLinkOrderInfo CLinkRegisterOrderInfo COrderInfo
            CPositionData CShokokinJyokyoData CSoundInfo CYakuJyoHistoryInfo
            RecordRulesTest RecordFieldVisit""",
        "master": """
            CMasterManager ReplyFields BusinessDates CodeInfoTable CurrencyPairUtil DataFileText
            ErrorMessageTable KXDateTime MasterDataFiles MasterDataLookup MasterInfo ProductMaster
            MasterDataBrokerTest MasterDataBrokerFixture BusinessDatesTest CurrencyPairUtilTest
            MasterDataFilesTest ProductMasterTest""",
        "login": """
            CLoginInfoManager MailAddressValue MailFilters SavedPassword UserSettingsFiles
            LoginInfoManagerTest MailAddressTest SavedPasswordTest UserSettingsFilesTest""",
        "orders": """
            COrderInfoManager ReplyRowReader
            OrderInfoManagerTest OrderInfoBrokerTest""",
        "positions": """
            CPositionManager PositionReplyFields PositionSettlement PositionValuation
            PositionManagerTest PositionBrokerTest SettlementTest ValuationTest""",
        "executions": """
            CPositionExecutions""",
        "margin": """
            CPositionMargin""",
        "submit": """
            OrderSubmit OrderRegisterCopy SplitOrderParts
            OrderSubmitTest SplitOrderPartsTest""",
        "forms": """
            OrderFormHelpers OrderFormSteps
            OrderFormHelpersTest CurrencyComboTest OrderFormStepsTest""",
        "lists": """
            BizGridLayouts PagedListLoader ReplyTextSource TradeNotices RelayOrderRowText
            BizGridLayoutTest PagedListLoaderTest PagedListTestSupport RelayOrderRowTextTest
            ListKitBrokerTest""",
        "popup": """
            COrderContractDlg OrderMsgPopup OrderMsgDailyLog OrderLogText
            OrderMessagePopupTest DailyLogTest OrderLogTextTest""",
        "checks": """
            OrderCheckSource OrderDisplayFormat OrderInputChecks
            OrderInputChecksTest""",
        "format": """
            LatestPrice NumberText RateFormat
            LatestPriceTest RateFormatTest""",
        "reply": """
            ReplyStatus
            ReplyStatusTest""",
        "startup": """
            CInitRetryDlg InitRetry
            InitRetryDlgTest""",
        "addin": """
            CCommManager AddinChannel AddinChannelLayout AddinChart AddinDispatch
            AddinDispatchBroker AddinDispatchRows AddinMarketRows AddinNoticeSender AddinNotices
            AddinOrderRows AddinRowsSupport AddinText ChartRows DispatchBroker DispatchOrders
            DispatchPending DispatchPlan DispatchRequests DispatchRows NoticePrices NoticeSender
            RssNoticeWindows RssReplyArea RssRequest RssSharedAreas
            AddinHostilePeerTest CommManagerBrokerTest CommManagerTestSupport AddinChannelTest
            AddinChartTest AddinDispatchBrokerTest AddinDispatchOrdersTest AddinDispatchRowsTest
            AddinDispatchTest AddinMarketRowsTest AddinNoticeSenderTest AddinNoticeTest
            AddinOrderRowsTest AddinRowsGoldenTest AddinRowsTestSupport""",
        "kit": """
            BoardHostedPanel PriceFeed PriceTick ProcessPriceFeed
            PriceFeedTest PriceTickTest PriceFeedBrokerTest""",
    },
}

# The layer of the public headers that have no source file of their own name: "model" (its
# code is in a model/ part), "view" (in the Qt part) or "header" (header only, no code).
HEADER_LAYERS = {
    "KXCommonLib": {
        "CAPIRequestDataInfo": "header", "CPriceInfo": "header", "KXMessageNumbers": "header",
        "KXScreenMessages": "header", "PriceInfoTable": "header", "ScreenLibraryEntry": "view",
    },
    "KXGridEx": {"ScopedGridUpdateLock": "view"},
    "KXBizManager": {
        "AddinChannel": "model", "AddinChart": "model", "AddinDispatch": "model",
        "AddinDispatchBroker": "model", "AddinDispatchRows": "model",
        "AddinNoticeSender": "model", "AddinNotices": "model", "AddinChannelLayout": "header",
        "CAccountInfo": "header", "CShokokinJyokyoData": "header", "CSoundInfo": "header",
        "CYakuJyoHistoryInfo": "header", "BoardHostedPanel": "view", "InitRetry": "view",
        "OrderMsgPopup": "view",
    },
}

# The paragraph each public header's opening comment ends with: the layer rule it keeps.
LAYER_NOTE_MARK = "Layer: "
LAYER_NOTES = {
    "model": "Layer: model. Qt-free, built into {library}-base and tested under the sanitizer "
             "build; it includes no Qt header and no header of the Qt layer.",
    "view": "Layer: Qt. Built into {library} over Qt Widgets; model code never includes it.",
    "header": "Layer: header only and Qt-free; the model and the Qt layer both include it.",
}

# The old layout kept the price feed's Qt-free part directly in src/kit/ (its tests directly in
# tests/kit/) and the Qt part in kit/bridge/. In the new layout what is directly in kit/ is the
# Qt part, so these Qt-free files are named one by one; any other file directly in such a folder
# while its bridge/ folder still exists is reported, not guessed.
OLD_MODEL_FILES = {
    "KXBizManager/src/kit/PriceFeed.cpp", "KXBizManager/src/kit/PriceTick.cpp",
    "KXBizManager/tests/kit/PriceFeedTest.cpp", "KXBizManager/tests/kit/PriceTickTest.cpp",
}
OLD_SPLIT_FOLDERS = {"KXBizManager/src/kit", "KXBizManager/tests/kit"}

SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cpp", ".cc")
HEADER_MENTION = re.compile(r"(?<![\w/])(%s)/(\w+\.h)\b" % "|".join(FEATURES))
INCLUDE_LINE = re.compile(r'^(\s*#\s*include\s*)([<"])([^>"]+)([>"])', re.MULTILINE)


def git(repo, *args, text=True):
    return subprocess.run(["git", "-C", repo, *args], check=True, capture_output=True,
                          text=text).stdout


def feature_table():
    """{library: {stem: feature}}; a name listed under two features is a mistake of the table."""
    table = {}
    for library, features in FEATURES.items():
        stems = {}
        for feature, names in features.items():
            for stem in names.split():
                if stem in stems:
                    sys.exit(f"{library}: {stem} listed under {stems[stem]} and {feature}")
                stems[stem] = feature
        table[library] = stems
    return table


def is_model(path):
    """Whether a file of src/ or tests/ (repo-relative path) belongs to the Qt-free part, in the
    old layout or the new one."""
    parts = path.split("/")[2:-1]
    return "base" in parts or "model" in parts or path in OLD_MODEL_FILES


def is_ambiguous(path, files):
    """A file directly in an old split folder (see OLD_MODEL_FILES) that the table does not
    place, while the old layout's bridge/ folder is still there."""
    folder = os.path.dirname(path)
    return folder in OLD_SPLIT_FOLDERS and path not in OLD_MODEL_FILES and any(
        other.startswith(f"{folder}/bridge/") for other in files)


def folder_feature(library, folder):
    """The feature a file's folder names (src/<feature>/, src/base/<feature>/,
    include/<library>/<feature>/, ...), when the table has that feature; else None."""
    parts = folder.split("/")[1:]
    if parts[:1] == [library]:
        parts = parts[1:]
    parts = [part for part in parts if part not in ("base", "model")]
    if parts and parts[0] in FEATURES[library]:
        return parts[0]
    return None


def target_feature(library, target):
    """The feature of a planned path (relative to the library)."""
    parts = target.split("/")
    return parts[2] if parts[0] == "include" else parts[1]


def planned_path(library, relpath, stems, tested=None):
    """The new path of a library file (relative to the library) and whether the feature was
    guessed because the table does not name the file: from the file's folder, or for a test
    "XTest" from the feature of X (`tested`: {stem: feature} of the library's other files).
    (None, False) when the tool does not know the file."""
    folder, name = os.path.split(relpath)
    stem, suffix = os.path.splitext(name)
    feature = stems.get(stem)
    guessed = False
    if feature is None:
        feature = folder_feature(library, folder)
        if feature is None and tested and stem.endswith("Test"):
            feature = tested.get(stem[:-len("Test")])
        guessed = True
    if feature is None:
        return None, False
    top = folder.split("/")[0]
    if top == "include":
        return f"include/{library}/{feature}/{name}", guessed
    layer = "/model" if is_model(f"{library}/{relpath}") else ""
    return f"{top}/{feature}{layer}/{name}", guessed


def library_files(repo, library):
    """Tracked C/C++ files of the library's include/, src/ and tests/ (not tests/data/)."""
    files = []
    for path in git(repo, "ls-files", "--", f"{library}/include", f"{library}/src",
                    f"{library}/tests").splitlines():
        if path.endswith(SOURCE_SUFFIXES) and not path.startswith(f"{library}/tests/data/"):
            files.append(path)
    return files


def dirty_paths(repo):
    """Paths with uncommitted changes (staged, unstaged or untracked), which the tool leaves."""
    dirty = set()
    out = git(repo, "status", "--porcelain", "-z", "--untracked-files=all")
    entries = out.split("\0")
    i = 0
    while i < len(entries):
        entry = entries[i]
        i += 1
        if not entry:
            continue
        status, path = entry[:2], entry[3:]
        dirty.add(path)
        if "R" in status or "C" in status:
            dirty.add(entries[i])  # the rename's source
            i += 1
    return dirty


def plan_moves(repo, stems_of, dirty, report):
    moves = {}
    for library, stems in stems_of.items():
        files = library_files(repo, library)
        tested = {}
        for path in files:
            if not path.startswith(f"{library}/tests/"):
                target, _ = planned_path(library, path[len(library) + 1:], stems)
                if target:
                    stem = os.path.splitext(os.path.basename(path))[0]
                    tested[stem] = target_feature(library, target)
        for path in files:
            relpath = path[len(library) + 1:]
            target, by_folder = planned_path(library, relpath, stems, tested)
            if target is None or is_ambiguous(path, files):
                report["unknown"].append(path)
                continue
            target = f"{library}/{target}"
            if target == path:
                continue
            if by_folder:
                report["by folder"].append(f"{path} -> {target}")
            if path in dirty:
                report["dirty"].append(path)
                continue
            moves[path] = target
    for path in sorted(dirty):
        if path.startswith(tuple(f"{lib}/" for lib in stems_of)) and \
                path.endswith(SOURCE_SUFFIXES) and path not in moves:
            if path not in report["dirty"] and path not in report["unknown"]:
                report["dirty"].append(path)
    targets = {}
    for source, target in moves.items():
        if target in targets:
            sys.exit(f"{source} and {targets[target]} would both become {target}")
        targets[target] = source
    return moves


def include_roots(path):
    """The folders a file's #include lines are looked up in (besides its own folder for quoted
    ones): the public headers of the three libraries, and within a library its src/ and test
    folders, as the build's include paths give them."""
    roots = [f"{library}/include" for library in FEATURES]
    library = path.split("/")[0]
    if library in FEATURES:
        roots += [f"{library}/src", f"{library}/tests", f"{library}/tests/base"]
    return roots


def resolve(path, delimiter, spelled, old_files):
    candidates = []
    if delimiter == '"':
        candidates.append(os.path.normpath(os.path.join(os.path.dirname(path), spelled)))
    candidates += [os.path.normpath(os.path.join(root, spelled)) for root in include_roots(path)]
    for candidate in candidates:
        if candidate in old_files:
            return candidate
    return None


def new_spelling(new_file, new_header, spelled):
    library = new_header.split("/")[0]
    if new_header.startswith(f"{library}/include/"):
        return os.path.relpath(new_header, f"{library}/include")
    if os.path.dirname(new_header) == os.path.dirname(new_file) and "/" not in spelled:
        return os.path.basename(new_header)
    if new_file.split("/")[0] != library:
        return None  # a library's private header reached from outside it: left as it is
    for folder in ("src", "tests"):
        if new_header.startswith(f"{library}/{folder}/"):
            return os.path.relpath(new_header, f"{library}/{folder}")
    return None


def rewrite_includes(repo, moves, dirty, old_files, report):
    """Rewrites the #include lines that name a moved header, or that a moved file spells
    relative to its old folder. Returns the files changed."""
    old_of = {target: source for source, target in moves.items()}
    # Where each file of the three libraries is once this run's moves are done, by file name:
    # an include that names a header where it no longer is (a file committed in the old layout
    # after an earlier run moved that header) is pointed at the one file of that name.
    placed = {}
    for old in old_files:
        new = moves.get(old, old)
        if new.split("/")[0] in FEATURES and new.endswith(SOURCE_SUFFIXES):
            placed.setdefault(os.path.basename(new), []).append(new)

    def relocated(including, spelled):
        match = re.fullmatch(r"(%s)/(\w+\.h)" % "|".join(FEATURES), spelled)
        if match:
            library, name = match.groups()
            found = [p for p in placed.get(name, [])
                     if p.startswith(f"{library}/include/{library}/")]
        elif including.split("/")[0] in FEATURES:
            library = including.split("/")[0]
            found = [p for p in placed.get(os.path.basename(spelled), [])
                     if p.startswith((f"{library}/src/", f"{library}/tests/"))]
        else:
            return None
        return found[0] if len(found) == 1 else None

    changed = []
    for path in git(repo, "ls-files").splitlines():
        if not path.endswith(SOURCE_SUFFIXES):
            continue
        full = os.path.join(repo, path)
        if not os.path.isfile(full):
            continue
        with open(full, encoding="utf-8") as f:
            text = f.read()
        old_path = old_of.get(path, path)
        moved_file = path in old_of

        def replace(match):
            lead, opening, spelled, closing = match.groups()
            header = resolve(old_path, opening, spelled, old_files)
            if header is None:
                new_header = relocated(path, spelled)
                if new_header is None:
                    return match.group(0)
            elif header in moves or moved_file:
                new_header = moves.get(header, header)
            else:
                return match.group(0)
            spelling = new_spelling(path, new_header, spelled)
            if spelling is None:
                report["unrewritten"].append(f"{path}: {spelled}")
                return match.group(0)
            return f"{lead}{opening}{spelling}{closing}"

        def replace_mention(match):
            library, name = match.groups()
            header = f"{library}/include/{library}/{name}"
            if header in moves:
                return os.path.relpath(moves[header], f"{library}/include")
            if header not in old_files:
                new_header = relocated(path, match.group(0))
                if new_header:
                    return os.path.relpath(new_header, f"{library}/include")
            return match.group(0)

        new_text = INCLUDE_LINE.sub(replace, text)
        # Comments that name a public header by its include path.
        new_text = HEADER_MENTION.sub(replace_mention, new_text)
        if new_text != text and path in dirty:
            report["stale"].append(path)
        elif new_text != text:
            with open(full, "w", encoding="utf-8") as f:
                f.write(new_text)
            changed.append(path)
    return changed


def file_layers(repo):
    """{path: "model" | "view" | "header"} for every file of the three libraries in the new
    layout: sources and private headers by their folder, public headers by the source file of
    their own name or by the table. A public header neither knows is left out."""
    layers = {}
    for library in FEATURES:
        files = library_files(repo, library)
        source_layer = {}
        for path in files:
            folder, name = os.path.split(path)
            if path.startswith((f"{library}/src/", f"{library}/tests/")):
                layer = "model" if "/model" in folder[len(library):] else "view"
                layers[path] = layer
                stem, suffix = os.path.splitext(name)
                if suffix in (".cpp", ".c") and path.startswith(f"{library}/src/"):
                    source_layer[stem] = layer
        for path in files:
            if path.startswith(f"{library}/include/"):
                stem = os.path.splitext(os.path.basename(path))[0]
                layer = source_layer.get(stem) or HEADER_LAYERS[library].get(stem)
                if layer:
                    layers[path] = layer
    return layers


def wrap_comment(text, prefix, width=100):
    lines, line = [], prefix
    for word in text.split():
        if len(line) + 1 + len(word) > width and line != prefix:
            lines.append(line)
            line = prefix
        line = f"{line} {word}" if line != prefix else f"{prefix}{word}"
    lines.append(line)
    return lines


def with_layer_note(text, note):
    """The header text with `note` as the last paragraph of its opening comment (the comment
    that follows "#pragma once", or a leading /* */ block); an older note is replaced."""
    lines = text.split("\n")
    if lines and lines[0].startswith("/*"):
        end = next(i for i, line in enumerate(lines) if line.strip() == "*/")
        start = 1
        body = lines[start:end]
        prefix = " * "
        separator = " *"
    else:
        if not lines or lines[0].strip() != "#pragma once":
            return text
        start = 1
        end = start
        while end < len(lines) and lines[end].startswith("//"):
            end += 1
        body = lines[start:end]
        prefix = "// "
        separator = "//"
    for i, line in enumerate(body):
        if line.startswith(prefix + LAYER_NOTE_MARK):
            body = body[:i]
            while body and body[-1].rstrip() == separator:
                body.pop()
            break
    note_lines = wrap_comment(note, prefix)
    body = body + ([separator] if body else []) + note_lines
    return "\n".join(lines[:start] + body + lines[end:])


def add_layer_notes(repo, layers, dirty, report):
    """Ends every public header's opening comment with its layer rule. Returns the files
    changed."""
    changed = []
    for library in FEATURES:
        for header in library_files(repo, library):
            if not header.startswith(f"{library}/include/") or header in dirty:
                continue
            layer = layers.get(header)
            if layer is None:
                report["no layer"].append(header)
                continue
            full = os.path.join(repo, header)
            with open(full, encoding="utf-8") as f:
                text = f.read()
            new_text = with_layer_note(text, LAYER_NOTES[layer].format(library=library))
            if new_text != text:
                with open(full, "w", encoding="utf-8") as f:
                    f.write(new_text)
                changed.append(header)
    return changed


def check_layers(repo, layers, report):
    """Reports every include that crosses the layer rule: a Qt header included by a model source
    or header, or a header of a Qt layer included by a model file or a header-only one."""
    for path, layer in sorted(layers.items()):
        if layer == "view":
            continue
        with open(os.path.join(repo, path), encoding="utf-8") as f:
            text = f.read()
        for _, opening, spelled, _ in INCLUDE_LINE.findall(text):
            # Tests of the model may run a QCoreApplication (the message pump's); the model
            # itself includes no Qt at all.
            if opening == "<" and re.match(r"Q[A-Za-z]*(/|$)", spelled) and \
                    "/tests/" not in path:
                report["layering"].append(f"{path} includes <{spelled}>")
                continue
            header = resolve(path, opening, spelled, layers)
            if header and layers[header] == "view":
                report["layering"].append(f"{path} includes {header} (Qt layer)")


def write_paths(filename, paths):
    if filename:
        with open(filename, "w", encoding="utf-8") as f:
            f.writelines(f"{path}\n" for path in sorted(set(paths)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--repo", default=os.path.dirname(os.path.dirname(
        os.path.abspath(__file__))))
    parser.add_argument("--dry-run", action="store_true", help="print the moves, change nothing")
    parser.add_argument("--no-format", action="store_true",
                        help="do not run clang-format on the files whose includes changed")
    parser.add_argument("--layer-notes", action="store_true",
                        help="instead of moving: end each public header's opening comment with "
                             "its layer rule")
    parser.add_argument("--paths-out", metavar="FILE",
                        help="write every path the run moved or edited to FILE, one a line, for "
                             "git commit --pathspec-from-file")
    parser.add_argument("--check", action="store_true",
                        help="instead of moving: report includes that cross the layer rule")
    args = parser.parse_args()
    repo = args.repo

    stems_of = feature_table()
    dirty = dirty_paths(repo)
    report = {"unknown": [], "by folder": [], "dirty": [], "unrewritten": [], "stale": [], "no layer": [],
              "layering": []}

    if args.layer_notes or args.check:
        layers = file_layers(repo)
        if args.layer_notes:
            changed = [] if args.dry_run else add_layer_notes(repo, layers, dirty, report)
            for path in changed:
                print(f"layer note: {path}")
            if changed:
                git(repo, "add", "--", *changed)
            write_paths(args.paths_out, changed)
            for path in report["no layer"]:
                print(f"layer unknown, no note: {path}")
        if args.check:
            check_layers(repo, layers, report)
            for line in report["layering"]:
                print(f"layering: {line}")
            print(f"{len(report['layering'])} includes cross the layer rule")
        return

    old_files = set(git(repo, "ls-files").splitlines())
    moves = plan_moves(repo, stems_of, dirty, report)
    for source, target in sorted(moves.items()):
        print(f"move {source} -> {target}")
    if not args.dry_run:
        for source, target in sorted(moves.items()):
            os.makedirs(os.path.join(repo, os.path.dirname(target)), exist_ok=True)
            git(repo, "mv", source, target)
        changed = rewrite_includes(repo, moves, dirty, old_files, report)
        if changed and not args.no_format:
            subprocess.run(["clang-format", "-i", *changed], cwd=repo, check=True)
        for path in changed:
            print(f"includes rewritten: {path}")
        if changed:
            git(repo, "add", "--", *changed)
        write_paths(args.paths_out, [*moves, *moves.values(), *changed])

    for line in report["by folder"]:
        print(f"not in the table, feature taken from its folder or tested file: {line}")
    for path in report["unknown"]:
        print(f"unknown, left where it is: {path}")
    for path in report["dirty"]:
        print(f"uncommitted changes, left alone: {path}")
    for path in report["stale"]:
        print(f"uncommitted changes, includes of moved headers NOT rewritten: {path}")
    for line in report["unrewritten"]:
        print(f"include not rewritten (private header from outside its library): {line}")
    print(f"{len(moves)} files moved, {len(report['unknown'])} unknown, "
          f"{len(report['dirty'])} uncommitted")


if __name__ == "__main__":
    main()
