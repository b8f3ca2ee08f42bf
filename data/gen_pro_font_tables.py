#!/usr/bin/python3
"""Writes the built-in font data of the pro engine.

Output: library/pdf_document/PdxFontTables.h and PdxFontTables.cpp
(committed; the build does not run this script). Running it again gives the
same bytes; a test checks that.

Sources, all Debian packages (bookworm versions used for the committed files):
  - Adobe Glyph List (4281 names, the first value of a name with several):
      python3-fonttools 4.38.0, /usr/lib/python3/dist-packages/fontTools/agl.py
      (LEGACY_AGL2UV)
  - StandardEncoding, MacRomanEncoding, WinAnsiEncoding, PDFDocEncoding,
    MacExpertEncoding, the Symbol and ZapfDingbats encodings; the widths of the
    standard 14 fonts (BSD licence):
      python3-reportlab 3.6.12, /usr/lib/python3/dist-packages/reportlab/pdfbase/
      _fontdata_enc_*.py and _fontdata_widths_*.py
  - Predefined Japanese CMaps 90ms-RKSJ-H, 90msp-RKSJ-H and Adobe-Japan1-UCS2,
    and the vertical forms that 90ms-RKSJ-V and 90msp-RKSJ-V put over their
    -H maps (the two files give the same ones):
      poppler-data 0.4.12, /usr/share/poppler/cMap/Adobe-Japan1/
  - ExpertEncoding, the built-in encoding CFF and Type 1 programs may name:
      libgs10-common 10.0.0 (ghostscript), /usr/share/ghostscript/*/Resource/Encoding/ExpertEncoding

Usage: data/gen_pro_font_tables.py [--out library/pdf_document]
"""

import argparse
import glob
import importlib
import os
import re
import struct
import zlib

from fontTools.agl import LEGACY_AGL2UV

CMAP_DIR = "/usr/share/poppler/cMap/Adobe-Japan1"
EXPERT_ENCODING = "/usr/share/ghostscript/*/Resource/Encoding/ExpertEncoding"

# Latin standard fonts in the order of the alias table.
LATIN_FONTS = ["courier", "courierbold", "courierboldoblique", "courieroblique",
               "helvetica", "helveticabold", "helveticaboldoblique", "helveticaoblique",
               "timesroman", "timesbold", "timesitalic", "timesbolditalic"]

# Codes the encodings fill in for unused positions (WinAnsi's bullets, its
# second space and hyphen, MacRoman's second space): the table keeps the
# published code of each name, the lookups add these.
FILLED_CODES = {"winansi": {127, 129, 141, 143, 144, 157, 160, 173}, "macroman": {202}}

# The Japanese width table: Unicode blocks (high bytes) in record order.
# Latin glyphs take Helvetica's widths, the half-width forms half an em.
HEISEI_BLOCKS = [0x00, 0x20, 0x03, 0x01, 0xFB, 0xFF]
HALF_WIDTH_FORMS = range(0xFF61, 0xFFA0)
# The codes a dingbats font resource gives widths for.
DINGBATS_CODES = range(32, 255)


def reportlab(name):
    return importlib.import_module("reportlab.pdfbase._fontdata_" + name)


def unicode_of(name):
    return LEGACY_AGL2UV[name][0]


def encoding(name):
    table = getattr(reportlab("enc_" + name), {"standard": "StandardEncoding", "macroman": "MacRomanEncoding",
                                               "winansi": "WinAnsiEncoding", "pdfdoc": "PDFDocEncoding",
                                               "symbol": "SymbolEncoding",
                                               "macexpert": "MacExpertEncoding"}[name])
    codes = {}
    for code, glyph in enumerate(table):
        if glyph and code not in FILLED_CODES.get(name, ()) and glyph not in codes:
            codes[glyph] = code
    return codes


def expert_encoding():
    """Name -> code of the glyphs ExpertEncoding places (the array of 256 names)."""
    text = open(sorted(glob.glob(EXPERT_ENCODING))[-1], encoding="latin-1").read()
    names = re.findall(r"/([^\s/\[\]]+)", text[text.index("["):text.index("]")])
    assert len(names) == 256 and names[97] == "Asmall"
    return {name: code for code, name in enumerate(names) if name != ".notdef"}


def glyph_list_resource():
    """The glyph list: an index of 58 first-character offsets, then records."""
    names = sorted(LEGACY_AGL2UV)
    records = bytearray()
    first = {}
    for name in names:
        first.setdefault(name[0], 174 + len(records) + 1)
        records += bytes([len(name)]) + name.encode("ascii") + struct.pack("<H", unicode_of(name) & 0xFFFF)
    index = bytearray()
    end = 174 + len(records) + 1
    for c in range(0x41, 0x7B):
        later = [first[k] for k in first if ord(k) >= c]
        index += struct.pack("<I", min(later) if later else end)[:3]
    data = bytes(index + records)
    assert len(names) == 4281 and len(data) == 62992
    return data


def parse_cmap(path):
    """(code length, code) -> value bytes of a bfchar/bfrange/cidchar/cidrange CMap."""
    text = open(path, encoding="latin-1").read()
    mapping = {}
    for kind, body in re.findall(r"begin(bfchar|bfrange|cidchar|cidrange)(.*?)end\1", text, re.S):
        tokens = re.findall(r"<[0-9a-fA-F]+>|\d+", body)
        width = 2 if kind.endswith("char") else 3
        for i in range(0, len(tokens), width):
            low, high, value = tokens[i], tokens[i + width - 2], tokens[i + width - 1]
            first, last = int(low[1:-1], 16), int(high[1:-1], 16)
            for k, code in enumerate(range(first, last + 1)):
                if value.startswith("<"):
                    v = bytes.fromhex(value[1:-1])
                    v = v[:-2] + struct.pack(">H", int.from_bytes(v[-2:], "big") + k)
                else:
                    v = struct.pack(">H", int(value) + k)
                mapping[((len(low) - 2) // 2, code)] = v
    return mapping


def cmap_resource(mapping):
    """Sections per (code length, value length) in order of the first code."""
    sections = {}
    for (length, code) in sorted(mapping, key=lambda k: (k[1], k[0])):
        value = mapping[(length, code)]
        sections.setdefault((length, len(value)), []).append((code, value))
    data = struct.pack("<I", len(sections))
    for (length, value_length), entries in sections.items():
        data += struct.pack("<III", length, value_length, len(entries))
        fmt = {1: "<B", 2: "<H"}.get(length, "<I")
        previous = 0
        for code, _ in entries:
            data += struct.pack(fmt, code - previous)
            previous = code
        data += b"".join(v for _, v in entries)
    return data


def heisei_widths(latin, widths):
    by_unicode = {unicode_of(n): widths[n] for n in latin}
    data = bytearray()
    for high in HEISEI_BLOCKS:
        data.append(high)
        for low in range(256):
            u = high * 256 + low
            w = by_unicode.get(u, 500 if u in HALF_WIDTH_FORMS else 0)
            data += struct.pack(">H", w)
    return bytes(data)


def c_bytes(name, data):
    compressed = zlib.compress(data, 9)
    lines = [f"const std::array<uint8_t, {len(compressed)}> {name} = {{{{"]
    for i in range(0, len(compressed), 20):
        lines.append("    " + " ".join(f"0x{b:02X}," for b in compressed[i:i + 20]))
    return lines + ["}};", ""]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "library", "pdf_document"))
    out = parser.parse_args().out

    columns = [encoding(n) for n in ("standard", "macroman", "winansi", "pdfdoc")]
    latin = sorted(set().union(*columns))
    assert len(latin) == 229 and latin[0] == "A" and latin[-1] == "zero"
    latin_unicode = [0x002D if n == "minus" else unicode_of(n) for n in latin]
    expert = encoding("macexpert")
    assert len(expert) == 165
    adobe_expert = expert_encoding()
    assert len(adobe_expert) == 165
    symbol_codes = encoding("symbol")
    symbol_widths = reportlab("widths_symbol").widths
    symbol = sorted(symbol_codes)
    assert len(symbol) == 189
    dingbats = reportlab("enc_zapfdingbats").ZapfDingbatsEncoding
    dingbats_widths = [reportlab("widths_zapfdingbats").widths.get(dingbats[code], 0) if dingbats[code] else 0
                       for code in DINGBATS_CODES]
    assert dingbats_widths[0] == 278 and dingbats_widths[1] == 974
    font_widths = [reportlab("widths_" + f).widths for f in LATIN_FONTS]
    assert font_widths[4]["A"] == 667 and font_widths[8]["a"] == 444 and font_widths[4]["Euro"] == 556

    rkjs = {name: parse_cmap(os.path.join(CMAP_DIR, name)) for name in ("90msp-RKSJ-H", "90ms-RKSJ-H")}
    for mapping in rkjs.values():
        assert sum(1 for k in mapping if k[0] == 1) == 159 and sum(1 for k in mapping if k[0] == 2) == 7724
    japan1 = parse_cmap(os.path.join(CMAP_DIR, "Adobe-Japan1-UCS2"))
    # A -V file holds only what it changes; the rest it takes from its -H map.
    vertical = {name: parse_cmap(os.path.join(CMAP_DIR, name)) for name in ("90msp-RKSJ-V", "90ms-RKSJ-V")}
    assert vertical["90msp-RKSJ-V"] == vertical["90ms-RKSJ-V"] and len(vertical["90ms-RKSJ-V"]) == 110
    rksj_vertical = vertical["90ms-RKSJ-V"]

    header = f"""// Generated by data/gen_pro_font_tables.py; do not edit, run the script again.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace orv::pdx::font_tables {{

inline constexpr int kLatinCount = {len(latin)};
inline constexpr int kSymbolCount = {len(symbol)};
inline constexpr int kMacExpertCount = {len(expert)};
inline constexpr int kExpertCount = {len(adobe_expert)};
inline constexpr int kDingbatsFirstCode = {DINGBATS_CODES.start};
inline constexpr int kDingbatsCount = {len(DINGBATS_CODES)};

struct TSymbolRow {{
  std::string_view Name;
  int32_t Width;
  int32_t Code;
  uint16_t Unicode;
}};

// A glyph name and its code in an encoding.
struct TEncodingRow {{
  std::string_view Name;
  int32_t Code;
}};

// Latin rows by name (byte order); codes -1 where an encoding has none.
extern const std::array<std::string_view, kLatinCount> kLatinNames;
extern const std::array<uint16_t, kLatinCount> kLatinUnicode;
// Standard, MacRoman, WinAnsi, PDFDoc.
extern const std::array<std::array<int32_t, kLatinCount>, 4> kLatinCodes;
// The twelve Latin standard fonts in alias-table order.
extern const std::array<std::array<int32_t, kLatinCount>, 12> kStandardWidths;
extern const std::array<TSymbolRow, kSymbolCount> kSymbolRows;
extern const std::array<TEncodingRow, kMacExpertCount> kMacExpertRows;
// ExpertEncoding's named codes, by code.
extern const std::array<TEncodingRow, kExpertCount> kExpertRows;
// ZapfDingbats widths of the codes from kDingbatsFirstCode on, 0 where its
// encoding has no glyph.
extern const std::array<int32_t, kDingbatsCount> kDingbatsWidths;

// zlib-compressed resources.
extern const std::array<uint8_t, {len(zlib.compress(glyph_list_resource(), 9))}> kGlyphListData;
extern const std::array<uint8_t, {len(zlib.compress(heisei_widths(latin, font_widths[4]), 9))}> kHeiseiKakuGoWidthData;
extern const std::array<uint8_t, {len(zlib.compress(cmap_resource(japan1), 9))}> kAdobeJapan1Data;
extern const std::array<uint8_t, {len(zlib.compress(cmap_resource(rkjs["90msp-RKSJ-H"]), 9))}> k90mspRKSJHData;
extern const std::array<uint8_t, {len(zlib.compress(cmap_resource(rkjs["90ms-RKSJ-H"]), 9))}> k90msRKSJHData;
// The codes both RKSJ -V maps give vertical forms, and their CIDs.
extern const std::array<uint8_t, {len(zlib.compress(cmap_resource(rksj_vertical), 9))}> kRKSJVerticalData;

// A compressed resource as the byte string the inflater takes.
template <std::size_t N>
std::string_view AsText(const std::array<uint8_t, N>& data) {{
  return {{reinterpret_cast<const char*>(data.data()), data.size()}};
}}

}}  // namespace orv::pdx::font_tables
"""

    def rows(items, per_line):
        return ["    " + " ".join(items[i:i + per_line]) for i in range(0, len(items), per_line)]

    def encoding_rows(codes):
        by_code = sorted(codes, key=codes.get)
        return rows([f'{{"{n}", {codes[n]}}},' for n in by_code], 5) + ["}};", ""]

    source = ["// Generated by data/gen_pro_font_tables.py; do not edit, run the script again.",
              '#include "PdxFontTables.h"', "", "namespace orv::pdx::font_tables {", ""]
    source += ["const std::array<std::string_view, kLatinCount> kLatinNames = {{"]
    source += rows([f'"{n}",' for n in latin], 10) + ["}};", ""]
    source += ["const std::array<uint16_t, kLatinCount> kLatinUnicode = {{"]
    source += rows([f"0x{u:04X}," for u in latin_unicode], 12) + ["}};", ""]
    source += ["const std::array<std::array<int32_t, kLatinCount>, 4> kLatinCodes = {{"]
    for column in columns:
        source += ["    {{"] + ["    " + r for r in rows([f"{column.get(n, -1)}," for n in latin], 16)] + ["    }},"]
    source += ["}};", ""]
    source += ["const std::array<std::array<int32_t, kLatinCount>, 12> kStandardWidths = {{"]
    for font, widths in zip(LATIN_FONTS, font_widths):
        source += [f"    {{{{  // {font}"] + ["    " + r for r in rows([f"{widths[n]}," for n in latin], 16)]
        source += ["    }},"]
    source += ["}};", ""]
    source += ["const std::array<TSymbolRow, kSymbolCount> kSymbolRows = {{"]
    source += rows([f'{{"{n}", {symbol_widths[n]}, {symbol_codes[n]}, 0x{unicode_of(n):04X}}},' for n in symbol], 3)
    source += ["}};", ""]
    source += ["const std::array<TEncodingRow, kMacExpertCount> kMacExpertRows = {{"]
    source += encoding_rows(expert)
    source += ["const std::array<TEncodingRow, kExpertCount> kExpertRows = {{"]
    source += encoding_rows(adobe_expert)
    source += ["const std::array<int32_t, kDingbatsCount> kDingbatsWidths = {{"]
    source += rows([f"{w}," for w in dingbats_widths], 16) + ["}};", ""]
    source += c_bytes("kGlyphListData", glyph_list_resource())
    source += c_bytes("kHeiseiKakuGoWidthData", heisei_widths(latin, font_widths[4]))
    source += c_bytes("kAdobeJapan1Data", cmap_resource(japan1))
    source += c_bytes("k90mspRKSJHData", cmap_resource(rkjs["90msp-RKSJ-H"]))
    source += c_bytes("k90msRKSJHData", cmap_resource(rkjs["90ms-RKSJ-H"]))
    source += c_bytes("kRKSJVerticalData", cmap_resource(rksj_vertical))
    source += ["}  // namespace orv::pdx::font_tables", ""]

    with open(os.path.join(out, "PdxFontTables.h"), "w") as f:
        f.write(header)
    with open(os.path.join(out, "PdxFontTables.cpp"), "w") as f:
        f.write("\n".join(source))


if __name__ == "__main__":
    main()
