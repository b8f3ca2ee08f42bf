#!/usr/bin/env python3
"""Times the engine's costly inputs against a peer: scanned pages, an interleaved object-stream file, text pages.

Inputs are made here, at run time:
- scanned pages: a 600 dpi letter page of text drawn by ImageMagick, stored one-bit CCITT G4 (tiff2pdf),
  8-bit grey JPEG (tiff2pdf -j), JBIG2 (the page's G4 data as the MMR-coded generic region of an embedded
  JBIG2 stream, checked by jbig2dec against the G4 page's pixels) and, as a ten-page document, G4 again;
  a 2480 x 1748 G4 page at 300 dpi; a 40000 x 512 grey JPEG strip (drawn in tiles, coded by cjpeg);
- object streams: a generated PDF whose pages take their objects alternately from two object streams;
- text pages: a groff man page set as PDF.
The engine program converts each file; `pdftotext -layout` is the peer (for the object-stream file
also `pdfi.bin` against `pdfinfo`). Prints per case seconds and peak resident memory of each side and
the engine-to-peer ratios of wall and CPU time (user and system).

usage: engine_costs.py [--engine PATH] [--pdfi PATH] [--pages N] [--timeout S] [--work DIR]
"""
import argparse, os, struct, subprocess, sys, zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from engine_vs_peers import ROOT, engine_argv, in_work_folder, timed  # noqa: E402

LETTER_600DPI = (5100, 6600)
HALF_A4_300DPI = (2480, 1748)
STRIP = (40000, 512)
STRIP_TILE_WIDTH = 10000  # ImageMagick's policy refuses pictures above 16K pixels a side


def run(argv):
    subprocess.run(argv, check=True, capture_output=True)


def text_lines(size, dpi, text):
    """ImageMagick arguments drawing lines of 10 pt text down a page of size pixels at dpi."""
    left, top, step = dpi // 2, dpi * 2 // 3, dpi // 6
    draw = []
    for line in range((size[1] - top - dpi // 3) // step):
        draw += ["-annotate", f"+{left}+{top + line * step}", f"Line {line}: {text}"]
    return ["-size", f"{size[0]}x{size[1]}", "xc:white", "-density", str(dpi), "-units", "PixelsPerInch",
            "-fill", "black", "-pointsize", "10", *draw]


def text_page_image(work, name="scan", size=LETTER_600DPI, dpi=600):
    """A page of lines of text, as a one-bit G4 TIFF."""
    path = os.path.join(work, name + ".tif")
    text = "the quick brown fox jumps over the lazy dog, scanned at six hundred dots."
    run(["convert", *text_lines(size, dpi, text), "-monochrome", "-compress", "Group4", path])
    return path


TIFF_TAGS = {"width": 256, "height": 257, "compression": 259, "photometric": 262, "fill_order": 266,
             "strip_offset": 273, "strip_length": 279}
TIFF_G4, TIFF_MIN_IS_WHITE, TIFF_HIGH_BIT_FIRST = 4, 0, 1
TIFF_SHORT = 3


def tiff_g4_strip(path):
    """The width, height and G4 data of a one-strip TIFF's first picture, 0 bits white."""
    with open(path, "rb") as f:
        data = f.read()
    order = {b"II": "<", b"MM": ">"}[data[:2]]
    (ifd,) = struct.unpack_from(order + "I", data, 4)
    (count,) = struct.unpack_from(order + "H", data, ifd)
    values = {}
    for entry in range(ifd + 2, ifd + 2 + 12 * count, 12):
        tag, kind, many = struct.unpack_from(order + "HHI", data, entry)
        if many == 1:
            values[tag] = struct.unpack_from(order + ("H" if kind == TIFF_SHORT else "I"), data, entry + 8)[0]
    tags = {name: values.get(tag) for name, tag in TIFF_TAGS.items()}
    if (None in (tags["width"], tags["height"], tags["strip_offset"], tags["strip_length"])
            or (tags["compression"], tags["photometric"]) != (TIFF_G4, TIFF_MIN_IS_WHITE)
            or tags["fill_order"] not in (None, TIFF_HIGH_BIT_FIRST)):
        sys.exit(f"{path}: not a one-strip G4 picture, 0 white, its bits high first")
    return tags["width"], tags["height"], data[tags["strip_offset"]:tags["strip_offset"] + tags["strip_length"]]


def jbig2_segment(number, kind, data):
    """A segment of page 1 that refers to no other segment."""
    return struct.pack(">IBBBI", number, kind, 0, 1, len(data)) + data


def jbig2_from_g4(width, height, dpi, g4):
    """An embedded JBIG2 stream whose page is one immediate lossless generic region coded MMR.
    MMR region data is T.6 data whose 0 bits are white; the region's length is known, so the G4 data's
    end-of-facsimile-block and padding to a byte may stay."""
    page_information, immediate_lossless_generic_region, end_of_page = 48, 39, 49
    eventually_lossless, mmr = 0x01, 0x01
    dots_per_metre = round(dpi / 0.0254)
    page = struct.pack(">IIIIBH", width, height, dots_per_metre, dots_per_metre, eventually_lossless, 0)
    region = struct.pack(">IIIIBB", width, height, 0, 0, 0, mmr) + g4
    return (jbig2_segment(0, page_information, page) + jbig2_segment(1, immediate_lossless_generic_region, region)
            + jbig2_segment(2, end_of_page, b""))


def picture_page_pdf(path, width, height, dpi, picture, data):
    """A one-page PDF showing one picture at dpi; picture holds the image dictionary's entries.
    Written a piece at a time, so that the picture's data is not copied."""
    points = (width * 72 / dpi, height * 72 / dpi)
    content = f"q {points[0]:.2f} 0 0 {points[1]:.2f} 0 0 cm /Im0 Do Q".encode()
    objects = [(b"<< /Type /Catalog /Pages 2 0 R >>",),
               (b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",),
               (f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {points[0]:.2f} {points[1]:.2f}] "
                "/Resources << /XObject << /Im0 4 0 R >> >> /Contents 5 0 R >>".encode(),),
               (f"<< /Type /XObject /Subtype /Image /Width {width} /Height {height} {picture} /Length {len(data)} >>\n"
                "stream\n".encode(), data, b"\nendstream"),
               (f"<< /Length {len(content)} >>\nstream\n".encode(), content, b"\nendstream")]
    with open(path, "wb") as out:
        out.write(b"%PDF-1.5\n%\xe2\xe3\xcf\xd3\n")
        offsets = []
        for number, pieces in enumerate(objects, 1):
            offsets.append(out.tell())
            out.write(f"{number} 0 obj\n".encode())
            for piece in pieces:
                out.write(piece)
            out.write(b"\nendobj\n")
        start = out.tell()
        out.write(f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode())
        out.write(b"".join(f"{offset:010d} 00000 n \n".encode() for offset in offsets))
        out.write(f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\nstartxref\n{start}\n%%EOF\n".encode())
    return path


def same_one_bit_pixels(first, second):
    """Whether two raw PBM files hold the same pixels, bits past a row's end left out (decoders fill
    them differently). Read a row at a time: what this process holds adds to every timed program's peak."""
    with open(first, "rb") as one, open(second, "rb") as other:
        head = (one.readline(), one.readline())
        if head != (other.readline(), other.readline()) or head[0].strip() != b"P4":
            return False
        width, height = map(int, head[1].split())
        stride, tail = (width + 7) // 8, (0xff << (-width % 8)) & 0xff
        for _ in range(height):
            row, same = one.read(stride), other.read(stride)
            if len(row) != stride or len(same) != stride or row[:-1] != same[:-1] or (row[-1] ^ same[-1]) & tail:
                return False
    return True


def jbig2_pdf(tif, g4_pdf, work):
    """The G4 page again as JBIG2. A JBIG2 peer must decode the pixels a peer decodes from the G4 page
    (poppler's own JBIG2 decoder, 22.12, decodes some of its rows wrongly)."""
    width, height, g4 = tiff_g4_strip(tif)
    stream = jbig2_from_g4(width, height, 600, g4)
    jbig2, decoded = os.path.join(work, "scan-jbig2.jb2"), os.path.join(work, "peer-scan-jbig2.pbm")
    with open(jbig2, "wb") as f:
        f.write(stream)
    run(["jbig2dec", "--embedded", "--format", "pbm", "--output", decoded, jbig2])
    root = os.path.join(work, "peer-scan-ccitt")
    run(["pdfimages", "-f", "1", "-l", "1", g4_pdf, root])
    if not same_one_bit_pixels(decoded, root + "-000.pbm"):
        sys.exit(f"{jbig2}: jbig2dec decodes other pixels than pdfimages from {g4_pdf}")
    return picture_page_pdf(os.path.join(work, "scan-jbig2.pdf"), width, height, 600,
                            "/ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /JBIG2Decode", stream)


def grey_strip_pdf(work):
    """A wide strip of grey text as a baseline JPEG, drawn in tiles ImageMagick accepts and joined
    a row at a time."""
    width, height = STRIP
    tiles = []
    for tile in range(width // STRIP_TILE_WIDTH):
        tiles.append(os.path.join(work, f"strip-{tile}.gray"))
        run(["convert", *text_lines((STRIP_TILE_WIDTH, height), 150, f"strip tile {tile}, " * 60),
             "-blur", "0x1", "-depth", "8", "gray:" + tiles[-1]])
    pgm = os.path.join(work, "strip.pgm")
    with open(pgm, "wb") as out:
        out.write(f"P5\n{width} {height}\n255\n".encode())
        sources = [open(tile, "rb") for tile in tiles]
        for _ in range(height):
            for source in sources:
                out.write(source.read(STRIP_TILE_WIDTH))
        for source in sources:
            source.close()
    jpeg = os.path.join(work, "strip.jpg")
    run(["cjpeg", "-grayscale", "-quality", "75", "-outfile", jpeg, pgm])
    with open(jpeg, "rb") as f:
        data = f.read()
    return picture_page_pdf(os.path.join(work, f"strip-jpeg-{width}x{height}.pdf"), width, height, 600,
                            "/ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /DCTDecode", data)


def scanned_pdfs(work):
    tif = text_page_image(work)
    g4 = os.path.join(work, "scan-ccitt.pdf")
    run(["tiff2pdf", "-o", g4, tif])
    grey = os.path.join(work, "scan-grey.tif")
    run(["convert", tif, "-depth", "8", "-type", "Grayscale", "-compress", "None", grey])
    jpeg = os.path.join(work, "scan-jpeg.pdf")
    run(["tiff2pdf", "-j", "-q", "75", "-o", jpeg, grey])
    ten = os.path.join(work, "scan-ccitt-10.tif")
    run(["tiffcp", *([tif] * 10), ten])
    ten_pdf = os.path.join(work, "scan-ccitt-10.pdf")
    run(["tiff2pdf", "-o", ten_pdf, ten])
    half = text_page_image(work, "scan-300dpi", HALF_A4_300DPI, 300)
    half_pdf = os.path.join(work, "scan-ccitt-2480x1748.pdf")
    run(["tiff2pdf", "-o", half_pdf, half])
    return [g4, jpeg, jbig2_pdf(tif, g4, work), ten_pdf, half_pdf, grey_strip_pdf(work)]


def interleaved_object_streams(path, pages):
    """Pages whose dictionaries sit alternately in two object streams, so reading them in order
    switches stream at every page."""
    page_ids = [3 + i for i in range(pages)]
    stream_ids = (3 + pages, 4 + pages)
    content_id = 5 + pages
    members = {0: [], 1: []}
    for i, oid in enumerate(page_ids):
        members[i % 2].append((oid, f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents {content_id} 0 R >>"))
    members[0].append((2, "<< /Type /Pages /Kids [" + " ".join(f"{o} 0 R" for o in page_ids) + f"] /Count {pages} >>"))
    out = bytearray(b"%PDF-1.5\n%\xe2\xe3\xcf\xd3\n")
    offsets, where = {}, {}

    def add(oid, body):
        offsets[oid] = len(out)
        out.extend(f"{oid} 0 obj\n".encode() + body + b"\nendobj\n")

    add(1, b"<< /Type /Catalog /Pages 2 0 R >>")
    for which, sid in enumerate(stream_ids):
        objects = members[which]
        head, bodies = [], b""
        for index, (oid, text) in enumerate(objects):
            head.append(f"{oid} {len(bodies)}")
            bodies += text.encode() + b"\n"
            where[oid] = (sid, index)
        header = (" ".join(head) + "\n").encode()
        data = zlib.compress(header + bodies)
        add(sid, f"<< /Type /ObjStm /N {len(objects)} /First {len(header)} /Filter /FlateDecode /Length {len(data)} >>\nstream\n".encode()
            + data + b"\nendstream")
    text = b"BT /F1 12 Tf 72 720 Td (Page) Tj ET"
    add(content_id, f"<< /Length {len(text)} >>\nstream\n".encode() + text + b"\nendstream")
    size = content_id + 2
    xref_id = content_id + 1
    rows = []
    for oid in range(size):
        if oid in where:
            rows.append(bytes([2]) + where[oid][0].to_bytes(4, "big") + where[oid][1].to_bytes(2, "big"))
        elif oid in offsets:
            rows.append(bytes([1]) + offsets[oid].to_bytes(4, "big") + b"\0\0")
        elif oid == xref_id:
            rows.append(bytes([1]) + len(out).to_bytes(4, "big") + b"\0\0")
        else:
            rows.append(bytes([0]) + b"\0\0\0\0" + b"\xff\xff")
    table = b"".join(rows)
    start = len(out)
    out.extend(f"{xref_id} 0 obj\n<< /Type /XRef /Size {size} /W [1 4 2] /Root 1 0 R /Length {len(table)} >>\nstream\n".encode()
               + table + b"\nendstream\nendobj\n")
    out.extend(f"startxref\n{start}\n%%EOF\n".encode())
    with open(path, "wb") as f:
        f.write(out)
    return path


def text_pdf(work):
    """A long man page set by groff."""
    path = os.path.join(work, "text-man.pdf")
    page = subprocess.run(["man", "-w", "bash"], capture_output=True, text=True).stdout.strip()
    source = page if page else os.path.join(ROOT, "README.md")
    postscript = subprocess.run(["sh", "-c", f"zcat -f {source} | groff -man -Tps"], capture_output=True).stdout
    with open(os.path.join(work, "text-man.ps"), "wb") as f:
        f.write(postscript)
    run(["ps2pdf", os.path.join(work, "text-man.ps"), path])
    return path


def engine_command(engine, pdf, work):
    out = os.path.join(work, os.path.splitext(os.path.basename(pdf))[0] + ".doc")
    return engine_argv(engine, pdf, out), out


def pdftotext_command(pdf, work):
    out = os.path.join(work, os.path.splitext(os.path.basename(pdf))[0] + ".txt")
    return ["pdftotext", "-layout", pdf, out], out


def report(case, ours, peer, peer_name):
    def cell(result):
        if not result["ok"]:
            return f"{'failed':>9s} {'':>9s} {'':>9s}"
        return f"{result['seconds']:9.3f} {result['cpu_seconds']:9.3f} {result['peak_kib'] / 1024:9.1f}"

    def ratio(key):
        usable = ours["ok"] and peer["ok"] and peer[key]
        return f"{ours[key] / peer[key]:7.1f}" if usable else "      -"
    print(f"{case:34s} {cell(ours)} {cell(peer)} {ratio('seconds')} {ratio('cpu_seconds')}  {peer_name}", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", default=os.path.join(ROOT, "build", "tools", "QuenzorEngine.bin"))
    parser.add_argument("--pdfi", default=os.path.join(ROOT, "build", "tools", "pdfi.bin"))
    parser.add_argument("--pages", type=int, default=4000, help="pages of the object-stream file")
    parser.add_argument("--timeout", type=float, default=300, help="seconds a run may take")
    parser.add_argument("--work", help="keep inputs and results here (default: a temporary folder)")
    args = parser.parse_args()
    for program in (args.engine, args.pdfi):
        if not os.access(program, os.X_OK):
            sys.exit(f"no program at {program} (build targets quenzor_engine and pdfi_bin)")
    in_work_folder(args, measure)


def measure(args, work):
    structure = interleaved_object_streams(os.path.join(work, f"objstm-interleaved-{args.pages}.pdf"), args.pages)
    cases = [*scanned_pdfs(work), structure, text_pdf(work)]
    print(f"{'case':34s} {'engine s':>9s} {'eng CPU':>9s} {'eng MiB':>9s} {'peer s':>9s} {'peer CPU':>9s} "
          f"{'peer MiB':>9s} {'ratio':>7s} {'CPU rat':>7s}  peer")
    for pdf in cases:
        name = os.path.basename(pdf)
        command, made = engine_command(args.engine, pdf, work)
        ours = timed(command, args.timeout, made)
        command, made = pdftotext_command(pdf, work)
        report(name, ours, timed(command, args.timeout, made), "pdftotext -layout")
    report(os.path.basename(structure) + " (pdfi)", timed([args.pdfi, structure], args.timeout),
           timed(["pdfinfo", structure], args.timeout), "pdfinfo")


if __name__ == "__main__":
    main()
