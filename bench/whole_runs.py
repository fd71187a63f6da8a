#!/usr/bin/env python3
"""Whole-run figures of the overland schemes: the tilted V-catchment at 20 m
and 4 m and the large Jacksboro catchment (filled DEM) at TIMESTEP 30, per
scheme at 1 and 8 threads: sub-steps per simulated hour, cell updates per
second, wall time and the hydrograph's peak.

Usage: bench/whole_runs.py path/to/torva [hours] [case ...] [schemes=a,b] [threads=1,8] [steps=30]
Cases: vcat20, vcat4, jacksboro (all three by default).
"""
import os, re, subprocess, sys, tempfile, time

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shared", "data", "jacksboro")

def header(rows, cols, dx):
    return f"north: {rows*dx}\nsouth: 0.0\neast: {cols*dx}\nwest: 0.0\nrows: {rows}\ncols: {cols}\n"

def vcatchment(d, dx):
    nx = int(round(800 / dx)); cols = 2 * nx + 1; rows = int(round(1000 / dx))
    h = header(rows, cols, dx)
    with open(f"{d}/mask.asc", "w") as f:
        f.write(h + "\n".join(" ".join("1" for _ in range(cols)) for _ in range(rows)) + "\n")
    with open(f"{d}/elev.asc", "w") as f:
        f.write(h + "\n".join(" ".join(f"{100 + 0.05*abs(c-nx-1)*dx + 0.02*(rows-r)*dx:.3f}" for c in range(1, cols+1))
                              for r in range(1, rows+1)) + "\n")
    with open(f"{d}/rough.asc", "w") as f:
        f.write(h + "\n".join(" ".join("0.15" if c == nx+1 else "0.015" for c in range(1, cols+1))
                              for _ in range(rows)) + "\n")
    return dict(rows=rows, cols=cols, dx=dx, outrow=rows, outcol=nx+1, slope=0.02,
                extra="ROUGHNESS           rough.asc\n", rain="RAIN_INTENSITY      10.8\nRAIN_DURATION       90\n")

def jacksboro(d):
    def read(name):
        lines = open(os.path.join(DATA, name)).read().split("\n")
        hd = {l.split(":")[0]: float(l.split(":")[1]) for l in lines[:6]}
        grid = [l.split() for l in lines[6:] if l.strip()]
        return hd, grid
    hm, mask = read("large_mask.asc")
    he, elev = read("large_elev_filled.asc")
    rows, cols = int(hm["rows"]), int(hm["cols"])
    dx = (hm["east"] - hm["west"]) / cols
    open(f"{d}/mask.asc", "w").write(open(os.path.join(DATA, "large_mask.asc")).read())
    open(f"{d}/elev.asc", "w").write(open(os.path.join(DATA, "large_elev_filled.asc")).read())
    # The outlet: the lowest active cell on the edge of the mask.
    best = None
    for r in range(rows):
        for c in range(cols):
            if mask[r][c] == "0":
                continue
            edge = r in (0, rows-1) or c in (0, cols-1) or any(
                mask[r+a][c+b] == "0" for a, b in ((1,0),(-1,0),(0,1),(0,-1)) if 0 <= r+a < rows and 0 <= c+b < cols)
            if edge and (best is None or float(elev[r][c]) < best[0]):
                best = (float(elev[r][c]), r+1, c+1)
    return dict(rows=rows, cols=cols, dx=dx, outrow=best[1], outcol=best[2], slope=0.02,
                extra="MANNING_N           0.08\n", rain="RAIN_INTENSITY      25.0\nRAIN_DURATION       60\n")

def run(torva, case, scheme, threads, hours, step=30):
    d = tempfile.mkdtemp(prefix="torva_bench_")
    g = vcatchment(d, 20.0) if case == "vcat20" else vcatchment(d, 4.0) if case == "vcat4" else jacksboro(d)
    open(f"{d}/run.prj", "w").write(f"""TORVAPROJECT
WATERSHED_MASK      mask.asc
ELEVATION           elev.asc
SUMMARY             summary.txt
OUTLET_HYDRO        outlet.hyd
GRIDSIZE            {g['dx']}
ROWS                {g['rows']}
COLS                {g['cols']}
OUTROW              {g['outrow']}
OUTCOL              {g['outcol']}
OUTSLOPE            {g['slope']}
OVERTYPE            {scheme}
TIMESTEP            {step}
TOT_TIME            {int(hours*60)}
NUM_THREADS         {threads}
PRECIP_UNIF
{g['rain']}START_DATE          2020 1 1
START_TIME          0 0
{g['extra']}""")
    t0 = time.time()
    out = subprocess.run([torva, "run.prj"], cwd=d, capture_output=True, text=True).stdout
    wall = time.time() - t0
    peak = max([float(q) for q in re.findall(r"Qout=\s*([0-9.]+)", out)] or [0.0])
    s = open(f"{d}/summary.txt").read()
    m = re.search(r"overland sub-steps of the run: (\d+) \((\d+) cell updates\)", s)
    substeps, updates = (int(m.group(1)), int(m.group(2))) if m else (0, 0)
    b = re.search(r"mass conservation error:\s+(-?[0-9.]+) percent", s)
    c = re.search(r"mass cleanup error from overland:\s+(-?[0-9.]+) m3", s)
    return dict(case=case, scheme=scheme, threads=threads, wall=wall, peak=peak,
                per_hour=substeps / hours, rate=updates / wall / 1e6 if wall > 0 else 0.0,
                balance=float(b.group(1)) if b else float("nan"), cleanup=float(c.group(1)) if c else float("nan"),
                hydrograph=[float(q) for q in re.findall(r"Qout=\s*([0-9.]+)", out)])

if __name__ == "__main__":
    torva = os.path.abspath(sys.argv[1])
    hours = float(sys.argv[2]) if len(sys.argv) > 2 else 3.0
    opts = dict(a.split("=", 1) for a in sys.argv[3:] if "=" in a)
    cases = [a for a in sys.argv[3:] if "=" not in a] or ["vcat20", "vcat4", "jacksboro"]
    schemes = opts.get("schemes", "explicit,ade,ade-pc").split(",")
    threads_list = [int(t) for t in opts.get("threads", "1,8").split(",")]
    steps = [int(t) for t in opts.get("steps", "30").split(",")]
    print("| grid | scheme | TIMESTEP | threads | sub-steps per simulated hour | cell updates per s | wall | peak m3/s |")
    print("|---|---|---|---|---|---|---|---|")
    for case in cases:
        for scheme in schemes:
            for step in steps:
                for threads in threads_list:
                    r = run(torva, case, scheme, threads, hours, step)
                    print(f"| {case} | {scheme} | {step} | {threads} | {r['per_hour']:.0f} | {r['rate']:.1f} M | "
                          f"{r['wall']:.1f} s | {r['peak']:.2f} |", flush=True)
