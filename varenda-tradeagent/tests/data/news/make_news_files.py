#!/usr/bin/python3
"""Writes the news service's test files and their expected trees.

  make_news_files.py            (run in this folder; rewrites every file it names below)

The files are what the news vendor serves: the master index, headline files of two dates (one
UTF-8, one Shift_JIS), detail files (one in a sub-folder), a feature file for the parser, a
malformed and a truncated file, a file with an external entity and a DOCTYPE that points at a
network resource ("@PORT@" is filled in by news_server.py), and the headline file of a hostile
server whose file names try to leave the news folder.

Every well-formed file also gets "<name>.tree": its element tree as Python's expat-based
xml.dom.minidom reads it, one line per element in document order:
    <depth> <elementName> <namespaceURI> <qualifiedName> <attributes> <text>
each field after the depth as JSON. qualifiedName is "prefix:name" for a prefixed element and
"" otherwise; attributes are [name, value] pairs in ascending byte order of the names, a
prefixed attribute named "prefix:name", namespace declarations left out; text is the element's
own character data (CDATA included) in document order.
"""

import json
import xml.dom.minidom

INDEX = """<?xml version="1.0" encoding="UTF-8"?>
<newsindex>
  <file updateDate="2026-12-13" updateTime="23:58:10">20261213</file>
  <file updateDate="2026-12-14" updateTime="10:31:05">20261214</file>
  <file updateDate="2026-12-12" updateTime="23:59:59">20261212</file>
</newsindex>
"""

HEADLINES_UTF8 = """<?xml version="1.0" encoding="UTF-8"?>
<headlines date="20261214">
  <item action="add" ldate="2026-12-14" ltime="09:00:12" refcd="1FX0001"
        headline="ドル円、一時１５０円台 &amp; ユーロ高" filenm="N2026121400001.xml"/>
  <item action="add" ldate="2026-12-14" ltime="10:30:00" refcd="1GA0102"
        headline="東京株式市況：日経平均は続伸" filenm="sjis/N2026121400002.xml"/>
  <item action="del" ldate="2026-12-14" ltime="10:31:00" refcd="1EC0005"
        headline="訂正：&lt;速報&gt; 米雇用統計" filenm="N2026121400003.xml"/>
</headlines>
"""

HEADLINES_SJIS = """<?xml version="1.0" encoding="Shift_JIS"?>
<headlines date="20261213">
  <item action="add" ldate="2026-12-13" ltime="22:30:00" refcd="1PT0001"
        headline="原油先物は反落、在庫増を嫌気" filenm="N2026121300001.xml"/>
  <item action="add" ldate="2026-12-13" ltime="23:58:10" refcd="1SB0003"
        headline="シカゴ穀物：大豆は小幅高" filenm="N2026121300002.xml"/>
</headlines>
"""

DETAIL_UTF8 = """<?xml version="1.0" encoding="UTF-8"?>
<news>
  <headline>ドル円、一時１５０円台 &amp; ユーロ高</headline>
  <comment><![CDATA[東京外国為替市場でドル円は一時１５０円台を付けた。
市場では「介入警戒感<強い>」との声も。]]>
（記者：山田）</comment>
</news>
"""

DETAIL_SJIS = """<?xml version="1.0" encoding="Shift_JIS"?>
<news>
  <headline>東京株式市況：日経平均は続伸</headline>
  <comment>日経平均株価は前日比２１０円高で取引を終えた。
半導体関連株が買われた。</comment>
</news>
"""

FEATURES = """<?xml version="1.0" encoding="UTF-8"?>
<!-- every construct the parser must keep, and some it must skip -->
<n:feed xmlns:n="urn:example:news" xmlns:x="urn:example:extra" xmlns="urn:example:default">
  <?render hint="ignored"?>
  <n:entry id="e1" x:lang="ja" note="a &amp;lt; b &#38;#60; c &#x3C; d &#38;amp;">
    前<b>太字</b>後 &amp; &#x1F4C8; &#65;
  </n:entry>
  <plain a="1" b="&quot;q&quot; &apos;s&apos;" c="tab&#9;nl&#10;end">テキスト<![CDATA[<raw & cdata>]]>終わり</plain>
  <empty/>
  <deep><deeper><deepest>三段</deepest></deeper></deep>
</n:feed>
"""

MALFORMED = """<?xml version="1.0" encoding="UTF-8"?>
<headlines date="20261211">
  <item action="add" ldate="2026-12-11" ltime="09:00:00" refcd="1FX0009"
        headline="正しい行" filenm="N2026121100001.xml"/>
  <item action="add" ldate="2026-12-11" ltime="09:10:00" refcd="1FX0010">
    <headline>閉じタグが違う</title>
  </item>
""" + "".join(f'  <item action="add" ldate="2026-12-11" ltime="10:{m:02d}:00" refcd="1FX{m:04d}"'
              f' headline="後続 {m}" filenm="N20261211{m:05d}.xml"/>\n' for m in range(40)) + """
</headlines>
"""

TRUNCATED = """<?xml version="1.0" encoding="UTF-8"?>
<headlines date="20261210">
  <item action="add" ldate="2026-12-10" ltime="09:00:00" refcd="1FX0001"
        headline="終わりのないファイル" filenm="N2026121000001.xml"/>
"""

EXTERNAL_ENTITY = """<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE news SYSTEM "https://localhost:@PORT@/varenda-i/fetched-by-parser/news.dtd" [
  <!ENTITY secret SYSTEM "https://localhost:@PORT@/varenda-i/fetched-by-parser/secret.txt">
  <!ENTITY local SYSTEM "file:///etc/passwd">
]>
<news>
  <headline>外部実体を含む記事</headline>
  <comment>before &secret; middle &local; after</comment>
</news>
"""

# The headline file of a hostile server: its file names try to leave the folder they are served
# from. The attribute "expect" says what a request for the name must give: "detail" (a plain
# path), "refused" (a part that is not a plain name) or "404" (escapes and URL syntax that reach
# the server as written, at "path" below the mount, and so name no file).
HEADLINES_HOSTILE = """<?xml version="1.0" encoding="UTF-8"?>
<headlines date="20261215">
  <item expect="detail" filenm="N2026121400001.xml"/>
  <item expect="detail" filenm="sjis/N2026121400002.xml"/>
  <item expect="refused" filenm="../varenda-i/N2026121400001.xml"/>
  <item expect="refused" filenm="sjis/../../varenda-i/N2026121400001.xml"/>
  <item expect="refused" filenm="/varenda-i/N2026121400001.xml"/>
  <item expect="refused" filenm="sjis//N2026121400002.xml"/>
  <item expect="refused" filenm="sjis/."/>
  <item expect="refused" filenm="..\\varenda-i\\N2026121400001.xml"/>
  <item expect="refused" filenm="N2026121400001.xml&#10;"/>
  <item expect="refused" filenm="N2026121400001.xml?x=/../../varenda-i/index.xml"/>
  <item expect="404" filenm="%2e%2e/varenda-i/N2026121400001.xml"
        path="/%252e%252e/varenda-i/N2026121400001.xml"/>
  <item expect="404" filenm="N2026121400001.xml?x=1#f" path="/N2026121400001.xml%3Fx%3D1%23f"/>
</headlines>
"""

FILES = {
    "index.xml": (INDEX, "utf-8"),
    "index_20261214.xml": (HEADLINES_UTF8, "utf-8"),
    "index_20261213.xml": (HEADLINES_SJIS, "shift_jis"),
    "N2026121400001.xml": (DETAIL_UTF8, "utf-8"),
    "sjis/N2026121400002.xml": (DETAIL_SJIS, "shift_jis"),
    "features.xml": (FEATURES, "utf-8"),
    "malformed.xml": (MALFORMED, "utf-8"),
    "truncated.xml": (TRUNCATED, "utf-8"),
    "external-entity.xml": (EXTERNAL_ENTITY, "utf-8"),
    "index_20261215.xml": (HEADLINES_HOSTILE, "utf-8"),
}
TREES = ["index.xml", "index_20261214.xml", "index_20261213.xml", "N2026121400001.xml",
         "sjis/N2026121400002.xml", "features.xml"]


def dump(element, depth, lines):
    attributes = []
    for i in range(element.attributes.length):
        attribute = element.attributes.item(i)
        if attribute.name == "xmlns" or attribute.name.startswith("xmlns:"):
            continue
        attributes.append([attribute.name, attribute.value])
    attributes.sort(key=lambda pair: pair[0].encode("utf-8"))
    text = "".join(child.data for child in element.childNodes
                   if child.nodeType in (child.TEXT_NODE, child.CDATA_SECTION_NODE))
    qualified = element.tagName if element.prefix else ""
    fields = [element.localName, element.namespaceURI or "", qualified, attributes, text]
    lines.append(" ".join([str(depth)] + [json.dumps(f, ensure_ascii=False) for f in fields]))
    for child in element.childNodes:
        if child.nodeType == child.ELEMENT_NODE:
            dump(child, depth + 1, lines)


def main():
    for name, (text, encoding) in FILES.items():
        with open(name, "wb") as f:
            f.write(text.encode(encoding))
    for name in TREES:
        with open(name, "rb") as f:
            data = f.read()
        text, encoding = FILES[name]
        if encoding != "utf-8":
            # expat has no Shift_JIS decoder: hand it the same document re-declared as UTF-8.
            data = data.decode(encoding).replace(
                'encoding="Shift_JIS"', 'encoding="UTF-8"').encode("utf-8")
        lines = []
        dump(xml.dom.minidom.parseString(data).documentElement, 0, lines)
        with open(name + ".tree", "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
