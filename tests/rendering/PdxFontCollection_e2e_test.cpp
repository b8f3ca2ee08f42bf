// Fonts as real files carry them, drawn through the facade against the
// pixels of both peers: programs under keys of other kinds, composite fonts
// whose codes an encoding CMap decides, program font matrices, TrueType
// cmaps of several kinds, an installed font standing in for a composite
// font, font dictionaries whose font name holds a bare blank, invisible
// Type 3 text, Type 3 glyphs between strings of direct font dictionaries,
// every text render mode, Type 1 programs of 2048 units (with dictionary literals, a text rise, kept
// in segments, advancing by their own widths where the font gives none),
// programs that cannot be used as their stream says (Type 1 lengths past the
// data or none, a damaged CFF program, a TrueType program without outlines
// or with its head read one byte late, with a bold stand-in; TrueType
// programs with a wrong head magic number or maxp version, drawn), a composite
// font at a negative size
// with character spacing, and CID fonts over name-keyed CFF programs (a
// CIDToGIDMap, /W advances, overlapping /W entries, encoding CMaps with codes
// of one and two bytes); TrueType programs with loca format 256, a short
// loca length field or glyphs out of order, symbol subsets flagged
// non-symbolic and programs in collections, a Type 1 program with lines ended by CR alone, and a CFF
// program under the predefined Expert encoding.
// The programs are made at test time from the URW, DejaVu and Liberation
// faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "CFFBuilder.h"
#include "PageFixture.h"
#include "PdfFixture.h"
#include "PeerRendering.h"
#include "PixelCompare.h"
#include "Subprocess.h"
#include "TestPaths.h"
#include "TextPageFixture.h"

namespace {

namespace fs = std::filesystem;

// Writes the programs the pages embed: a bare CFF program and a Type 1
// program of one URW face (the Type 1 one with a slanted, larger
// FontMatrix), a TrueType subset of DejaVu Sans with the glyph numbers of
// "Hello", and that subset with one cmap each: format 12 only, (0,3) only,
// (3,1) with no glyph names, and a symbolic (3,0) map that holds each code
// both as itself and, naming another glyph, in the 0xF000 page.
constexpr const char* kMakeFonts = R"PY(
import re
import sys
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables._c_m_a_p import cmap_classes
from fontTools import subset

out = sys.argv[1]
def save(name, data):
    open(out + '/' + name, 'wb').write(data if isinstance(data, bytes) else data.encode())
def widths(font, names):
    scale = 1000 / font['head'].unitsPerEm
    return ' '.join(str(round(font['hmtx'][n][0] * scale)) for n in names)

otf = TTFont('/usr/share/fonts/opentype/urw-base35/Z003-MediumItalic.otf')
save('z003.cff', otf.reader['CFF '])
best = otf.getBestCmap()
save('z003.widths', widths(otf, [best.get(c, '.notdef') for c in range(32, 127)]))

t1 = open('/usr/share/fonts/type1/urw-base35/Z003-MediumItalic.t1', 'rb').read()
t1 = t1.replace(b'/FontMatrix [0.001 0.0 0.0 0.001 0.0 0.0]', b'/FontMatrix [0.0012 0 0.0004 0.0012 0 0]')
clear = t1.index(b'eexec') + 6
trailer = t1.rindex(b'cleartomark')
while t1[trailer - 1:trailer] in (b'0', b'\r', b'\n'):
    trailer -= 1
save('z003.t1', t1)
save('z003.t1.lengths', '%d %d %d' % (clear, trailer - clear, len(t1) - trailer))

options = subset.Options()
options.glyph_names = True
options.notdef_outline = True
subsetter = subset.Subsetter(options)
subsetter.populate(text='HeloX')
face = TTFont('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf')
subsetter.subset(face)
face.save(out + '/dejavu.ttf')
face = TTFont(out + '/dejavu.ttf')
best = face.getBestCmap()
save('dejavu.gids', ' '.join('%04X' % face.getGlyphID(best[ord(c)]) for c in 'Hello'))
save('dejavu.widths', widths(face, [best.get(c, '.notdef') for c in range(32, 127)]))

def variant(name, subtables):
    font = TTFont(out + '/dejavu.ttf')
    font['post'].formatType = 3.0
    table = newTable('cmap')
    table.tableVersion = 0
    table.tables = []
    for (platform, encoding, fmt, mapping) in subtables:
        sub = cmap_classes[fmt](fmt)
        sub.platformID, sub.platEncID, sub.language = platform, encoding, 0
        sub.cmap = mapping
        if fmt == 12:
            sub.reserved, sub.length, sub.nGroups = 0, 0, 0
        table.tables.append(sub)
    font['cmap'] = table
    font.save(out + '/' + name)

unicode = {ord(c): best[ord(c)] for c in 'HeloX'}
variant('format12.ttf', [(3, 10, 12, unicode)])
variant('platform0.ttf', [(0, 3, 4, unicode)])
variant('uninames.ttf', [(3, 1, 4, unicode)])
symbols = {ord(c): best[ord(c)] for c in 'Helo'}
symbols.update({0xF000 + ord(c): best[ord('X')] for c in 'Helo'})
variant('symbolic.ttf', [(3, 0, 4, symbols)])
# Symbol subsets flagged non-symbolic: their only cmap a (3,0) table of the
# 0xF000 page, or a short (1,0) table; "Hello" shows the glyphs of "XoHHe".
shown = {c: best[ord(x)] for c, x in zip('Helo', 'XoHe')}
variant('misflagged-3-0.ttf', [(3, 0, 4, {0xF000 + ord(c): g for c, g in shown.items()})])
variant('misflagged-1-0.ttf', [(1, 0, 6, {ord(c): g for c, g in shown.items()})])

from fontTools import t1Lib
from fontTools.misc import eexec, psCharStrings
from fontTools.pens.recordingPen import RecordingPen
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.transformPen import TransformPen
from fontTools.fontBuilder import FontBuilder
from io import BytesIO

TEXT = 'The Free Fonts'

# The bare CFF program of an OpenType font made of the charstrings, under a
# predefined encoding when one is named.
def bare_cff(name, order, cmap, charstrings, advances, encoding=None):
    builder = FontBuilder(1000, isTTF=False)
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap(cmap)
    builder.setupCFF(name, {'FullName': name}, charstrings, {})
    if encoding:
        builder.font['CFF '].cff.topDictIndex[0].Encoding = encoding
    builder.setupHorizontalMetrics({g: (advances[g], 0) for g in order})
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupNameTable({'familyName': name, 'styleName': 'Regular'})
    builder.setupOS2()
    builder.setupPost()
    data = BytesIO()
    builder.save(data)
    return TTFont(BytesIO(data.getvalue())).reader['CFF ']

# Nimbus Sans as a Type 1 program of the given units per em: each glyph
# drawn through the URW program (its subroutines, flex and accents), scaled
# and written back as plain moves, lines and curves, its advance by hsbw or
# by sbw.
def t1_charstring(glyph, scale, sbw):
    pen = RecordingPen()
    glyph.draw(pen)
    width = round(glyph.width * scale)
    program, x, y = [0, 0, width, 0, 'sbw'] if sbw else [0, width, 'hsbw'], 0, 0
    for op, points in pen.value:
        if op == 'closePath':
            program.append('closepath')
            continue
        points = [(round(px * scale), round(py * scale)) for px, py in points]
        for px, py in points:
            program += [px - x, py - y]
            x, y = px, py
        program.append({'moveTo': 'rmoveto', 'lineTo': 'rlineto', 'curveTo': 'rrcurveto'}[op])
    charstring = psCharStrings.T1CharString(program=program + ['endchar'])
    charstring.compile()
    return eexec.encrypt(b'\0\0\0\0' + charstring.bytecode, 4330)[0]

def segment(kind, data):
    return b'\x80' + bytes([kind]) + len(data).to_bytes(4, 'little') + data

# What producers vary: a matrix written with exponents (some converters); a
# FontInfo dictionary first, in the URW order that puts FontMatrix after it,
# with the entries given (info); Private entries before Subrs (private); sbw
# in place of hsbw; the file kept in segments, the encrypted part in two, its
# lengths those of the segments' data (segments); the encrypted part in
# hexadecimal lines (hexed).
def type1(units, name=None, number=repr, info=None, private=b'', sbw=False, segments=False, hexed=False):
    name = name or 'Sans%d' % units
    source = t1Lib.T1Font('/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1')
    source.parse()
    glyphs, encoding, scale = source['CharStrings'], source['Encoding'], units / 1000
    used = ['.notdef'] + sorted({encoding[ord(c)] for c in TEXT})
    keys = ['/FontName /%s def' % name, '/PaintType 0 def',
            '/FontBBox {%d %d %d %d} readonly def' % tuple(round(v * scale) for v in (-210, -299, 1032, 1075)),
            '/FontType 1 def', '/FontMatrix [%s 0 0 %s 0 0] readonly def' % (number(1 / units), number(1 / units)),
            '/Encoding StandardEncoding def']
    if info is not None:
        keys.insert(0, '/FontInfo 10 dict dup begin\n/version (1.00) readonly def\n%s\nend readonly def' % info)
    clear = ('%%!PS-AdobeFont-1.0: %s\n11 dict begin\n%s\ncurrentdict end\ncurrentfile eexec\n'
             % (name, '\n'.join(keys))).encode()
    private = [b'dup /Private 8 dict dup begin', b'/RD{string currentfile exch readstring pop}executeonly def',
               b'/ND{noaccess def}executeonly def', b'/NP{noaccess put}executeonly def', b'/MinFeature{16 16}def',
               b'/password 5839 def', private, b'/Subrs 1 array',
               b'dup 0 5 RD ' + eexec.encrypt(b'\0\0\0\0\x0b', 4330)[0] + b' NP', b'ND',
               b'2 index /CharStrings %d dict dup begin' % len(used)]
    private += [b'/%s %d RD %s ND' % (g.encode(), len(c), c) for g, c in ((g, t1_charstring(glyphs[g], scale, sbw)) for g in used)]
    private += [b'end', b'end', b'readonly put', b'noaccess put', b'dup/FontName get exch definefont pop',
                b'mark currentfile closefile\n']
    encrypted = eexec.encrypt(b'\0\0\0\0' + b'\n'.join(private), 55665)[0]
    if hexed:
        digits = encrypted.hex().encode()
        encrypted = b'\n'.join(digits[i:i + 64] for i in range(0, len(digits), 64))
    trailer = b'\n' + (b'0' * 64 + b'\n') * 8 + b'cleartomark\n'
    half = len(encrypted) // 2
    program = (segment(1, clear) + segment(2, encrypted[:half]) + segment(2, encrypted[half:]) + segment(1, trailer)
               + b'\x80\x03') if segments else clear + encrypted + trailer
    save(name + '.t1', program)
    save(name + '.t1.lengths', '%d %d %d' % (len(clear), len(encrypted), len(trailer)))
    save(name + '.widths', ' '.join(str(round(glyphs[encoding[c]].width)) if encoding[c] in used else '0'
                                    for c in range(32, 127)))

type1(2048)
type1(1000)
type1(2048, 'Sans2048e', lambda v: '%.7e' % v)
# Dictionary literals: the Unicode values of glyph names in FontInfo, as
# ghostscript keeps them; an entry of Private.
type1(2048, 'Sans2048info', info='/GlyphNames2Unicode << /T <0054> /h <0068> /e <0065> >> def\n'
      '/isFixedPitch false def')
type1(2048, 'Sans2048private', private=b'/Metrics << /Units 2048 /Blend <00ff> >> def')
type1(1000, 'SansPfb', segments=True)
type1(1000, 'SansSbw', sbw=True)
type1(1000, 'SansPfa', hexed=True)

# A name-keyed OpenType CFF subset of Nimbus Sans holding the text, the
# CIDToGIDMap that sends each character's code (its CID) to its glyph, and
# /W of those CIDs.
subsetter = subset.Subsetter(options)
subsetter.populate(text=TEXT)
face = TTFont('/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf')
subsetter.subset(face)
data = BytesIO()
face.save(data)
save('sans.otf', data.getvalue())
face = TTFont(BytesIO(data.getvalue()))
best = face.getBestCmap()
cid_to_gid = bytearray(2 * 128)
for c in TEXT:
    cid_to_gid[2 * ord(c):2 * ord(c) + 2] = face.getGlyphID(best[ord(c)]).to_bytes(2, 'big')
save('sans.cidtogid', bytes(cid_to_gid))
save('sans.w', ' '.join('%d [%d]' % (ord(c), face['hmtx'][best[ord(c)]][0]) for c in sorted(set(TEXT))))

# A bare name-keyed CFF program whose every advance is 720 (Nimbus Mono
# scaled by 1.2), its glyphs in the order of their characters, and the
# cidrange and cidchar lines of an encoding CMap from each character's code
# to its glyph.
mono = TTFont('/usr/share/fonts/opentype/urw-base35/NimbusMonoPS-Regular.otf')
cmap, glyphset = mono.getBestCmap(), mono.getGlyphSet()
chars = sorted(set(TEXT))
order = ['.notdef'] + [cmap[ord(c)] for c in chars]
charstrings = {}
for g in order:
    pen = T2CharStringPen(720, glyphset)
    glyphset[g].draw(TransformPen(pen, (1.2, 0, 0, 1.2, 0, 0)))
    charstrings[g] = pen.getCharString()
save('mono720.cff', bare_cff('Mono720', order, {ord(c): cmap[ord(c)] for c in chars}, charstrings,
                             {g: 720 for g in order}))
runs = []
for i, c in enumerate(chars):
    if runs and ord(c) == ord(runs[-1][1]) + 1:
        runs[-1][1] = c
    else:
        runs.append([c, c, i + 1])
ranges = ['<%04X> <%04X> %d' % (ord(a), ord(b), gid) for a, b, gid in runs if a != b]
singles = ['<%04X> %d' % (ord(a), gid) for a, b, gid in runs if a == b]
save('mono720.cmap', '%d begincidrange\n%s\nendcidrange\n%d begincidchar\n%s\nendcidchar'
     % (len(ranges), '\n'.join(ranges), len(singles), '\n'.join(singles)))

import struct
from fontTools.ttLib import TTCollection
from fontTools.ttLib.sfnt import SFNTWriter
from fontTools.afmLib import AFM
from fontTools.agl import UV2AGL
from fontTools.misc import eexec

def sfnt(tables):
    written = BytesIO()
    writer = SFNTWriter(written, len(tables))
    for tag in sorted(tables):
        writer[tag] = tables[tag]
    writer.close()
    return written.getvalue()

# DejaVu Sans holding "LINE UP Bug" with long loca offsets under the format
# 256, as a real subset has them; and the same without a loca table, which
# leaves its glyphs without outlines, with the widths of the Nimbus Sans Bold
# that stands in for it.
subsetter = subset.Subsetter(options)
subsetter.populate(text='LINE UP Bug')
face = TTFont('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf')
subsetter.subset(face)
data = BytesIO()
face.save(data)
face = TTFont(BytesIO(data.getvalue()))
tables = {tag: face.reader[tag] for tag in face.reader.keys()}
if struct.unpack('>h', tables['head'][50:52])[0] == 0:
    short = struct.unpack('>%dH' % (len(tables['loca']) // 2), tables['loca'])
    tables['loca'] = struct.pack('>%dI' % len(short), *(2 * v for v in short))
tables['head'] = tables['head'][:50] + struct.pack('>h', 256) + tables['head'][52:]
save('loca256.ttf', sfnt(tables))
del tables['loca']
save('noloca.ttf', sfnt(tables))
bold = AFM('/usr/share/fonts/type1/urw-base35/NimbusSans-Bold.afm')
save('nimbusbold.widths', ' '.join(str(bold[UV2AGL[c]][1]) if bold.has_char(UV2AGL[c]) else '0'
                                   for c in range(32, 127)))
roman = AFM('/usr/share/fonts/type1/urw-base35/NimbusRoman-Regular.afm')
save('nimbusroman.widths', ' '.join(str(roman[UV2AGL[c]][1]) if roman.has_char(UV2AGL[c]) else '0'
                                    for c in range(32, 127)))
best = face.getBestCmap()
save('loca256.gids', ''.join('%04X' % face.getGlyphID(best[ord(c)]) for c in 'LINE UP'))
save('loca256.widths', widths(face, [best.get(c, '.notdef') for c in range(32, 127)]))

# The DejaVu subset of "Hello" damaged as real subsets are: its head and
# maxp read one byte late (the head's magic number wrong, 0 units per em,
# the maxp version wrong); its loca length field holding three offsets of
# seven; its glyphs stored out of order, "H" last, so the offset after its
# own is lower.
def directory_entry(data, tag):
    for at in range(12, 12 + 16 * struct.unpack('>H', data[4:6])[0], 16):
        if data[at:at + 4] == tag:
            return at
hello = TTFont(out + '/dejavu.ttf')
tables = {tag: hello.reader[tag] for tag in hello.reader.keys()}
data = bytearray(sfnt(tables))
for tag in (b'head', b'maxp'):
    at = directory_entry(data, tag) + 8
    data[at:at + 4] = struct.pack('>I', struct.unpack('>I', data[at:at + 4])[0] + 1)
save('late-head.ttf', bytes(data))
# The same subset with a head magic number of 0, and with a maxp version
# of 0.75: font engines take both.
for name, tag, at, field in (('zero-magic.ttf', b'head', 12, 0), ('maxp-version.ttf', b'maxp', 0, 0x00007500)):
    data = bytearray(sfnt(tables))
    table = struct.unpack('>I', data[directory_entry(data, tag) + 8:directory_entry(data, tag) + 12])[0]
    data[table + at:table + at + 4] = struct.pack('>I', field)
    save(name, bytes(data))
data = bytearray(sfnt(tables))
at = directory_entry(data, b'loca') + 12
data[at:at + 4] = struct.pack('>I', 3 * (2 if hello['head'].indexToLocFormat == 0 else 4))
save('short-loca.ttf', bytes(data))
locations = hello['loca'].locations
pieces = [tables['glyf'][locations[g]:locations[g + 1]] for g in range(len(locations) - 1)]
last = hello.getGlyphID(hello.getBestCmap()[ord('H')])
starts, body = {}, b''
for g in [g for g in range(len(pieces)) if g != last] + [last]:
    starts[g] = len(body)
    body += pieces[g]
tables['glyf'] = body
tables['loca'] = struct.pack('>%dI' % (len(pieces) + 1), *([starts[g] for g in range(len(pieces))] + [starts[last]]))
tables['head'] = tables['head'][:50] + struct.pack('>h', 1) + tables['head'][52:]
save('unsorted-loca.ttf', sfnt(tables))

# The subset with three glyphs damaged as real programs are: the contour
# ends of "e" not rising, the last end of "H" and of "o" past the points
# their bytes hold. Font engines refuse the three and draw the rest.
hello = TTFont(out + '/dejavu.ttf')
tables = {tag: hello.reader[tag] for tag in hello.reader.keys()}
locations = hello['loca'].locations
glyf = bytearray(tables['glyf'])
for letter, ends in (('e', lambda e: [e[0], e[0]]), ('H', lambda e: e[:-1] + [e[-1] + 40]),
                     ('o', lambda e: e[:-1] + [30000])):
    at = locations[hello.getGlyphID(hello.getBestCmap()[ord(letter)])]
    count = struct.unpack('>h', glyf[at:at + 2])[0]
    old = list(struct.unpack('>%dH' % count, glyf[at + 10:at + 10 + 2 * count]))
    glyf[at + 10:at + 10 + 2 * count] = struct.pack('>%dH' % count, *ends(old))
tables['glyf'] = bytes(glyf)
save('damaged-contours.ttf', sfnt(tables))

# The subset with 33,000 empty glyphs more, each of its own advance: hhea
# then counts more horizontal metrics than a signed 16-bit field holds.
from fontTools.ttLib.tables._g_l_y_f import Glyph
many = TTFont(out + '/dejavu.ttf')
order = many.getGlyphOrder()
extra = ['pad%05d' % i for i in range(33000)]
for i, name in enumerate(extra):
    many['glyf'].glyphs[name] = Glyph()
    many['hmtx'].metrics[name] = (1 + i % 500, 0)
many.setGlyphOrder(order + extra)
many['post'].formatType = 3.0
many.save(out + '/many-metrics.ttf')

# The advances of the installed narrow faces, as a producer writes them for
# ArialNarrow not embedded.
for name, face in (('narrow', 'Regular'), ('narrowbold', 'Bold')):
    narrow = TTFont('/usr/share/fonts/truetype/liberation/LiberationSansNarrow-%s.ttf' % face)
    best = narrow.getBestCmap()
    save(name + '.widths', widths(narrow, [best.get(c, '.notdef') for c in range(32, 127)]))

# The DejaVu subset of "Hello" first in a collection with a Liberation Serif
# subset, and second behind it.
serif = TTFont('/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf')
subsetter = subset.Subsetter(options)
subsetter.populate(text='Hello')
subsetter.subset(serif)
for name, order in (('first', ['dejavu.ttf', serif]), ('second', [serif, 'dejavu.ttf'])):
    collection = TTCollection()
    collection.fonts = [TTFont(out + '/' + f) if isinstance(f, str) else f for f in order]
    data = BytesIO()
    collection.save(data)
    save('collection-%s.ttc' % name, data.getvalue())

# A bold Type 1 program (P052 Bold) as a Macintosh file has it: lines ended
# by CR alone, the binary encrypted part ended without zeros or
# cleartomark; its lengths as producers count them, /Length1 without the CR
# after eexec or with a CR LF there.
t1 = open('/usr/share/fonts/type1/urw-base35/P052-Bold.t1', 'rb').read()
clear = t1.index(b'eexec') + 6
plain = eexec.decrypt(t1[clear:t1.rindex(b'cleartomark')].rstrip(b'0\r\n'), 55665)[0]
private, at = b'', 0
for binary in re.finditer(rb'(\d+) (RD|-\|) ', plain):
    if binary.start() < at:
        continue
    private += plain[at:binary.end()].replace(b'\n', b'\r')
    at = binary.end() + int(binary.group(1))
    private += plain[binary.end():at]
private += plain[at:].replace(b'\n', b'\r')
cleartext = t1[:clear].replace(b'\n', b'\r')
save('crlines.t1', cleartext + eexec.encrypt(private, 55665)[0])
for name, length1 in (('short', clear - 1), ('long', clear + 1)):
    save('crlines-%s.t1.lengths' % name, '%d %d 0' % (length1, len(t1[:clear]) + len(private) - length1))
metrics = AFM('/usr/share/fonts/type1/urw-base35/P052-Bold.afm')
save('crlines.widths', ' '.join(str(metrics[chr(c)][1]) if chr(c).isalpha() else '250' for c in range(32, 127)))

# A CFF program of small capitals and old-style figures (Nimbus Roman's
# capitals at three quarters, its figures) under the predefined Expert
# encoding: "a" shows Asmall, "1" oneoldstyle.
roman = TTFont('/usr/share/fonts/opentype/urw-base35/NimbusRoman-Regular.otf')
cmap, glyphset = roman.getBestCmap(), roman.getGlyphSet()
letters = 'ABEGHILMNOPRSTXYZ'
figures = [cmap[ord(c)] for c in '0123456789']
order = ['.notdef', 'space'] + [c + 'small' for c in letters] + [f + 'oldstyle' for f in figures]
sources = ['.notdef', 'space'] + [cmap[ord(c)] for c in letters] + figures
charstrings, advances = {}, {}
for g, source in zip(order, sources):
    advances[g] = round(glyphset[source].width * 0.8)
    pen = T2CharStringPen(advances[g], glyphset)
    glyphset[source].draw(TransformPen(pen, (0.8, 0, 0, 0.75, 0, 0)))
    charstrings[g] = pen.getCharString()
def expert_name(c):
    return c.upper() + 'small' if c.islower() else figures[int(c)] + 'oldstyle' if c.isdigit() else 'space'
save('expert.cff', bare_cff('ExpertSmallCaps', order, {}, charstrings, advances, 'ExpertEncoding'))
save('expert.widths', ' '.join(str(advances.get(expert_name(chr(c)), 0)) for c in range(32, 127)))

# The URW Symbol program as a font file keeps it, Flate-packed with 4 KB of
# the packed bytes zeroed: inflated, its private part is noise.
import zlib
symbol = open('/usr/share/fonts/type1/urw-base35/StandardSymbolsPS.t1', 'rb').read()
clear = symbol.index(b'eexec') + 6
packed = zlib.compress(symbol, 9)
save('symbol-damaged.t1z', packed[:2000] + bytes(4096) + packed[6096:])
save('symbol-damaged.lengths', '/Length1 %d /Length2 %d /Length3 0' % (clear, len(symbol) - clear))

# Nimbus Sans Bold as each kind of program, Flate-packed with 4 KB of the packed
# bytes zeroed; and as Type 1, cut inside its glyphs, or announcing more
# glyphs than it holds.
nimbus = TTFont('/usr/share/fonts/opentype/urw-base35/NimbusSans-Bold.otf')
best = nimbus.getBestCmap()
save('nimbus.widths', widths(nimbus, [best.get(c, '.notdef') for c in range(32, 127)]))
def damaged(name, program):
    packed = zlib.compress(program, 9)
    save(name, packed[:2000] + bytes(4096) + packed[6096:])
damaged('nimbus-damaged.otf.z', open('/usr/share/fonts/opentype/urw-base35/NimbusSans-Bold.otf', 'rb').read())
damaged('nimbus-damaged.cff.z', nimbus.reader['CFF '])
type1 = open('/usr/share/fonts/type1/urw-base35/NimbusSans-Bold.t1', 'rb').read()
clear = type1.index(b'eexec') + 6
while type1[clear:clear + 1] in (b'\r', b'\n'):
    clear += 1
trailer = type1.rindex(b'cleartomark')
while type1[trailer - 1:trailer] in (b'0', b'\r', b'\n'):
    trailer -= 1
damaged('nimbus-damaged.t1.z', type1)
save('nimbus-damaged.t1.lengths', '/Length1 %d /Length2 %d /Length3 %d' % (clear, trailer - clear, len(type1) - trailer))
private = eexec.decrypt(type1[clear:trailer], 55665)[0]
count = re.search(rb'/CharStrings (\d+)', private)
def type1_variant(name, text):
    encrypted = eexec.encrypt(text, 55665)[0]
    save(name + '.t1', type1[:clear] + encrypted + type1[trailer:])
    save(name + '.lengths', '/Length1 %d /Length2 %d /Length3 %d' % (clear, len(encrypted), len(type1) - trailer))
charstrings = private.index(b'/CharStrings')
type1_variant('nimbus-cut-in-glyphs', private[:charstrings + (len(private) - charstrings) // 2])
type1_variant('nimbus-announcing-more', private.replace(count.group(0), b'/CharStrings %d' % (int(count.group(1)) + 50)))
)PY";

// The system's interpreter, which has the Debian font tools.
constexpr const char* kPython = "/usr/bin/python3";

constexpr const char* kPage = "/MediaBox [0 0 240 80] /Resources << /Font << /F 5 0 R >> >>";
constexpr const char* kShowHello = "BT /F 40 Tf 10 25 Td (Hello) Tj ET";
constexpr const char* kEmbeddedDescendant = "/Subtype /CIDFontType2 /BaseFont /DejaVuSans /CIDToGIDMap /Identity";
constexpr const char* kIdentity = "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>";

std::string Program(const fs::path& fonts, const std::string& name) { return orvtest::ReadFile(fonts / name); }

std::string Descriptor(int number, const std::string& flags, const std::string& program,
                       const std::string& fontName = "Embedded") {
  return std::to_string(number) + " 0 obj\n<< /Type /FontDescriptor /FontName /" + fontName + " /Flags " + flags +
         " /FontBBox [-200 -300 1200 1000] /ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 " +
         program + " >>\nendobj\n";
}

// A simple font (object 5) over a program (object 7): /Widths for codes 32
// to 126 from the file the script wrote beside the program; none when
// widths is empty.
std::string SimpleFont(const std::string& subtype, const std::string& encoding, const std::string& widths,
                       const std::string& flags, const std::string& programKey,
                       const std::string& baseFont = "Embedded") {
  const std::string metrics = widths.empty() ? "" : " /FirstChar 32 /LastChar 126 /Widths [" + widths + "]";
  return "5 0 obj\n<< /Type /Font /Subtype /" + subtype + " /BaseFont /" + baseFont + " " + encoding + metrics +
         " /FontDescriptor 6 0 R >>\nendobj\n" + Descriptor(6, flags, "/" + programKey + " 7 0 R");
}

// "Hello" in a simple TrueType font over one of the DejaVu variants.
std::string TrueTypePage(const fs::path& fonts, const std::string& encoding, const std::string& flags,
                         const std::string& program) {
  return orvtest::PagePdf(kPage, kShowHello,
                          SimpleFont("TrueType", encoding, Program(fonts, "dejavu.widths"), flags, "FontFile2") +
                              orvtest::StreamObject(7, "", Program(fonts, program)));
}

// A Type0 font (object 5) over a descendant (object 6) with the encoding
// and extra Type0 entries given.
std::string Type0Font(const std::string& encoding, const std::string& extra, const std::string& descendant) {
  return "5 0 obj\n<< /Type /Font /Subtype /Type0 /BaseFont /DejaVuSans /Encoding " + encoding + " " + extra +
         " /DescendantFonts [6 0 R] >>\nendobj\n6 0 obj\n<< /Type /Font " + descendant + " " + kIdentity +
         " /DW 700 /FontDescriptor 7 0 R >>\nendobj\n";
}

// The codespace: ranges "<low> <high>", one a line.
std::string CMapText(const std::string& codespace, const std::string& body) {
  const auto ranges = std::count(codespace.begin(), codespace.end(), '\n') + 1;
  return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n" + std::to_string(ranges) +
         " begincodespacerange\n" + codespace + "\nendcodespacerange\n" + body +
         "\nendcmap CMapName currentdict /CMap defineresource pop end end\n";
}

// The CID-keyed CFF program: CID 1 a square in a font DICT whose matrix is a
// thousandth, CID 2 the same square in one whose matrix is half that, under
// a top matrix of 1 as producers write it.
std::string CIDProgramWithFontDictMatrices() {
  orvtest::TCFFFont font;
  font.CIDKeyed = true;
  const std::string square = "100 0 rmoveto 700 0 rlineto 0 700 rlineto -700 0 rlineto endchar";
  font.Glyphs = {{"0", "endchar"}, {"1", square}, {"2", square}};
  font.FontMatrix = {1, 0, 0, 1, 0, 0};
  font.FontDictSubrs = {{}, {}};
  font.FontDictMatrices = {{0.001, 0, 0, 0.001, 0, 0}, {0.0005, 0, 0, 0.0005, 0, 0}};
  font.FDSelectData = std::string("\x00\x00\x00\x01", 4);
  return font.Build();
}

// A composite font of the collection (its ordering) not embedded, under a
// predefined CMap the installed set holds, showing the codes (hex digits):
// an installed face of the collection's language draws it, as pdftoppm's
// does (mutool draws its own faces). A vertical map writes down a column
// from the top.
std::string CJKPage(const std::string& ordering, const std::string& cmap, const std::string& codes) {
  const bool vertical = cmap.ends_with("-V");
  return orvtest::PagePdf(
      vertical ? "/MediaBox [0 0 60 230] /Resources << /Font << /F 5 0 R >> >>"
               : "/MediaBox [0 0 200 60] /Resources << /Font << /F 5 0 R >> >>",
      (vertical ? "BT /F 40 Tf 30 215 Td <" : "BT /F 30 Tf 10 20 Td <") + codes + "> Tj ET",
      "5 0 obj\n<< /Type /Font /Subtype /Type0 /BaseFont /GothicBBB-Medium /Encoding /" + cmap +
          " /DescendantFonts [6 0 R] >>\nendobj\n6 0 obj\n<< /Type /Font /Subtype /CIDFontType0 "
          "/BaseFont /GothicBBB-Medium /CIDSystemInfo << /Registry (Adobe) /Ordering (" + ordering +
          ") /Supplement 2 >> "
          "/DW 1000 /FontDescriptor 7 0 R >>\nendobj\n7 0 obj\n<< /Type /FontDescriptor /FontName "
          "/GothicBBB-Medium /Flags 4 /FontBBox [-170 -331 1024 903] /ItalicAngle 0 /Ascent 723 /Descent -241 "
          "/CapHeight 709 /StemV 69 >>\nendobj\n");
}

std::string JapanesePage(const std::string& cmap, const std::string& codes) { return CJKPage("Japan1", cmap, codes); }

// A simple Type 1 font over a program the script wrote, with the stream
// entries given, and its /Widths unless told otherwise.
enum class TWidths { Given, Left };

std::string Type1PageWithEntries(const fs::path& fonts, const std::string& name, const std::string& content,
                                 const std::string& entries, TWidths widths = TWidths::Given) {
  return orvtest::PagePdf(kPage, content,
                          SimpleFont("Type1", "", widths == TWidths::Given ? Program(fonts, name + ".widths") : "",
                                     "32", "FontFile") +
                              orvtest::StreamObject(7, entries, Program(fonts, name + ".t1")));
}

// The program with its own lengths.
std::string Type1Page(const fs::path& fonts, const std::string& name, const std::string& content,
                      TWidths widths = TWidths::Given) {
  std::istringstream lengths(Program(fonts, name + ".t1.lengths"));
  int64_t length1 = 0, length2 = 0, length3 = 0;
  lengths >> length1 >> length2 >> length3;
  return Type1PageWithEntries(fonts, name, content,
                              "/Length1 " + std::to_string(length1) + " /Length2 " + std::to_string(length2) +
                                  " /Length3 " + std::to_string(length3),
                              widths);
}

constexpr const char* kShowFreeFonts = "BT /F 24 Tf 10 30 Td (The Free Fonts) Tj ET";

// The page of the 2048-unit program as ghostscript writes it for PDF 1.1,
// which keeps Type 1 programs as they are.
std::string GhostscriptType1Page(const fs::path& fonts) {
  const fs::path ps = fonts / "sans2048.ps", pdf = fonts / "sans2048-gs.pdf";
  orvtest::WriteFile(ps, Program(fonts, "Sans2048.t1") +
                             "\n<< /PageSize [240 80] >> setpagedevice /Sans2048 findfont 24 scalefont setfont "
                             "10 30 moveto (The Free Fonts) show showpage\n");
  orvtest::Run({"gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=pdfwrite", "-dCompatibilityLevel=1.1",
                "-o", pdf.string(), ps.string()});
  return orvtest::ReadFile(pdf);
}

// The text as two-byte codes (hex digits), each its character's value.
std::string TwoByteHex(std::string_view text) {
  std::ostringstream hex;
  hex << std::hex << std::uppercase << std::setfill('0');
  for (const char c : text) hex << std::setw(4) << static_cast<int>(static_cast<unsigned char>(c));
  return hex.str();
}

std::string ShowTwoByteCodes(std::string_view text) { return "BT /F 24 Tf 10 30 Td <" + TwoByteHex(text) + "> Tj ET"; }

// A CIDFontType0 over the name-keyed
// OpenType CFF program, each CID its character's code, its glyph found by
// a /CIDToGIDMap stream (objects 8 and 9), with the encoding, content and
// descendant entries given.
std::string NameKeyedCIDFontPage(const fs::path& fonts, const std::string& encoding, const std::string& content,
                                 const std::string& descendant, const std::string& extraObjects = "") {
  return orvtest::PagePdf(
      kPage, content,
      Type0Font(encoding, "", "/Subtype /CIDFontType0 /BaseFont /NimbusSans /CIDToGIDMap 9 0 R " + descendant) +
          Descriptor(7, "32", "/FontFile3 8 0 R") +
          orvtest::StreamObject(8, "/Subtype /OpenType", Program(fonts, "sans.otf")) +
          orvtest::StreamObject(9, "", Program(fonts, "sans.cidtogid")) + extraObjects);
}

// Two lines of the codes (hex digits) at the size: enough ink at 72 dpi
// that a blank page fails.
std::string ShowTwoLines(int size, const std::string& hex) {
  return "BT /F " + std::to_string(size) + " Tf 10 45 Td <" + hex + "> Tj 0 -33 Td <" + hex + "> Tj ET";
}

// Overlapping /W entries: readers sort them by their first CID, and a CID
// takes the entry with the greatest first CID not above it, or /DW (700)
// when that entry ends before it.
std::function<std::string(const fs::path&)> OverlappingWidths(const std::string& w) {
  return [w](const fs::path& fonts) {
    return NameKeyedCIDFontPage(fonts, "/Identity-H", ShowTwoLines(20, TwoByteHex("The Free Fonts")), "/W [" + w + "]");
  };
}

// An embedded encoding CMap with codes of one and two bytes: the space is
// <20> and "e" one byte of <E0>..<FF>, the other letters two bytes of
// <0000>..<19FF>, the codespace ranges in the order given.
std::function<std::string(const fs::path&)> MixedCodeLengths(const std::string& codespace) {
  return [codespace](const fs::path& fonts) {
    std::ostringstream hex;
    hex << std::hex << std::uppercase << std::setfill('0');
    for (const char c : std::string_view("The Free Fonts")) {
      if (c == ' ') hex << "20";
      else if (c == 'e') hex << "E5";
      else hex << std::setw(4) << static_cast<int>(c);
    }
    const std::string cmap =
        CMapText(codespace, "2 begincidrange\n<0000> <19FF> 0\n<E0> <FF> 96\nendcidrange\n"
                            "1 begincidchar\n<20> 32\nendcidchar");
    return NameKeyedCIDFontPage(
        fonts, "10 0 R", ShowTwoLines(20, hex.str()), "/W [" + Program(fonts, "sans.w") + "]",
        orvtest::StreamObject(10, std::string("/Type /CMap /CMapName /Mixed ") + kIdentity, cmap));
  };
}

// The peers a page is held to. mutool draws a font that is not embedded
// with a face of its own, and refuses a dictionary with a key that is no
// name: such a page is held to pdftoppm, which takes the installed face and
// reads on at the next name, as we do. pdftoppm asks fontconfig for a
// stand-in by the font's name alone, and finds a face of another design
// where mutool, as we do, takes the one the flags and weight choose.
enum class TPeers { Both, Pdftoppm, Mutool };

// "LINE UP" in a composite font, "Bug LINE" in a simple one, over a DejaVu
// subset with long loca offsets under the format 256.
std::string Loca256Page(const fs::path& fonts, const std::string& subtype) {
  const std::string program = orvtest::StreamObject(9, "", Program(fonts, "loca256.ttf"));
  if (subtype == "CIDFontType2")
    return orvtest::PagePdf(kPage, "BT /F 40 Tf 10 25 Td <" + Program(fonts, "loca256.gids") + "> Tj ET",
                            Type0Font("/Identity-H", "", kEmbeddedDescendant) +
                                Descriptor(7, "32", "/FontFile2 9 0 R") + program);
  return orvtest::PagePdf(kPage, "BT /F 40 Tf 10 25 Td (Bug LINE) Tj ET",
                          SimpleFont("TrueType", "/Encoding /WinAnsiEncoding", Program(fonts, "loca256.widths"), "32",
                                     "FontFile2") +
                              orvtest::StreamObject(7, "", Program(fonts, "loca256.ttf")));
}

// "Hello" in a composite font over a TrueType program (object 9), its
// descriptor naming the face DejaVuSans, with a subset tag when given.
std::string NamedFacePage(const fs::path& fonts, const std::string& program, const std::string& tag = "") {
  return orvtest::PagePdf(kPage, "BT /F 40 Tf 10 25 Td <" + Program(fonts, "dejavu.gids") + "> Tj ET",
                          Type0Font("/Identity-H", "", kEmbeddedDescendant) +
                              Descriptor(7, "32", "/FontFile2 9 0 R", tag + "DejaVuSans") +
                              orvtest::StreamObject(9, "", Program(fonts, program)));
}

// The bold P052 program with lines ended by CR alone, under a name no
// installed face has, with the lengths the script wrote for the shape.
std::string CRLinesPage(const fs::path& fonts, const std::string& shape) {
  std::istringstream lengths(Program(fonts, "crlines-" + shape + ".t1.lengths"));
  int64_t length1 = 0, length2 = 0, length3 = 0;
  lengths >> length1 >> length2 >> length3;
  return orvtest::PagePdf(
      kPage, "BT /F 28 Tf 8 48 Td (The Free Fonts) Tj 0 -34 Td (Bold Lines) Tj ET",
      SimpleFont("Type1", "", Program(fonts, "crlines.widths"), "34", "FontFile", "BookAntiqua-Bold") +
          orvtest::StreamObject(7,
                                "/Length1 " + std::to_string(length1) + " /Length2 " + std::to_string(length2) +
                                    " /Length3 " + std::to_string(length3),
                                Program(fonts, "crlines.t1")));
}

// Two lines in the CFF program of small capitals under the encoding given.
std::string ExpertPage(const fs::path& fonts, const std::string& encoding, const std::string& lines) {
  return orvtest::PagePdf(kPage, "BT /F 24 Tf 10 45 Td " + lines + " Tj ET",
                          SimpleFont("Type1", encoding, Program(fonts, "expert.widths"), "4", "FontFile3",
                                     "ABCDEF+Times-RomanSC") +
                              orvtest::StreamObject(7, "/Subtype /Type1C", Program(fonts, "expert.cff")));
}

// "The Free Fonts" in a Type 1 font named NimbusSans over Nimbus Sans Bold
// as a program of the kind (the script's nimbus-damaged.KIND.z),
// Flate-packed: the bold program drawn and the regular stand-in differ.
std::string NimbusPage(const fs::path& fonts, const std::string& key, const std::string& kind,
                       const std::string& entries = "") {
  const std::string lengths = kind == "t1" ? Program(fonts, "nimbus-damaged.t1.lengths") : entries;
  return orvtest::PagePdf(kPage, kShowFreeFonts,
                          SimpleFont("Type1", "", Program(fonts, "nimbus.widths"), "32", key, "NimbusSans") +
                              orvtest::StreamObject(7, "/Filter /FlateDecode " + lengths,
                                                    Program(fonts, "nimbus-damaged." + kind + ".z")));
}

// The same over one of the script's Type 1 variants of Nimbus Sans.
std::string NimbusType1Page(const fs::path& fonts, const std::string& name) {
  return orvtest::PagePdf(kPage, kShowFreeFonts,
                          SimpleFont("Type1", "", Program(fonts, "nimbus.widths"), "32", "FontFile", "NimbusSans") +
                              orvtest::StreamObject(7, Program(fonts, name + ".lengths"), Program(fonts, name + ".t1")));
}

struct TFontPage {
  const char* name;
  std::function<std::string(const fs::path& fonts)> pdf;
  TPeers peers = TPeers::Both;
  // What the peers draw instead, where they cannot draw the page itself as
  // it should be drawn.
  std::function<std::string(const fs::path& fonts)> reference = nullptr;
};

const TFontPage kPages[] = {
    {"cff-under-fontfile",
     [](const fs::path& fonts) {
       return orvtest::PagePdf(kPage, kShowHello,
                               SimpleFont("Type1", "", Program(fonts, "z003.widths"), "32", "FontFile") +
                                   orvtest::StreamObject(7, "", Program(fonts, "z003.cff")));
     }},
    {"identity-h-with-one-byte-tounicode",
     [](const fs::path& fonts) {
       const std::string toUnicode = CMapText("<00> <FF>", "1 beginbfchar\n<01> <0048>\nendbfchar");
       return orvtest::PagePdf(
           kPage, "BT /F 40 Tf 10 25 Td <" + Program(fonts, "dejavu.gids") + "> Tj ET",
           Type0Font("/Identity-H", "/ToUnicode 8 0 R", kEmbeddedDescendant) +
               Descriptor(7, "32", "/FontFile2 9 0 R") + orvtest::StreamObject(8, "", toUnicode) +
               orvtest::StreamObject(9, "", Program(fonts, "dejavu.ttf")));
     }},
    {"embedded-encoding-cmap",
     [](const fs::path& fonts) {
       // "H" and "e" come from the CMap the embedded one uses.
       const std::string gids = Program(fonts, "dejavu.gids");
       const auto gid = [&](int i) { return std::to_string(std::stoi(gids.substr(5 * i, 4), nullptr, 16)); };
       const std::string own = CMapText("<00> <FF>", "1 begincidrange\n<6C> <6C> " + gid(2) + "\nendcidrange\n" +
                                                         "1 begincidchar\n<6F> " + gid(4) + "\nendcidchar");
       const std::string used =
           CMapText("<00> <FF>", "2 begincidchar\n<48> " + gid(0) + "\n<65> " + gid(1) + "\nendcidchar");
       return orvtest::PagePdf(
           kPage, kShowHello,
           Type0Font("8 0 R", "", kEmbeddedDescendant) +
               Descriptor(7, "32", "/FontFile2 9 0 R") +
               orvtest::StreamObject(8, std::string("/Type /CMap /CMapName /Own /UseCMap 10 0 R ") + kIdentity, own) +
               orvtest::StreamObject(9, "", Program(fonts, "dejavu.ttf")) +
               orvtest::StreamObject(10, std::string("/Type /CMap /CMapName /Used ") + kIdentity, used));
     }},
    {"type1-program-font-matrix", [](const fs::path& fonts) { return Type1Page(fonts, "z003", kShowHello); }},
    {"type1-program-2048-units", [](const fs::path& fonts) { return Type1Page(fonts, "Sans2048", kShowFreeFonts); }},
    {"type1-program-2048-units-text-rise",
     [](const fs::path& fonts) {
       // The rise is in text space, which the program's glyph scale does not
       // shrink: the words stand 30 points up and 10 down.
       return Type1Page(fonts, "Sans2048", "BT /F 24 Tf 10 25 Td (The) Tj 30 Ts (Free) Tj -10 Ts (Fonts) Tj ET");
     }},
    {"type1-program-1000-units", [](const fs::path& fonts) { return Type1Page(fonts, "Sans1000", kShowFreeFonts); }},
    {"type1-program-2048-units-matrix-with-exponents",
     [](const fs::path& fonts) { return Type1Page(fonts, "Sans2048e", kShowFreeFonts); }},
    {"type1-program-2048-units-ghostscript", GhostscriptType1Page},
    {"type1-program-dictionary-literal-with-hex-strings-in-fontinfo",
     [](const fs::path& fonts) { return Type1Page(fonts, "Sans2048info", kShowFreeFonts); }},
    {"type1-program-dictionary-literal-in-private",
     [](const fs::path& fonts) { return Type1Page(fonts, "Sans2048private", kShowFreeFonts); }},
    {"type1-program-in-segments", [](const fs::path& fonts) { return Type1Page(fonts, "SansPfb", kShowFreeFonts); }},
    // The same program cut short inside its trailer, as damage leaves it:
    // every glyph is read, and drawn (a serif stand-in would show the loss).
    {"type1-program-in-segments-cut-short",
     [](const fs::path& fonts) {
       const std::string program = Program(fonts, "SansPfb.t1");
       return orvtest::PagePdf(kPage, kShowFreeFonts,
                               SimpleFont("Type1", "", Program(fonts, "SansPfb.widths"), "34", "FontFile") +
                                   orvtest::StreamObject(7, "", program.substr(0, program.size() - 300)));
     }},
    {"type1-program-2048-units-without-widths",
     [](const fs::path& fonts) { return Type1Page(fonts, "Sans2048", kShowFreeFonts, TWidths::Left); }},
    {"type1-program-sbw-without-widths",
     [](const fs::path& fonts) { return Type1Page(fonts, "SansSbw", kShowFreeFonts, TWidths::Left); }},
    {"cid-font-over-name-keyed-opentype-cff-with-cidtogidmap",
     [](const fs::path& fonts) {
       return NameKeyedCIDFontPage(fonts, "/Identity-H", ShowTwoByteCodes("The Free Fonts"),
                                   "/W [" + Program(fonts, "sans.w") + "]");
     }},
    {"cid-font-over-bare-cff-advances-by-w",
     [](const fs::path& fonts) {
       // The program's advances are 720, /W's 719: the line follows /W.
       return orvtest::PagePdf(
           kPage, ShowTwoByteCodes("The Free Fonts"),
           Type0Font("9 0 R", "",
                     "/Subtype /CIDFontType0 /BaseFont /Mono720 /W [32 [719] 0 180 719 181 [878] 182 65534 719]") +
               Descriptor(7, "32", "/FontFile3 8 0 R") +
               orvtest::StreamObject(8, "/Subtype /OpenType", Program(fonts, "mono720.cff")) +
               orvtest::StreamObject(9, std::string("/Type /CMap /CMapName /Mono720 ") + kIdentity,
                                     CMapText("<0000> <FFFF>", Program(fonts, "mono720.cmap"))));
     }},
    // The line as a converter wrote it: the space's own entry, then every
    // CID below 181, then the rest.
    {"cid-widths-overlap-range-under-earlier-list", OverlappingWidths("32 [278] 0 180 500 181 [878] 182 65534 500")},
    // Ranges of other CIDs beside these overlaps lead mutool's search, which
    // stops at the first entry holding the CID, to the entry both peers take.
    {"cid-widths-overlap-range-under-earlier-range", OverlappingWidths("100 120 450 0 200 1000 300 [500] 400 500 600")},
    {"cid-widths-overlap-list-then-lower-range", OverlappingWidths("100 [450 450 450 450 450] 0 200 1000")},
    {"cid-widths-overlap-inner-range-leaves-a-hole", OverlappingWidths("0 200 1000 100 105 450 150 [600] 300 400 500")},
    {"encoding-cmap-codes-of-one-and-two-bytes-one-byte-range-first",
     MixedCodeLengths("<20> <20>\n<0000> <19FF>\n<E0> <FF>")},
    {"encoding-cmap-codes-of-one-and-two-bytes-two-byte-range-first",
     MixedCodeLengths("<0000> <0FFF>\n<20> <20>\n<1000> <19FF>\n<E0> <FF>")},
    {"cff-cid-font-dict-matrices",
     [](const fs::path&) {
       return orvtest::PagePdf(
           kPage, "BT /F 40 Tf 10 25 Td <000100020001> Tj ET",
           Type0Font("/Identity-H", "", "/Subtype /CIDFontType0 /BaseFont /DejaVuSans") +
               Descriptor(7, "32", "/FontFile3 8 0 R") +
               orvtest::StreamObject(8, "/Subtype /CIDFontType0C", CIDProgramWithFontDictMatrices()));
     }},
    {"truetype-uni-glyph-names",
     [](const fs::path& fonts) {
       return TrueTypePage(fonts, "/Encoding << /Differences [72 /uni0048 101 /uni0065 108 /u006C 111 /uni006F] >>",
                           "32", "uninames.ttf");
     }},
    {"truetype-cmap-format-12-only",
     [](const fs::path& fonts) { return TrueTypePage(fonts, "/Encoding /WinAnsiEncoding", "32", "format12.ttf"); }},
    {"truetype-cmap-platform-0-only",
     [](const fs::path& fonts) { return TrueTypePage(fonts, "/Encoding /WinAnsiEncoding", "32", "platform0.ttf"); }},
    {"truetype-symbolic-3-0-code-first",
     [](const fs::path& fonts) { return TrueTypePage(fonts, "", "4", "symbolic.ttf"); }},
    {"truetype-loca-format-256-composite-font", [](const fs::path& fonts) { return Loca256Page(fonts, "CIDFontType2"); }},
    {"truetype-loca-format-256-simple-font", [](const fs::path& fonts) { return Loca256Page(fonts, "TrueType"); }},
    // A collection's first face, as the peers read it, in a composite and a
    // simple font whose descriptor names no face of it.
    {"truetype-collection-composite-font",
     [](const fs::path& fonts) {
       return orvtest::PagePdf(kPage, "BT /F 40 Tf 10 25 Td <" + Program(fonts, "dejavu.gids") + "> Tj ET",
                               Type0Font("/Identity-H", "", kEmbeddedDescendant) +
                                   Descriptor(7, "32", "/FontFile2 9 0 R") +
                                   orvtest::StreamObject(9, "", Program(fonts, "collection-first.ttc")));
     }},
    {"truetype-collection-simple-font",
     [](const fs::path& fonts) {
       return TrueTypePage(fonts, "/Encoding /WinAnsiEncoding", "32", "collection-first.ttc");
     }},
    // The face the descriptor names, second in its collection: drawn as the
    // peers draw that face embedded alone (they read a collection's first
    // face whatever the font is named).
    {"truetype-collection-named-second-face",
     [](const fs::path& fonts) { return NamedFacePage(fonts, "collection-second.ttc"); }, TPeers::Both,
     [](const fs::path& fonts) { return NamedFacePage(fonts, "dejavu.ttf"); }},
    {"truetype-collection-named-second-face-subset-tag",
     [](const fs::path& fonts) { return NamedFacePage(fonts, "collection-second.ttc", "ABCDEF+"); }, TPeers::Both,
     [](const fs::path& fonts) { return NamedFacePage(fonts, "dejavu.ttf", "ABCDEF+"); }},
    // Glyphs counted but none with an outline (no loca): the installed face
    // the name chooses stands in, as for a program that cannot be read.
    {"truetype-program-without-outlines",
     [](const fs::path& fonts) {
       return orvtest::PagePdf(kPage, "BT /F 40 Tf 10 25 Td (Bug LINE) Tj ET",
                               SimpleFont("TrueType", "/Encoding /WinAnsiEncoding", Program(fonts, "nimbusbold.widths"),
                                          "32", "FontFile2", "NimbusSans-Bold") +
                                   orvtest::StreamObject(7, "", Program(fonts, "noloca.ttf")));
     }},
    // A head read one byte late gives an em of 0, which font engines refuse
    // as they refuse a program without outlines.
    {"truetype-program-head-and-maxp-read-one-byte-late",
     [](const fs::path& fonts) {
       return orvtest::PagePdf(kPage, kShowHello,
                               SimpleFont("TrueType", "/Encoding /WinAnsiEncoding", Program(fonts, "nimbusbold.widths"),
                                          "32", "FontFile2", "NimbusSans-Bold") +
                                   orvtest::StreamObject(7, "", Program(fonts, "late-head.ttf")));
     }},
    // A wrong head magic number or maxp version alone: font engines draw
    // the program.
    {"truetype-program-head-magic-number-zero",
     [](const fs::path& fonts) { return TrueTypePage(fonts, "/Encoding /WinAnsiEncoding", "32", "zero-magic.ttf"); }},
    {"truetype-program-maxp-version-unknown",
     [](const fs::path& fonts) { return TrueTypePage(fonts, "/Encoding /WinAnsiEncoding", "32", "maxp-version.ttf"); }},
    // Glyphs whose contour ends do not rise, or run past the points their
    // bytes hold, are left out as font engines leave them out.
    {"truetype-glyphs-with-damaged-contour-ends",
     [](const fs::path& fonts) {
       return TrueTypePage(fonts, "/Encoding /WinAnsiEncoding", "32", "damaged-contours.ttf");
     }},
    // A subset kept as zlib inflates it after 1 KB of its Flate data was
    // zeroed: from inside glyf on, bytes of no meaning. Each glyph is read
    // inside its own bytes; those the damage leaves readable are drawn.
    {"truetype-program-damaged-inside-glyf",
     [](const fs::path&) {
       std::string content = "BT /F 24 Tf 10 130 Td 30 TL";
       for (int line = 0; line < 4; ++line) {
         content += " (";
         for (int code = 32 + 24 * line; code < std::min(127, 56 + 24 * line); ++code) {
           if (code == '(' || code == ')' || code == '\\') content += '\\';
           content += static_cast<char>(code);
         }
         content += ") Tj T*";
       }
       std::string widths;
       for (int code = 32; code <= 126; ++code) widths += "600 ";
       return orvtest::PagePdf(
           "/MediaBox [0 0 420 160] /Resources << /Font << /F 5 0 R >> >>", content + " ET",
           SimpleFont("TrueType", "/Encoding /WinAnsiEncoding", widths, "32", "FontFile2", "DejaVuSans") +
               orvtest::StreamObject(7, "", orvtest::ReadFile(orvtest::SourceDir() /
                                                              "fuzz/regressions/PdxTrueTypeParser/deflate-zeroed-inside-glyf.ttf")));
     }},
    // More horizontal metrics than a signed count holds: the side bearings
    // still place every glyph.
    {"truetype-more-than-32767-horizontal-metrics",
     [](const fs::path& fonts) { return TrueTypePage(fonts, "/Encoding /WinAnsiEncoding", "32", "many-metrics.ttf"); }},
    // Offsets past a short loca length field, up to the next table, and a
    // glyph whose next offset is lower than its own, which ends with glyf.
    {"truetype-loca-length-field-short",
     [](const fs::path& fonts) { return TrueTypePage(fonts, "/Encoding /WinAnsiEncoding", "32", "short-loca.ttf"); }},
    {"truetype-loca-glyphs-out-of-order",
     [](const fs::path& fonts) {
       return TrueTypePage(fonts, "/Encoding /WinAnsiEncoding", "32", "unsorted-loca.ttf");
     }},
    // Symbol subsets flagged non-symbolic: the codes go to their only cmap.
    {"truetype-symbol-subset-flagged-non-symbolic-3-0",
     [](const fs::path& fonts) {
       return TrueTypePage(fonts, "/Encoding /WinAnsiEncoding", "32", "misflagged-3-0.ttf");
     }},
    {"truetype-symbol-subset-flagged-non-symbolic-1-0",
     [](const fs::path& fonts) {
       return TrueTypePage(fonts, "/Encoding /WinAnsiEncoding", "32", "misflagged-1-0.ttf");
     }},
    {"cid-truetype-not-embedded",
     [](const fs::path&) {
       const std::string toUnicode = CMapText(
           "<0000> <FFFF>", "4 beginbfchar\n<0001> <0048>\n<0002> <0065>\n<0003> <006C>\n<0004> <006F>\nendbfchar");
       return orvtest::PagePdf(
           kPage, "BT /F 40 Tf 10 25 Td <00010002000300030004> Tj ET",
           Type0Font("/Identity-H", "/ToUnicode 8 0 R", "/Subtype /CIDFontType2 /BaseFont /DejaVuSans") +
               "7 0 obj\n<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [-200 -300 1200 1000] "
               "/ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >>\nendobj\n" +
               orvtest::StreamObject(8, "", toUnicode));
     },
     TPeers::Pdftoppm},
    // Fonts not embedded, drawn by the installed face their name chooses.
    // Without /Widths the face's own advances stand: its space (which it
    // names "uni00A0") found through its character map.
    {"not-embedded-font-without-widths-space-by-character-map",
     [](const fs::path&) {
       return orvtest::PagePdf("/MediaBox [0 0 200 60] /Resources << /Font << /F 5 0 R >> >>",
                               "BT /F 24 Tf 10 35 Td (be red) Tj 0 -25 Td (a bed) Tj ET",
                               "5 0 obj\n<< /Type /Font /Subtype /TrueType /BaseFont /Arial "
                               "/Encoding /WinAnsiEncoding >>\nendobj\n");
     }},
    // A code below /FirstChar with no /MissingWidth advances by nothing.
    {"not-embedded-font-code-below-first-char",
     [](const fs::path&) {
       return orvtest::PagePdf("/MediaBox [0 0 240 60] /Resources << /Font << /F 5 0 R >> >>",
                               "BT /F 30 Tf 10 20 Td (a b c d e) Tj ET",
                               "5 0 obj\n<< /Type /Font /Subtype /TrueType /BaseFont /Arial "
                               "/Encoding /WinAnsiEncoding /FirstChar 97 /LastChar 101 "
                               "/Widths [556 556 500 556 556] /FontDescriptor 6 0 R >>\nendobj\n"
                               "6 0 obj\n<< /Type /FontDescriptor /FontName /Arial /Flags 32 "
                               "/FontBBox [-665 -325 2000 1040] /ItalicAngle 0 /Ascent 905 /Descent -212 "
                               "/CapHeight 716 /StemV 80 >>\nendobj\n");
     }},
    // Code 32 named .notdef over Times: the stand-in draws nothing for it.
    {"not-embedded-font-notdef-draws-nothing",
     [](const fs::path& fonts) {
       return orvtest::PagePdf("/MediaBox [0 0 240 60] /Resources << /Font << /F 5 0 R >> >>",
                               "BT /F 24 Tf 10 20 Td (one two three) Tj ET",
                               "5 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding "
                               "<< /BaseEncoding /WinAnsiEncoding /Differences [32 /.notdef] >> /FirstChar 32 "
                               "/LastChar 126 /Widths [" + Program(fonts, "nimbusroman.widths") + "] >>\nendobj\n");
     }},
    // Standard fonts not embedded, without /Widths, whose /Differences name
    // the space .notdef: it takes the width the metrics give code 32.
    {"not-embedded-standard-fonts-space-named-notdef",
     [](const fs::path&) {
       return orvtest::PagePdf("/MediaBox [0 0 340 80] /Resources << /Font << /F 5 0 R /G 6 0 R >> >>",
                               "BT /F 14 Tf 10 50 Td (Words that should have spaces between them.) Tj ET "
                               "BT /G 14 Tf 10 20 Td (Words that should have spaces between them.) Tj ET",
                               "5 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                               "/Encoding << /Differences [32 /.notdef] >> >>\nendobj\n"
                               "6 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Times-Bold "
                               "/Encoding << /BaseEncoding /WinAnsiEncoding /Differences [32 /.notdef] >> >>\nendobj\n");
     }},
    // Narrow faces not embedded, named as producers name them, are drawn
    // by the installed narrow face, as pdftoppm draws them (mutool draws
    // its own regular face).
    {"not-embedded-narrow-faces",
     [](const fs::path& fonts) {
       const auto font = [&](int number, const std::string& name, const std::string& widths) {
         return std::to_string(number) + " 0 obj\n<< /Type /Font /Subtype /TrueType /BaseFont /" + name +
                " /Encoding /WinAnsiEncoding /FirstChar 32 /LastChar 126 /Widths [" + Program(fonts, widths) +
                "] >>\nendobj\n";
       };
       return orvtest::PagePdf("/MediaBox [0 0 260 150] /Resources << /Font << /F 5 0 R /G 6 0 R /H 7 0 R >> >>",
                               "BT /F 36 Tf 10 108 Td (Narrow faces) Tj ET BT /G 36 Tf 10 62 Td (Narrow faces) Tj "
                               "ET BT /H 36 Tf 10 16 Td (Narrow faces) Tj ET",
                               font(5, "ArialNarrow", "narrow.widths") +
                                   font(6, "ArialNarrow,Bold", "narrowbold.widths") +
                                   font(7, "Helvetica-Narrow", "narrow.widths"));
     },
     TPeers::Pdftoppm},
    // "あいうえお" in EUC-JP and in JIS codes, "あいう本日" in UTF-16 and in
    // UCS-2 (whose codes are the characters' values).
    {"cid-font-not-embedded-cmap-euc-h",
     [](const fs::path&) { return JapanesePage("EUC-H", "A4A2A4A4A4A6A4A8A4AA"); }, TPeers::Pdftoppm},
    {"cid-font-not-embedded-cmap-h",
     [](const fs::path&) { return JapanesePage("H", "2422242424262428242A"); }, TPeers::Pdftoppm},
    {"cid-font-not-embedded-cmap-unijis-utf16-h",
     [](const fs::path&) { return JapanesePage("UniJIS-UTF16-H", "304230443046672C65E5"); }, TPeers::Pdftoppm},
    {"cid-font-not-embedded-cmap-unijis-ucs2-h",
     [](const fs::path&) { return JapanesePage("UniJIS-UCS2-H", "304230443046672C65E5"); }, TPeers::Pdftoppm},
    // "日本語" in UTF-8 and UTF-32, codes of three and four bytes.
    {"cid-font-not-embedded-cmap-unijis-utf8-h",
     [](const fs::path&) { return JapanesePage("UniJIS-UTF8-H", "E697A5E69CACE8AA9E"); }, TPeers::Pdftoppm},
    {"cid-font-not-embedded-cmap-unijis-utf32-h",
     [](const fs::path&) { return JapanesePage("UniJIS-UTF32-H", "000065E50000672C00008A9E"); }, TPeers::Pdftoppm},
    // "中文大字表" in GBK, UCS-2 and UTF-16 (Adobe-GB1), "中文目錄表" in
    // UTF-16 (Adobe-CNS1) and "한국어입니다" in EUC-KR: the collections'
    // installed maps, drawn in the face fontconfig ranks first for their
    // language, as pdftoppm does. "目录" in UTF-16: a simplified character
    // the traditional face lacks, drawn in the simplified face.
    {"cid-font-not-embedded-cmap-gbk-euc-h",
     [](const fs::path&) { return CJKPage("GB1", "GBK-EUC-H", "D6D0CEC4B4F3D7D6B1ED"); }, TPeers::Pdftoppm},
    {"cid-font-not-embedded-cmap-unigb-ucs2-h",
     [](const fs::path&) { return CJKPage("GB1", "UniGB-UCS2-H", "4E2D658759275B578868"); }, TPeers::Pdftoppm},
    {"cid-font-not-embedded-cmap-unigb-utf16-h",
     [](const fs::path&) { return CJKPage("GB1", "UniGB-UTF16-H", "4E2D658759275B578868"); }, TPeers::Pdftoppm},
    {"cid-font-not-embedded-simplified-characters",
     [](const fs::path&) { return CJKPage("GB1", "UniGB-UTF16-H", "76EE5F5576EE5F55"); }, TPeers::Pdftoppm},
    // "錄體書門" in UTF-16 (Adobe-GB1): traditional forms the simplified face
    // lacks come from the first installed face in fontconfig's order that
    // holds them, the Japanese one, as pdftoppm draws them for Adobe-Japan1.
    {"cid-font-not-embedded-characters-the-face-lacks",
     [](const fs::path&) { return CJKPage("GB1", "UniGB-UTF16-H", "93049AD466F89580"); }, TPeers::Pdftoppm,
     [](const fs::path&) { return JapanesePage("UniJIS-UCS2-H", "93049AD466F89580"); }},
    {"cid-font-not-embedded-cmap-unicns-utf16-h",
     [](const fs::path&) { return CJKPage("CNS1", "UniCNS-UTF16-H", "4E2D658776EE93048868"); }, TPeers::Pdftoppm},
    {"cid-font-not-embedded-cmap-ksc-euc-h",
     [](const fs::path&) { return CJKPage("Korea1", "KSC-EUC-H", "C7D1B1B9BEEEC0D4B4CFB4D9"); }, TPeers::Pdftoppm},
    // "ー。「あ」" down a column: the bar upright, the full stop top right, the
    // brackets turned, by the face's vertical forms.
    {"cid-font-not-embedded-vertical-forms",
     [](const fs::path&) { return JapanesePage("UniJIS-UCS2-V", "30FC3002300C3042300D"); }, TPeers::Pdftoppm},
    // The installed face the name and flags choose stands in for a program
    // that cannot be read, as for one that is not embedded.
    {"cff-program-unusable",
     [](const fs::path& fonts) {
       return orvtest::PagePdf(kPage, kShowFreeFonts,
                               SimpleFont("Type1", "", Program(fonts, "Sans1000.widths"), "32", "FontFile3",
                                          "NimbusSans") +
                                   orvtest::StreamObject(7, "/Subtype /Type1C",
                                                         Program(fonts, "mono720.cff").substr(0, 40)));
     }},
    // Symbol with no program to draw from, its Flate data damaged or none
    // embedded: the standard Symbol font, whose encoding names "Hello" Greek.
    {"type1-program-damaged-symbol",
     [](const fs::path& fonts) {
       return orvtest::PagePdf(kPage, kShowHello,
                               SimpleFont("Type1", "", "", "4", "FontFile", "Symbol") +
                                   orvtest::StreamObject(7, "/Filter /FlateDecode " +
                                                                Program(fonts, "symbol-damaged.lengths"),
                                                         Program(fonts, "symbol-damaged.t1z")));
     }},
    // Programs whose Flate data are damaged, of each kind, are left to the
    // installed face, as a font not embedded is; so is a Type 1 program cut
    // inside its glyphs, while one announcing more glyphs than it holds is
    // drawn.
    {"type1-program-damaged", [](const fs::path& fonts) { return NimbusPage(fonts, "FontFile", "t1"); }},
    {"cff-program-damaged",
     [](const fs::path& fonts) { return NimbusPage(fonts, "FontFile3", "cff", "/Subtype /Type1C"); }},
    {"opentype-program-damaged",
     [](const fs::path& fonts) { return NimbusPage(fonts, "FontFile3", "otf", "/Subtype /OpenType"); }},
    {"type1-program-cut-inside-its-glyphs",
     [](const fs::path& fonts) { return NimbusType1Page(fonts, "nimbus-cut-in-glyphs"); }},
    {"type1-program-announcing-more-glyphs",
     [](const fs::path& fonts) { return NimbusType1Page(fonts, "nimbus-announcing-more"); }},
    // A TrueType Symbol program that cannot be read: mutool draws the
    // standard Symbol font, pdftoppm nothing.
    {"truetype-program-unreadable-symbol",
     [](const fs::path&) {
       return orvtest::PagePdf(kPage, kShowHello,
                               SimpleFont("TrueType", "", "", "4", "FontFile2", "Symbol") +
                                   orvtest::StreamObject(7, "", std::string("\0\1\0\0", 4) + std::string(300, '\0')));
     },
     TPeers::Mutool},
    {"symbol-not-embedded-with-descriptor",
     [](const fs::path&) {
       return orvtest::PagePdf(kPage, kShowHello,
                               "5 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Symbol /FontDescriptor 6 0 R "
                               ">>\nendobj\n" + Descriptor(6, "4", "", "Symbol"));
     }},
    // A Type 1 program whose lengths do not fit its data, or that has none,
    // is split at its "eexec" and its trailing zeros.
    {"type1-program-lengths-past-the-data",
     [](const fs::path& fonts) {
       return Type1PageWithEntries(fonts, "Sans1000", kShowFreeFonts,
                                   "/Length1 163312838540 /Length2 163312838540 /Length3 163312838540");
     }},
    {"type1-program-without-lengths",
     [](const fs::path& fonts) { return Type1PageWithEntries(fonts, "Sans1000", kShowFreeFonts, ""); }},
    {"type1-program-hexadecimal-without-lengths",
     [](const fs::path& fonts) { return Type1PageWithEntries(fonts, "SansPfa", kShowFreeFonts, ""); }},
    // Lines ended by CR alone, the binary part without trailing zeros, and
    // /Length1 counting the CR after eexec as producers do: not at all, or
    // as CR LF. The encrypted part starts after eexec and its line end.
    {"type1-program-cr-lines-first-length-without-the-line-end",
     [](const fs::path& fonts) { return CRLinesPage(fonts, "short"); }},
    {"type1-program-cr-lines-first-length-past-the-line-end",
     [](const fs::path& fonts) { return CRLinesPage(fonts, "long"); }},
    // A program that cannot be read under a name no installed face has: the
    // stand-in the flags choose keeps the weight the name gives.
    {"type1-program-unusable-bold-stand-in",
     [](const fs::path&) {
       std::string widths;
       for (int code = 32; code <= 126; ++code) widths += "600 ";
       return orvtest::PagePdf(kPage, "BT /F 24 Tf 10 45 Td (Letter Gothic) Tj 0 -30 Td (Bold Stand-in) Tj ET",
                               SimpleFont("Type1", "", widths, "33", "FontFile", "LetterGothic-Bold") +
                                   orvtest::StreamObject(7, "/Length1 5 /Length2 5 /Length3 0", "no program at all"));
     },
     TPeers::Mutool},
    // Small capitals under the predefined Expert encoding: "a" shows Asmall.
    {"cff-program-expert-encoding",
     [](const fs::path& fonts) { return ExpertPage(fonts, "", "(the big lamps) Tj 0 -30 Td (might shine)"); }},
    // The same program under /MacExpertEncoding, whose every code is named.
    {"cff-program-mac-expert-encoding",
     [](const fs::path& fonts) {
       return ExpertPage(fonts, "/Encoding /MacExpertEncoding", "(1945 1895 lazy) Tj 0 -30 Td (1489 yz 5849)");
     }},
    {"type0-base-font-name-with-bare-blank",
     [](const fs::path& fonts) {
       // Both dictionaries name the font with an unescaped blank, as some
       // producers write it; the entries after the name still count.
       const std::string gids = Program(fonts, "dejavu.gids");
       std::istringstream advance(Program(fonts, "dejavu.widths"));
       std::vector<std::string> widths{std::istream_iterator<std::string>(advance), {}};
       std::string w;
       for (size_t i = 0; i < 5; ++i)
         w += std::to_string(std::stoi(gids.substr(5 * i, 4), nullptr, 16)) + " [" + widths["Hello"[i] - 32] + "] ";
       return orvtest::PagePdf(
           kPage, "BT /F 40 Tf 10 25 Td <" + gids + "> Tj ET",
           "5 0 obj\n<< /Type /Font /Subtype /Type0 /BaseFont /X+Arial,Unicode MS /Encoding /Identity-H "
           "/DescendantFonts [6 0 R] >>\nendobj\n6 0 obj\n<< /Type /Font /Subtype /CIDFontType2 "
           "/BaseFont /X+Arial,Unicode MS /CIDToGIDMap /Identity " + std::string(kIdentity) +
               " /FontDescriptor 7 0 R /W [" + w + "] >>\nendobj\n" + Descriptor(7, "32", "/FontFile2 9 0 R") +
               orvtest::StreamObject(9, "", Program(fonts, "dejavu.ttf")));
     },
     TPeers::Pdftoppm},
    {"type3-direct-font-after-direct-font",
     [](const fs::path&) {
       // Both fonts are written in the resources: after each square the
       // Type 3 font is current again, though it has no object number.
       return orvtest::PagePdf(
           "/MediaBox [0 0 200 100] /Resources << /Font << /F2 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> "
           "/F1 << /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 1000 1000] "
           "/CharProcs << /a 7 0 R >> /Encoding << /Differences [97 /a] >> /FirstChar 97 /LastChar 97 "
           "/Widths [1000] >> >> >>",
           "BT /F2 20 Tf ET BT /F1 30 Tf 10 40 Td (a) Tj (aaa) Tj ET", orvtest::kFonts);
     }},
    {"type3-uncoloured-glyph-strokes-in-the-text-colour",
     [](const fs::path&) {
       // The glyph (d1) strokes a cross and fills a bar under it: the stroke
       // colour it inherits is red, the text's blue paints it all.
       return orvtest::PagePdf(
           "/MediaBox [0 0 240 80] /Resources << /Font << /F 5 0 R >> >>",
           "1 0 0 RG 0 0 1 rg BT /F 30 Tf 10 25 Td (xxxxxx) Tj ET",
           "5 0 obj\n<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 1000 1000] "
           "/CharProcs << /x 7 0 R >> /Encoding << /Differences [120 /x] >> /FirstChar 120 /LastChar 120 "
           "/Widths [1000] >>\nendobj\n" +
               orvtest::StreamObject(7, "", "1000 0 0 0 1000 1000 d1 120 w 150 250 m 850 950 l 150 950 m 850 250 l S "
                                            "100 0 800 100 re f"));
     }},
    {"invisible-text-leaves-no-path",
     [](const fs::path&) {
       // The fill has no path of its own: it paints nothing.
       return orvtest::PagePdf("/MediaBox [0 0 200 100] /Resources << /Font << /H 11 0 R >> >>",
                               "BT 3 Tr /H 48 Tf 10 30 Td (abc) Tj ET 1 0 0 rg f 0 0 1 rg 150 10 40 80 re f",
                               orvtest::kFonts);
     }},
    {"text-render-modes-leave-no-path-and-clip-when-text-ends",
     [](const fs::path&) {
       // Each mode shows two strings, then fills with no path of its own and
       // paints a blue bar over the first letters: no mode leaves outlines
       // to the fill, and the clipping modes clip the bar to all their
       // glyphs once ET ends the text.
       std::string content;
       for (int mode = 0; mode < 8; ++mode) {
         const std::string x = std::to_string(10 + mode % 4 * 100), y = std::to_string(110 - mode / 4 * 90);
         content += "q BT " + std::to_string(mode) + " Tr /H 36 Tf " + x + " " + y + " Td (ab) Tj (c) Tj ET 1 0 0 rg f "
                    "0 0 1 rg " + x + " " + y + " 30 40 re f Q\n";
       }
       return orvtest::PagePdf("/MediaBox [0 0 400 180] /Resources << /Font << /H 11 0 R >> >>", content,
                               orvtest::kFonts);
     }},
    {"negative-font-size-moves-the-pen-the-signed-way",
     [](const fs::path&) {
       // Widths and TJ numbers turn with the size, character and word
       // spacing and the rise do not; the Tj after each TJ goes on leftwards.
       return orvtest::PagePdf("/MediaBox [0 0 300 100] /Resources << /Font << /T 5 0 R /H 11 0 R >> >>",
                               "BT /H -24 Tf 4 Tc 6 Tw 280 90 Td [(A B) -2000 (CD)] TJ 5 Ts (EF) Tj ET "
                               "BT /T -20 Tf 280 40 Td [(ab) -2000 (a)] TJ (b) Tj ET",
                               orvtest::kFonts);
     }},
    {"negative-font-size-composite-font-character-spacing",
     [](const fs::path& fonts) {
       // The spacing keeps its direction in text space, across both shows.
       return NameKeyedCIDFontPage(fonts, "/Identity-H",
                                   "BT /F -24 Tf 6 Tc 230 60 Td <" + TwoByteHex("The Fr") + "> Tj <" +
                                       TwoByteHex("ee") + "> Tj ET",
                                   "/W [" + Program(fonts, "sans.w") + "]");
     }},
    {"type3-invisible-text",
     [](const fs::path&) {
       // The first line is drawn; the second, in render mode 3, is not.
       return orvtest::PagePdf(orvtest::kResources,
                               "BT /T 30 Tf 10 60 Td (ab) Tj 3 Tr 0 -40 Td (aaaa) Tj ET", orvtest::kFonts);
     }},
};

TEST(FontPagesMatchPeers, WithinTheRenderTolerance) {
  for (const char* tool : {"pdftoppm", "mutool", "python3", "gs"}) {
    if (!orvtest::HaveTool(tool)) GTEST_SKIP() << tool << " missing";
  }
  const fs::path dir = orvtest::ScratchDir();
  const fs::path fonts = dir / "fonts";
  fs::create_directories(fonts);
  const orvtest::RunResult made = orvtest::Run({kPython, "-c", kMakeFonts, fonts.string()}, true);
  ASSERT_EQ(made.exitCode, 0) << made.output;
  for (const TFontPage& page : kPages) {
    const fs::path pdf = dir / (std::string(page.name) + ".pdf");
    orvtest::WriteFile(pdf, page.pdf(fonts));
    const fs::path peersPdf = page.reference ? dir / (std::string(page.name) + "-reference.pdf") : pdf;
    if (page.reference) orvtest::WriteFile(peersPdf, page.reference(fonts));
    for (int dpi : {72, 150}) {
      const auto ours = orvtest::FacadePicture(pdf, dpi);
      const auto mutool = orvtest::PeerPicture("mutool", peersPdf, dpi);
      const auto pdftoppm = orvtest::PeerPicture("pdftoppm", peersPdf, dpi);
      ASSERT_GT(mutool.width, 0) << page.name;
      ASSERT_GT(pdftoppm.width, 0) << page.name;
      EXPECT_EQ(orvtest::MatchesReference(orvtest::ComparePixels(mutool, pdftoppm)), page.peers == TPeers::Both)
          << page.name << ": whether the peers agree at " << dpi << " dpi";
      for (const auto& [tool, reference] : {std::pair{"pdftoppm", &pdftoppm}, {"mutool", &mutool}}) {
        const bool pdftoppmTool = std::string_view(tool) == "pdftoppm";
        if (page.peers != TPeers::Both && (page.peers == TPeers::Pdftoppm) != pdftoppmTool) continue;
        const auto difference = orvtest::ComparePixels(ours, *reference);
        std::cout << page.name << " " << dpi << " dpi vs " << tool << ": MAE " << difference.meanAbsoluteError
                  << ", far with tolerance " << difference.farShareShifted * 100 << "%\n";
        EXPECT_TRUE(orvtest::MatchesReference(difference))
            << page.name << " at " << dpi << " dpi against " << tool << ": MAE " << difference.meanAbsoluteError
            << ", far with tolerance " << difference.farShareShifted * 100 << "%";
        // The page shows enough that a blank picture fails the same check.
        orv::TBitmap blank(reference->width, reference->height);
        blank.FillRect(0, 0, reference->width, reference->height, 0xFFFFFF);
        EXPECT_FALSE(orvtest::MatchesReference(orvtest::ComparePixels(orvtest::FromBitmap(blank), *reference)))
            << page.name << " at " << dpi << " dpi against " << tool << ": a blank page passes";
      }
    }
  }
}

}  // namespace
