"""The channel network of make_stream: link numbers (the outlet link last),
computational nodes along each link's cells, bed elevations that fall
strictly downstream, trapezoid sections, and the writers of the channel input
file and the grid-stream file.

A link is given as its cells from upstream to downstream and the index of
the link it drains into. A link of n computational nodes is written with
n + 1 points; the reader places each computational node midway between two
points with their mean bed, so node k covers the stretch between points k
and k + 1.
"""
import math
from collections import deque


class Options:
    def __init__(self, cells_per_node=1.0, bank_depth=1.0, min_slope=5e-4, mannings_n=0.035,
                 width_coef=2.0, width_exp=0.4, min_width=1.0, side_slope=1.0):
        self.cells_per_node = cells_per_node
        self.bank_depth = bank_depth
        self.min_slope = min_slope
        self.mannings_n = mannings_n
        self.width_coef = width_coef  # bottom width (m) of 1 km2 of contributing area
        self.width_exp = width_exp
        self.min_width = min_width
        self.side_slope = side_slope


class Link:
    def __init__(self, cells):
        self.cells = cells
        self.number = 0
        self.down = None   # Link or None
        self.ups = []
        self.nodes = 0     # computational nodes
        self.dx = 0.0
        self.points = []   # bed elevation of points 0..nodes
        self.xy = []       # x, y of points 0..nodes
        self.shares = []   # per node: [(cell, share)]
        self.width = 0.0
        self.lowered = 0.0  # most a point lies below the ground less the bank depth


def number_links(cell_lists, dslink):
    """Links numbered so that every link's number is below that of the link
    it drains into; the outlet link is the last. Returns them in number
    order."""
    links = [Link(cells) for cells in cell_lists]
    outlets = [i for i, d in enumerate(dslink) if d is None]
    if len(outlets) != 1:
        raise SystemExit(f"the network needs one outlet link, it has {len(outlets)}")
    for i, d in enumerate(dslink):
        if d is not None:
            links[i].down = links[d]
            links[d].ups.append(links[i])
    order, queue = [], deque([links[outlets[0]]])
    while queue:
        link = queue.popleft()
        order.append(link)
        queue.extend(sorted(link.ups, key=lambda l: l.cells[0]))
    if len(order) != len(links):
        raise SystemExit(f"{len(links) - len(order)} links do not drain to the outlet link")
    order.reverse()
    for number, link in enumerate(order, 1):
        link.number = number
    return order


def place_nodes(link, opts, step_length, is_outlet):
    """Computational nodes of one link and each one's share of its cells.
    The cells are laid end to end, each one unit long; node k covers
    [k, k + 1] x cells / nodes of that line."""
    m = len(link.cells)
    n = max(1, int(round(m / opts.cells_per_node)))
    if is_outlet:
        n = max(2, n)  # the outlet slope needs the node above the outlet
    link.nodes = n
    link.dx = sum(step_length(c) for c in link.cells) / n
    per = m / n
    link.shares = []
    for k in range(n):
        lo, hi = k * per, (k + 1) * per
        pieces = []
        for j in range(int(math.floor(lo)), min(m, int(math.ceil(hi)))):
            overlap = min(hi, j + 1) - max(lo, j)
            if overlap > 1e-9:
                pieces.append((link.cells[j], overlap / per))
        link.shares.append(pieces)


def point_xy(link, centre, k):
    """x, y of point k: along the line through the cell centres."""
    m, n = len(link.cells), link.nodes
    s = k * m / n - 0.5  # position in cell-centre units
    cells = link.cells + ([link.down.cells[0]] if link.down else [])
    if s <= 0:
        a, b, t = cells[0], cells[min(1, len(cells) - 1)], s
    else:
        j = min(int(s), len(cells) - 2) if len(cells) > 1 else 0
        a, b, t = cells[j], cells[min(j + 1, len(cells) - 1)], s - j
    (xa, ya), (xb, yb) = centre(a), centre(b)
    return xa + t * (xb - xa), ya + t * (yb - ya)


def set_beds(links, opts, ground):
    """Point elevations: the lowest ground of the nodes on either side of the
    point less the bank depth, never above the last point of an upstream
    link, and falling by at least min_slope x dx from point to point. Links
    come upstream first, so every upstream link is done before its
    downstream link."""
    for link in links:
        node_low = [min(ground(c) for c, _ in pieces) for pieces in link.shares]
        points = []
        link.lowered = 0.0
        for k in range(link.nodes + 1):
            near = node_low[max(0, k - 1):k + 1]
            if k == link.nodes and link.down is not None:
                near.append(ground(link.down.cells[0]))  # the junction point also lies on the link below
            target = z = min(near) - opts.bank_depth
            if k == 0:
                for up in link.ups:
                    z = min(z, up.points[-1])
            else:
                drop = opts.min_slope * link.dx
                if k == link.nodes and k >= 2 and link.down is None:
                    # The outlet's last point sees one node only: it falls as the link does on average.
                    drop = max(drop, (points[0] - points[-1]) / (k - 1))
                z = min(z, points[-1] - drop)
            link.lowered = max(link.lowered, target - z)
            points.append(z)
        link.points = points


def set_sections(links, opts, area_km2):
    """Bottom width from the contributing area at the link's last cell."""
    for link in links:
        a = max(area_km2(link.cells[-1]), 1e-6)
        link.width = max(opts.min_width, opts.width_coef * a ** opts.width_exp)


def build(cell_lists, dslink, opts, ground, area_km2, step_length, centre):
    links = number_links(cell_lists, dslink)
    for link in links:
        place_nodes(link, opts, step_length, link.down is None)
    set_beds(links, opts, ground)
    set_sections(links, opts, area_km2)
    for link in links:
        link.xy = [point_xy(link, centre, k) for k in range(link.nodes + 1)]
    return links


def node_beds(link):
    return [(link.points[k] + link.points[k + 1]) / 2 for k in range(link.nodes)]


def write_channel_file(path, links, opts):
    lines = ["TORVA_CHAN", "ALPHA 1.0", "BETA 1.0", "THETA 1.0", f"LINKS {len(links)}",
             f"MAXNODES {max(l.nodes + 1 for l in links)}"]
    for link in links:
        ups = sorted(u.number for u in link.ups)
        lines.append(" ".join(str(v) for v in [ "CONNECT", link.number, link.down.number if link.down else 0,
                                                len(ups)] + ups))
    for link in links:
        lines += [f"LINK {link.number}", "TRAPEZOID", f"DX {link.dx:.3f}", f"NODES {link.nodes + 1}",
                  f"MANNINGS_N {opts.mannings_n:g}"]
    for link in links:
        lines.append(f"LINK {link.number}")
        for k, (z, (x, y)) in enumerate(zip(link.points, link.xy), 1):
            lines += [f"NODE {k}", f"ELEV {z:.3f}", f"X_Y {x:.2f} {y:.2f}"]
            if k == 1:
                lines += ["XSEC", f"BOTTOM_WIDTH {link.width:.2f}", f"BANKFULL_DEPTH {opts.bank_depth:g}",
                          f"SIDE_SLOPE {opts.side_slope:g}"]
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def write_grid_stream_file(path, links):
    pieces = {}
    order = []
    for link in links:
        for k, shares in enumerate(link.shares, 1):
            for cell, share in shares:
                if cell not in pieces:
                    pieces[cell] = []
                    order.append(cell)
                pieces[cell].append((link.number, k, share))
    lines = ["GRIDSTREAMFILE", f"STREAMCELLS {len(order)}"]
    for cell in order:
        lines += [f"CELLIJ {cell[0]} {cell[1]}", f"NUMNODES {len(pieces[cell])}"]
        lines += [f"LINKNODE {l} {k} {s:.6f}" for l, k, s in pieces[cell]]
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def describe(links):
    nodes = sum(l.nodes for l in links)
    length = sum(l.nodes * l.dx for l in links)
    short = sum(1 for l in links if l.nodes == 1)
    return (f"{len(links)} links, {nodes} nodes, {length / 1000:.2f} km of channel, "
            f"{short} links of one node, outlet link {links[-1].number} with {links[-1].nodes} nodes, "
            f"outlet bed {node_beds(links[-1])[-1]:.2f} m; beds lowered below the ground less the bank depth "
            f"by up to {max(l.lowered for l in links):.2f} m")
