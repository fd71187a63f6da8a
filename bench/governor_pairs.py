#!/usr/bin/env python3
"""The thread governor against fixed thread counts, through the binary, on
the Jacksboro example (examples/jacksboro): a run without a thread count
(the default: the governor chooses, step by step, the whole team or one
thread), with NUM_THREADS 1 and with NUM_THREADS equal to the processors of
the run's affinity mask. The three run in turn, side by side, the order
rotating each round, every run under `taskset` to the same processors; no
OpenMP variable is set. A load generator (one busy loop per processor) can
hold the processors outside the run's mask or inside it.

Usage: bench/governor_pairs.py path/to/torva [rounds=3] [cpus=0-3] [load=none|outside|inside] [hours=24]
Prints per round the load average (`uptime`), the three wall times and the
ratios default / one thread and default / mask.
"""
import os, shutil, subprocess, sys, tempfile, time

EXAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "jacksboro")


def cpu_list(text):
    cpus = []
    for part in text.split(","):
        lo, _, hi = part.partition("-")
        cpus += range(int(lo), int(hi or lo) + 1)
    return cpus


def project(d, threads, hours):
    text = open(os.path.join(EXAMPLE, "jacksboro.prj")).read()
    text = text.replace("TOT_TIME            1440", f"TOT_TIME            {int(hours * 60)}")
    if threads:
        text += f"NUM_THREADS         {threads}\n"
    open(os.path.join(d, "jacksboro.prj"), "w").write(text)


def main():
    torva = os.path.abspath(sys.argv[1])
    opts = dict(a.split("=", 1) for a in sys.argv[2:])
    rounds = int(opts.get("rounds", 3))
    cpus = cpu_list(opts.get("cpus", "0-3"))
    load = opts.get("load", "none")
    hours = float(opts.get("hours", 24))
    every = list(range(os.cpu_count()))
    held = {"none": [], "outside": [c for c in every if c not in cpus], "inside": cpus}[load]
    env = {k: v for k, v in os.environ.items() if not k.startswith("OMP_") and not k.startswith("GOMP_")}
    mask = ",".join(map(str, cpus))
    variants = [("default", None), ("one", 1), ("mask", len(cpus))]
    work = tempfile.mkdtemp(prefix="governor_pairs_")
    for name, threads in variants:
        d = os.path.join(work, name)
        shutil.copytree(EXAMPLE, d)
        project(d, threads, hours)
    loaders = [subprocess.Popen(["taskset", "-c", str(c), "sh", "-c", "while :; do :; done"]) for c in held]
    print(f"run on processors {mask}; busy loops on {held or 'none'}; {hours} h simulated")
    print("round | load average | default s | one thread s | NUM_THREADS %d s | default/one | default/mask" % len(cpus))
    try:
        for r in range(rounds):
            uptime = subprocess.run(["uptime"], capture_output=True, text=True).stdout.split("load average:")[1].strip()
            order = variants[r % 3:] + variants[:r % 3]
            wall = {}
            for name, _ in order:
                t = time.monotonic()
                subprocess.run(["taskset", "-c", mask, torva, "jacksboro.prj"], cwd=os.path.join(work, name), env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
                wall[name] = time.monotonic() - t
            print(f"{r + 1} | {uptime} | {wall['default']:.2f} | {wall['one']:.2f} | {wall['mask']:.2f} | "
                  f"{wall['default'] / wall['one']:.2f} | {wall['default'] / wall['mask']:.2f}", flush=True)
    finally:
        for p in loaders:
            p.kill()
            p.wait()
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
