#!/usr/bin/env python3
"""Writes the constant font tables of the page-content engine.

Output: engine/page_content/PDFontTables.h and PDFontTables.cpp (committed;
the build does not run this script and needs none of the packages below).

Sources, all Debian packages (bookworm versions used for the committed files):
  - Adobe Glyph List 2.0 (4281 names) and the ITC Zapf Dingbats glyph list:
      libpdfbox2-java 2.0.27-2, /usr/share/java/pdfbox2.jar,
      members org/apache/pdfbox/resources/glyphlist/glyphlist.txt and
      org/apache/pdfbox/resources/glyphlist/zapfdingbats.txt
  - Core 14 font metrics (widths, Ascender/Descender, FontBBox) and the
      built-in encodings of Symbol and ZapfDingbats (their C/N pairs):
      the same jar, members org/apache/pdfbox/resources/afm/<Font>.afm
  - StandardEncoding, MacRomanEncoding and WinAnsiEncoding:
      python3-pdfminer 20221105, /usr/lib/python3/dist-packages/pdfminer/latin_enc.py
  - MacExpertEncoding:
      python3-reportlab 3.6.12, /usr/lib/python3/dist-packages/reportlab/pdfbase/_fontdata_enc_macexpert.py

The packages need not be installed: `apt-get download` them, unpack each with
`dpkg-deb -x PKG.deb ROOT` and pass --root ROOT.

Usage: python3 data/gen_font_tables.py [--root /] [--out engine/page_content]
"""

import argparse
import importlib.util
import os
import re
import zipfile

JAR = "usr/share/java/pdfbox2.jar"
RESOURCES = "org/apache/pdfbox/resources/"
LATIN_ENC = "usr/lib/python3/dist-packages/pdfminer/latin_enc.py"
MAC_EXPERT = "usr/lib/python3/dist-packages/reportlab/pdfbase/_fontdata_enc_macexpert.py"

# The standard 14 in the order the font constructor looks a name up.
STANDARD_FONTS = [
    "Courier", "Courier-Bold", "Courier-BoldOblique", "Courier-Oblique",
    "Helvetica", "Helvetica-Bold", "Helvetica-BoldOblique", "Helvetica-Oblique",
    "Symbol", "Times-Bold", "Times-BoldItalic", "Times-Italic", "Times-Roman",
    "ZapfDingbats",
]

# Order of TovEncodingId in PDEncoding.h.
ENCODINGS = ["Standard", "WinAnsi", "MacRoman", "MacExpert", "Symbol", "ZapfDingbats"]

# Entries the engine's WinAnsi table adds to the published one: the unused
# codes show a bullet, 160 is a plain space and 173 a hyphen.
WIN_ANSI_EXTRA = {127: "bullet", 129: "bullet", 141: "bullet", 143: "bullet",
                  144: "bullet", 157: "bullet", 160: "space", 173: "hyphen"}

# Entries the engine's MacRoman table adds: the Mac OS character set's
# mathematical symbols and the Apple logo.
MAC_ROMAN_EXTRA = {127: "UL", 173: "notequal", 176: "infinity", 178: "lessequal",
                   179: "greaterequal", 182: "partialdiff", 183: "summation",
                   184: "product", 185: "pi", 186: "integral", 189: "Omega",
                   195: "radical", 197: "approxequal", 198: "Delta",
                   215: "lozenge", 240: "apple"}

# Unicode values whose glyph the Symbol font holds under another name than
# the glyph list's first choice (Greek Delta, Omega and mu, no-break space,
# division slash) and the Euro.
SYMBOL_EXTRA = {0x00A0: 32, 0x0394: 68, 0x03A9: 87, 0x03BC: 109, 0x20AC: 160, 0x2215: 164}

NO_NAME = 0xFFFF


def sort_key(name):
    """The glyph-name order: case-insensitive first, lower case first on ties."""
    return (name.lower(), tuple(c.isupper() for c in name))


def load_module(path):
    spec = importlib.util.spec_from_file_location(os.path.basename(path)[:-3], path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def parse_glyph_list(text):
    rows = {}
    for line in text.splitlines():
        if not line or line.startswith("#"):
            continue
        name, values = line.split(";")
        # A name with several values (a decomposition) keeps the first.
        rows[name] = int(values.split()[0], 16)
    return rows


def parse_afm(text):
    metrics = {"widths": {}, "encoding": {}}
    for line in text.splitlines():
        key, _, rest = line.partition(" ")
        if key in ("Ascender", "Descender"):
            metrics[key] = int(rest)
        elif key == "FontBBox":
            metrics[key] = [int(v) for v in rest.split()]
        elif key == "C":
            m = re.match(r"C (-?\d+) ; WX (\d+) ; N (\S+)", line)
            code, width, name = int(m[1]), int(m[2]), m[3]
            metrics["widths"][name] = width
            if code >= 0:
                metrics["encoding"][code] = name
    # The pictograph fonts give no Ascender/Descender; their box stands in.
    metrics.setdefault("Ascender", metrics["FontBBox"][3])
    metrics.setdefault("Descender", metrics["FontBBox"][1])
    return metrics


def latin_encodings(path):
    """Standard, MacRoman and WinAnsi as code -> name maps."""
    columns = {"Standard": 1, "MacRoman": 2, "WinAnsi": 3}
    tables = {name: {} for name in columns}
    for row in load_module(path).ENCODING:
        # pdfminer lists "nbspace" and a second "space" row of its own; the
        # published tables have neither (the WinAnsi extras restore 160/173).
        if row[0] == "nbspace":
            continue
        for name, column in columns.items():
            if row[column] is not None:
                tables[name][row[column]] = row[0]
    tables["WinAnsi"].update(WIN_ANSI_EXTRA)
    tables["MacRoman"].update(MAC_ROMAN_EXTRA)
    return tables


def read_sources(root):
    with zipfile.ZipFile(os.path.join(root, JAR)) as jar:
        def member(path):
            return jar.read(RESOURCES + path).decode("latin-1")
        glyphs = parse_glyph_list(member("glyphlist/glyphlist.txt"))
        zapf = parse_glyph_list(member("glyphlist/zapfdingbats.txt"))
        afms = {font: parse_afm(member(f"afm/{font}.afm")) for font in STANDARD_FONTS}
    # The Zapf Dingbats list is used without its "space" row.
    zapf.pop("space")
    encodings = latin_encodings(os.path.join(root, LATIN_ENC))
    expert = load_module(os.path.join(root, MAC_EXPERT)).MacExpertEncoding
    encodings["MacExpert"] = {code: name for code, name in enumerate(expert) if name}
    encodings["Symbol"] = dict(afms["Symbol"]["encoding"])
    # The engine's ZapfDingbats table leaves codes 128-141 without names.
    encodings["ZapfDingbats"] = {code: name for code, name in afms["ZapfDingbats"]["encoding"].items()
                                 if not 128 <= code <= 141}
    return glyphs, zapf, afms, encodings


def symbol_codes(glyphs, symbol_encoding):
    codes = {}
    for code, name in symbol_encoding.items():
        codes[glyphs[name]] = code
    for unicode, code in SYMBOL_EXTRA.items():
        assert codes.get(unicode, code) == code, hex(unicode)
        codes[unicode] = code
    return sorted(codes.items())


def check(glyphs, zapf, afms, encodings):
    assert len(glyphs) == 4281 and len(zapf) == 201
    assert all(v <= 0xFFFF for v in list(glyphs.values()) + list(zapf.values()))
    assert glyphs["Delta"] == 0x2206 and glyphs["dalethatafpatah"] == 0x05D3
    assert zapf["a1"] == 0x2701 and zapf["a100"] == 0x275E
    assert encodings["WinAnsi"][0x80] == "Euro" and encodings["Standard"][0x27] == "quoteright"
    assert afms["Helvetica"]["widths"]["A"] == 667 and afms["Times-Roman"]["widths"]["a"] == 444


def c_string_lines(text, width=96):
    return [f'    "{text[i:i + width]}"' for i in range(0, len(text), width)]


def rows_lines(rows, per_line):
    return ["    " + " ".join(rows[i:i + per_line]) for i in range(0, len(rows), per_line)]


def write_tables(out_dir, glyphs, zapf, afms, encodings):
    names = set(glyphs) | set(zapf)
    for metrics in afms.values():
        names |= set(metrics["widths"])
    for table in encodings.values():
        names |= set(table.values())
    names = sorted(names, key=sort_key)
    assert all(re.fullmatch(r"[A-Za-z0-9._]+", n) for n in names)
    assert len(names) < NO_NAME
    index = {name: i for i, name in enumerate(names)}
    offsets = [0]
    for name in names:
        offsets.append(offsets[-1] + len(name))

    def name_rows(table):
        return [f"{{{index[n]}, {table[n]}}}," for n in sorted(table, key=sort_key)]

    width_rows, fonts = [], []
    for font in STANDARD_FONTS:
        metrics = afms[font]
        first = len(width_rows)
        width_rows += name_rows(metrics["widths"])
        encoding = "Standard" if font not in ("Symbol", "ZapfDingbats") else font
        encoding_name = "StandardEncoding" if encoding == "Standard" else "CustomEncoding"
        box = ", ".join(str(v) for v in metrics["FontBBox"])
        fonts.append(f'    {{"{font}", {metrics["Ascender"]}, {metrics["Descender"]}, {{{box}}}, '
                     f'{first}, {len(width_rows) - first}, TovEncodingId::{encoding}, "{encoding_name}"}},')
    encoding_rows = []
    for encoding in ENCODINGS:
        table = encodings[encoding]
        codes = [str(index[table[c]]) if c in table else "0xFFFF" for c in range(256)]
        encoding_rows.append(f"    {{{{  // {encoding}")
        encoding_rows += ["    " + line for line in rows_lines([c + "," for c in codes], 16)]
        encoding_rows.append("    }},")
    symbol_rows = [f"{{0x{u:04X}, {c}}}," for u, c in symbol_codes(glyphs, encodings["Symbol"])]

    header = f"""// Generated by data/gen_font_tables.py from the Adobe Glyph List, the Zapf
// Dingbats glyph list, the Core 14 AFM files and the PDF encoding tables.
// Do not edit; run the script again.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "PDEncoding.h"

namespace orv::font_tables {{

// Every glyph name of the tables below, in CompareGlyphNames order: name i
// is kGlyphNameText[kGlyphNameOffsets[i] .. kGlyphNameOffsets[i + 1]).
inline constexpr std::size_t kGlyphNameCount = {len(names)};
extern const char kGlyphNameText[];
extern const std::array<uint32_t, kGlyphNameCount + 1> kGlyphNameOffsets;
inline constexpr uint16_t kNoGlyphName = 0xFFFF;

inline std::string_view GlyphNameAt(uint16_t index) {{
  return {{kGlyphNameText + kGlyphNameOffsets[index], kGlyphNameOffsets[index + 1] - kGlyphNameOffsets[index]}};
}}

struct TGlyphUnicode {{
  uint16_t Name;
  uint16_t Unicode;
}};

struct TGlyphWidth {{
  uint16_t Name;
  int16_t Width;
}};

struct TSymbolCode {{
  uint16_t Unicode;
  uint8_t Code;
}};

struct TBuiltInFontData {{
  std::string_view FontName;
  int16_t Ascent;
  int16_t Descent;
  std::array<int16_t, 4> FontBBox;  // left bottom right top
  uint16_t FirstWidth;              // into kBuiltInFontWidths
  uint16_t WidthCount;
  TovEncodingId Encoding;
  std::string_view EncodingName;
}};

// Both glyph lists sorted by name.
extern const std::array<TGlyphUnicode, {len(glyphs)}> kAdobeGlyphList;
extern const std::array<TGlyphUnicode, {len(zapf)}> kZapfDingbatsGlyphList;
// Glyph name indices by code, in TovEncodingId order.
extern const std::array<std::array<uint16_t, 256>, {len(ENCODINGS)}> kEncodings;
// Symbol font codes sorted by Unicode value.
extern const std::array<TSymbolCode, {len(symbol_rows)}> kSymbolCodes;
// Each font's widths form one run sorted by name.
extern const std::array<TGlyphWidth, {len(width_rows)}> kBuiltInFontWidths;
extern const std::array<TBuiltInFontData, {len(fonts)}> kBuiltInFonts;

}}  // namespace orv::font_tables
"""
    source = "\n".join([
        "// Generated by data/gen_font_tables.py; do not edit.",
        '#include "PDFontTables.h"',
        "",
        "namespace orv::font_tables {",
        "",
        "const char kGlyphNameText[] =",
        *c_string_lines("".join(names)),
        "    ;",
        "",
        "const std::array<uint32_t, kGlyphNameCount + 1> kGlyphNameOffsets = {",
        *rows_lines([f"{o}," for o in offsets], 12),
        "};",
        "",
        f"const std::array<TGlyphUnicode, {len(glyphs)}> kAdobeGlyphList = {{{{",
        *rows_lines(name_rows(glyphs), 8),
        "}};",
        "",
        f"const std::array<TGlyphUnicode, {len(zapf)}> kZapfDingbatsGlyphList = {{{{",
        *rows_lines(name_rows(zapf), 8),
        "}};",
        "",
        f"const std::array<std::array<uint16_t, 256>, {len(ENCODINGS)}> kEncodings = {{{{",
        *encoding_rows,
        "}};",
        "",
        f"const std::array<TSymbolCode, {len(symbol_rows)}> kSymbolCodes = {{{{",
        *rows_lines(symbol_rows, 8),
        "}};",
        "",
        f"const std::array<TGlyphWidth, {len(width_rows)}> kBuiltInFontWidths = {{{{",
        *rows_lines(width_rows, 8),
        "}};",
        "",
        f"const std::array<TBuiltInFontData, {len(fonts)}> kBuiltInFonts = {{{{",
        *fonts,
        "}};",
        "",
        "}  // namespace orv::font_tables",
        "",
    ])
    with open(os.path.join(out_dir, "PDFontTables.h"), "w") as f:
        f.write(header)
    with open(os.path.join(out_dir, "PDFontTables.cpp"), "w") as f:
        f.write(source)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default="/", help="where the source packages are unpacked")
    parser.add_argument("--out", default=os.path.join(here, "..", "engine", "page_content"))
    args = parser.parse_args()
    glyphs, zapf, afms, encodings = read_sources(args.root)
    check(glyphs, zapf, afms, encodings)
    write_tables(args.out, glyphs, zapf, afms, encodings)


if __name__ == "__main__":
    main()
