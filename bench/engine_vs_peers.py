#!/usr/bin/env python3
"""Times the conversion engine against two peers on the same PDFs in one run.

Peers: `pdftotext -layout` (text only, a floor) and LibreOffice's PDF import
(`soffice --headless --infilter=writer_pdf_import --convert-to doc`), once per
file and once as a single call over all files (start-up spread out).
Files: samples/sample.pdf, the sample corpus (tests/corpus) (encrypted ones left out: the
office has no password option), and PDFs LibreOffice makes from tests/documents.
Prints seconds per file, then per tool pages per second, the engine's speed
ratio to each, and the peak resident memory of one run.

A run past --timeout seconds is killed and counts as failed; the single
office call takes only the files its per-file runs converted.

usage: engine_vs_peers.py [--engine PATH] [--corpus DIR] [--work DIR] [--timeout S] [--no-office]
"""
import argparse, glob, os, re, signal, subprocess, sys, tempfile, threading, time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def timed(argv, timeout, made=None):
    """Runs argv; wall seconds, CPU seconds (user and system), peak RSS (KiB, waited-for
    descendants included), and success: exit 0 and, where given, the file it should make is there."""
    with tempfile.TemporaryFile() as log:
        start = time.monotonic()
        proc = subprocess.Popen(argv, stdout=log, stderr=log, stdin=subprocess.DEVNULL, start_new_session=True)
        killer = threading.Timer(timeout, os.killpg, (proc.pid, signal.SIGKILL))
        killer.start()
        _, status, usage = os.wait4(proc.pid, 0)
        seconds = time.monotonic() - start
        killer.cancel()
        proc.returncode = os.waitstatus_to_exitcode(status)
        log.seek(0)
        ok = proc.returncode == 0 and (made is None or os.path.exists(made))
        return {"seconds": seconds, "cpu_seconds": usage.ru_utime + usage.ru_stime, "peak_kib": usage.ru_maxrss, "ok": ok,
                "output": log.read().decode("utf-8", "replace").strip()}


def office(profile, *args):
    return ["soffice", f"-env:UserInstallation=file://{profile}", "--headless", *args]


def pages(pdf):
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
    found = re.search(r"^Pages:\s+(\d+)", info, re.M)
    return int(found.group(1)) if found else 0


def encrypted(pdf):
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
    return not re.search(r"^Encrypted:\s+no", info, re.M)


def inputs(corpus, work, timeout):
    """sample.pdf, the readable corpus files, and the LibreOffice-made documents."""
    files = [os.path.join(ROOT, "samples", "sample.pdf")]
    files += [f for f in sorted(glob.glob(os.path.join(corpus, "*.pdf"))) if not encrypted(f)]
    sources = sorted(glob.glob(os.path.join(ROOT, "tests", "documents", "*.fodt")) +
                     glob.glob(os.path.join(ROOT, "tests", "documents", "*.html")))
    made = os.path.join(work, "documents")
    subprocess.run(office(os.path.join(work, "profile-make"), "--convert-to", "pdf", "--outdir", made, *sources),
                   capture_output=True, timeout=timeout)
    files += sorted(glob.glob(os.path.join(made, "*.pdf")))
    return [f for f in files if pages(f) > 0]


def tools(engine, work, with_office):
    """name -> function(pdf) giving the argv that converts one file and the file it makes."""
    def out(tool, pdf, ext):
        folder = os.path.join(work, tool)
        os.makedirs(folder, exist_ok=True)
        return os.path.join(folder, os.path.splitext(os.path.basename(pdf))[0] + ext)
    table = {
        "engine": lambda pdf: (engine_argv(engine, pdf, out("engine", pdf, ".doc")), out("engine", pdf, ".doc")),
        "pdftotext -layout": lambda pdf: (["pdftotext", "-layout", pdf, out("pdftotext", pdf, ".txt")],
                                          out("pdftotext", pdf, ".txt")),
    }
    if with_office:
        table["soffice per file"] = lambda pdf: (office(
            os.path.join(work, "profile-import"), "--infilter=writer_pdf_import", "--convert-to", "doc",
            "--outdir", os.path.join(work, "soffice"), pdf), out("soffice", pdf, ".doc"))
    return table


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", default=os.path.join(ROOT, "build", "tools", "QuenzorEngine.bin"))
    parser.add_argument("--corpus", default=os.path.join(ROOT, "tests", "corpus"))
    parser.add_argument("--work", help="keep the results here (default: a temporary folder)")
    parser.add_argument("--timeout", type=float, default=600, help="seconds a run may take")
    parser.add_argument("--no-office", action="store_true", help="leave LibreOffice out")
    args = parser.parse_args()
    if not os.access(args.engine, os.X_OK):
        sys.exit(f"no engine program at {args.engine} (build target quenzor_engine)")
    in_work_folder(args, run)


def in_work_folder(args, function):
    """Calls function(args, work) with work the --work folder, or a temporary one removed afterwards."""
    with tempfile.TemporaryDirectory() as scratch:
        work = os.path.abspath(args.work or scratch)
        os.makedirs(work, exist_ok=True)
        function(args, work)


def engine_argv(engine, pdf, out):
    """The engine's command line converting pdf into out with pictures, formatted."""
    return [engine, "startergui", "-i " + pdf, "-o " + out, "-p ----------", "-f Formatted", "-m yes"]


def run(args, work):
    files = inputs(args.corpus, work, args.timeout)
    counts = {f: pages(f) for f in files}
    table = tools(args.engine, work, not args.no_office)
    if not args.no_office:  # a first start builds the profile; keep that out of the timings
        subprocess.run(office(os.path.join(work, "profile-import"), "--terminate_after_init"), capture_output=True)
    results = {name: {} for name in table}
    print(f"{'file':40s} {'pages':>5s} " + " ".join(f"{name:>18s}" for name in table) + "   (seconds)")
    for pdf in files:
        cells = []
        for name, argv in table.items():
            command, made = argv(pdf)
            result = results[name][pdf] = timed(command, args.timeout, made)
            cells.append(f"{result['seconds']:18.3f}" if result["ok"] else f"{'failed':>18s}")
        print(f"{os.path.basename(pdf)[:40]:40s} {counts[pdf]:5d} " + " ".join(cells), flush=True)
    if not args.no_office:
        os.makedirs(os.path.join(work, "soffice-batch"), exist_ok=True)
        opened = [f for f in files if results["soffice per file"][f]["ok"]]
        batch = timed(office(os.path.join(work, "profile-import"), "--infilter=writer_pdf_import", "--convert-to",
                             "doc", "--outdir", os.path.join(work, "soffice-batch"), *opened), args.timeout)
        made = {os.path.splitext(os.path.basename(f))[0] for f in os.listdir(os.path.join(work, "soffice-batch"))}
        results["soffice one call"] = {"batch": batch, "made": made}
    summarise(results, files, counts)


def summarise(results, files, counts):
    print()
    print(f"{'tool':20s} {'files':>7s} {'pages':>6s} {'seconds':>9s} {'pages/s':>9s} {'peak RSS MiB':>13s}")
    # Pages per second over the files every per-file tool converted, so that the ratios compare like with like.
    per_file = {name: r for name, r in results.items() if name != "soffice one call"}
    common = [f for f in files if all(r[f]["ok"] for r in per_file.values())]
    rates = {}
    for name, by_file in per_file.items():
        seconds = sum(by_file[f]["seconds"] for f in common)
        rates[name] = sum(counts[f] for f in common) / seconds if seconds else 0
        peak = max(r["peak_kib"] for r in by_file.values()) / 1024
        ok = sum(r["ok"] for r in by_file.values())
        rows_out(name, f"{ok}/{len(files)}", sum(counts[f] for f in common), seconds, rates[name], peak)
    if "soffice one call" in results:
        batch, made = results["soffice one call"]["batch"], results["soffice one call"]["made"]
        done = [f for f in files if os.path.splitext(os.path.basename(f))[0] in made]
        rates["soffice one call"] = sum(counts[f] for f in done) / batch["seconds"]
        rows_out("soffice one call", f"{len(done)}/{len(files)}", sum(counts[f] for f in done), batch["seconds"],
                 rates["soffice one call"], batch["peak_kib"] / 1024)
    print()
    for name, rate in rates.items():
        if name != "engine" and rate:
            print(f"engine pages/s divided by {name} pages/s: {rates['engine'] / rate:.2f}")
    failed = {name: [os.path.basename(f) for f, r in by_file.items() if not r["ok"]] for name, by_file in per_file.items()}
    for name, names in failed.items():
        if names:
            print(f"{name} failed on: {', '.join(names)}")


def rows_out(name, files, pages_done, seconds, rate, peak_mib):
    print(f"{name:20s} {files:>7s} {pages_done:6d} {seconds:9.2f} {rate:9.1f} {peak_mib:13.1f}")


if __name__ == "__main__":
    main()
