#!/usr/bin/env python3
"""Times the kinds of page that once cost many times what the peers spend, against the peers, in one run.

Pages written here at run time:
- indexed-devicen: two pictures (4.6 megapixels in all) in an Indexed space of 256 entries over a DeviceN
  base of four colourants, three of them /None;
- devicen: a 3-megapixel picture in a DeviceN space of two colourants, no palette, 65536 distinct colours;
- inline-images: 2000 small inline images;
- clips-and-curves: 7000 clips (`W n`, each the plot area again, never restored), 3600 rectangles and
  49000 curve segments;
- cid-widths: a line of text in a composite font (DejaVu Sans embedded) whose /W holds 20000 ranges
  `first last width` (300 KB), each reaching past CID 64000, which once cost per CID the ranges claim;
- xref-far-from-data: a page of text whose last update is a cross-reference stream dictionary, 40 MB of
  blanks long, with no stream after it and a /Prev that leads to the sound table; the pro engine once read
  it again in a window grown by 20 KiB each time;
- type3-char-procs: a line of text in a Type 3 font whose 20000 /CharProcs names all point at one procedure
  that decodes to 1 MB, which the renderer once decoded for every name when the font loaded;
- many-dests: a page of text whose catalog holds a direct /Dests of 50000 keys (1.4 MB), and
  many-xobjects: a page whose /XObject holds 50000 keys, ten of them drawn; each key parsed once searched
  the keys before it;
- flate-pictures: 30 Flate-packed RGB pictures, for the free engine;
- saved-paths, nested-saves, saved-dashes: for the free engine, 8000 unpainted rectangles then 8000 `q Q`;
  4000 rectangles then 4000 nested `q`; a dash array of 100000 entries then 500 nested `q` (each save
  once copied the path and the dash array; pdftotext copies the dash array too, so fewer saves here);
- jpeg-frame, jbig2-page: for the free engine, an 8 x 8 picture whose JPEG (cjpeg, progressive) and JBIG2
  data claim a 16384 x 16384 and a 60000 x 60000 page, beside a line of text;
- huge-mask: for the free engine, an 8 x 8 picture whose /Mask is a 16384 x 16384 stencil (Flate, 32 KB),
  beside a line of text; the mask was once decoded at its own size, outside the page's picture budget;
- tall-page: one line of text on a page two billion points tall, whose blank space above the line once
  became blank paragraphs in proportion to the height, for the free engine;
- stitching-tree, shared-sampled, font-changes: for the free engine, a spot colour whose tint transform is a
  stitching function naming the next one twice, 20 levels deep (once built whole, 2^21 functions); 30 spot
  colours sharing one sampled tint transform that claims 16777216 samples and holds two (once allocated whole,
  for each space); 2000 lines taking turns in two fonts that each embed a 6 MB program (once copied at each
  change of font);
- space-selections: 1000000 selections of one DeviceN space (each once built the space and read its tint
  transform again);
- clip-blocks: a clip of 5000 points, then 5000 blocks `q re W n re f Q` (each save once copied the whole
  clip, kept to the page's end);
- nested-dashes: a dash array of 60000 entries, then 4000 nested `q` and a stroke (each save once copied
  the dash array);
- ccitt-stencil: a book page scanned at 1200 dpi (53 lines of text, ghostscript's Group 4), an 8992 x 10384
  stencil filling the page, once decoded, encoded and drawn at its full size;
- refused-fax: a Group 4 stencil claiming 16000 x 16000 whose 700 bytes the fax decoder refuses, once read
  by the TIFF reader at the size it claims;
- long-glyph-names, long-font-names: for the free engine, three codes whose /Differences names are each
  1000000 `uniXXXX` groups (once a million characters each); 20000 changes between two fonts whose /BaseFont
  names are 16 MiB each (the name was once copied and compared at each change);
- inline-flate-form: a form holding one 1 x 1 inline picture whose 65 KB of Flate data inflate to 64 MiB,
  drawn 200 times (the data's end was once found by inflating it all on every draw);
- filter-chain: an 8 x 8 picture whose /Filter is six run-length filters on 6 bytes, each 64 times its input
  (each filter once had a budget of its own: the chain never ended);
- calculator-picture, calculator-picture-4k: a 2048 x 2048 picture in a DeviceN space of three inks whose tint
  transform is a calculator program of 620 bytes, and a 1024 x 1024 one whose program takes 4 KB (the program
  was once read again for each of the picture's distinct colours);
- ten-ink-picture: a 1024 x 1024 picture in a DeviceN space of ten inks whose colours ramp smoothly, through
  a calculator program of 13800 steps (the program once ran for every pixel of ten inks or more);
- costly-tint-text, hidden-pictures: for the free engine, 200 strings in a spot colour whose calculator tint
  transform reads some 4 MB of program text an evaluation (once run for every glyph); 392 pictures drawn,
  360 of them inside optional content the default configuration turns off (once all decoded);
- usecmap-loop: a line over an embedded CMap of 60000 lines whose stream's /UseCMap names the stream itself
  (once read and merged again down to the depth bound);
- damaged-glyphs: four lines of text in a DejaVu Sans subset whose Flate data had 1 KB zeroed, so that zlib
  inflated on with bytes of no meaning from inside glyf (their glyphs were once read past their own bytes,
  up to 65536 points each: 50 s and 1 GB for the page);
- chinese-fonts: three pages, each a line in each of six composite fonts of the Adobe-GB1 collection, none
  embedded, which the installed Chinese face draws (it was once read and parsed whole for every font of every
  page);
- flat-pictures, turned-scan: for the free engine, 20 one-pixel pictures under a matrix all but flat
  (`400 400 400 400.0000001`), beside a line of text (the first was once drawn anew at 11585 x 11585 and the
  others left out); a 600 dpi gray scan with a line of text on a /Rotate 90 page (the picture was once turned,
  encoded, decoded, turned back and encoded again);
- repeated-picture: for the free engine, one 400 x 400 RGB picture drawn 2000 times at one box beside a line
  of text (each draw was once decoded and packed before it was dropped as the one before again);
- turned-sliver, installed-tounicode-fonts: for the free engine, a 1000 x 1000 picture drawn 500 points long
  and 0.01 thick at 45 degrees (once drawn anew at 11,541 x 11,541 pixels); a line in each of 300 composite
  fonts whose ToUnicode maps build on the installed Adobe-Japan1-UCS2 map with usecmap (once read again for
  every font).
The renderer (render_pages, 72 dpi) runs against `pdftoppm` and `mutool draw` on every page not said to be
for the free engine; the free
engine against `pdfimages -png` plus `pdftotext` (which together do its picture and text work) on all of them.
Prints per page and tool the wall seconds, CPU seconds and peak resident memory, and each of ours against
the slower peer's, with the goal: at most 2x its time and its memory.

usage: costly_pages.py [--render-pages PATH] [--engine PATH] [--work DIR] [--timeout S]
"""
import argparse, math, os, struct, subprocess, sys, tempfile, zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from engine_vs_peers import ROOT, engine_argv, in_work_folder, timed  # noqa: E402
from picture_pages import PAGE, Writer, draw, shifted_rows  # noqa: E402

FACE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
GOAL = 2.0  # ours at most this many times the slower peer's time and memory
DPI = 72


def indexed_devicen(path):
    pdf = Writer()
    tint = pdf.stream("/FunctionType 4 /Domain [0 1 0 1 0 1 0 1] /Range [0 1 0 1 0 1 0 1]",
                      b"{ pop pop pop dup 0.5 mul 0 0 }")
    lookup = bytes(v for i in range(256) for v in (i, 0, 0, 0)).hex()
    space = f"[/Indexed [/DeviceN [/Cyan /None /None /None] /DeviceCMYK {tint} 0 R] 255 <{lookup}>]"
    images = [pdf.stream(f"/Type /XObject /Subtype /Image /Width {w} /Height {h} /ColorSpace {space} "
                         "/BitsPerComponent 8", shifted_rows(w, h, 1, 1)) for w, h in ((1600, 1600), (1500, 1400))]
    pdf.save(path, pdf.page(images, draw(0, 36, 400, 300, 300) + draw(1, 300, 36, 280, 260)))


def devicen(path):
    pdf = Writer()
    tint = pdf.stream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1]", b"{ 0 0 }")
    w, h = 2048, 1536
    xs = bytes(x * 255 // (w - 1) for x in range(w))
    rows = bytearray(2 * w * h)
    for y in range(h):
        rows[2 * w * y:2 * w * (y + 1):2] = xs
        rows[2 * w * y + 1:2 * w * (y + 1):2] = bytes([y * 255 // (h - 1)]) * w
    image = pdf.stream(f"/Type /XObject /Subtype /Image /Width {w} /Height {h} "
                       f"/ColorSpace [/DeviceN [/Cyan /Magenta] /DeviceCMYK {tint} 0 R] /BitsPerComponent 8",
                       bytes(rows))
    pdf.save(path, pdf.page([image], draw(0, 36, 200, 540, 405)))


def inline_images(path, count=2000):
    pdf = Writer()
    parts = []
    for i in range(count):
        x, y = 20 + (i % 50) * 11.5, 40 + (i // 50) * 18
        pixels = bytes((i * 7 + k * 29) & 255 for k in range(4 * 4 * 3)).hex()
        parts.append(f"q 10 0 0 10 {x:.1f} {y:.1f} cm BI /W 4 /H 4 /CS /RGB /BPC 8 /F /AHx ID {pixels}> EI Q\n")
    pdf.save(path, pdf.page([], "".join(parts)))


def clips_and_curves(path, clips=7000, rectangles=3600, curves_per_clip=7):
    """A chart: every shape clipped to the plot area again, never restored, as plotting programs write it."""
    pdf = Writer()
    parts = []
    for i in range(rectangles):
        x, y = 20 + (i % 60) * 9.5, 30 + (i // 60) * 12
        parts.append(f"{0.3 + (i % 7) * 0.1:.1f} g {x:.2f} {y:.2f} 8 10 re f\n")
    for i in range(clips):
        x, y = 30 + (i * 37) % 540, 40 + (i * 53) % 700
        path_ops = [f"{x:.2f} {y:.2f} m"]
        for k in range(curves_per_clip):
            dx, dy = 6 + k, 4 - k
            path_ops.append(f"{x + dx:.2f} {y + 9:.2f} {x + 2 * dx:.2f} {y - 5:.2f} {x + 3 * dx:.2f} {y + dy:.2f} c")
        parts.append(f"30.5 35.25 550 720 re W n q 0 0 {0.2 + (i % 5) * 0.15:.2f} rg " + " ".join(path_ops) + " h f Q\n")
    pdf.save(path, pdf.page([], "".join(parts)))


def dejavu_descriptor(pdf):
    """The number of a font descriptor embedding DejaVu Sans, added to pdf."""
    with open(FACE, "rb") as face:
        program = pdf.stream("", face.read())
    return pdf.add("<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] "
                   f"/ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 /FontFile2 {program} 0 R >>")


def dejavu_type0(pdf, encoding, descendant_entries=""):
    """The number of a composite font over DejaVu Sans (embedded, its CIDs its glyphs), added to pdf."""
    descriptor = dejavu_descriptor(pdf)
    descendant = pdf.add("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /DejaVuSans /CIDToGIDMap /Identity "
                         "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
                         f"/FontDescriptor {descriptor} 0 R {descendant_entries}>>")
    return pdf.add(f"<< /Type /Font /Subtype /Type0 /BaseFont /DejaVuSans /Encoding {encoding} "
                   f"/DescendantFonts [{descendant} 0 R] >>")


def cid_widths(path, ranges=20000):
    pdf = Writer()
    # Each range reaches far: the first CIDs' widths, then the rest of the font's.
    w = " ".join(f"{i} {65534 - i % 1000} {400 + i % 300}" for i in range(ranges))
    font = dejavu_type0(pdf, "/Identity-H", f"/W [{w}] ")
    codes = "".join(f"{c:04X}" for c in range(36, 90))
    contents = pdf.stream("", f"BT /F1 12 Tf 20 700 Td <{codes}> Tj ET\n".encode())
    pages = len(pdf.objects) + 2
    page = pdf.add(f"<< /Type /Page /Parent {pages} 0 R /MediaBox [0 0 {PAGE[0]} {PAGE[1]}] "
                   f"/Resources << /Font << /F1 {font} 0 R >> >> /Contents {contents} 0 R >>")
    pdf.add(f"<< /Type /Pages /Kids [{page} 0 R] /Count 1 >>")
    pdf.save(path, pdf.add(f"<< /Type /Catalog /Pages {pages} 0 R >>"))


def usecmap_loop(path, lines=60000):
    """A line in DejaVu Sans (embedded) over an embedded CMap of lines single-code ranges whose stream's
    /UseCMap names the stream itself; the chain was once read and merged again down to the depth bound."""
    pdf = Writer()
    blocks = "".join("100 begincidrange\n" + "".join(f"<{c:04X}> <{c:04X}> {c % 3000}\n" for c in range(b, b + 100))
                     + "endcidrange\n" for b in range(0, lines, 100))
    cmap = ("/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CIDSystemInfo << /Registry (Adobe) "
            "/Ordering (Identity) /Supplement 0 >> def /CMapName /Looped def\n"
            "1 begincodespacerange <0000> <FFFF> endcodespacerange\n" + blocks +
            "endcmap CMapName currentdict /CMap defineresource pop end end\n")
    itself = len(pdf.objects) + 1
    encoding = pdf.stream(f"/Type /CMap /CMapName /Looped /UseCMap {itself} 0 R", cmap.encode())
    font = dejavu_type0(pdf, f"{encoding} 0 R")
    codes = "".join(f"{c:04X}" for c in range(36, 90))
    text_page(pdf, path, f"BT /F2 12 Tf 20 700 Td <{codes}> Tj ET\n", fonts=f"/F2 {font} 0 R")


def type3_char_procs(path, names=20000, size=1 << 20):
    pdf = Writer()
    # One glyph procedure of a square and a long comment, named by every glyph.
    filler = ("%" + "x" * 1022 + "\n") * (size // 1024)
    procedure = pdf.stream("", f"1000 0 0 0 750 750 d1 0 0 750 750 re f\n{filler}".encode())
    procs = " ".join(f"/g{i} {procedure} 0 R" for i in range(names))
    font = pdf.add("<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 750 750] "
                   f"/CharProcs << {procs} >> /Encoding << /Differences [97 /g0 /g1 /g2] >> "
                   "/FirstChar 97 /LastChar 99 /Widths [1000 1000 1000] >>")
    contents = pdf.stream("", b"BT /F1 24 Tf 72 700 Td (abcabc) Tj ET\n")
    pages = len(pdf.objects) + 2
    page = pdf.add(f"<< /Type /Page /Parent {pages} 0 R /MediaBox [0 0 {PAGE[0]} {PAGE[1]}] "
                   f"/Resources << /Font << /F1 {font} 0 R >> >> /Contents {contents} 0 R >>")
    pdf.add(f"<< /Type /Pages /Kids [{page} 0 R] /Count 1 >>")
    pdf.save(path, pdf.add(f"<< /Type /Catalog /Pages {pages} 0 R >>"))


def xref_far_from_data(path, blanks=40 << 20):
    pdf = Writer()
    font = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    contents = pdf.stream("", b"BT /F1 24 Tf 72 700 Td (An update without its stream.) Tj ET\n")
    pages = len(pdf.objects) + 2
    page = pdf.add(f"<< /Type /Page /Parent {pages} 0 R /MediaBox [0 0 {PAGE[0]} {PAGE[1]}] "
                   f"/Resources << /Font << /F1 {font} 0 R >> >> /Contents {contents} 0 R >>")
    pdf.add(f"<< /Type /Pages /Kids [{page} 0 R] /Count 1 >>")
    catalog = pdf.add(f"<< /Type /Catalog /Pages {pages} 0 R >>")
    pdf.save(path, catalog)
    with open(path, "rb") as f:
        sound = f.read()
    table = int(sound[sound.rindex(b"startxref") + 9:].split()[0])
    update = len(sound)
    with open(path, "ab") as f:
        f.write(f"{catalog + 1} 0 obj\n<< /Type /XRef /Size {catalog + 2} /Root {catalog} 0 R /Prev {table}".encode())
        f.write(b" " * blanks)
        f.write(f">>\nendobj\nstartxref\n{update}\n%%EOF\n".encode())


def many_dests(path, keys=50000):
    pdf = Writer()
    contents = pdf.stream("", b"BT /F1 24 Tf 72 700 Td (A catalog of many destinations.) Tj ET\n")
    pages = len(pdf.objects) + 3
    font = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    page = pdf.add(f"<< /Type /Page /Parent {pages} 0 R /MediaBox [0 0 {PAGE[0]} {PAGE[1]}] "
                   f"/Resources << /Font << /F1 {font} 0 R >> >> /Contents {contents} 0 R >>")
    pdf.add(f"<< /Type /Pages /Kids [{page} 0 R] /Count 1 >>")
    dests = "\n".join(f"/D{i} [{page} 0 R /XYZ 0 {i % 792} 0]" for i in range(keys))
    pdf.save(path, pdf.add(f"<< /Type /Catalog /Pages {pages} 0 R /Dests << {dests} >> >>"))


def many_xobjects(path, keys=50000, drawn=10):
    pdf = Writer()
    form = pdf.stream("/Type /XObject /Subtype /Form /BBox [0 0 1 1]", b"0 0 1 1 re f\n")
    xobjects = " ".join(f"/X{i} {form} 0 R" for i in range(keys))
    content = "".join(f"q 40 0 0 40 {72 + 45 * k} 400 cm /X{k * (keys // drawn)} Do Q\n" for k in range(drawn))
    text_page(pdf, path, content + "BT /F1 12 Tf 72 700 Td (Ten of many forms.) Tj ET\n", xobjects=xobjects)


def flate_pictures(path, count=30):
    pdf = Writer()
    sizes = [(640, 480), (800, 600), (400, 300)]
    images = [pdf.stream(f"/Type /XObject /Subtype /Image /Width {w} /Height {h} /ColorSpace /DeviceRGB "
                         "/BitsPerComponent 8", shifted_rows(w, h, 3, 1 + i % 5))
              for i, (w, h) in ((i, sizes[i % 3]) for i in range(count))]
    content = "".join(draw(i, 20 + (i % 5) * 115, 20 + (i // 5) * 125, 110, 110) for i in range(count))
    content += "BT /F1 12 Tf 20 770 Td (Thirty pictures on one page.) Tj ET\n"
    contents = pdf.stream("", content.encode())
    pages = len(pdf.objects) + 3
    font = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    xobjects = " ".join(f"/Im{i} {n} 0 R" for i, n in enumerate(images))
    page = pdf.add(f"<< /Type /Page /Parent {pages} 0 R /MediaBox [0 0 {PAGE[0]} {PAGE[1]}] "
                   f"/Resources << /XObject << {xobjects} >> /Font << /F1 {font} 0 R >> >> /Contents {contents} 0 R >>")
    pdf.add(f"<< /Type /Pages /Kids [{page} 0 R] /Count 1 >>")
    pdf.save(path, pdf.add(f"<< /Type /Catalog /Pages {pages} 0 R >>"))


def saved_paths(path, rectangles=8000, saves=8000):
    pdf = Writer()
    pdf.save(path, pdf.page([], "0 0 1 1 re " * rectangles + "q Q " * saves + "n\n"))


def nested_saves(path, rectangles=4000, saves=4000):
    pdf = Writer()
    pdf.save(path, pdf.page([], "0 0 1 1 re " * rectangles + "q " * saves + "n " + "Q " * saves + "\n"))


def saved_dashes(path, dashes=100000, saves=500):
    pdf = Writer()
    pdf.save(path, pdf.page([], "[" + "3 " * dashes + "] 0 d " + "q " * saves + "0 0 m 100 100 l S " + "Q " * saves))


def text_page(pdf, path, content, height=PAGE[1], xobjects="", fonts="", resources="", entries=""):
    """Saves pdf with one page of the given content and height, Helvetica as /F1 beside the other fonts, the
    XObjects and the other resources, and the page's other entries."""
    contents = pdf.stream("", content.encode())
    pages = len(pdf.objects) + 3
    font = pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    page = pdf.add(f"<< /Type /Page /Parent {pages} 0 R /MediaBox [0 0 {PAGE[0]} {height}] "
                   f"/Resources << /XObject << {xobjects} >> /Font << /F1 {font} 0 R {fonts} >> {resources} >> "
                   f"/Contents {contents} 0 R {entries} >>")
    pdf.add(f"<< /Type /Pages /Kids [{page} 0 R] /Count 1 >>")
    pdf.save(path, pdf.add(f"<< /Type /Catalog /Pages {pages} 0 R >>"))


def claimed_picture(path, filter_name, data):
    pdf = Writer()
    image = pdf.stream(f"/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceGray "
                       f"/BitsPerComponent {1 if filter_name == 'JBIG2Decode' else 8} /Filter /{filter_name}", data,
                       compress=False)
    content = "BT /F1 12 Tf 72 700 Td (A line beside the picture.) Tj ET\n" + draw(0, 72, 500, 100, 100)
    text_page(pdf, path, content, xobjects=f"/Im0 {image} 0 R")


def huge_mask(path, side=16384):
    pdf = Writer()
    mask = pdf.stream(f"/Subtype /Image /Width {side} /Height {side} /ImageMask true", bytes(side // 8 * side))
    image = pdf.stream(f"/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceRGB "
                       f"/BitsPerComponent 8 /Mask {mask} 0 R", bytes(8 * 8 * 3))
    content = "BT /F1 12 Tf 72 700 Td (A line beside the masked picture.) Tj ET\n" + draw(0, 72, 500, 100, 100)
    text_page(pdf, path, content, xobjects=f"/Im0 {image} 0 R")


def tiff_strip(tiff):
    """The one strip of a single-strip TIFF file."""
    order = "<" if tiff[:2] == b"II" else ">"
    ifd = struct.unpack(order + "I", tiff[4:8])[0]
    count = struct.unpack(order + "H", tiff[ifd:ifd + 2])[0]
    fields = {}
    for at in range(ifd + 2, ifd + 2 + 12 * count, 12):
        tag, kind = struct.unpack(order + "HH", tiff[at:at + 4])
        fields[tag] = struct.unpack(order + ("H" if kind == 3 else "I"), tiff[at + 8:at + (10 if kind == 3 else 12)])[0]
    return tiff[fields[273]:fields[273] + fields[279]]


def fax_stencil(pdf, width, height, data):
    return pdf.stream(f"/Type /XObject /Subtype /Image /Width {width} /Height {height} /ImageMask true "
                      f"/Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns {width} /Rows {height} >>", data,
                      compress=False)


def ccitt_stencil(path, width=8992, height=10384):
    """A book page scanned at 1200 dpi: 53 lines of text as a Group 4 stencil of width x height, filling the page."""
    program = ("/Times-Roman findfont 11 scalefont setfont 0 1 52 { /i exch def 36 600 i 11 mul sub moveto "
               "(The quick brown fox jumps over the lazy dog; a page of a scanned book, line ) show "
               "i 3 string cvs show } for showpage\n")
    with tempfile.TemporaryDirectory() as work:
        tiff = os.path.join(work, "page.tif")
        subprocess.run(["gs", "-q", "-sDEVICE=tiffg4", "-r1200", f"-g{width}x{height}", "-dMaxStripSize=0",
                        "-o", tiff, "-"], input=program.encode(), check=True)
        with open(tiff, "rb") as f:
            strip = tiff_strip(f.read())
    pdf = Writer()
    w, h = PAGE[0], PAGE[0] * height / width
    pdf.save(path, pdf.page([fax_stencil(pdf, width, height, strip)], f"0 0 0.4 rg q {w} 0 0 {h:.2f} 0 40 cm /Im0 Do Q\n"))


def refused_fax(path, side=16000):
    """A Group 4 stencil claiming side x side whose 700 bytes of data the fax decoder refuses: white rows, then
    codes no row may hold."""
    pdf = Writer()
    data = b"\xff" * 600 + bytes(range(100))
    pdf.save(path, pdf.page([fax_stencil(pdf, side, side, data)], draw(0, 36, 100, 540, 540)))


def tall_page(path, height=2_000_000_000):
    text_page(Writer(), path, "BT /F1 12 Tf 72 720 Td (One line on a very tall page.) Tj ET\n", height)


def jpeg_frame(path, side=16384):
    """A progressive grey JPEG of 8 x 8 pixels whose frame header claims side x side."""
    jpeg = bytearray(subprocess.run(["cjpeg", "-grayscale", "-progressive"], input=b"P5\n8 8\n255\n" + bytes(64),
                                    check=True, capture_output=True).stdout)
    at = 2
    while jpeg[at + 1] not in (0xC0, 0xC2):
        at += 2 + (jpeg[at + 2] << 8 | jpeg[at + 3])
    jpeg[at + 5:at + 9] = side.to_bytes(2, "big") * 2
    claimed_picture(path, "DCTDecode", bytes(jpeg))


def jbig2_page(path, side=60000):
    """An embedded JBIG2 stream of a page information segment claiming side x side, then the end of the page."""
    def segment(number, kind, data):
        return struct.pack(">IBBBI", number, kind, 0, 1, len(data)) + data
    claimed_picture(path, "JBIG2Decode", segment(0, 48, struct.pack(">IIIIBH", side, side, 0, 0, 0, 0)) + segment(1, 49, b""))


def space_selections(path, selections=1000000):
    pdf = Writer()
    tint = pdf.add("<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 1 0] /N 1 >>")
    contents = pdf.stream("", ("/CS0 cs 1 scn " * selections + "36 36 540 720 re f\n").encode())
    pages = len(pdf.objects) + 2
    page = pdf.add(f"<< /Type /Page /Parent {pages} 0 R /MediaBox [0 0 {PAGE[0]} {PAGE[1]}] "
                   f"/Resources << /ColorSpace << /CS0 [/DeviceN [/Spot] /DeviceCMYK {tint} 0 R] >> >> "
                   f"/Contents {contents} 0 R >>")
    pdf.add(f"<< /Type /Pages /Kids [{page} 0 R] /Count 1 >>")
    pdf.save(path, pdf.add(f"<< /Type /Catalog /Pages {pages} 0 R >>"))


def clip_blocks(path, points=5000, blocks=5000):
    pdf = Writer()
    ring = [(306 + r * math.cos(2 * math.pi * i / points), 396 + r * math.sin(2 * math.pi * i / points))
            for i, r in ((i, 280 if i % 2 else 260) for i in range(points))]
    star = " ".join(f"{x:.2f} {y:.2f} " + ("m" if i == 0 else "l") for i, (x, y) in enumerate(ring))
    body = "".join(f"q {36 + i % 500} {36 + i // 10 % 700} 20 20 re W n 1 0 0 rg 0 0 612 792 re f Q " for i in range(blocks))
    pdf.save(path, pdf.page([], star + " h W n " + body + "\n"))


def nested_dashes(path, dashes=60000, saves=4000):
    pdf = Writer()
    pdf.save(path, pdf.page([], "[" + "3 " * dashes + "] 0 d " + "q " * saves + "36 36 m 576 756 l S " + "Q " * saves))


def stitching_tree(path, levels=20):
    """A Separation space whose tint transform is a stitching function naming the next one twice, levels deep."""
    pdf = Writer()
    node = pdf.add("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>")
    for _ in range(levels):
        node = pdf.add(f"<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] "
                       f"/Functions [{node} 0 R {node} 0 R] >>")
    content = "BT /F1 12 Tf 72 700 Td (A line above a spot colour.) Tj ET\n/CS0 cs 0.5 scn 72 400 200 100 re f\n"
    text_page(pdf, path, content, resources=f"/ColorSpace << /CS0 [/Separation /Spot /DeviceGray {node} 0 R] >>")


def shared_sampled(path, spaces=30):
    """Separation spaces sharing one sampled tint transform that claims 16777216 samples and holds two."""
    pdf = Writer()
    tint = pdf.stream("/FunctionType 0 /Domain [0 1] /Range [0 1] /Size [16777216] /BitsPerSample 8", b"\xff\x80")
    names = " ".join(f"/CS{i} [/Separation /Spot{i} /DeviceGray {tint} 0 R]" for i in range(spaces))
    content = "BT /F1 12 Tf 72 700 Td (Spot colours under one tint transform.) Tj ET\n"
    content += "".join(f"/CS{i} cs 0.5 scn {72 + i % 10 * 40} {400 - i // 10 * 40} 30 30 re f\n" for i in range(spaces))
    text_page(pdf, path, content, resources=f"/ColorSpace << {names} >>")


def mixing_program(size):
    """A calculator program of about size bytes mixing three inks into CMYK: each output a sum of weighted
    inputs and their squares, clipped to 1."""
    terms = []
    while sum(len(t) for _, t in terms) < size - 160:
        k, j = len(terms) % 4, len(terms) // 4 % 3
        terms.append((k, f"{k + 3 - j} index {'dup mul ' if len(terms) % 5 == 0 else ''}0.{len(terms) * 37 % 90 + 5:02d} mul add "))
    outputs = ["0 " + "".join(t for k, t in terms if k == out) + "dup 1 gt { pop 1 } if " for out in range(4)]
    return ("{ " + "".join(outputs) + "7 4 roll pop pop pop }").encode()


def calculator_picture(path, side=2048, size=620):
    """A side x side picture in a DeviceN space of three inks whose tint transform is a calculator program
    of about size bytes; its pixels run through some 4 million distinct colours."""
    pdf = Writer()
    tint = pdf.stream("/FunctionType 4 /Domain [0 1 0 1 0 1] /Range [0 1 0 1 0 1 0 1]", mixing_program(size))
    across = bytes(x * 255 // (side - 1) for x in range(side))
    mixed = bytes(x * 7 & 255 for x in range(side))
    rows = []
    for y in range(side):
        row = bytearray(3 * side)
        row[0::3] = across
        row[1::3] = bytes([y * 255 // (side - 1)]) * side
        row[2::3] = mixed.translate(bytes((v + 3 * y) & 255 for v in range(256)))
        rows.append(bytes(row))
    image = pdf.stream(f"/Type /XObject /Subtype /Image /Width {side} /Height {side} "
                       f"/ColorSpace [/DeviceN [/InkA /InkB /InkC] /DeviceCMYK {tint} 0 R] /BitsPerComponent 8",
                       b"".join(rows))
    pdf.save(path, pdf.page([image], draw(0, 36, 200, 540, 540)))


def calculator_picture_4k(path):
    calculator_picture(path, side=1024, size=4096)


def linear_mixing_program(inks, steps):
    """A calculator program of some steps steps mixing inks inks into CMYK, each output a weighted sum of
    the inks clipped to 1, after a run of steps that leave the stack as it was."""
    outputs = ""
    for k in range(4):
        terms = "".join(f"{inks - i + k} index 0.{(i * 3 + k * 5) % 7 + 1:02d} mul add " for i in range(inks))
        outputs += "0 " + terms + "dup 1 gt { pop 1 } if "
    body = outputs + f"{inks + 4} 4 roll" + " pop" * inks
    return ("{ " + "0 pop " * max(0, (steps - len(body.split())) // 2) + body + " }").encode()


def ten_ink_picture(path, inks=10, side=1024, steps=13800):
    """A side x side picture in a DeviceN space of inks inks through a calculator program of steps steps;
    its inks ramp across and down at slopes of their own (hundreds of thousands of colours)."""
    pdf = Writer()
    domain = "0 1 " * inks
    tint = pdf.stream(f"/FunctionType 4 /Domain [{domain}] /Range [0 1 0 1 0 1 0 1]",
                      linear_mixing_program(inks, steps))
    rows = []
    for y in range(side):
        row = bytearray(inks * side)
        for i in range(inks):
            row[i::inks] = bytes((x * (i + 1) + y * (inks - i)) * 255 // ((inks + 1) * (side - 1))
                                 for x in range(side))
        rows.append(bytes(row))
    names = " ".join(f"/Ink{i}" for i in range(inks))
    image = pdf.stream(f"/Type /XObject /Subtype /Image /Width {side} /Height {side} "
                       f"/ColorSpace [/DeviceN [{names}] /DeviceCMYK {tint} 0 R] /BitsPerComponent 8",
                       b"".join(rows))
    pdf.save(path, pdf.page([image], draw(0, 36, 200, 540, 540)))


def costly_tint_text(path, strings=200, depth=900):
    """Text in a Separation space whose calculator program nests depth procedures, so that an evaluation
    reads close to the calculator's work bound."""
    pdf = Writer()
    program = "{ " + "1 { " * depth + "0.5" + " } if" * depth + " 0 0 0 }"
    tint = pdf.stream("/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1 0 1]", program.encode())
    content = "/CS0 cs 1 scn\n" + "".join(f"BT /F1 10 Tf {40 + i % 5 * 110} {770 - i // 5 * 18} Td (Spot colour text) "
                                           "Tj ET\n" for i in range(strings))
    text_page(pdf, path, content, resources=f"/ColorSpace << /CS0 [/Separation /Spot /DeviceCMYK {tint} 0 R] >>")


def hidden_pictures(path, pictures=48, draws=392, shown=32):
    """Pictures drawn inside marked content of a group that /OCProperties turns off, and a few outside it."""
    pdf = Writer()
    images = [pdf.stream("/Type /XObject /Subtype /Image /Width 640 /Height 480 /ColorSpace /DeviceRGB "
                         "/BitsPerComponent 8", shifted_rows(640, 480, 3, 1 + i % 5)) for i in range(pictures)]
    group = pdf.add("<< /Type /OCG /Name (Layer) >>")
    content = ""
    for i in range(draws):
        place = draw(i % pictures, 20 + i % 8 * 70, 20 + i // 8 % 10 * 70, 60, 60)
        content += place if i < shown else f"/OC /Layer BDC {place}EMC\n"
    contents = pdf.stream("", content.encode())
    pages = len(pdf.objects) + 2
    xobjects = " ".join(f"/Im{i} {n} 0 R" for i, n in enumerate(images))
    page = pdf.add(f"<< /Type /Page /Parent {pages} 0 R /MediaBox [0 0 {PAGE[0]} {PAGE[1]}] "
                   f"/Resources << /XObject << {xobjects} >> /Properties << /Layer {group} 0 R >> >> "
                   f"/Contents {contents} 0 R >>")
    pdf.add(f"<< /Type /Pages /Kids [{page} 0 R] /Count 1 >>")
    pdf.save(path, pdf.add(f"<< /Type /Catalog /Pages {pages} 0 R "
                           f"/OCProperties << /OCGs [{group} 0 R] /D << /OFF [{group} 0 R] >> >> >>"))


def font_changes(path, lines=2000, program_size=6 << 20):
    """Two TrueType fonts, each embedding a program padded to program_size, taking turns on every line."""
    pdf = Writer()
    with open(FACE, "rb") as face:
        data = face.read()
    data += bytes(program_size - len(data))
    fonts = []
    for name in ("/F2", "/F3"):
        program = pdf.stream(f"/Length1 {len(data)}", data)
        descriptor = pdf.add("<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] "
                             f"/ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 "
                             f"/FontFile2 {program} 0 R >>")
        font = pdf.add("<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /FirstChar 32 /LastChar 126 "
                       f"/Widths [{' '.join(['600'] * 95)}] /FontDescriptor {descriptor} 0 R >>")
        fonts.append(f"{name} {font} 0 R")
    content = "".join(f"BT /F{2 + i % 2} 8 Tf {20 + i // 95 % 2 * 290} {770 - i % 95 * 8} Td (Line {i}) Tj ET\n"
                      for i in range(lines))
    text_page(pdf, path, content, fonts=" ".join(fonts))


def flat_pictures(path, count=20):
    pdf = Writer()
    image = pdf.stream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8",
                       b"\xff\x00\x00")
    content = "BT /F1 12 Tf 72 760 Td (A line above the pictures.) Tj ET\n"
    content += "".join(f"q 400 400 400 400.0000001 {i * 10} {i * 10} cm /Im0 Do Q\n" for i in range(count))
    text_page(pdf, path, content, xobjects=f"/Im0 {image} 0 R")


def turned_scan(path, width=5100, height=6600):
    pdf = Writer()
    image = pdf.stream(f"/Type /XObject /Subtype /Image /Width {width} /Height {height} /ColorSpace /DeviceGray "
                       "/BitsPerComponent 8", shifted_rows(width, height, 1, 1))
    content = draw(0, 0, 0, PAGE[0], PAGE[1]) + "BT 3 Tr /F1 12 Tf 72 700 Td (The text read off the scan.) Tj ET\n"
    text_page(pdf, path, content, xobjects=f"/Im0 {image} 0 R", entries="/Rotate 90")


def turned_sliver(path, side=1000):
    """A side x side picture drawn as a sliver 500 points long and 0.01 thick, turned 45 degrees."""
    pdf = Writer()
    image = pdf.stream(f"/Type /XObject /Subtype /Image /Width {side} /Height {side} /ColorSpace /DeviceRGB "
                       "/BitsPerComponent 8", shifted_rows(side, side, 3, 1))
    along, across = 500 / math.sqrt(2), 0.01 / math.sqrt(2)
    content = ("BT /F1 12 Tf 72 760 Td (A line above the sliver.) Tj ET\n"
               f"q {along:.6f} {along:.6f} {-across:.6f} {across:.6f} 100 100 cm /Im0 Do Q\n")
    text_page(pdf, path, content, xobjects=f"/Im0 {image} 0 R")


def installed_tounicode_fonts(path, fonts=300):
    """A line in each of fonts composite fonts over DejaVu Sans whose ToUnicode maps hold no lines of their
    own and build on the installed Adobe-Japan1-UCS2 map (some 19,000 lines), named with usecmap."""
    pdf = Writer()
    shared = dejavu_type0(pdf, "/Identity-H")
    descendant = pdf.objects[shared - 1].split(b"[", 1)[1].split(b" ", 1)[0].decode()
    names, lines = [], []
    for i in range(fonts):
        to_unicode = pdf.stream("", b"/CIDInit /ProcSet findresource begin 12 dict begin begincmap "
                                    b"/Adobe-Japan1-UCS2 usecmap /CMapName /Custom def /CMapType 2 def "
                                    b"endcmap CMapName currentdict /CMap defineresource pop end end")
        font = pdf.add(f"<< /Type /Font /Subtype /Type0 /BaseFont /DejaVuSans /Encoding /Identity-H "
                       f"/DescendantFonts [{descendant} 0 R] /ToUnicode {to_unicode} 0 R >>")
        names.append(f"/F{i + 2} {font} 0 R")
        lines.append(f"BT /F{i + 2} 9 Tf 20 {780 - 2.5 * i:.1f} Td <00220023> Tj ET")
    text_page(pdf, path, "\n".join(lines) + "\n", fonts=" ".join(names))


def repeated_picture(path, side=400, draws=2000):
    pdf = Writer()
    image = pdf.stream(f"/Type /XObject /Subtype /Image /Width {side} /Height {side} /ColorSpace /DeviceRGB "
                       "/BitsPerComponent 8", shifted_rows(side, side, 3, 1))
    content = "BT /F1 12 Tf 72 760 Td (A line above the picture.) Tj ET\n" + draw(0, 72, 300, 300, 300) * draws
    text_page(pdf, path, content, xobjects=f"/Im0 {image} 0 R")


def long_glyph_names(path, groups=1000000):
    """A line in Helvetica whose codes A, B and C are named by glyph names of groups `uniXXXX` groups each."""
    pdf = Writer()
    names = " ".join("/uni" + f"{0x41 + i:04X}" * groups for i in range(3))
    encoding = pdf.add(f"<< /Type /Encoding /Differences [65 {names}] >>")
    font = pdf.add(f"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding {encoding} 0 R >>")
    text_page(pdf, path, "BT /F2 12 Tf 72 700 Td (ABC) Tj ET\nBT /F1 12 Tf 72 680 Td (Plain text.) Tj ET\n",
              fonts=f"/F2 {font} 0 R")


def long_font_names(path, changes=20000, name_bytes=16 << 20):
    """Two Helvetica fonts whose /BaseFont names are name_bytes long, taking turns changes times."""
    pdf = Writer()
    fonts = " ".join(f"/F{2 + i} " + str(pdf.add(f"<< /Type /Font /Subtype /Type1 /BaseFont /{letter * name_bytes} >>"))
                     + " 0 R" for i, letter in enumerate("AB"))
    content = "BT 8 TL 20 770 Td " + "".join(f"/F{2 + i % 2} 8 Tf (w) Tj " + ("T* " if i % 40 == 39 else "")
                                               for i in range(changes)) + "ET\n"
    text_page(pdf, path, content, fonts=fonts)


def inline_flate_form(path, draws=200, size=64 << 20):
    """A form holding one 1 x 1 inline picture whose Flate data (about 65 KB) inflate to size bytes, drawn
    draws times beside a line of text; the end of the data was once found by inflating all of it each time."""
    pdf = Writer()
    data = zlib.compress(bytes(size), 9)
    form = pdf.stream("/Type /XObject /Subtype /Form /BBox [0 0 1 1]",
                      b"BI /W 1 /H 1 /CS /G /BPC 8 /F /Fl ID " + data + b"\nEI", compress=False)
    content = "BT /F1 12 Tf 72 700 Td (A line beside the pictures.) Tj ET\n" + "".join(
        f"q 10 0 0 10 {20 + i % 40 * 14} {40 + i // 40 * 14} cm /Fm0 Do Q\n" for i in range(draws))
    text_page(pdf, path, content, xobjects=f"/Fm0 {form} 0 R")


def filter_chain(path, stages=6):
    """An 8 x 8 picture whose /Filter is stages run-length filters over 6 bytes, each pair of 0x81 bytes a run
    of 128 of them (64 times more a stage), beside a line of text; each filter once had a budget of its own."""
    pdf = Writer()
    image = pdf.stream("/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceGray "
                       "/BitsPerComponent 8 /Filter [" + " /RunLengthDecode" * stages + "]", b"\x81" * 6,
                       compress=False)
    content = "BT /F1 12 Tf 72 700 Td (A line beside the picture.) Tj ET\n" + draw(0, 72, 500, 100, 100)
    text_page(pdf, path, content, xobjects=f"/Im0 {image} 0 R")


def damaged_glyphs(path):
    """Four lines of text in a subset of DejaVu Sans kept as zlib inflates it with 1 KB of its Flate data zeroed:
    from inside glyf on, bytes of no meaning."""
    pdf = Writer()
    with open(os.path.join(ROOT, "fuzz/regressions/PdxTrueTypeParser/deflate-zeroed-inside-glyf.ttf"), "rb") as face:
        program = pdf.stream("", face.read())
    descriptor = pdf.add("<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] "
                         f"/ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 /FontFile2 {program} 0 R >>")
    font = pdf.add("<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /Encoding /WinAnsiEncoding /FirstChar 32 "
                   f"/LastChar 126 /Widths [{' '.join(['600'] * 95)}] /FontDescriptor {descriptor} 0 R >>")
    text = "".join(chr(c) for c in range(32, 127) if chr(c) not in "()\\")
    content = "".join(f"BT /F2 24 Tf 20 {700 - i * 30} Td ({text[i * 24:i * 24 + 24]}) Tj ET\n" for i in range(4))
    text_page(pdf, path, content, fonts=f"/F2 {font} 0 R")


CHINESE_TEXT = "中文大字表目录简体汉字这是一个测试页面我们在这里写下一些常用的字来自不同的字体"


def chinese_fonts(path, pages=3, fonts=6):
    """pages pages, each a line of 40 simplified characters in each of fonts composite fonts of the Adobe-GB1
    collection, none embedded (UniGB-UCS2-H: the codes are the characters' values); the installed Chinese face
    was once read and parsed again, all its glyphs, for every font on every page."""
    pdf = Writer()
    codes = "".join(f"{ord(c):04X}" for c in CHINESE_TEXT)
    descriptor = pdf.add("<< /Type /FontDescriptor /FontName /STSong-Light /Flags 6 /FontBBox [-25 -254 1000 880] "
                         "/ItalicAngle 0 /Ascent 880 /Descent -120 /CapHeight 880 /StemV 93 >>")
    names = []
    for i in range(fonts):
        descendant = pdf.add(f"<< /Type /Font /Subtype /CIDFontType0 /BaseFont /STSong-Light{i} /CIDSystemInfo "
                             f"<< /Registry (Adobe) /Ordering (GB1) /Supplement 4 >> /DW 1000 "
                             f"/FontDescriptor {descriptor} 0 R >>")
        names.append(pdf.add(f"<< /Type /Font /Subtype /Type0 /BaseFont /STSong-Light{i} /Encoding /UniGB-UCS2-H "
                             f"/DescendantFonts [{descendant} 0 R] >>"))
    fonts_entry = " ".join(f"/C{i} {n} 0 R" for i, n in enumerate(names))
    tree = len(pdf.objects) + 2 * pages + 1
    kids = []
    for p in range(pages):
        content = "".join(f"BT /C{i} 12 Tf 20 {740 - 60 * i - 10 * p} Td <{codes}> Tj ET\n" for i in range(fonts))
        contents = pdf.stream("", content.encode())
        kids.append(pdf.add(f"<< /Type /Page /Parent {tree} 0 R /MediaBox [0 0 {PAGE[0]} {PAGE[1]}] "
                            f"/Resources << /Font << {fonts_entry} >> >> /Contents {contents} 0 R >>"))
    pdf.add(f"<< /Type /Pages /Kids [{' '.join(f'{k} 0 R' for k in kids)}] /Count {pages} >>")
    pdf.save(path, pdf.add(f"<< /Type /Catalog /Pages {tree} 0 R >>"))


RENDERED = {"indexed-devicen": indexed_devicen, "devicen": devicen, "inline-images": inline_images,
            "clips-and-curves": clips_and_curves, "cid-widths": cid_widths, "xref-far-from-data": xref_far_from_data,
            "type3-char-procs": type3_char_procs, "many-dests": many_dests, "many-xobjects": many_xobjects,
            "space-selections": space_selections, "clip-blocks": clip_blocks, "nested-dashes": nested_dashes,
            "ccitt-stencil": ccitt_stencil, "refused-fax": refused_fax, "inline-flate-form": inline_flate_form,
            "filter-chain": filter_chain, "calculator-picture": calculator_picture,
            "calculator-picture-4k": calculator_picture_4k, "ten-ink-picture": ten_ink_picture,
            "usecmap-loop": usecmap_loop, "damaged-glyphs": damaged_glyphs, "chinese-fonts": chinese_fonts}
CONVERTED = {**RENDERED, "flate-pictures": flate_pictures, "saved-paths": saved_paths, "nested-saves": nested_saves,
             "saved-dashes": saved_dashes, "jpeg-frame": jpeg_frame, "jbig2-page": jbig2_page,
             "huge-mask": huge_mask, "tall-page": tall_page, "stitching-tree": stitching_tree,
             "shared-sampled": shared_sampled, "font-changes": font_changes, "costly-tint-text": costly_tint_text,
             "hidden-pictures": hidden_pictures, "flat-pictures": flat_pictures, "turned-scan": turned_scan,
             "repeated-picture": repeated_picture, "turned-sliver": turned_sliver,
             "installed-tounicode-fonts": installed_tounicode_fonts,
             "long-glyph-names": long_glyph_names, "long-font-names": long_font_names}


def renderers(render_pages, out):
    return {"ours": lambda pdf: [[render_pages, "-r", str(DPI), pdf, out("ours")]],
            "pdftoppm": lambda pdf: [["pdftoppm", "-r", str(DPI), pdf, os.path.join(out("pdftoppm"), "page")]],
            "mutool": lambda pdf: [["mutool", "draw", "-q", "-r", str(DPI), "-o",
                                    os.path.join(out("mutool"), "page-%d.ppm"), pdf]]}


def converters(engine, out):
    return {"ours": lambda pdf: [engine_argv(engine, pdf, os.path.join(out("engine"), "page.doc"))],
            "pdfimages+pdftotext": lambda pdf: [["pdfimages", "-png", pdf, os.path.join(out("pdfimages"), "im")],
                                                ["pdftotext", "-layout", pdf, os.path.join(out("pdftotext"), "t.txt")]]}


def peak_timed(argv, timeout):
    """timed(argv), the peak taken by /usr/bin/time: a child of this Python starts with its parent's
    resident size as its peak, one of time's with time's few hundred KiB."""
    with tempfile.NamedTemporaryFile("r") as peak:
        result = timed(["/usr/bin/time", "-f", "%M", "-o", peak.name, *argv], timeout)
        text = peak.read().strip().splitlines()
    result["peak_kib"] = int(text[-1]) if text and text[-1].isdigit() else 0
    return result


def measure(commands, timeout):
    """Runs the commands one after another: summed times, the largest peak."""
    runs = [peak_timed(argv, timeout) for argv in commands]
    return {"seconds": sum(r["seconds"] for r in runs), "cpu_seconds": sum(r["cpu_seconds"] for r in runs),
            "peak_kib": max(r["peak_kib"] for r in runs), "ok": all(r["ok"] for r in runs)}


def compare(title, pages, table, timeout):
    print(f"\n{title}   (wall s, CPU s, peak MiB)")
    print(f"{'page':18s} " + " ".join(f"{name:>26s}" for name in table) + "   ours / slower peer: time, memory")
    missed = []
    for name, pdf in pages.items():
        results = {tool: measure(argv(pdf), timeout) for tool, argv in table.items()}
        cells = [f"{r['seconds']:8.3f} {r['cpu_seconds']:8.3f} {r['peak_kib'] / 1024:8.1f}" if r["ok"]
                 else f"{'failed':>26s}" for r in results.values()]
        ours, peers = results["ours"], [r for tool, r in results.items() if tool != "ours"]
        time_ratio = ours["seconds"] / max(r["seconds"] for r in peers)
        memory_ratio = ours["peak_kib"] / max(r["peak_kib"] for r in peers)
        if not ours["ok"] or time_ratio > GOAL or memory_ratio > GOAL:
            missed.append(name)
        print(f"{name:18s} " + " ".join(cells) + f"   {time_ratio:5.2f}x {memory_ratio:5.2f}x", flush=True)
    print(f"goal, at most {GOAL:.0f}x the slower peer's time and memory: "
          + ("met on every page" if not missed else "not met on " + ", ".join(missed)))


def write_pages(work):
    for name, maker in CONVERTED.items():
        maker(os.path.join(work, name + ".pdf"))


def run(args, work):
    # Written by a process of its own, whose memory then goes back: Linux
    # counts a parent's peak in every child it starts.
    subprocess.run([sys.executable, os.path.abspath(__file__), "--write-pages", work], check=True)
    pages = {name: os.path.join(work, name + ".pdf") for name in CONVERTED}

    def out(tool):
        folder = os.path.join(work, "out", tool)
        os.makedirs(folder, exist_ok=True)
        return folder
    compare(f"renderer at {DPI} dpi against pdftoppm and mutool draw",
            {n: pages[n] for n in RENDERED}, renderers(args.render_pages, out), args.timeout)
    compare("free engine against pdfimages -png plus pdftotext -layout", pages, converters(args.engine, out),
            args.timeout)


def main():
    if sys.argv[1:2] == ["--write-pages"]:
        return write_pages(sys.argv[2])
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--render-pages", default=os.path.join(ROOT, "build", "bench", "render_pages"))
    parser.add_argument("--engine", default=os.path.join(ROOT, "build", "tools", "QuenzorEngine.bin"))
    parser.add_argument("--work", help="keep the pages and outputs here (default: a temporary folder)")
    parser.add_argument("--timeout", type=float, default=600, help="seconds a run may take")
    args = parser.parse_args()
    for program, target in ((args.render_pages, "render_pages"), (args.engine, "quenzor_engine")):
        if not os.access(program, os.X_OK):
            sys.exit(f"no program at {program} (build target {target})")
    in_work_folder(args, run)


if __name__ == "__main__":
    main()
