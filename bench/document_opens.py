#!/usr/bin/env python3
"""Times how long LibreOffice takes to open the engine's documents: the engine converts each PDF, then
`soffice --convert-to txt` reads the document it wrote. Prints per file the pages, the document's size
and its list, section and column-break counts, the engine's seconds and LibreOffice's seconds and peak
memory (or that it ran past the timeout). A long document with hundreds of short lists once took
LibreOffice more than nine minutes.

usage: document_opens.py [--engine PATH] [--timeout S] [--work DIR] PDF...
"""
import argparse, os, re, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from engine_vs_peers import ROOT, engine_argv, in_work_folder, office, pages, timed  # noqa: E402


def counts(document):
    """List definitions, sections and column breaks of an RTF document."""
    with open(document, "rb") as f:
        text = f.read().decode("latin-1")
    return {"lists": len(re.findall(r"\{\\list\\listtemplateid", text)),
            "sections": len(re.findall(r"\\sect\b", text)),
            "columns": len(re.findall(r"\\column\b", text))}


def measure(args, work):
    print(f"{'file':32} {'pages':>5} {'MiB':>6} {'lists':>5} {'sects':>5} {'cols':>5} {'engine s':>8} "
          f"{'office s':>8} {'office MiB':>10}")
    for pdf in args.pdfs:
        stem = os.path.splitext(os.path.basename(pdf))[0]
        document = os.path.join(work, stem + ".doc")
        engine = timed(engine_argv(args.engine, os.path.abspath(pdf), document), args.timeout, document)
        if not engine["ok"]:
            print(f"{stem:32} engine failed: {engine['output']}")
            continue
        made = counts(document)
        opened = timed(office(os.path.join(work, "profile"), "--convert-to", "txt:Text", "--outdir", work, document),
                       args.timeout, os.path.join(work, stem + ".txt"))
        seconds = f"{opened['seconds']:8.1f}" if opened["ok"] else f"{'>' + str(args.timeout):>8}"
        print(f"{stem:32} {pages(pdf):5} {os.path.getsize(document) / 2**20:6.1f} {made['lists']:5} "
              f"{made['sections']:5} {made['columns']:5} {engine['seconds']:8.1f} {seconds} "
              f"{opened['peak_kib'] / 1024:10.0f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", default=os.path.join(ROOT, "build", "tools", "QuenzorEngine.bin"))
    parser.add_argument("--timeout", type=int, default=600)
    parser.add_argument("--work")
    parser.add_argument("pdfs", nargs="+")
    in_work_folder(parser.parse_args(), measure)


if __name__ == "__main__":
    main()
