#!/usr/bin/env python3
"""Whole runs of the four storm-sewer reference networks (one row of seven
50 m cells, TIMESTEP 10) with and without SUPERLINK_C_OPT: CPU time of the
run, network updates per CPU second, hydraulic sub-steps per update, and the
figures to set beside the peer's: steady outflow, inlet head, outfall peak,
network continuity.

Usage: bench/sewer_networks.py path/to/torva [case ...] [repeat=3]
Cases: steady-long-pipe, junction, surcharge, hydrograph (all by default).
"""
import os, re, resource, shutil, subprocess, sys, tempfile

REF = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shared", "reference", "sewer")
CASES = ["steady-long-pipe", "junction", "surcharge", "hydrograph"]

def run_case(binary, case, c_opt, repeat):
    src = os.path.join(REF, case)
    d = tempfile.mkdtemp(prefix=f"sewer_{case}_")
    try:
        for f in os.listdir(src):
            if os.path.isfile(os.path.join(src, f)):
                shutil.copy(os.path.join(src, f), d)
        prj = [f for f in os.listdir(d) if f.endswith(".prj")][0]
        if c_opt:
            with open(os.path.join(d, prj), "a") as f:
                f.write("SUPERLINK_C_OPT\n")
        cpu = []
        for _ in range(repeat):
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            r = subprocess.run([binary, prj], cwd=d, capture_output=True, text=True)
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            if r.returncode != 0:
                raise SystemExit(f"{case}: exit {r.returncode}\n{r.stdout[-2000:]}")
            cpu.append(after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime)
        rows = []
        with open(os.path.join(d, "superlink_flows.out")) as f:
            next(f)
            rows = [[float(x) for x in line.split()] for line in f if line.strip()]
        s = open(os.path.join(d, "summary.txt")).read()
        def val(label):
            m = re.search(re.escape(label) + r"\s*(-?[0-9.]+)", s)
            return float(m.group(1)) if m else float("nan")
        m = re.search(r"Superlink updates, hydraulic sub-steps, solves=\s*(\d+)\s+(\d+)\s+(\d+)", s)
        updates, substeps, solves = (int(m.group(1)), int(m.group(2)), int(m.group(3))) if m else (len(rows), float("nan"), float("nan"))
        heads = open(os.path.join(d, "head.lnd")).read().split()
        inlet_head = float(heads[2]) if len(heads) > 2 else float("nan")
        last = open(os.path.join(d, "head.lnd")).read().strip().split("\n")[-1].split()
        inlet_head = float(last[2]) if len(last) > 2 else inlet_head
        peak = max(rows, key=lambda r: r[4])
        vin = val("Volume of overland to subsurface drains")
        cont = val("Subsurface drain continuity error m^3=")
        t = sorted(cpu)[len(cpu) // 2]
        return dict(cpu=t, updates=updates, per_s=updates / t if t > 0 else float("nan"),
                    sub=substeps / updates if updates else float("nan"),
                    solves=solves / updates if updates else float("nan"), q_end=rows[-1][4], head=inlet_head,
                    peak=peak[4], peak_min=(peak[0] * 10 + 5) / 60, cont=100 * cont / vin if vin else float("nan"))
    finally:
        shutil.rmtree(d, ignore_errors=True)

def main():
    args = sys.argv[1:]
    if not args:
        raise SystemExit(__doc__)
    binary = os.path.abspath(args[0])
    repeat = 3
    cases = []
    for a in args[1:]:
        if a.startswith("repeat="):
            repeat = int(a.split("=")[1])
        else:
            cases.append(a)
    cases = cases or CASES
    print(f"load average {os.getloadavg()[0]:.1f} {os.getloadavg()[1]:.1f} {os.getloadavg()[2]:.1f}")
    print(f"{'case':<18}{'cut':<6}{'CPU s':>7}{'updates':>9}{'upd/s':>9}{'sub/upd':>9}{'solv/upd':>9}"
          f"{'Q end':>8}{'head end':>10}{'peak':>8}{'at min':>8}{'cont %':>9}")
    for case in cases:
        for c_opt in (False, True):
            r = run_case(binary, case, c_opt, repeat)
            print(f"{case:<18}{'c_opt' if c_opt else 'given':<6}{r['cpu']:>7.2f}{r['updates']:>9}{r['per_s']:>9.0f}"
                  f"{r['sub']:>9.2f}{r['solves']:>9.2f}{r['q_end']:>8.4f}{r['head']:>10.3f}{r['peak']:>8.4f}{r['peak_min']:>8.2f}"
                  f"{r['cont']:>9.4f}")

if __name__ == "__main__":
    main()
