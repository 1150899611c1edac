/*
 * Builds the licence notices as one plain string from a constant table. ProductNoticesText walks
 * the rows in table order, so the order of the paragraphs is the order of the rows, and another
 * library needs only another row. Nothing is cached: a call assembles a new string, which the
 * caller owns.
 */
#include "dialogs/ProductNotices.h"

namespace {

// A row of string literals, so there is nothing to free. The notice may hold line breaks of its
// own, which go into the text unchanged.
struct LibraryNotice {
    const char* name;
    const char* licence;
    const char* notice;
};

// The libraries the program and its libraries link, as Debian ships them.
constexpr LibraryNotice kNoticedLibraries[] = {
    {"Qt 6", "GNU Lesser General Public License v3 (LGPL-3.0-only)",
     "Copyright (C) The Qt Company Ltd. and other contributors.\n"
     "Qt is used as shared libraries, which may be replaced by other builds of the same version. "
     "Its source code is available at https://download.qt.io/."},
    {"libcurl", "curl License (MIT/X style)",
     "Copyright (c) Daniel Stenberg, <daniel@haxx.se>, and many contributors.\n"
     "Permission to use, copy, modify, and distribute this software for any purpose with or "
     "without fee is hereby granted, provided that the above copyright notice and this "
     "permission notice appear in all copies."},
    {"OpenSSL", "Apache License 2.0",
     "Copyright (c) 1998-2023 The OpenSSL Project Authors.\n"
     "Licensed under the Apache License, Version 2.0; you may obtain a copy of the License at "
     "https://www.apache.org/licenses/LICENSE-2.0."},
    {"WebSocket++ (websocketpp)", "BSD 3-Clause License",
     "Copyright (c) 2014, Peter Thorson. All rights reserved.\n"
     "Redistribution and use in source and binary forms, with or without modification, are "
     "permitted provided that the copyright notice, the list of conditions and the disclaimer "
     "are retained."},
    {"libxml2", "MIT License",
     "Copyright (C) 1998-2012 Daniel Veillard. All Rights Reserved.\n"
     "The above copyright notice and this permission notice shall be included in all copies or "
     "substantial portions of the Software."},
    {"libxlsxwriter", "BSD 2-Clause (FreeBSD) License",
     "Copyright 2014-2024, John McNamara, jmcnamara@cpan.org. All rights reserved.\n"
     "Redistribution and use in source and binary forms, with or without modification, are "
     "permitted provided that the copyright notice, the list of conditions and the disclaimer "
     "are retained."},
};

}  // namespace

std::string ProductNoticesText() {
    // The opening line ends in one line break and each paragraph starts with another, which makes
    // the blank line between them.
    std::string text = "This program uses the following libraries.\n";
    for (const LibraryNotice& library : kNoticedLibraries) {
        // The first row gives an empty line, then "Qt 6 - GNU Lesser General Public License v3
        // (LGPL-3.0-only)", then its notice on the lines below.
        text += "\n";
        text += library.name;
        text += " - ";
        text += library.licence;
        text += "\n";
        text += library.notice;
        text += "\n";
    }
    // The leading line break sets the closing sentence apart from the last notice; the text itself
    // ends without one.
    text +=
        "\nEach library is provided \"as is\", without warranty of any kind; see its licence for "
        "the full terms.";
    return text;
}
