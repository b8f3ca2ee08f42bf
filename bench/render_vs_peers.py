#!/usr/bin/env python3
"""Times the pro engine's page rendering against two peers on the same pages in one run.

render_pages (BMP files through the facade) against `mutool draw` and
`pdftoppm` (raw PPM files, as BMP is raw), every page of every file at the
same resolution (96 dpi unless --dpi). Files: the given PDFs, the readable
corpus files (tests/corpus), or with --pictures picture-heavy pages written
at run time (picture_pages.py). Prints per file the milliseconds per page and
the peak memory of each tool, then per tool the milliseconds per page over all pages (wall and
CPU time: on a shared machine the CPU time is the steadier measure), the
largest peak resident memory of one run, and render_pages' ratios to each
peer with the goals (at most 2.0x mutool draw's time, faster than pdftoppm); with --pictures, each
page is judged alone as well: at most 2.0x mutool draw's time, faster than pdftoppm (but on the huge-mask
page) and at most 4x the larger peer's peak memory plus the page's bitmap.

usage: render_vs_peers.py [--render-pages PATH] [--dpi N] [--work DIR] [--timeout S] [--pictures] [PDF...]
"""
import argparse, glob, os, sys

import picture_pages
from engine_vs_peers import ROOT, encrypted, in_work_folder, pages, timed

MUTOOL_GOAL = 2.0  # render_pages may take at most this many times mutool draw's time
PDFTOPPM_GOAL = 1.0  # and less than pdftoppm's
# Each picture page: at most this many times mutool draw's time and faster than pdftoppm, peak memory at
# most this many times the larger peer's plus the page's own bitmap.
PICTURES_MUTOOL_GOAL = 2.0
PICTURES_MEMORY_GOAL = 4.0
# pdftoppm spends seconds scaling a huge mask down for each of the page's forty small pictures.
PDFTOPPM_EXEMPT = {"huge-mask"}


def tools(render_pages, dpi, work):
    """name -> function(pdf) giving the argv that renders every page of one file."""
    def folder(tool, pdf):
        path = os.path.join(work, tool, os.path.splitext(os.path.basename(pdf))[0])
        os.makedirs(path, exist_ok=True)
        return path
    return {
        "render_pages": lambda pdf: [render_pages, "-r", str(dpi), pdf, folder("render_pages", pdf)],
        "mutool draw": lambda pdf: ["mutool", "draw", "-q", "-r", str(dpi), "-o",
                                    os.path.join(folder("mutool", pdf), "page-%d.ppm"), pdf],
        "pdftoppm": lambda pdf: ["pdftoppm", "-r", str(dpi), pdf, os.path.join(folder("pdftoppm", pdf), "page")],
    }


def inputs(files, corpus):
    """The PDFs asked for, or the corpus files without a password; only those with pages."""
    chosen = files or [f for f in sorted(glob.glob(os.path.join(corpus, "*.pdf"))) if not encrypted(f)]
    return [f for f in chosen if pages(f) > 0]


def run(args, work):
    files = picture_pages.make(work) if args.pictures else inputs(args.pdfs, args.corpus)
    counts = {f: pages(f) for f in files}
    table = tools(args.render_pages, args.dpi, work)
    results = {name: {} for name in table}
    print(f"{'file':40s} {'pages':>5s} " + " ".join(f"{name:>20s}" for name in table) + "   (ms per page, peak MiB)")
    for pdf in files:
        cells = []
        for name, argv in table.items():
            result = timed(argv(pdf), args.timeout)
            results[name][pdf] = result
            cells.append(f"{result['seconds'] * 1000 / counts[pdf]:11.1f} {result['peak_kib'] / 1024:8.1f}"
                         if result["ok"] else f"{'failed':>20s}")
        print(f"{os.path.basename(pdf)[:40]:40s} {counts[pdf]:5d} " + " ".join(cells))
    summarize(results, counts)
    if args.pictures:
        picture_goals(results, args.dpi)


def picture_goals(results, dpi):
    """Each picture page judged alone, so that one slow peer page cannot hide the rest: time against
    both peers, peak memory against the larger peer's plus the page's own bitmap."""
    ours, mutool, pdftoppm = results["render_pages"], results["mutool draw"], results["pdftoppm"]
    page_bitmap_kib = picture_pages.PAGE[0] * dpi / 72 * picture_pages.PAGE[1] * dpi / 72 * 3 / 1024
    missed = []
    for pdf, run in ours.items():
        name = os.path.splitext(os.path.basename(pdf))[0]
        if not (run["ok"] and mutool[pdf]["ok"] and pdftoppm[pdf]["ok"]):
            missed.append(f"{name} (failed)")
            continue
        reasons = []
        if run["seconds"] > PICTURES_MUTOOL_GOAL * mutool[pdf]["seconds"]:
            reasons.append(f"{run['seconds'] / mutool[pdf]['seconds']:.1f}x mutool's time")
        if name not in PDFTOPPM_EXEMPT and run["seconds"] >= pdftoppm[pdf]["seconds"]:
            reasons.append(f"{run['seconds'] / pdftoppm[pdf]['seconds']:.1f}x pdftoppm's time")
        memory_bound = PICTURES_MEMORY_GOAL * max(mutool[pdf]["peak_kib"], pdftoppm[pdf]["peak_kib"]) + page_bitmap_kib
        if run["peak_kib"] > memory_bound:
            reasons.append(f"{run['peak_kib'] / 1024:.0f} MiB, bound {memory_bound / 1024:.0f}")
        if reasons:
            missed.append(f"{name} ({', '.join(reasons)})")
    print(f"  picture pages, each at most {PICTURES_MUTOOL_GOAL:.1f}x mutool draw's time, faster than pdftoppm "
          f"(but on {', '.join(sorted(PDFTOPPM_EXEMPT))}), peak memory at most {PICTURES_MEMORY_GOAL:.0f}x the "
          f"larger peer's plus the page's bitmap: " + ("met on every page" if not missed else "not met on " + "; ".join(missed)))


def summarize(results, counts):
    """Totals over the files every tool rendered, and the ratios with their goals."""
    common = [f for f in counts if all(runs[f]["ok"] for runs in results.values())]
    total_pages = sum(counts[f] for f in common)
    if not total_pages:
        sys.exit("no file rendered by every tool")
    def per_page(runs, key):
        return sum(runs[f][key] for f in common) * 1000 / total_pages
    print(f"\nover {len(common)} files, {total_pages} pages rendered by every tool:")
    for name, runs in results.items():
        peak = max(runs[f]["peak_kib"] for f in common) / 1024
        print(f"  {name:14s} {per_page(runs, 'seconds'):8.1f} ms per page ({per_page(runs, 'cpu_seconds'):6.1f} ms CPU),"
              f" peak memory {peak:7.1f} MiB")
    for key, what in (("seconds", "wall"), ("cpu_seconds", "CPU")):
        ours = per_page(results["render_pages"], key)
        for peer, goal in (("mutool draw", MUTOOL_GOAL), ("pdftoppm", PDFTOPPM_GOAL)):
            ratio = ours / per_page(results[peer], key)
            verdict = "met" if ratio <= goal else "not met"
            print(f"  render_pages / {peer} ({what}): {ratio:.2f}x (goal at most {goal:.1f}x: {verdict})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("pdfs", nargs="*", help="PDFs to render (default: the corpus files)")
    parser.add_argument("--render-pages", default=os.path.join(ROOT, "build", "bench", "render_pages"))
    parser.add_argument("--corpus", default=os.path.join(ROOT, "tests", "corpus"))
    parser.add_argument("--pictures", action="store_true", help="render picture-heavy pages made here instead")
    parser.add_argument("--dpi", type=int, default=96)
    parser.add_argument("--work", help="keep the pictures here (default: a temporary folder)")
    parser.add_argument("--timeout", type=float, default=600, help="seconds a run may take")
    args = parser.parse_args()
    if not os.access(args.render_pages, os.X_OK):
        sys.exit(f"no render_pages at {args.render_pages} (build target render_pages)")
    in_work_folder(args, run)


if __name__ == "__main__":
    main()
