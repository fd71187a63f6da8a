#!/usr/bin/env python3
"""Whole-run figures of the overland schemes, set beside the peer model's:
the tilted V-catchment at 20 m and 4 m and the large Jacksboro catchment on
its filled and its raw DEM, at TIMESTEP 30, per scheme and thread count:
sub-steps per simulated hour, cell updates, CPU seconds (user + system of
the run), the peer's CPU and TORVA's share of it, wall time, the
hydrograph's peak and the balance.

Usage: bench/whole_runs.py path/to/torva [hours] [case ...] [schemes=a,b] [threads=1,8,default] [steps=30]
                           [repeats=1] [before=path/to/older/torva] [reference=path/to/torva]
                           [peer=path/to/timings] [peer_cpu=case:s,...]
Cases: vcat20, vcat4, jacksboro (filled DEM), raw (raw DEM); all but vcat4 by default.
repeats: runs of each line, the median CPU and wall kept; with `before`, the
older binary runs each case in turn with this one (interleaved), and the
line gives both CPU times.
peer: a file of the peer model's own timings (bench/peer_timings.txt by
default), which names the processor and date they were taken on;
peer_cpu=case:seconds,... gives them instead. A share of the peer's CPU is
printed only from such a figure, and marked when this processor is not the
one the peer was timed on.
reference: each line's outlet series (six decimals, every minute) is set
beside the same run of that binary (one built with shorter sub-steps, say),
and the largest difference is printed.
"""
import os, re, resource, shutil, statistics, subprocess, sys, tempfile, time

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shared", "data", "jacksboro")
if not os.path.isdir(DATA):  # a worktree one level deeper than the main checkout
    DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared", "data", "jacksboro")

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
    return dict(rows=rows, cols=cols, dx=dx, cells=rows * cols, outrow=rows, outcol=nx+1, slope=0.02,
                extra="ROUGHNESS           rough.asc\n", rain="RAIN_INTENSITY      10.8\nRAIN_DURATION       90\n")

def jacksboro(d, elevation="large_elev_filled.asc"):
    def read(name):
        lines = open(os.path.join(DATA, name)).read().split("\n")
        hd = {l.split(":")[0]: float(l.split(":")[1]) for l in lines[:6]}
        grid = [l.split() for l in lines[6:] if l.strip()]
        return hd, grid
    hm, mask = read("large_mask.asc")
    # The outlet is the catchment's (row 36, column 1 on either DEM): found on
    # the filled DEM, where the raw one's pits do not count.
    he, elev = read("large_elev_filled.asc")
    rows, cols = int(hm["rows"]), int(hm["cols"])
    dx = (hm["east"] - hm["west"]) / cols
    open(f"{d}/mask.asc", "w").write(open(os.path.join(DATA, "large_mask.asc")).read())
    open(f"{d}/elev.asc", "w").write(open(os.path.join(DATA, elevation)).read())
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
    cells = sum(v != "0" for row in mask for v in row)
    return dict(name="jacksboro", rows=rows, cols=cols, dx=dx, cells=cells, outrow=best[1], outcol=best[2], slope=0.02,
                extra="MANNING_N           0.08\n", rain="RAIN_INTENSITY      25.0\nRAIN_DURATION       60\n")

# The peer model's own timings: its CPU seconds for each whole run on one
# thread (3 hours at TIMESTEP 30's grids and rain) and its step count, read
# from a file that names the processor and the date they were taken on
# (`peer=FILE`, bench/peer_timings.txt by default), or given on the command
# line (`peer_cpu=vcat20:0.647,jacksboro:3.981`). Nothing here is derived
# from another TORVA binary: `before=` only times an older binary beside this
# one.
PEER_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "peer_timings.txt")
# The runs the peer's timings hold: 3 hours at TIMESTEP 30.
YARDSTICK_HOURS, YARDSTICK_STEP = 3.0, 30
# The share of the peer's CPU every scheme is to stay within, and of its
# cell updates on the 4 m grid.
TARGET = 0.5
UPDATES_TARGET = 2.0

def read_peer(path):
    """{case: (cpu s, steps or None)}, the processor and the date of a file
    of the peer's timings: "processor: ...", "date: ...", then one line per
    case "<case> <cpu s> [steps]"; '#' starts a comment."""
    timings, about = {}, {}
    with open(path) as f:
        for number, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            key, sep, value = line.partition(":")
            if sep and key.strip() in ("processor", "date", "build"):
                about[key.strip()] = value.strip()
                continue
            fields = line.split()
            try:
                if len(fields) not in (2, 3):
                    raise ValueError
                cpu = float(fields[1])
                steps = int(fields[2]) if len(fields) == 3 else None
                if not cpu > 0 or (steps is not None and steps <= 0):
                    raise ValueError
            except ValueError:
                sys.exit(f"{path}, line {number}: expected '<case> <cpu s> [steps]', found {raw.strip()!r}")
            timings[fields[0]] = (cpu, steps)
    for key in ("processor", "date"):
        if key not in about:
            sys.exit(f"{path}: the line '{key}: ...' is missing (the peer's timings hold for one processor and day)")
    return timings, about

def parse_peer_cpu(text):
    """{case: (cpu s, None)} from "case:seconds,case:seconds"."""
    timings = {}
    for item in text.split(","):
        case, sep, value = item.partition(":")
        try:
            cpu = float(value)
            if not sep or not cpu > 0:
                raise ValueError
        except ValueError:
            sys.exit(f"peer_cpu: expected case:seconds, found {item!r}")
        timings[case] = (cpu, None)
    return timings

def this_processor():
    try:
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown"

def grid_for(case, d):
    if case == "vcat20":
        return vcatchment(d, 20.0)
    if case == "vcat4":
        return vcatchment(d, 4.0)
    if case == "raw":
        return jacksboro(d, "large_elev.asc")
    return jacksboro(d)

def equilibrium(g):
    """Outlet discharge (m3/s) of the whole grid's rain at steady state, for
    the V-catchments (every cell active, rain long enough to reach it)."""
    if "jacksboro" in g.get("name", ""):
        return None
    mm_per_h = float(g["rain"].split()[1])
    return mm_per_h / 1000.0 / 3600.0 * g["rows"] * g["cols"] * g["dx"] ** 2

def run(torva, case, scheme, threads, hours, step=30, hydrograph=False):
    d = tempfile.mkdtemp(prefix="torva_bench_")
    g = grid_for(case, d)
    series = "SIG_OUTLET_HYDRO    series.hyd\nHYD_FREQ            1\n" if hydrograph else ""
    open(f"{d}/run.prj", "w").write(f"""TORVAPROJECT
WATERSHED_MASK      mask.asc
ELEVATION           elev.asc
SUMMARY             summary.txt
OUTLET_HYDRO        outlet.hyd
{series}GRIDSIZE            {g['dx']}
ROWS                {g['rows']}
COLS                {g['cols']}
OUTROW              {g['outrow']}
OUTCOL              {g['outcol']}
OUTSLOPE            {g['slope']}
OVERTYPE            {scheme}
TIMESTEP            {step}
TOT_TIME            {int(hours*60)}
{f"NUM_THREADS         {threads}" + chr(10) if threads > 0 else ""}PRECIP_UNIF
{g['rain']}START_DATE          2020 1 1
START_TIME          0 0
{g['extra']}""")
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    t0 = time.time()
    out = subprocess.run([torva, "run.prj"], cwd=d, capture_output=True, text=True).stdout
    wall = time.time() - t0
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    peak = max([float(q) for q in re.findall(r"Qout=\s*([0-9.]+)", out)] or [0.0])
    s = open(f"{d}/summary.txt").read()
    m = re.search(r"overland sub-steps of the run: (\d+) \((\d+) cell updates\)", s)
    substeps, updates = (int(m.group(1)), int(m.group(2))) if m else (0, 0)
    b = re.search(r"mass conservation error:\s+(-?[0-9.]+) percent", s)
    c = re.search(r"mass cleanup error from overland:\s+(-?[0-9.]+) m3", s)
    minutes = []
    if hydrograph and os.path.exists(f"{d}/series.hyd"):
        for line in open(f"{d}/series.hyd"):
            f = line.split()
            try:
                minutes.append((float(f[0]), float(f[1])))
            except (ValueError, IndexError):
                pass
    shutil.rmtree(d, ignore_errors=True)
    return dict(case=case, scheme=scheme, threads=threads, cells=g["cells"], wall=wall, cpu=cpu, peak=peak,
                substeps=substeps, updates=updates, per_hour=substeps / hours,
                rate=updates / cpu / 1e6 if cpu > 0 else 0.0, equilibrium=equilibrium(g),
                balance=float(b.group(1)) if b else float("nan"), cleanup=float(c.group(1)) if c else float("nan"),
                hydrograph=[float(q) for q in re.findall(r"Qout=\s*([0-9.]+)", out)], series=minutes)

def largest_difference(a, b):
    """Largest difference (m3/s) of two outlet series at the times both hold."""
    other = dict(b)
    common = [abs(q - other[t]) for t, q in a if t in other]
    return max(common) if common else float("nan")

def runs(torva, old, case, scheme, threads, hours, step, repeats, hydrograph):
    """`repeats` runs of this binary (and, in turn, of the older one where
    the yardstick has the case and scheme); the median CPU and wall of each."""
    mine, theirs = [], []
    for _ in range(repeats):
        mine.append(run(torva, case, scheme, threads, hours, step, hydrograph))
        if old:
            theirs.append(run(old, case, scheme, threads, hours, step))
    r = dict(mine[0])
    r["cpu"] = statistics.median(x["cpu"] for x in mine)
    r["wall"] = statistics.median(x["wall"] for x in mine)
    r["rate"] = r["updates"] / r["cpu"] / 1e6 if r["cpu"] > 0 else 0.0
    r["old_cpu"] = statistics.median(x["cpu"] for x in theirs) if theirs else None
    return r

if __name__ == "__main__":
    torva = os.path.abspath(sys.argv[1])
    try:
        hours, rest = float(sys.argv[2]), sys.argv[3:]
    except (IndexError, ValueError):
        hours, rest = 3.0, sys.argv[2:]
    opts = dict(a.split("=", 1) for a in rest if "=" in a)
    cases = [a for a in rest if "=" not in a] or ["vcat20", "jacksboro", "raw"]
    schemes = opts.get("schemes", "explicit,ade,ade-pc").split(",")
    # "default": no thread count given, as a user runs it (the team is the
    # processors the process may run on, each step's choice the program's).
    threads_list = [0 if t == "default" else int(t) for t in opts.get("threads", "1,8").split(",")]
    steps = [int(t) for t in opts.get("steps", "30").split(",")]
    repeats = int(opts.get("repeats", "1"))
    old = os.path.abspath(opts["before"]) if "before" in opts else None
    reference = os.path.abspath(opts["reference"]) if "reference" in opts else None
    if "peer_cpu" in opts:
        peer, about = parse_peer_cpu(opts["peer_cpu"]), {"processor": "given on the command line", "date": "-"}
    else:
        peer, about = read_peer(os.path.abspath(opts.get("peer", PEER_FILE)))
    here = this_processor()
    elsewhere = about["processor"] != "given on the command line" and here not in about["processor"]
    print(f"Peer timings: {about['processor']}, {about['date']}" + (f", {about['build']}" if "build" in about else "")
          + f". This processor: {here}." + (" The peer was timed on another processor: its shares (*) set CPU"
                                             " times of two machines side by side." if elsewhere else ""))
    print()
    print("| grid | scheme | TIMESTEP | threads | sub-steps per simulated hour | cell updates | CPU s | "
          + ("before: CPU s | " if old else "") + "peer CPU s | share of the peer | wall s | peak m3/s (equilibrium) | balance % |"
          + (" largest difference from the reference m3/s |" if reference else ""))
    print("|---" * (12 + (1 if old else 0) + (1 if reference else 0)) + "|")
    for case in cases:
        for scheme in schemes:
            for step in steps:
                ref = run(reference, case, scheme, 1, hours, step, True) if reference else None
                for threads in threads_list:
                    r = runs(torva, old, case, scheme, threads, hours, step, repeats, reference is not None)
                    line = (f"| {case} | {scheme} | {step} | {threads or 'default'} | {r['per_hour']:.0f} | {r['updates']:.3g} | "
                            f"{r['cpu']:.2f} | ")
                    if old:
                        line += f"{r['old_cpu']:.2f} | " if r["old_cpu"] is not None else "- | "
                    cpu, peer_steps = peer.get(case, (None, None))
                    mark_elsewhere = " *" if elsewhere else ""
                    if hours != YARDSTICK_HOURS or step != YARDSTICK_STEP or cpu is None:
                        line += "- | - | "  # the peer's timings are of 3-hour runs at TIMESTEP 30
                    elif threads != 1:
                        line += f"{cpu:.2f} | - (one thread only) | "
                    else:
                        share = r["cpu"] / cpu
                        mark = "meets" if share <= TARGET else "over"
                        line += f"{cpu:.2f} | {share:.2f}{mark_elsewhere} ({mark} {TARGET})"
                        if peer_steps:
                            u = r["updates"] / (peer_steps * r["cells"])
                            line += f"; {u:.2f} of its {peer_steps:,} steps' cell updates"
                        line += " | "
                    line += f"{r['wall']:.2f} | {r['peak']:.2f}" + (f" ({r['equilibrium']:.3f})" if r["equilibrium"] else "") + f" | {r['balance']:.6f} |"
                    if ref:
                        line += f" {largest_difference(r['series'], ref['series']):.4f} |"
                    print(line, flush=True)
