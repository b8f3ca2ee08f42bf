"""Picture-heavy pages written at run time, for render_vs_peers.py --pictures.

Each page costs in its pictures, not in its content: large RGB pictures with
soft masks, a small picture with a huge one-bit mask drawn many times, a large
JPEG shown small, a 600 dpi scan. Samples are made with bytes.translate so
that writing a page takes well under a second per million pixels.
"""
import os, subprocess, sys, zlib

PAGE = (612, 792)


def shifted_rows(width, height, channels, step):
    """Rows of a diagonal gradient: each row the first one shifted in value."""
    base = bytes((x * 255 // max(1, width - 1) + c * 85) & 255 for x in range(width) for c in range(channels))
    tables = [bytes((v + y * step) & 255 for v in range(256)) for y in range(256)]
    return b"".join(base.translate(tables[y % 256]) for y in range(height))


def ring_mask(width, height):
    """An 8-bit soft mask: opaque in stripes that move from row to row."""
    base = bytes(255 if (x // 37) % 2 else (x * 3) & 255 for x in range(width))
    tables = [bytes((v + 4 * y) & 255 for v in range(256)) for y in range(64)]
    return b"".join(base.translate(tables[y % 64]) for y in range(height))


def bit_rows(width, height):
    """One-bit rows: a checker of 64-pixel squares."""
    row_bytes = (width + 7) // 8
    even = bytes(0xFF if (i // 8) % 2 else 0 for i in range(row_bytes))
    odd = bytes(0 if (i // 8) % 2 else 0xFF for i in range(row_bytes))
    return b"".join(even if (y // 64) % 2 else odd for y in range(height))


class Writer:
    """A PDF of one page: objects appended in order, then the xref."""

    def __init__(self):
        self.objects = []

    def add(self, body):
        self.objects.append(body if isinstance(body, bytes) else body.encode())
        return len(self.objects)

    def stream(self, dictionary, data, compress=True):
        if compress:
            data = zlib.compress(data, 6)
            dictionary += " /Filter /FlateDecode"
        return self.add(f"<< {dictionary} /Length {len(data)} >>\nstream\n".encode() + data + b"\nendstream")

    def page(self, images, content):
        xobjects = " ".join(f"/Im{i} {n} 0 R" for i, n in enumerate(images))
        contents = self.stream("", content.encode())
        pages = len(self.objects) + 2
        page = self.add(f"<< /Type /Page /Parent {pages} 0 R /MediaBox [0 0 {PAGE[0]} {PAGE[1]}] "
                        f"/Resources << /XObject << {xobjects} >> >> /Contents {contents} 0 R >>")
        self.add(f"<< /Type /Pages /Kids [{page} 0 R] /Count 1 >>")
        return self.add(f"<< /Type /Catalog /Pages {pages} 0 R >>")

    def save(self, path, root):
        out = bytearray(b"%PDF-1.5\n%\xe2\xe3\xcf\xd3\n")
        offsets = []
        for number, body in enumerate(self.objects, 1):
            offsets.append(len(out))
            out += f"{number} 0 obj\n".encode() + body + b"\nendobj\n"
        xref = len(out)
        out += f"xref\n0 {len(offsets) + 1}\n0000000000 65535 f \n".encode()
        out += b"".join(f"{o:010d} 00000 n \n".encode() for o in offsets)
        out += f"trailer\n<< /Size {len(offsets) + 1} /Root {root} 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
        with open(path, "wb") as f:
            f.write(out)


def draw(index, x, y, w, h):
    return f"q {w} 0 0 {h} {x} {y} cm /Im{index} Do Q\n"


def masked_pictures(path):
    pdf = Writer()
    sizes = [(1600, 1608), (500, 504), (1023, 626), (2980, 2977)]
    images = []
    for w, h in sizes:
        mask = pdf.stream(f"/Type /XObject /Subtype /Image /Width {w} /Height {h} /ColorSpace /DeviceGray "
                          "/BitsPerComponent 8", ring_mask(w, h))
        images.append(pdf.stream(f"/Type /XObject /Subtype /Image /Width {w} /Height {h} /ColorSpace /DeviceRGB "
                                 f"/BitsPerComponent 8 /SMask {mask} 0 R", shifted_rows(w, h, 3, 3)))
    boxes = [(36, 420, 260, 260), (320, 420, 250, 250), (36, 250, 300, 160), (150, 36, 420, 380)]
    pdf.save(path, pdf.page(images, "".join(draw(i, *box) for i, box in enumerate(boxes))))


def huge_mask(path):
    pdf = Writer()
    w, h = 34862, 4332
    mask = pdf.stream(f"/Type /XObject /Subtype /Image /Width {w} /Height {h} /ColorSpace /DeviceGray "
                      "/BitsPerComponent 1", bit_rows(w, h))
    image = pdf.stream(f"/Type /XObject /Subtype /Image /Width 2 /Height 2 "
                       "/ColorSpace [/Indexed /DeviceRGB 1 <ff0000 0000ff>] /BitsPerComponent 1 "
                       f"/SMask {mask} 0 R", b"\x40\x80")
    content = "".join(draw(0, 36 + (i % 4) * 140, 40 + (i // 4) * 72, 130, 16) for i in range(40))
    pdf.save(path, pdf.page([image], content))


def jpeg_of(width, height, channels, work):
    kind = b"P6" if channels == 3 else b"P5"
    ppm = os.path.join(work, "picture.ppm")
    with open(ppm, "wb") as f:
        f.write(kind + f"\n{width} {height}\n255\n".encode() + shifted_rows(width, height, channels, 1))
    jpeg = subprocess.run(["cjpeg", "-quality", "85", ppm], check=True, capture_output=True).stdout
    os.remove(ppm)
    return jpeg


def large_jpeg(path, work, width=6000, height=4000):
    pdf = Writer()
    image = pdf.stream(f"/Type /XObject /Subtype /Image /Width {width} /Height {height} /ColorSpace /DeviceRGB "
                       "/BitsPerComponent 8 /Filter /DCTDecode", jpeg_of(width, height, 3, work), compress=False)
    pdf.save(path, pdf.page([image], draw(0, 106, 300, 400, 400 * height // width)))


def scan(path, work):
    """A letter page scanned at 600 dpi in grey, as a JPEG filling the page."""
    pdf = Writer()
    w, h = 5100, 6600
    image = pdf.stream(f"/Type /XObject /Subtype /Image /Width {w} /Height {h} /ColorSpace /DeviceGray "
                       "/BitsPerComponent 8 /Filter /DCTDecode", jpeg_of(w, h, 1, work), compress=False)
    pdf.save(path, pdf.page([image], draw(0, 0, 0, *PAGE)))


def bilevel_scan(path):
    """A letter page scanned at 600 dpi in black and white, Flate-packed bits."""
    pdf = Writer()
    w, h = 5100, 6600
    image = pdf.stream(f"/Type /XObject /Subtype /Image /Width {w} /Height {h} /ColorSpace /DeviceGray "
                       "/BitsPerComponent 1", bit_rows(w, h))
    pdf.save(path, pdf.page([image], draw(0, 0, 0, *PAGE)))


def make(work):
    """Writes the pages into work in a process of its own, whose memory then
    goes back: Linux counts a parent's peak in every child it starts. Their paths."""
    subprocess.run([sys.executable, __file__, work], check=True)
    return write_all(work)[1]


def write_all(work, write=False):
    """The folder and the paths of the pages, written when asked."""
    folder = os.path.join(work, "pictures")
    os.makedirs(folder, exist_ok=True)
    makers = {
        "masked-pictures.pdf": masked_pictures,
        "huge-mask.pdf": huge_mask,
        "large-jpeg.pdf": lambda p: large_jpeg(p, folder),
        "wide-jpeg.pdf": lambda p: large_jpeg(p, folder, 40000, 1000),
        "scan-600dpi-grey.pdf": lambda p: scan(p, folder),
        "scan-600dpi-bilevel.pdf": bilevel_scan,
    }
    paths = []
    for name, maker in makers.items():
        path = os.path.join(folder, name)
        if write:
            maker(path)
        paths.append(path)
    return folder, paths


if __name__ == "__main__":
    write_all(sys.argv[1], write=True)
