"""Synthetic grids with their stream for make_stream: a sloped plane whose
valley carries a straight stream (small projects for end-to-end runs), and a
binary-tree network laid out as an H on a valley grid (a large network for
benchmarks).

Each builder returns the grid (rows, cols, elevation per cell, outlet) and
the stream as links of cells from upstream to downstream with the index of
the link each drains into.
"""
from collections import deque


class Grid:
    def __init__(self, rows, cols, size, elevation, outlet, cells=None):
        self.rows, self.cols, self.size = rows, cols, size
        self.elevation = elevation  # {cell: m}
        self.outlet = outlet
        self.cells = cells if cells is not None else set(elevation)

    def centre(self, cell):
        return (cell[1] - 0.5) * self.size, (self.rows - cell[0] + 0.5) * self.size


def sloped_plane(rows, cols, size, links, slope, cross_slope, base=100.0):
    """A plane falling south at `slope` with a V across it (`cross_slope`
    toward the middle column); the stream runs down the middle column from
    row 1 to the outlet at the south edge, cut into `links` links in series."""
    if cols < 1 or rows < 2 * links:
        raise SystemExit(f"a plane of {rows} rows holds no {links} links of two cells or more")
    mid = (cols + 1) // 2
    elevation = {(r, c): base + slope * (rows - r) * size + cross_slope * abs(c - mid) * size
                 for r in range(1, rows + 1) for c in range(1, cols + 1)}
    cells = [(r, mid) for r in range(1, rows + 1)]
    bounds = [round(i * rows / links) for i in range(links + 1)]
    parts = [cells[bounds[i]:bounds[i + 1]] for i in range(links)]
    dslink = [i + 1 for i in range(links - 1)] + [None]
    return Grid(rows, cols, size, elevation, (rows, mid)), parts, dslink


def h_tree(depth, shortest, size, slope=0.002, hill_slope=0.02, base=100.0):
    """A binary tree of 2^depth - 1 links: the trunk runs north from the
    outlet on the south edge, and every link ends in a junction where two
    links join it, at right angles to it and half as long every second
    level (the deepest links are `shortest` cells long). The stream falls
    to the outlet at `slope` along its course; the land rises from the
    nearest stream cell at `hill_slope`."""
    if depth < 1 or shortest < 2:
        raise SystemExit("the tree needs a depth of 1 or more and links of 2 cells or more")
    length = [0] * depth
    length[depth - 1] = shortest
    for level in range(depth - 2, -1, -1):
        length[level] = length[level + 1] * (2 if level % 2 else 1)
    rows = 2 * length[0] + 2
    half = sum(length[l] for l in range(1, depth, 2))
    cols = 2 * half + 3
    outlet = (rows, half + 2)

    links, dslink, along = [], [], {}
    # The trunk: the outlet and the cells north of it up to the first junction.
    trunk = [(outlet[0] - k, outlet[1]) for k in range(length[0], -1, -1)]
    links.append(trunk)
    dslink.append(None)
    for k, cell in enumerate(reversed(trunk)):
        along[cell] = k * size
    stack = [(0, trunk[0], 1)]  # (parent link, junction cell, level)
    while stack:
        parent, junction, level = stack.pop()
        if level >= depth:
            continue
        vertical = level % 2 == 0
        for sign in (-1, 1):
            step = (sign, 0) if vertical else (0, sign)
            cells = [(junction[0] + step[0] * k, junction[1] + step[1] * k) for k in range(length[level], 0, -1)]
            for cell in reversed(cells):
                if cell in along:
                    raise SystemExit(f"the tree's links overlap at cell {cell}")
                along[cell] = along[junction] + size * (abs(cell[0] - junction[0]) + abs(cell[1] - junction[1]))
            links.append(cells)
            dslink.append(parent)
            stack.append((len(links) - 1, cells[0], level + 1))

    # Valley: every cell lies above its nearest stream cell by hill_slope x distance.
    elevation = {c: base + slope * d for c, d in along.items()}
    queue = deque(along)
    while queue:
        cell = queue.popleft()
        for a, b in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            n = (cell[0] + a, cell[1] + b)
            if 1 <= n[0] <= rows and 1 <= n[1] <= cols and n not in elevation:
                elevation[n] = elevation[cell] + hill_slope * size
                queue.append(n)
    return Grid(rows, cols, size, elevation, outlet), links, dslink


def upstream_cells(links, dslink, grid):
    """Contributing cells of every stream cell when the land is shared out
    evenly among the stream cells."""
    per_cell = len(grid.cells) / sum(len(c) for c in links)
    acc, done = {}, [False] * len(links)
    order = []
    pending = [sum(1 for d in dslink if d == i) for i in range(len(links))]
    ready = deque(i for i in range(len(links)) if pending[i] == 0)
    inflow = [0.0] * len(links)
    while ready:
        i = ready.popleft()
        order.append(i)
        total = inflow[i]
        for cell in links[i]:
            total += per_cell
            acc[cell] = total
        if dslink[i] is not None:
            inflow[dslink[i]] += total
            pending[dslink[i]] -= 1
            if pending[dslink[i]] == 0:
                ready.append(dslink[i])
    return acc


def project_text(grid, rows, cols, size, slope, chan, gst, minutes=240, rain=30.0, rain_minutes=60):
    return f"""TORVAPROJECT
WATERSHED_MASK      mask.asc
ELEVATION           elevation.asc
SUMMARY             summary.txt
OUTLET_HYDRO        outlet.hyd
GRIDSIZE            {size:g}
ROWS                {rows}
COLS                {cols}
OUTROW              {grid.outlet[0]}
OUTCOL              {grid.outlet[1]}
OUTSLOPE            {slope:g}
MANNING_N           0.05
TIMESTEP            10
TOT_TIME            {minutes}
HYD_FREQ            5
PRECIP_UNIF
RAIN_INTENSITY      {rain:g}
RAIN_DURATION       {rain_minutes}
START_DATE          2020 1 1
START_TIME          0 0
CHAN_EXPLIC
CHANNEL_INPUT       {chan}
STREAM_CELL         {gst}
"""
