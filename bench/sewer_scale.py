#!/usr/bin/env python3
"""The storm-sewer network at scale: one hour of 20 mm/h on a city block
layout of N superjunctions, a trunk of N/10 manholes each fed by a lateral
chain of 9 inlets, every inlet on its own 50 m cell; the last trunk manhole
is a free outfall onto the overland outlet cell. Each superlink is one 50 m
pipe; laterals are 0.45 m at 1 %, the trunk is sized by Manning for 1.25
times the rain of the cells above it, at 0.5 %.

Usage:
  bench/sewer_scale.py make N folder           write the project (sewer.prj) for N
  bench/sewer_scale.py run path/to/torva [N ...] [repeat=3] [keep=folder]
                                               run it, timed by the system's account of its CPU
  bench/sewer_scale.py compare old/torva new/torva [N ...] [repeat=5]
                                               the two programs in turn on the same projects
The run prints per N the CPU seconds of the whole run (median, user + system),
milliseconds per 10 s update, sub-steps and solves per update, the outfall's
last discharge and the network's continuity. The comparison prints per N
each program's median CPU seconds with their range, the median of the
round-by-round ratios new / old, both programs' sub-steps and solves per
update, and the load average before and after.
"""
import math, os, re, shutil, subprocess, sys, tempfile

CELL = 50.0        # m, cell size and pipe length
RAIN = 20.0        # mm/h
LATERAL = 9        # inlets per lateral chain
N_MANNING = 0.013
GRATES = 4         # grates of an inlet: together they take a cell's rain at about 1 cm of water


def full_capacity(d, slope):
    area = math.pi * d * d / 4.0
    return area * (d / 4.0) ** (2.0 / 3.0) * math.sqrt(slope) / N_MANNING


def trunk_diameter(q):
    d = 0.45
    while full_capacity(d, 0.005) < 1.25 * q:
        d += 0.15
    return d


def make(n, folder):
    if n % 10 != 0 or n < 20:
        raise SystemExit("N must be a multiple of 10, at least 20")
    trunk = n // 10
    rows, cols = LATERAL + 1, trunk
    os.makedirs(folder, exist_ok=True)

    # Ground: the laterals fall 0.5 m a cell toward the trunk row (row 10),
    # the trunk row 0.25 m a cell toward the outlet (last column).
    def ground(r, c):
        return 100.0 + 0.25 * (cols - c) + 0.5 * (rows - r)

    header = f"north: {rows * CELL}\nsouth: 0.0\neast: {cols * CELL}\nwest: 0.0\nrows: {rows}\ncols: {cols}\n"
    with open(os.path.join(folder, "mask.map"), "w") as f:
        f.write(header + "".join(" ".join("1" for _ in range(cols)) + "\n" for _ in range(rows)))
    with open(os.path.join(folder, "elev.map"), "w") as f:
        f.write(header + "".join(" ".join(f"{ground(r, c):.3f}" for c in range(1, cols + 1)) + "\n"
                                 for r in range(1, rows + 1)))

    cell_q = RAIN / 1000.0 / 3600.0 * CELL * CELL
    # Superjunctions: trunk manhole c is c; inlet r (1 upstream .. 9) of
    # column c is trunk + (c - 1) * 9 + r.
    def inlet(r, c):
        return trunk + (c - 1) * LATERAL + r

    sjunc, links = [], []
    for c in range(1, cols + 1):
        g = ground(rows, c)
        kind = 888 if c == cols else 0
        sjunc.append((c, g, g - 4.5, 1.5, kind, rows, c, 0.0, 0.0))
        for r in range(1, LATERAL + 1):
            gi = ground(r, c)
            sjunc.append((inlet(r, c), gi, gi - 2.0, 1.0, GRATES, r, c, 1.0, 0.5))
    for c in range(1, cols + 1):
        for r in range(1, LATERAL + 1):
            up = inlet(r, c)
            down = inlet(r + 1, c) if r < LATERAL else c
            z0 = ground(r, c) - 2.0
            links.append((up, down, (ground(r, c), z0, r, c), (ground(r + 1, c), z0 - 0.5, r + 1, c), 0.45, 0.01))
        if c < cols:
            d = trunk_diameter(cell_q * 10 * c)
            z0 = ground(rows, c) - 4.5
            links.append((c, c + 1, (ground(rows, c), z0, rows, c), (ground(rows, c + 1), z0 - 0.25, rows, c + 1), d,
                          0.005))

    with open(os.path.join(folder, "network.net"), "w") as f:
        f.write(f"Scale layout: {trunk} trunk manholes, each with a lateral chain of {LATERAL} inlets.\n")
        for l, (up, down, *_rest) in enumerate(links, 1):
            f.write(f"CONNECT {l} {up} {down}\n")
        for j in sorted(sjunc):
            f.write("SJUNC {} {:.3f} {:.3f} {:.2f} {} {} {} {:.2f} {:.2f}\n".format(*j))
        for l, (up, down, (g0, z0, r0, c0), (g1, z1, r1, c1), d, s) in enumerate(links, 1):
            f.write(f"SLINK {l} 1\n")
            f.write(f"NODE 1 {g0:.3f} {z0:.4f} 0.00 0 {r0} {c0} 0.0 0.0\n")
            f.write(f"NODE 2 {g1:.3f} {z1:.4f} 0.00 0 {r1} {c1} 0.0 0.0\n")
            f.write(f"PIPE 1 1 {d:.4f} 0.0 {s:.5f} {N_MANNING:.4f} {CELL:.2f} 0.0 0.0\n")

    with open(os.path.join(folder, "sewer.prj"), "w") as f:
        f.write(f"""TORVAPROJECT
WATERSHED_MASK      mask.map
ELEVATION           elev.map
SUMMARY             summary.txt
OUTLET_HYDRO        outlet.hyd
GRIDSIZE            {CELL}
ROWS                {rows}
COLS                {cols}
OUTROW              {rows}
OUTCOL              {cols}
OUTSLOPE            0.005
OVERTYPE            explicit
MANNING_N           0.03
TIMESTEP            10
TOT_TIME            60
HYD_FREQ            10
PRECIP_UNIF
RAIN_INTENSITY      {RAIN}
RAIN_DURATION       60
START_DATE          2020 1 1
START_TIME          0 0
STORM_SEWER         network.net
PIPE_HEAD           head.lnd
PIPE_FLOW           flow.lnd
NUM_THREADS         1
""")
    return os.path.join(folder, "sewer.prj")


def timed_run(binary, folder):
    """User and system CPU seconds (to the microsecond) and the largest resident set (kB) of one run."""
    with open(os.path.join(folder, "console.txt"), "w") as out:
        proc = subprocess.Popen([binary, "sewer.prj"], cwd=folder, stdout=out, stderr=subprocess.STDOUT)
        _, status, usage = os.wait4(proc.pid, 0)
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        raise SystemExit(f"exit {code}\n" + open(os.path.join(folder, "console.txt")).read()[-2000:])
    return usage.ru_utime, usage.ru_stime, usage.ru_maxrss


def figures(folder):
    s = open(os.path.join(folder, "summary.txt")).read()
    m = re.search(r"Superlink updates, hydraulic sub-steps, solves=\s*(\d+)\s+(\d+)\s+(\d+)", s)
    updates, substeps, solves = (int(x) for x in m.groups())
    m = re.search(r"Subsurface drain continuity error m\^3=\s*(-?[0-9.]+) \((-?[0-9.]+) percent", s)
    cont = float(m.group(2)) if m else float("nan")
    with open(os.path.join(folder, "superlink_flows.out")) as f:
        next(f)
        rows = [line.split() for line in f if line.strip()]
    return updates, substeps, solves, cont, float(rows[-1][3]), float(rows[-1][4])


def options(args, repeat):
    """Sizes (100, 300 and 1,000 when none), repeat= and keep= of a command line."""
    sizes, keep = [], None
    for a in args:
        if a.startswith("repeat="):
            repeat = int(a.split("=")[1])
        elif a.startswith("keep="):
            keep = a.split("=", 1)[1]
        else:
            sizes.append(int(a))
    return sizes or [100, 300, 1000], repeat, keep


def print_load(label):
    la = os.getloadavg()
    print(f"{label} {la[0]:.1f} {la[1]:.1f} {la[2]:.1f}")


def run(args):
    binary = os.path.abspath(args[0])
    sizes, repeat, keep = options(args[1:], 3)
    print_load("load average")
    print(f"{'N':>6}{'CPU s':>8}{'user':>7}{'sys':>7}{'ms/upd':>8}{'sub/upd':>9}{'solv/upd':>9}"
          f"{'RSS MB':>8}{'Q in':>9}{'Q out':>9}{'cont %':>9}")
    for n in sizes:
        folder = os.path.join(keep, f"scale_{n}") if keep else tempfile.mkdtemp(prefix=f"sewer_scale_{n}_")
        try:
            make(n, folder)
            times = sorted((timed_run(binary, folder) for _ in range(repeat)), key=lambda t: t[0] + t[1])
            user, system, rss = times[len(times) // 2]
            updates, substeps, solves, cont, q_in, q_out = figures(folder)
            cpu = user + system
            print(f"{n:>6}{cpu:>8.2f}{user:>7.2f}{system:>7.2f}{1000 * cpu / updates:>8.2f}{substeps / updates:>9.2f}"
                  f"{solves / updates:>9.2f}{rss / 1024:>8.0f}{q_in:>9.3f}{q_out:>9.3f}{cont:>9.4f}")
        finally:
            if not keep:
                shutil.rmtree(folder, ignore_errors=True)


def compare(args):
    old, new = (os.path.abspath(a) for a in args[:2])
    sizes, repeat, _ = options(args[2:], 5)
    print_load("load average before")
    print(f"{'N':>6}{'old CPU s':>20}{'new CPU s':>20}{'new/old':>9}{'old sub, solv/upd':>19}{'new sub, solv/upd':>19}"
          f"{'old cont %':>11}{'new cont %':>11}")
    for n in sizes:
        folders = [tempfile.mkdtemp(prefix=f"sewer_scale_{n}_{side}_") for side in ("old", "new")]
        try:
            for folder in folders:
                make(n, folder)
            cpu = ([], [])
            for _ in range(repeat):
                for side, binary in enumerate((old, new)):
                    user, system, _ = timed_run(binary, folders[side])
                    cpu[side].append(user + system)
            runs = [figures(folder) for folder in folders]
            med = [sorted(c)[len(c) // 2] for c in cpu]
            ratios = sorted(b / a for a, b in zip(*cpu))
            span = [f"{m:.3f} ({min(c):.3f}-{max(c):.3f})" for m, c in zip(med, cpu)]
            per = [f"{r[1] / r[0]:.2f}, {r[2] / r[0]:.2f}" for r in runs]
            print(f"{n:>6}{span[0]:>20}{span[1]:>20}{ratios[len(ratios) // 2]:>9.3f}{per[0]:>19}{per[1]:>19}"
                  f"{runs[0][3]:>11.4f}{runs[1][3]:>11.4f}")
        finally:
            for folder in folders:
                shutil.rmtree(folder, ignore_errors=True)
    print_load("load average after")


def main():
    args = sys.argv[1:]
    if len(args) >= 3 and args[0] == "make":
        print(make(int(args[1]), args[2]))
    elif len(args) >= 2 and args[0] == "run":
        run(args[1:])
    elif len(args) >= 3 and args[0] == "compare":
        compare(args[1:])
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main()
