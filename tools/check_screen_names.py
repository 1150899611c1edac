#!/usr/bin/env python3
"""Checks that the screens' sources can share unity batches.

Every screen's sources are compiled into one shared library in batches that mix the screens, so
a name a source keeps to itself at file scope is seen by every screen's file after it in the
batch. Two such names that are alike do not always fail the compile: two functions overload, and
a call may pick the other screen's. This lists, for the screen folders below SCREENS_DIR
(ScrNNNN/src, the model/ folders left out as the screens' library leaves them out):
  - names declared in an unnamed namespace at file scope, or as static at file scope, that
    another screen's sources declare so too;
  - such names that a header below one of the HEADER_DIRs (the libraries' public headers, which
    another screen's file may include) declares at file scope outside any namespace;
  - using-directives ("using namespace") at file scope or in an unnamed namespace there.
It exits 1 when it lists anything.

    tools/check_screen_names.py SCREENS_DIR [HEADER_DIR...]
"""

import collections
import pathlib
import re
import sys

TOKEN = re.compile(
    r'R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)"'  # raw string
    r'|"(?:\\.|[^"\\\n])*"'  # string
    r"|'(?:\\.|[^'\\\n])*'"  # character
    r"|//[^\n]*|/\*.*?\*/"  # comments
    r"|^[ \t]*#(?:\\\n|[^\n])*"  # preprocessor lines
    r"|[A-Za-z_]\w*|::|[{}();=\[\]<>,]|\S",
    re.S | re.M,
)
KEYWORDS = {"const", "constexpr", "inline", "static", "extern", "thread_local", "volatile",
            "unsigned", "signed", "operator", "template", "typename", "mutable", "consteval",
            "constinit", "noexcept"}


def tokens(text):
    for m in TOKEN.finditer(text):
        t = m.group(0)
        if t.startswith(("//", "/*", '"', "'", 'R"', "#")) or t.lstrip().startswith("#"):
            continue
        yield t


def declared_name(statement):
    """The name a file-scope declaration (its tokens up to its body or end) declares."""
    words = [t for t in statement if t not in KEYWORDS]
    if not words or words[0] == "static_assert":
        return None
    if words[0] == "using":
        if len(words) > 1 and words[1] == "namespace":
            return None
        if "=" in words:  # alias
            return words[1]
        return None  # using-declaration: names an entity declared elsewhere, once
    # Skip a template head.
    if words[0] == "<" and statement and "template" in statement[:1]:
        depth = 0
        for i, t in enumerate(words):
            depth += t == "<"
            depth -= t == ">"
            if depth == 0:
                words = words[i + 1:]
                break
    for keyword in ("struct", "class", "enum", "union"):
        if words and words[0] == keyword:
            rest = [t for t in words[1:] if t not in ("class", "struct")]
            return rest[0] if rest and re.match(r"[A-Za-z_]", rest[0]) else None
    # A function: the name before the first "(" (not after "=", which starts an initializer).
    end = len(words)
    for i, t in enumerate(words):
        if t in ("=", "[", "{"):
            end = i
            break
        if t == "(":
            end = i
            break
    for t in reversed(words[:end]):
        if re.match(r"[A-Za-z_]\w*$", t):
            return t
    return None


def scan(path):
    """Yields (kind, name) for file-local names and file-scope using-directives of one file."""
    text = path.read_text(encoding="utf-8")
    stack = []  # "anon", "named" or "block" per open brace
    statement = []
    toks = list(tokens(text))
    i = 0
    while i < len(toks):
        t = toks[i]
        at_file_scope = all(s == "anon" for s in stack)
        in_anon = at_file_scope and bool(stack)
        if t == "namespace" and at_file_scope and statement != ["using"]:
            # namespace { / namespace a::b { / namespace x = y; what came before it and did not
            # end in ";" was a macro's use (KX_SCREEN_LIBRARY(...)).
            statement = []
            j = i + 1
            while j < len(toks) and toks[j] not in ("{", ";", "="):
                j += 1
            if j < len(toks) and toks[j] == "{":
                stack.append("anon" if j == i + 1 else "named")
                i = j + 1
                continue
        if t == "{":
            if at_file_scope and statement:
                name = declared_name(statement)
                static = statement[0] == "static" or (
                    statement[0] == "template" and "static" in statement)
                if name and (in_anon or static):
                    yield ("name", name)
                elif name and not stack:
                    yield ("global", name)
                statement = []
                stack.append("block")
                i += 1
                continue
            stack.append("block")
            i += 1
            continue
        if t == "}":
            if stack:
                stack.pop()
            i += 1
            continue
        if not at_file_scope:
            i += 1
            continue
        if t == ";":
            if statement:
                if statement[:2] == ["using", "namespace"] and (in_anon or not stack):
                    yield ("using", " ".join(statement[2:]))
                else:
                    name = declared_name(statement)
                    if name and (in_anon or statement[0] == "static"):
                        yield ("name", name)
                    elif name and not stack and statement[0] != "using":
                        yield ("global", name)
            statement = []
            i += 1
            continue
        statement.append(t)
        i += 1


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    root = pathlib.Path(sys.argv[1])
    owners = collections.defaultdict(set)
    problems = []
    library_names = collections.defaultdict(set)
    for folder in sys.argv[2:]:
        for header in sorted(pathlib.Path(folder).rglob("*.h")):
            for kind, name in scan(header):
                if kind == "global":
                    library_names[name].add(str(header))
    for source in sorted(root.glob("Scr*/src/**/*.cpp")):
        if "model" in source.relative_to(root).parts:
            continue
        screen = source.relative_to(root).parts[0]
        for kind, name in scan(source):
            if kind == "using":
                problems.append(f"{source.relative_to(root)}: using namespace {name} at file scope")
            elif kind == "name":
                owners[name].add((screen, str(source.relative_to(root))))
    for name, places in sorted(owners.items()):
        if len({screen for screen, _ in places}) > 1:
            problems.append(f"{name}: file-local in " + ", ".join(sorted(p for _, p in places)))
        if name in library_names:
            problems.append(f"{name}: file-local in " + ", ".join(sorted(p for _, p in places))
                            + " and declared in " + ", ".join(sorted(library_names[name])))
    for line in problems:
        print(line)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
