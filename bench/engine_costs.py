#!/usr/bin/env python3
"""Times the engine's costly inputs against a peer: scanned pages, an interleaved object-stream file, text pages.

Inputs are made here, at run time:
- scanned pages: a 600 dpi letter page of text drawn by ImageMagick, stored one-bit CCITT G4 (tiff2pdf),
  8-bit grey JPEG (tiff2pdf -j) and, as a ten-page document, G4 again;
- object streams: a generated PDF whose pages take their objects alternately from two object streams;
- text pages: a groff man page set as PDF.
The engine program converts each file; `pdftotext -layout` is the peer (for the object-stream file
also `pdfi.bin` against `pdfinfo`). Prints per case seconds and peak resident memory of each side and
the engine-to-peer ratios of wall and CPU time (user and system).

usage: engine_costs.py [--engine PATH] [--pdfi PATH] [--pages N] [--timeout S] [--work DIR]
"""
import argparse, os, subprocess, sys, zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from engine_vs_peers import ROOT, engine_argv, in_work_folder, timed  # noqa: E402

LETTER_600DPI = (5100, 6600)


def run(argv):
    subprocess.run(argv, check=True, capture_output=True)


def text_page_image(work):
    """A letter page at 600 dpi with lines of text, as a one-bit TIFF."""
    path = os.path.join(work, "scan.tif")
    width, height = LETTER_600DPI
    draw = []
    for line in range(60):
        draw += ["-annotate", f"+300+{400 + line * 100}",
                 f"Line {line}: the quick brown fox jumps over the lazy dog, scanned at six hundred dots."]
    run(["convert", "-size", f"{width}x{height}", "xc:white", "-density", "600", "-units", "PixelsPerInch",
         "-fill", "black", "-pointsize", "10", *draw, "-monochrome", "-compress", "Group4", path])
    return path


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
    return [g4, jpeg, ten_pdf]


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
