#!/usr/bin/env python3
"""Times the converter against a bare FreeImage loop and the usual command-line
converters on the benchmark corpus (see corpus.sh) and prints medians.

    bench/run.py --corpus DIR [--tolvane BUILD/tolvane] [--reps 3] [--threads N]
                 [--scenarios jpg,resize,decode,...] [--tools tolvane-1,bare-1,...]
                 [--baseline OTHER-BUILD/tolvane]   (adds the tools baseline-1, baseline-N)

Every tool runs each scenario once per round, the tools in turn, so a drift
of the machine's speed touches them alike. Each run is a whole process, timed
from its start to its end; /usr/bin/time reads the largest resident set of a
single process.
"""
import argparse
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
JPG_FLAGS = 95 | 0x10000  # quality 95, 4:4:4
TEXT = "Tolvane benchmark"


def sans_font():
    # GraphicsMagick has no default font of its own to draw text with.
    try:
        return subprocess.run(["fc-match", "-f", "%{file}", "sans"], capture_output=True, text=True,
                              check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


FONT = sans_font()

# name: (inputs, output extension, converter options, bare loop options,
#        ImageMagick options, GraphicsMagick options, vips operation per file)
SCENARIOS = {
    "jpg": ("photos", "jpg", ["--jpg-quality=95", "--jpg-chroma=NONE"], ["jpg", JPG_FLAGS],
            ["-quality", "95", "-sampling-factor", "1x1"], ["-quality", "95", "-sampling-factor", "1x1"],
            ("copy", "[Q=95,no_subsample]", "")),
    "resize": ("photos", "jpg",
               ["--jpg-quality=95", "--jpg-chroma=NONE", "--width=50", "--width-unit=PERCENT", "--height=50",
                "--height-unit=PERCENT", "--resize-algorithm=BICUBIC"],
               ["--resize-half", "jpg", JPG_FLAGS],
               ["-filter", "Catrom", "-resize", "50%", "-quality", "95", "-sampling-factor", "1x1"],
               ["-filter", "Catrom", "-resize", "50%", "-quality", "95", "-sampling-factor", "1x1"],
               ("resize", "[Q=95,no_subsample]", " 0.5 --kernel cubic")),
    # Fitted into 1024 x 1024 (bicubic, the default filter), as a web
    # gallery or a thumbnail folder is made; -c jpg (the "jpg" scenario)
    # beside it gives the resize step's share.
    "fit1024": ("photos", "jpg",
                ["--jpg-quality=95", "--jpg-chroma=NONE", "--width=1024", "--height=1024", "--keep-aspect-ratio"],
                None,
                ["-filter", "Catrom", "-resize", "1024x1024", "-quality", "95", "-sampling-factor", "1x1"],
                ["-filter", "Catrom", "-resize", "1024x1024", "-quality", "95", "-sampling-factor", "1x1"],
                ("thumbnail", "[Q=95,no_subsample]", " 1024 --height 1024 --size both")),
    "tiff": ("photos", "tiff", ["--tiff-compression=NONE"], ["tiff", 0x0800],
             ["-compress", "none"], ["-compress", "None"], ("copy", "[compression=none]", "")),
    "bmp": ("photos", "bmp", [], ["bmp", 0], [], [], ("copy", "", "")),
    "frame+text": ("photos", "jpg",
                   ["--jpg-quality=95", "--jpg-chroma=NONE", "--fr-solid-left=20", "--fr-solid-right=20",
                    "--fr-solid-top=20", "--fr-solid-bottom=20", "--wm-text=" + TEXT, "--wm-font-size=36"],
                   None,
                   ["-bordercolor", "black", "-border", "20", "-fill", "white", "-font", FONT, "-pointsize", "48",
                    "-annotate", "+30+70", TEXT, "-quality", "95", "-sampling-factor", "1x1"],
                   ["-bordercolor", "black", "-border", "20", "-fill", "white", "-font", FONT, "-pointsize", "48",
                    "-draw", "text 30,70 '%s'" % TEXT, "-quality", "95", "-sampling-factor", "1x1"],
                   None),
    "medium": ("medium", "jpg", ["--jpg-quality=95", "--jpg-chroma=NONE"], ["jpg", JPG_FLAGS],
               ["-quality", "95", "-sampling-factor", "1x1"], ["-quality", "95", "-sampling-factor", "1x1"],
               ("copy", "[Q=95,no_subsample]", "")),
    "small": ("small", "jpg", ["--jpg-quality=95", "--jpg-chroma=NONE"], ["jpg", JPG_FLAGS],
              ["-quality", "95", "-sampling-factor", "1x1"], ["-quality", "95", "-sampling-factor", "1x1"],
              ("copy", "[Q=95,no_subsample]", "")),
    "small8k": ("small8k", "jpg", ["--jpg-quality=95", "--jpg-chroma=NONE"], ["jpg", JPG_FLAGS],
                ["-quality", "95", "-sampling-factor", "1x1"], ["-quality", "95", "-sampling-factor", "1x1"],
                ("copy", "[Q=95,no_subsample]", "")),
}
# The formats written through their own encoders, on the 43 small photos
# (about 0.3 MP each, "photos:S-"), at settings matched to the formats' own
# command-line encoders: WebP quality 90 at method 4; AVIF quality 60 (the
# quantizer 25 the converter maps it to), speed 6, 4:2:0, 8 bits, lossless
# alpha; JPEG XL quality 90 (distance 1), effort 7.
SCENARIOS.update({
    "webp": ("photos:S-", "webp", ["--webp-quality=90", "--webp-effort=4"], None, None, None, ("copy", "[Q=90]", "")),
    "avif": ("photos:S-", "avif", ["--avif-quality=60", "--avif-speed=6", "--avif-chroma=420"], None, None, None,
             None),
    "jxl": ("photos:S-", "jxl", ["--jxl-quality=90", "--jxl-effort=7"], None, None, None, None),
})
# Decoding alone, nothing written: the converter's loader (checks and
# metadata record included) in tolvane_decode_loop, a build target beside the
# converter, against FreeImage_Load in the bare loop.
DECODE = "decode"
SCENARIOS.update({
    "decode": ("photos", None, DECODE, ["none", 0], None, None, None),
    "decode-medium": ("medium", None, DECODE, ["none", 0], None, None, None),
})
# The format's own encoder, once per file: "enc" one file at a time with all
# its threads (as the converter's single worker has), "enc-N" one process per
# processor with one thread each (as the converter's workers have). {threads}
# is "all" or "1".
ENCODERS = {
    "webp": 'exec cwebp -quiet -q 90 -m 4 "$1" -o "{out}/${{1%.png}}.webp"',
    "avif": 'exec avifenc -j {threads} --min 25 --max 25 --minalpha 0 --maxalpha 0 -s 6 -y 420 -d 8 '
            '"$1" "{out}/${{1%.png}}.avif" >/dev/null',
    "jxl": 'exec cjxl --quiet -d 1 -e 7 --num_threads={jxlthreads} "$1" "{out}/${{1%.png}}.jxl"',
}
# vipsthumbnail, one process with as many threads as the others have: its
# size for the scenarios it does (a box no picture fills copies it).
VIPSTHUMBNAIL_SIZES = {"jpg": "100000x100000>", "small": "100000x100000>", "fit1024": "1024x1024"}
TOOLS = ["tolvane-1", "tolvane-N", "bare-1", "bare-N", "im", "im-N", "gm", "gm-N", "vips", "vips-N",
         "vipsthumbnail", "enc", "enc-N"]
# Asked for by name: the converter keeping no metadata, to show what keeping it costs.
NO_METADATA_TOOLS = ["tolvane-nometa-1", "tolvane-nometa-N"]
# With --baseline: another build of the converter run as tolvane-1 and
# tolvane-N are, in the same rounds, to show what a change gains.
BASELINE_TOOLS = ["baseline-1", "baseline-N"]


def png_pixels(path):
    with open(path, "rb") as f:
        head = f.read(24)
    width, height = struct.unpack(">II", head[16:24])
    return width * height


def decode_loop(tolvane):
    """The decoding tool of the converter's build folder, built when missing."""
    folder = os.path.dirname(tolvane)
    tool = os.path.join(folder, "tolvane_decode_loop")
    if not os.path.exists(tool):
        subprocess.run(["cmake", "--build", folder, "--target", "tolvane_decode_loop"], check=True,
                       stdout=subprocess.DEVNULL)
    return tool


def command(tool, scenario, inputs, out, files, threads, tolvane, bare):
    folder, ext, conv, bare_args, im, gm, vips = SCENARIOS[scenario]
    many = tool.endswith("-N")
    procs = threads if many else 1
    chunk = str(max(1, -(-len(files) // procs)))
    env = dict(os.environ, MAGICK_THREAD_LIMIT="1", OMP_NUM_THREADS="1", VIPS_CONCURRENCY="1")
    if tool.startswith("tolvane") and conv == DECODE:
        if tool in NO_METADATA_TOOLS:
            return None
        return [decode_loop(tolvane), "--threads=%d" % procs, inputs], None, env
    if tool.startswith("tolvane"):
        keep = ["--metadata=none"] if tool in NO_METADATA_TOOLS else []
        return [tolvane, "-q", "-i", inputs + "/", "-o", out + "/", "-c", ext, "--threads=%d" % procs] + conv + keep, \
            None, env
    if tool.startswith("enc"):
        if scenario not in ENCODERS:
            return None
        script = ENCODERS[scenario].format(out=out, threads=1 if many else "all", jxlthreads=0 if many else -1)
        return ["xargs", "-P", str(procs), "-n", "1", "sh", "-c", script, "_"], files, env
    if tool.startswith("bare"):
        if bare_args is None:
            return None
        return [bare, "--threads=%d" % procs] + [str(a) for a in bare_args[:-2]] + [
            str(bare_args[-2]), str(bare_args[-1]), inputs, out], None, env
    if many:
        # xargs hands out consecutive chunks; striding the list keeps the
        # large files from landing in one process.
        files = [f for start in range(procs) for f in files[start::procs]]
    if tool.startswith("im"):
        if im is None:
            return None
        return ["xargs", "-P", str(procs), "-n", chunk, "mogrify", "-path", out, "-format", ext] + im, files, env
    if tool.startswith("gm"):
        if gm is None:
            return None
        return ["xargs", "-P", str(procs), "-n", chunk, "gm", "mogrify", "-output-directory", out,
                "-format", ext] + gm, files, env
    if tool == "vipsthumbnail":
        if scenario not in VIPSTHUMBNAIL_SIZES:
            return None
        env["VIPS_CONCURRENCY"] = str(threads)
        return ["vipsthumbnail", "--size", VIPSTHUMBNAIL_SIZES[scenario], "-o",
                out + "/%s.jpg[Q=95,no_subsample]"] + files, None, env
    if tool.startswith("vips"):
        if vips is None:
            return None
        verb, options, extra = vips
        script = 'exec vips %s "$1" "%s/${1%%.png}.%s%s"%s' % (verb, out, ext, options, extra)
        return ["xargs", "-P", str(procs), "-n", "1", "sh", "-c", script, "_"], files, env
    return None


def timed(cmd, stdin_files, cwd, env):
    # /usr/bin/time gives the largest resident set; its wall clock counts in
    # hundredths, too coarse for the small files' tenth of a second, so the
    # wall time is taken here around the same process.
    with tempfile.NamedTemporaryFile("r", suffix=".time") as report:
        data = ("\n".join(stdin_files) + "\n").encode() if stdin_files is not None else None
        start = time.perf_counter()
        subprocess.run(["/usr/bin/time", "-f", "%e %M %U %S", "-o", report.name] + cmd, input=data, cwd=cwd,
                       env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       stdin=None if data is not None else subprocess.DEVNULL)
        seconds = time.perf_counter() - start
        fields = report.read().split()
    # The processor time (user + system) of the process and its children: on
    # a shared machine it moves less than the wall time.
    return seconds, int(fields[-3]) / 1024.0, float(fields[-2]) + float(fields[-1])


def scenario_inputs(scenario, corpus, work):
    """The folder of a scenario's inputs; "folder:PREFIX" is the files of the
    folder whose names start with PREFIX, copied to a folder of their own."""
    folder, _, prefix = SCENARIOS[scenario][0].partition(":")
    inputs = os.path.join(corpus, folder)
    if not prefix:
        return inputs
    subset = os.path.join(work, "inputs-" + folder + "-" + prefix)
    if not os.path.isdir(subset):
        os.makedirs(subset)
        for name in os.listdir(inputs):
            if name.startswith(prefix) and name.endswith(".png"):
                shutil.copy(os.path.join(inputs, name), subset)
    return subset


def folder_bytes(folder):
    return sum(os.path.getsize(os.path.join(folder, f)) for f in os.listdir(folder))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--tolvane", default=os.path.join(HERE, "..", "build", "tolvane"))
    parser.add_argument("--reps", type=int, default=3)
    parser.add_argument("--threads", type=int, default=os.cpu_count())
    parser.add_argument("--scenarios", default=",".join(SCENARIOS))
    parser.add_argument("--tools", default=",".join(TOOLS))
    parser.add_argument("--work", default=None, help="scratch folder for outputs (default: a temporary one)")
    parser.add_argument("--baseline", default=None, help="another build's tolvane, run as baseline-1 and baseline-N")
    args = parser.parse_args()
    tools = args.tools.split(",")
    if args.baseline:
        # Beside each thread count of the converter that runs.
        tools += [b for b in BASELINE_TOOLS if b.replace("baseline", "tolvane") in tools and b not in tools]

    corpus = os.path.abspath(args.corpus)
    tolvane = os.path.abspath(args.tolvane)
    bare = subprocess.run([os.path.join(HERE, "build-tools.sh"), os.path.join(corpus, "tools")], check=True,
                          capture_output=True, text=True).stdout.strip()
    work = args.work or tempfile.mkdtemp(prefix="tolvane-bench-")
    out = os.path.join(work, "out")
    print("# %d threads (nproc %d), %d rounds" % (args.threads, os.cpu_count(), args.reps))
    print("| scenario | tool | files | MP | median s | MP/s | files/s | median CPU s | peak RSS MB | outputs | "
          "output MB |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    results = {}
    for scenario in args.scenarios.split(","):
        inputs = scenario_inputs(scenario, corpus, work)
        files = sorted(f for f in os.listdir(inputs) if f.endswith(".png"))
        megapixels = sum(png_pixels(os.path.join(inputs, f)) for f in files) / 1e6
        runs = {}
        for _ in range(args.reps):
            for tool in tools:
                if tool in BASELINE_TOOLS:
                    if not args.baseline:
                        continue
                    made = command(tool.replace("baseline", "tolvane"), scenario, inputs, out, files, args.threads,
                                   os.path.abspath(args.baseline), bare)
                else:
                    made = command(tool, scenario, inputs, out, files, args.threads, tolvane, bare)
                if made is None:
                    continue
                shutil.rmtree(out, ignore_errors=True)
                os.makedirs(out)
                seconds, rss, cpu = timed(made[0], made[1], inputs, made[2])
                produced = len(os.listdir(out))
                runs.setdefault(tool, []).append((seconds, rss, produced, folder_bytes(out), cpu))
        for tool, samples in runs.items():
            seconds = statistics.median(s[0] for s in samples)
            rss = max(s[1] for s in samples)
            produced = min(s[2] for s in samples)
            size = max(s[3] for s in samples) / 1e6
            cpu = statistics.median(s[4] for s in samples)
            results[(scenario, tool)] = (megapixels / seconds, len(files) / seconds, rss, size, cpu)
            print("| %s | %s | %d | %.1f | %.3f | %.1f | %.1f | %.2f | %.0f | %d | %.2f |" % (
                scenario, tool, len(files), megapixels, seconds, megapixels / seconds, len(files) / seconds, cpu,
                rss, produced, size), flush=True)
    converted = [s for s in args.scenarios.split(",") if s not in ENCODERS]
    if converted:
        print()
        print("| scenario | tolvane-1 / bare-1 | tolvane-N / bare-N | tolvane-N / best parallel peer (MP/s) |")
        print("|---|---|---|---|")
    for scenario in converted:
        def rate(tool):
            return results.get((scenario, tool), (None,))[0]
        peers = [rate(t) for t in ("im-N", "gm-N", "vips-N", "vipsthumbnail") if rate(t)]
        cells = []
        for a, b in (("tolvane-1", "bare-1"), ("tolvane-N", "bare-N")):
            cells.append("%.2f" % (rate(a) / rate(b)) if rate(a) and rate(b) else "-")
        cells.append("%.2f" % (rate("tolvane-N") / max(peers)) if rate("tolvane-N") and peers else "-")
        print("| %s | %s |" % (scenario, " | ".join(cells)))
    encoded = [s for s in args.scenarios.split(",") if s in ENCODERS]
    if encoded:
        # Goals for webp: tolvane-1 at least 1/1.2 of the encoder's rate,
        # tolvane-N at least 2x the fastest parallel peer.
        print()
        print("| scenario | tolvane-1 / enc (MP/s) | tolvane-N / enc-N | tolvane-N / best parallel peer | "
              "output size tolvane / enc |")
        print("|---|---|---|---|---|")
        for scenario in encoded:
            def entry(tool, field):
                return results.get((scenario, tool), (None,) * 5)[field]
            peers = [entry(t, 0) for t in ("enc-N", "vips-N") if entry(t, 0)]
            cells = []
            for a, b in (("tolvane-1", "enc"), ("tolvane-N", "enc-N")):
                cells.append("%.2f" % (entry(a, 0) / entry(b, 0)) if entry(a, 0) and entry(b, 0) else "-")
            cells.append("%.2f" % (entry("tolvane-N", 0) / max(peers)) if entry("tolvane-N", 0) and peers else "-")
            cells.append("%.3f" % (entry("tolvane-1", 3) / entry("enc", 3)) if entry("tolvane-1", 3) and entry("enc", 3)
                         else "-")
            print("| %s | %s |" % (scenario, " | ".join(cells)))
    if args.baseline:
        print()
        print("| scenario | tolvane-1 / baseline-1 | tolvane-N / baseline-N | peak RSS MB tolvane-N / baseline-N |")
        print("|---|---|---|---|")
        for scenario in args.scenarios.split(","):
            def entry(tool, field):
                return results.get((scenario, tool), (None,) * 5)[field]
            cells = []
            for a, b in (("tolvane-1", "baseline-1"), ("tolvane-N", "baseline-N")):
                cells.append("%.2f" % (entry(a, 0) / entry(b, 0)) if entry(a, 0) and entry(b, 0) else "-")
            cells.append("%.0f / %.0f" % (entry("tolvane-N", 2), entry("baseline-N", 2))
                         if entry("tolvane-N", 2) and entry("baseline-N", 2) else "-")
            print("| %s | %s |" % (scenario, " | ".join(cells)))
    if any(tool in NO_METADATA_TOOLS for tool in tools):
        print()
        print("| scenario | tolvane-1 / tolvane-nometa-1 | tolvane-N / tolvane-nometa-N |")
        print("|---|---|---|")
        for scenario in args.scenarios.split(","):
            cells = []
            for a, b in (("tolvane-1", "tolvane-nometa-1"), ("tolvane-N", "tolvane-nometa-N")):
                ra = results.get((scenario, a), (None,))[0]
                rb = results.get((scenario, b), (None,))[0]
                cells.append("%.3f" % (ra / rb) if ra and rb else "-")
            print("| %s | %s |" % (scenario, " | ".join(cells)))
    if not args.work:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
