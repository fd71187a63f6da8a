"""Rasters and drainage for make_stream: reading and writing the project's
raster maps, D8 flow directions over a depression-free surface, flow
accumulation and the stream links of a contributing-area threshold.

Cells are (row, col) pairs, 1-based as in the project file (row 1 is the
northernmost row).
"""
import heapq
import math

HEADER_KEYS = ("north", "south", "east", "west", "rows", "cols")
NEIGHBOURS = ((-1, 0), (1, 0), (0, -1), (0, 1), (-1, -1), (-1, 1), (1, -1), (1, 1))


class Raster:
    """A raster map: the six header values and rows x cols values."""

    def __init__(self, header, values):
        self.header = header
        self.rows = int(header["rows"])
        self.cols = int(header["cols"])
        self.values = values  # list of rows, each a list of floats

    @property
    def cell_size(self):
        return (self.header["east"] - self.header["west"]) / self.cols

    def at(self, cell):
        return self.values[cell[0] - 1][cell[1] - 1]

    def centre(self, cell):
        """x, y of the cell's centre."""
        d = self.cell_size
        return self.header["west"] + (cell[1] - 0.5) * d, self.header["north"] - (cell[0] - 0.5) * d


def read_raster(path):
    with open(path) as f:
        lines = f.read().splitlines()
    header = {}
    for number, line in enumerate(lines[:6], 1):
        key, sep, value = line.partition(":")
        key = key.strip().lower()
        if not sep or key not in HEADER_KEYS:
            raise SystemExit(f"{path}, line {number}: expected one of the header lines "
                             f"{', '.join(k + ':' for k in HEADER_KEYS)}, found \"{line}\"")
        try:
            header[key] = float(value)
        except ValueError:
            raise SystemExit(f"{path}, line {number}: \"{value.strip()}\" is not a number")
    if len(header) != 6:
        raise SystemExit(f"{path}: the header needs the six lines {', '.join(HEADER_KEYS)}")
    rows, cols = int(header["rows"]), int(header["cols"])
    if rows < 1 or cols < 1 or header["east"] <= header["west"]:
        raise SystemExit(f"{path}: the header gives an empty grid")
    values = []
    for number, line in enumerate(lines[6:], 7):
        if not line.strip():
            continue
        try:
            row = [float(v) for v in line.split()]
        except ValueError:
            raise SystemExit(f"{path}, line {number}: a value is not a number")
        if len(row) != cols:
            raise SystemExit(f"{path}, line {number}: {len(row)} values, the header says cols: {cols}")
        values.append(row)
    if len(values) != rows:
        raise SystemExit(f"{path}: {len(values)} rows of values, the header says rows: {rows}")
    return Raster(header, values)


def header_text(rows, cols, size, west=0.0, south=0.0):
    return (f"north: {south + rows * size:.2f}\nsouth: {south:.2f}\neast: {west + cols * size:.2f}\n"
            f"west: {west:.2f}\nrows: {rows}\ncols: {cols}\n")


def write_raster(path, rows, cols, size, value, fmt="{:.3f}"):
    """Writes value(row, col) for every cell."""
    with open(path, "w") as f:
        f.write(header_text(rows, cols, size))
        for r in range(1, rows + 1):
            f.write(" ".join(fmt.format(value(r, c)) for c in range(1, cols + 1)) + "\n")


def mask_cells(mask):
    return {(r, c) for r in range(1, mask.rows + 1) for c in range(1, mask.cols + 1) if mask.at((r, c)) != 0}


def lowest_edge_cell(cells, elevation):
    """The lowest watershed cell with a neighbour outside the watershed."""
    edge = [c for c in cells if any((c[0] + a, c[1] + b) not in cells for a, b in NEIGHBOURS[:4])]
    return min(edge, key=lambda c: (elevation.at(c), c))


def flow_directions(cells, elevation, outlet, step=1e-3):
    """D8 directions over the surface raised by a priority flood from the
    outlet (every cell at least `step` above the cell that floods it), so
    that every cell drains to the outlet. Returns {cell: downstream cell}
    (the outlet maps to None) and the raised surface."""
    raised = {outlet: elevation.at(outlet)}
    heap = [(raised[outlet], 0, outlet)]
    order = 1
    while heap:
        z, _, cell = heapq.heappop(heap)
        for a, b in NEIGHBOURS:
            n = (cell[0] + a, cell[1] + b)
            if n in cells and n not in raised:
                raised[n] = max(elevation.at(n), z + step)
                heapq.heappush(heap, (raised[n], order, n))
                order += 1
    missing = len(cells) - len(raised)
    if missing:
        raise SystemExit(f"{missing} watershed cells are not connected to the outlet")
    down = {outlet: None}
    for cell, z in raised.items():
        if cell == outlet:
            continue
        best, best_drop = None, 0.0
        for a, b in NEIGHBOURS:
            n = (cell[0] + a, cell[1] + b)
            if n in raised and raised[n] < z:
                drop = (z - raised[n]) / math.hypot(a, b)
                if drop > best_drop:
                    best, best_drop = n, drop
        down[cell] = best  # the flood guarantees a lower neighbour
    return down, raised


def accumulation(down, raised):
    """Cells draining through each cell, itself included."""
    acc = dict.fromkeys(down, 1)
    for cell in sorted(down, key=lambda c: -raised[c]):
        if down[cell] is not None:
            acc[down[cell]] += acc[cell]
    return acc


def stream_links(down, acc, threshold):
    """The stream cells (accumulation at least `threshold`) split at
    confluences. Returns the links as lists of cells from upstream to
    downstream, and for each link the index of the link it drains into
    (None for the outlet link)."""
    stream = {c for c, a in acc.items() if a >= threshold}
    ups = {c: [] for c in stream}
    for c in stream:
        if down[c] is not None:
            ups[down[c]].append(c)
    heads = sorted(c for c in stream if len(ups[c]) != 1)
    links, head_of = [], {}
    for h in heads:
        cells = [h]
        while down[cells[-1]] is not None and len(ups[down[cells[-1]]]) == 1:
            cells.append(down[cells[-1]])
        head_of[h] = len(links)
        links.append(cells)
    dslink = [None if down[cells[-1]] is None else head_of[down[cells[-1]]] for cells in links]
    return links, dslink
