#!/usr/bin/env python3
"""Validation runs of FLUXMARE against references no code of ours wrote.

Cases (each at one or more resolutions, under either boundary model):
  still      water at rest in a closed tank: the hydrostatic state must stay
  dambreak   column a x 2a collapsing on a dry floor, front (FLUXMAREpost
             front) against Martin & Moyce (1952)
  solitary   solitary wave on a flat bed (periodic in y): height and celerity
             against sqrt(g (d + A))

Each run generates its case with FLUXMAREgen_3D, optionally writes a SETTINGS
file, runs the solver built for its boundary model, measures, prints one
table row, and writes a data file and a PNG plot (gnuplot) per case.

  validate.py CASE [--model mk|dbc] [--res N ...] [--settings 'k = v; ...']
              [--shepard] [--wall-layers N] [--cubic-walls] [--solitary-columns] [--solitary-boussinesq] [--tmax T] [--build DIR] [--out DIR] [--jobs N]
              [--check] [--threads N] [--plain-energy]

Under dynamic boundaries each run's SETTINGS file sets wall_energy =
thermal (output only), so that the total energy counts the energy the
water's pressure stores in the wall particles (--plain-energy: without it).

With --check the exit status is 1 when a measured value misses its target
(the targets of each case are listed in TARGETS below)."""

import argparse
import math
import re
import os
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
G = 9.81
RHO0 = 1000.0

# ---------------------------------------------------------------- answers


def physics_answers(model, h_swl, shepard):
    """Kernel quadratic, predictor-corrector, laminar+SPS with nu = 1e-6,
    speed-of-sound coefficient 10."""
    a = ["2", "1", "1" if shepard else "0", "3", "1.0e-6", repr(h_swl), "10"]
    a += ["1", "0.0"] if model == "mk" else ["2"]
    return a


def tail_answers(tmax, out):
    return [f"{tmax} {out}", "0.0", f"{out} {tmax + 1} {tmax + 2}", "1.0e-5 1", "0.92", "1"]


def box_answers(model, shepard, lx, ly, lz, dx, block, h_swl, tmax, out):
    """A block of water in a box. Under the repulsive-force model the
    generator lowers the block's y bounds by half a spacing: typed up to the
    far wall, its rows stand half a spacing off both side walls."""
    (x0, x1), (y0, y1), (z0, z1) = block
    a = physics_answers(model, h_swl, shepard)
    a += ["1", "1", f"{lx} {ly} {lz}", f"{dx} {dx} {dx}", "0", "0"]
    a += ["0"] * 6  # no interior wall, slot, hole, obstacle, wavemaker, gate
    a += ["2", "1", f"{x0} {x1}", f"{y0} {y1}", f"{z0} {z1}", "0"]
    return a + tail_answers(tmax, out)


def flume_answers(model, shepard, lx, ly, lz, dx, block, h_swl, tmax, out):
    """A block of water on the flat bed of a flume periodic in y (no side
    walls): the left wall, the bed and the far wall are the only walls."""
    (x0, x1), (z0, z1) = block
    # under the repulsive-force model the generator lowers the typed y bounds
    # by a spacing and a half spacing; either way the rows are 0 .. ly - dx
    y0, y1 = (dx, ly) if model == "mk" else (0.0, ly - dx)
    a = physics_answers(model, h_swl, shepard)
    a += ["2", "1", f"{lx} {ly} {lz}", f"{dx} {dx} {dx}", f"{lx - dx}", "10", "0 1 0"]
    a += ["0"] * 4  # wavemaker, obstacle, gate, wedge
    a += ["1", f"{x0} {x1}", f"{y0} {y1}", f"{z0} {z1}", "0", "0"]
    return a + tail_answers(tmax, out)


def solitary_answers(model, shepard, lx, ly, lz, dx, depth, amp, x0, tmax, out):
    a = physics_answers(model, depth + amp, shepard)
    a += ["2", "1", f"{lx} {ly} {lz}", f"{dx} {dx} {dx}", f"{lx - dx}", "10", "0 1 0"]
    a += ["0"] * 6  # wavemaker, obstacle, gate, wedge, two water blocks
    a += ["1", f"{dx} {lx - 2 * dx}", f"0.0 {ly - dx}", f"{dx}", f"{depth}", f"{amp}", f"{x0}"]
    return a + tail_answers(tmax, out)


# ---------------------------------------------------------------- files


def read_indat(d):
    with open(os.path.join(d, "INDAT")) as f:
        v = [l.split()[0] for l in f if l.strip()]
    return {"np": int(v[24]), "nb": int(v[25]), "h": float(v[23])}


def read_particles(path, nb):
    """Fluid particles of a snapshot: lists of x, y, z, u, v, w, rho, p."""
    cols = [[] for _ in range(8)]
    with open(path) as f:
        for n, line in enumerate(f, 1):
            if n <= nb:
                continue
            for k in range(8):
                cols[k].append(float(line[16 * k:16 * k + 16]))
    return cols


def read_columns(path, nb, cols):
    """Chosen columns (0: x, ... 8: mass) of the fluid particles of a
    snapshot or of IPART."""
    out = [[] for _ in cols]
    with open(path) as f:
        for n, line in enumerate(f, 1):
            if n <= nb:
                continue
            for k, c in enumerate(cols):
                out[k].append(float(line[16 * c:16 * c + 16]))
    return out


def snapshots(d):
    """(time, path) of every PART snapshot, then the final state EPART."""
    out = []
    with open(os.path.join(d, "SCAL")) as f:
        times = [float(l.split()[1]) for l in f if l.strip()]
    for n, t in enumerate(times, 1):
        p = os.path.join(d, "PART_%04d" % n)
        if os.path.exists(p):
            out.append((t, p))
    return out


def read_energy(d):
    rows = []
    with open(os.path.join(d, "ENERGY")) as f:
        for line in f:
            if line.strip():
                v = [float(line[16 * k:16 * k + 16]) for k in range(7)]
                rows.append(v)
    return rows


# ---------------------------------------------------------------- running


class Runner:
    def __init__(self, args):
        self.build = os.path.abspath(args.build)
        self.out = os.path.abspath(args.out)
        self.settings = args.settings
        self.threads = args.threads
        self.reuse = args.reuse
        self.wall_energy = not args.plain_energy
        self.gen_args = ["--wall-layers", str(args.wall_layers)] if args.wall_layers else []
        if args.solitary_columns:
            self.gen_args.append("--solitary-columns")
        self.boussinesq = args.solitary_boussinesq
        if args.solitary_boussinesq:
            self.gen_args.append("--solitary-boussinesq")
        if args.cubic_walls:
            self.gen_args.append("--cubic-walls")
        self.gen = os.path.join(self.build, "FLUXMAREgen_3D")
        self.post = os.path.join(self.build, "FLUXMAREpost")
        self.solver = {"mk": os.path.join(self.build, "FLUXMARE_3D"),
                       "dbc": os.path.join(self.build, "validation", "FLUXMARE_3D_dbc")}

    def run(self, name, model, answers):
        d = os.path.join(self.out, name)
        log = os.path.join(d, "console.txt")
        if self.reuse and os.path.exists(os.path.join(d, "EPART")) and os.path.exists(log):
            return d, open(log).read()
        shutil.rmtree(d, ignore_errors=True)
        os.makedirs(d)
        r = subprocess.run([self.gen] + self.gen_args, input="\n".join(answers) + "\n", cwd=d, text=True,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if r.returncode != 0:
            raise RuntimeError(f"{name}: the generator failed:\n{r.stdout[-2000:]}")
        settings = [kv.strip() for kv in self.settings.split(";") if kv.strip()]
        if model == "dbc" and self.wall_energy and not any(kv.startswith("wall_energy") for kv in settings):
            settings.append("wall_energy = thermal")
        if settings:
            with open(os.path.join(d, "SETTINGS"), "w") as f:
                for kv in settings:
                    f.write(kv + "\n")
        env = dict(os.environ, OMP_NUM_THREADS=str(self.threads))
        with open(os.path.join(d, "console.txt"), "w") as log:
            r = subprocess.run([self.solver[model]], cwd=d, stdout=log, stderr=subprocess.STDOUT,
                               env=env)
        console = open(os.path.join(d, "console.txt")).read()
        if r.returncode != 0:
            raise RuntimeError(f"{name}: the solver failed (status {r.returncode}):\n"
                               + console[-2000:])
        return d, console


def lost_particles(console):
    """Particles the solver reported leaving the domain."""
    n = 0
    for line in console.splitlines():
        if line.strip().startswith("Number"):
            try:
                n += int(line.split()[-1])
            except ValueError:
                n += 1
    return n


def gnuplot(script, png):
    if shutil.which("gnuplot") is None:
        print(f"  (gnuplot not found: {png} not drawn; scripts/ensure-tools.sh gnuplot installs it)")
        return
    subprocess.run(["gnuplot"], input=f"set terminal pngcairo noenhanced size 900,600\nset output '{png}'\n"
                   + script, text=True, check=False)


def fit_line(xs, ys):
    n = len(xs)
    mx, my = sum(xs) / n, sum(ys) / n
    sxx = sum((x - mx) ** 2 for x in xs)
    sxy = sum((x - mx) * (y - my) for x, y in zip(xs, ys))
    b = sxy / sxx
    return my - b * mx, b


# ---------------------------------------------------------------- still water

# Under the repulsive-force model the walls take no part in the sums of the
# water, so that the kernel of every particle within 2h of a wall is cut
# short and its pressure gradient underestimated: its tank is wide enough
# to have an interior (15 spacings at 10 layers).
STILL = {"lx": 0.3, "ly": 0.1, "ly_mk": 0.3, "H": 0.2}


def still_water(runner, model, layers, shepard, tmax):
    H = STILL["H"]
    dx = round(H / layers, 6)
    lx, ly, lz = STILL["lx"], STILL["ly_mk" if model == "mk" else "ly"], H + 0.1
    name = f"still_{model}{'_shepard' if shepard else ''}_{layers}"
    ans = box_answers(model, shepard, lx, ly, lz, dx,
                      ((dx, lx - dx), (dx, ly if model == "mk" else ly - dx), (dx, H)), H, tmax,
                      tmax / 40)
    d, console = runner.run(name, model, ans)
    ind = read_indat(d)
    nb, h = ind["nb"], ind["h"]
    snaps = snapshots(d)
    cgH = math.sqrt(G * H)
    # nearest approach to a wall, over every snapshot, in spacings
    gap = 1e9
    series = []
    for t, p in snaps:
        x, y, z, u, v, w, rho, pr = read_particles(p, nb)
        inside = [(a, b, c) for a, b, c in zip(x, y, z) if -1 < a < lx + 1]
        for a, b, c in inside:
            gap = min(gap, a, lx - a, b, ly - b, c)
        vmax = max(math.sqrt(a * a + b * b + c * c) for a, b, c in zip(u, v, w))
        series.append((t, vmax / cgH))
    x, y, z, u, v, w, rho, pr = read_particles(os.path.join(d, "EPART"), nb)
    vend = max(math.sqrt(a * a + b * b + c * c) for a, b, c in zip(u, v, w)) / cgH
    # pressure averaged over the last quarter of the run
    late = [p for t, p in snaps if t >= 0.75 * tmax] + [os.path.join(d, "EPART")]
    grad, floor = [], []
    prof = {}
    x0 = read_particles(os.path.join(d, "IPART"), nb)[2]
    for p in late:
        x, y, z, u, v, w, rho, pr = read_particles(p, nb)
        zs, ps = [], []
        for k in range(len(x)):
            if h < x[k] < lx - h and h < y[k] < ly - h and 2 * h < z[k] < H - 2 * h:
                zs.append(z[k])
                ps.append(pr[k])
        # water that has left the tank leaves no interior to fit
        grad.append(-fit_line(zs, ps)[1] / (RHO0 * G) if len(zs) > 2 else float("nan"))
        # the lowest fluid layer (laid at z = dx) against hydrostatic at its
        # depth under a column of H of water (surface at H + dx/2)
        fl = [pr[k] for k in range(len(x)) if abs(x0[k] - dx) < 0.25 * dx]
        floor.append(sum(fl) / len(fl) / (RHO0 * G * (H - 0.5 * dx)) if fl else float("nan"))
        if p == late[-1]:
            for k in range(len(x)):
                key = round(x0[k] / dx)
                prof.setdefault(key, []).append((z[k], pr[k]))
    grad = sum(grad) / len(grad)
    floor = sum(floor) / len(floor)
    en = read_energy(d)
    e0 = sum(en[0][1:])
    rise = max((sum(r[1:]) - e0) / abs(e0) for r in en)
    res = {"case": name, "vmax_end": vend, "grad": grad, "floor": floor, "gap": gap / dx,
           "energy_rise": rise, "lost": lost_particles(console)}
    # data and plots: pressure against depth, energy and largest speed against time
    with open(os.path.join(d, "pressure.dat"), "w") as f:
        x, y, z, u, v, w, rho, pr = read_particles(os.path.join(d, "EPART"), nb)
        for a, b, c, q in zip(x, y, z, pr):
            f.write(f"{H + 0.5 * dx - c} {q / (RHO0 * G)} {a}\n")
    with open(os.path.join(d, "energy.dat"), "w") as f:
        for r in en:
            f.write(f"{r[0]} {(sum(r[1:]) - e0) / abs(e0) * 100}\n")
    with open(os.path.join(d, "speed.dat"), "w") as f:
        for t, s in series:
            f.write(f"{t} {s}\n")
    gnuplot(f"set multiplot layout 1,3 title '{name}'\n"
            "set xlabel 'depth below surface (m)'; set ylabel 'p/(rho0 g) (m)'\n"
            f"plot '{d}/pressure.dat' u 1:2 w p pt 7 ps 0.3 t 'SPH', x t 'hydrostatic'\n"
            "set xlabel 't (s)'; set ylabel 'total energy change (%)'\n"
            f"plot '{d}/energy.dat' w l t 'E - E0', 0.5 t 'target' lt 0\n"
            "set ylabel 'largest speed / sqrt(gH)'; set logscale y\n"
            f"plot '{d}/speed.dat' w lp t 'largest speed', 0.02 t 'target' lt 0\n",
            os.path.join(d, name + ".png"))
    res["png"] = os.path.join(d, name + ".png")
    return res


# ---------------------------------------------------------------- dam break

# Martin & Moyce (1952), Phil. Trans. R. Soc. Lond. A 244, 312-324: the
# surge front of a column of width a and height n^2 a = 2a (a = 2.25 in),
# Z = x/a against T = n t sqrt(g/a) = t sqrt(2g/a). In these variables the
# shallow-water front of Ritter (1892) is Z = 1 + 2T for any n; the early
# collapse is not, so the case is the column the measurements belong to.
# The table is that of src/common/martin_moyce.h, its one copy.


def read_martin_moyce():
    path = os.path.join(HERE, "..", "src", "common", "martin_moyce.h")
    with open(path) as f:
        text = f.read()
    body = text[text.index("martin_moyce_1952[]"):]
    body = body[:body.index("};")]
    pts = [(float(t), float(z)) for t, z in re.findall(r"\{\s*([0-9.]+)\s*,\s*([0-9.]+)\s*\}", body)]
    if len(pts) < 10:
        raise RuntimeError(f"{path}: the table martin_moyce_1952 is not where it should be")
    return pts


MARTIN_MOYCE = read_martin_moyce()
DAM = {"a": 0.2, "n2": 2.0, "lx": 1.0}


def interp(xs, ys, x):
    for k in range(1, len(xs)):
        if xs[k] >= x:
            f = (x - xs[k - 1]) / (xs[k] - xs[k - 1])
            return ys[k - 1] + f * (ys[k] - ys[k - 1])
    return None


# The surge front, by FLUXMAREpost front (src/common/surge_front.h): the
# length of bed the water covers at least FRONT_DEPTH deep, shallower water
# counting by its depth over FRONT_DEPTH, from the water's face at the
# wall, over a. Martin & Moyce timed the nose of the surge; one particle or
# a film thinner than FRONT_DEPTH ahead of it adds only its volume over
# FRONT_DEPTH times the flume's width, at any spacing, so that the measure
# stands for the same water at every resolution. FRONT_DEPTH = 0.1 a is one
# layer of particles at a/dx = 10, the coarsest resolution measured.
FRONT_DEPTH = 0.1


def front_series(runner, d):
    """(t, Z) of IPART, every snapshot and EPART."""
    r = subprocess.run([runner.post, "front", "--depth", str(FRONT_DEPTH), "--output", "FRONT.csv"], cwd=d,
                       text=True, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if r.returncode != 0:
        raise RuntimeError(f"{d}: FLUXMAREpost front failed:\n{r.stdout[-2000:]}")
    with open(os.path.join(d, "FRONT.csv")) as f:
        rows = [l.split(",") for l in f.read().split("\n")[1:] if l.strip()]
    return [(float(v[0]), float(v[2])) for v in rows]


def dam_break(runner, model, per_a, shepard, tmax, width=12):
    a, n2 = DAM["a"], DAM["n2"]
    H = n2 * a
    dx = round(a / per_a, 6)
    lx = DAM["lx"]
    # periodic in y: three rows of cells (2h = 3.19 dx) at least
    ly = round(width * dx, 6)
    tscale = math.sqrt(a / (n2 * G))  # T = n t sqrt(g/a)
    # the deviations are taken for 0.8 <= T <= 3, the last measured point
    # at T = 2.98: the run ends just past it
    tmax = tmax or round(3.05 * tscale, 3)
    name = f"dambreak_{model}{'_shepard' if shepard else ''}_{per_a}"
    ans = flume_answers(model, shepard, lx, ly, 1.3 * H, dx, ((dx, a), (dx, H)), H, tmax,
                        round(0.05 * tscale, 4))
    d, console = runner.run(name, model, ans)
    nb = read_indat(d)["nb"]
    rows = round(ly / dx)  # particles across the width
    front = [(t / tscale, z) for t, z in front_series(runner, d)]
    front_rows = []
    for t, p in snapshots(d) + [(tmax, os.path.join(d, "EPART"))]:
        # the earlier measure: the rows-th farthest particle, one layer's
        # worth of particles across the width
        xs = sorted((v for v in read_particles(p, nb)[0] if v < lx + 1), reverse=True)
        front_rows.append((t / tscale, xs[min(rows, len(xs)) - 1] / a))
    front = front[1:]  # IPART

    def deviations(series):
        ts, zs = [f[0] for f in series], [f[1] for f in series]
        out = []
        for T, Z in MARTIN_MOYCE:
            if 0.8 <= T <= 3.0:
                zsim = interp(ts, zs, T)
                if zsim is not None:
                    out.append((zsim - Z) / Z)
        return out or [float("nan")]

    dev, dev_rows = deviations(front), deviations(front_rows)
    en = read_energy(d)
    e0 = sum(en[0][1:])
    released = en[0][2] - min(r[2] for r in en)
    excess = max(sum(r[1:]) - e0 for r in en) / released
    ke_end = en[-1][1] / (en[0][2] - en[-1][2]) if en[0][2] > en[-1][2] else 0.0
    res = {"case": name, "dev_min": min(dev), "dev_max": max(dev),
           "dev_mean": sum(dev) / len(dev), "rows_min": min(dev_rows), "rows_max": max(dev_rows),
           "rows_mean": sum(dev_rows) / len(dev_rows), "energy_excess": excess,
           "ke_over_released": ke_end, "lost": lost_particles(console)}
    with open(os.path.join(d, "front.dat"), "w") as f:
        for (T, Z), (_, Zr) in zip(front, front_rows):
            f.write(f"{T} {Z} {Zr}\n")
    with open(os.path.join(d, "martin_moyce.dat"), "w") as f:
        for T, Z in MARTIN_MOYCE:
            f.write(f"{T} {Z}\n")
    with open(os.path.join(d, "energy.dat"), "w") as f:
        for r in en:
            f.write(f"{r[0] / tscale} {(sum(r[1:]) - e0) / released * 100} "
                    f"{r[1] / released * 100}\n")
    gnuplot(f"set multiplot layout 1,2 title '{name}'\n"
            "set xlabel 'T = n t sqrt(g/a), n^2 = 2'; set ylabel 'Z = x/a'; set key left\n"
            f"plot '{d}/front.dat' w l t 'SPH front, depth {FRONT_DEPTH:g} a', "
            f"'' u 1:3 w l dt 2 t 'SPH, farthest layer of particles', '{d}/martin_moyce.dat' w p pt 7 "
            "t 'Martin & Moyce 1952', "
            f"'{d}/martin_moyce.dat' u 1:($2*1.12) w l lt 0 t '+-12 %', "
            f"'{d}/martin_moyce.dat' u 1:($2*0.88) w l lt 0 notitle\n"
            "set ylabel '% of the potential energy released'\n"
            f"plot '{d}/energy.dat' u 1:2 w l t 'total - start', '' u 1:3 w l t 'kinetic'\n",
            os.path.join(d, name + ".png"))
    # the user's plot of the same run: FLUXMAREpost gauges, then plot --martin-moyce
    if shutil.which("gnuplot") is not None:
        for cmd in (["gauges"], ["plot", "--csv", "GAUGES_PART.csv", "--martin-moyce"]):
            r = subprocess.run([runner.post] + cmd, cwd=d, text=True, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT)
            if r.returncode != 0:
                raise RuntimeError(f"{name}: FLUXMAREpost {cmd[0]} failed:\n{r.stdout[-2000:]}")
    res["png"] = os.path.join(d, name + ".png")
    return res


# ---------------------------------------------------------------- solitary wave

SOL = {"d": 0.1, "A": 0.015, "x0": 0.6, "travel": 10.0}


def solitary(runner, model, layers, shepard, tmax, width=12, travel=None):
    depth, amp, x0 = SOL["d"], SOL["A"], SOL["x0"]
    if runner.boussinesq:  # the longer wave's tail (7 % of A at 2 L) clear of the wall
        x0 += 0.3
    dx = round(depth / layers, 6)
    c = math.sqrt(G * (depth + amp))
    travel = (travel or SOL["travel"]) * depth
    tmax = tmax or round(travel / c + 0.05, 3)
    lx = round(x0 + travel + 0.8, 2)
    ly = round(width * dx, 6)
    name = f"solitary_{model}{'_shepard' if shepard else ''}_{layers}"
    ans = solitary_answers(model, shepard, lx, ly, 3 * depth, dx, depth, amp, x0, tmax,
                           min(0.05, round(tmax / 10, 3)))
    d, console = runner.run(name, model, ans)
    nb = read_indat(d)["nb"]
    # the surface elevation from the water's mass: eta(x) = (mass over the
    # bed strip at x) / (rho0 ly) - d_ref, smoothed by a Gaussian of 2 dx
    # (it lowers a crest of the sech^2 shape by (2 dx / L)^2 A, under 1 %);
    # single particles thrown up, and the lattice steps of the laid wave,
    # count as the water they are. Mass over rho0 counts the compression of
    # the laid water too: eta is high by its mean (rho/rho0 - 1), 0.4 %.
    # d_ref: the same far ahead of the wave at the start.
    w = 0.5 * dx
    nbin = int(lx / w) + 1
    sig = 2 * dx
    reach = int(4 * sig / w) + 1
    norm = 1.0 / (sig * math.sqrt(2 * math.pi) * RHO0 * ly)

    def elevation(path):
        """eta + d_ref at x = k w, k = 0 .. nbin - 1."""
        x, m = read_columns(path, nb, (0, 8))
        eta = [0.0] * nbin
        for a, q in zip(x, m):
            # a window symmetric about the particle: one cut a bin short on
            # one side tilts the flat crest, whose top then moves by mm
            k0 = round(a / w)
            for k in range(max(k0 - reach, 0), min(k0 + reach + 1, nbin)):
                eta[k] += q * math.exp(-0.5 * ((k * w - a) / sig) ** 2)
        return [e * norm for e in eta]

    eta0 = elevation(os.path.join(d, "IPART"))
    # d_ref: far ahead of the laid wave, less what is left there of its
    # sech^2 profile (3 % of A at 0.55 m ahead of the crest in the shortest
    # flume)
    # the laid hump's length (--solitary-boussinesq: that of the solitary wave)
    L = math.sqrt((4.0 / 3.0 if runner.boussinesq else 0.75) * depth ** 3 / amp)
    far = [e - amp / math.cosh((k * w - x0) / L) ** 2 for k, e in enumerate(eta0)
           if lx - 0.45 < k * w < lx - 0.15]
    dref = sum(far) / len(far)
    # the laid wave's water over the still depth against that of the sech^2
    # profile, A L (tanh((x - x0)/L)) between the water's ends (2 A L when
    # the flume holds all of it); the smoothing keeps the integral
    xa, xb = 0.2, lx - 0.2
    laid = sum(e - dref for k, e in enumerate(eta0) if xa <= k * w < xb) * w
    mass_ratio = laid / (amp * L * (math.tanh((xb - x0) / L) - math.tanh((xa - x0) / L)))
    crest = []
    for t, p in [(0.0, os.path.join(d, "IPART"))] + snapshots(d) + [(tmax, os.path.join(d, "EPART"))]:
        eta = [e - dref for e in (eta0 if t == 0.0 else elevation(p))]
        # crest: the highest point away from the walls, refined by a
        # parabola through its neighbours
        lo, hi = int(0.2 / w), int((lx - 0.2) / w)
        k = max(range(lo, hi), key=lambda q: eta[q])
        ym, y0, yp = eta[k - 1], eta[k], eta[k + 1]
        xc, e = k * w, y0
        den = ym - 2 * y0 + yp
        if den < 0:
            sft = 0.5 * (ym - yp) / den
            xc += sft * w
            e = y0 - 0.25 * (ym - yp) * sft
        crest.append((t, xc, e))
    a0 = amp
    # height after 10 depths of travel: the crest when it has gone that far
    # (interpolated between snapshots)
    a_end = crest[-1][2]
    for (t1, x1, e1), (t2, x2, e2) in zip(crest, crest[1:]):
        if x2 >= x0 + travel > x1:
            a_end = e1 + (e2 - e1) * (x0 + travel - x1) / (x2 - x1)
            break
    # the crest speed after the first fifth of the travel (the laid wave
    # settling)
    fit = [(t, xc) for t, xc, e in crest if t >= 0.2 * travel / c]
    speed = fit_line([t for t, _ in fit], [xc for _, xc in fit])[1]
    res = {"case": name, "laid_height": crest[0][2] / a0, "laid_mass": mass_ratio,
           "height_loss": 1 - a_end / a0,
           "speed_dev": speed / c - 1,
           "travelled": (crest[-1][1] - x0) / depth, "lost": lost_particles(console)}
    with open(os.path.join(d, "crest.dat"), "w") as f:
        for t, xc, e in crest:
            f.write(f"{t} {(xc - x0) / depth} {e / a0} {x0 + c * t}\n")
    gnuplot(f"set multiplot layout 1,2 title '{name}'\n"
            "set xlabel 'distance travelled / d'; set ylabel 'crest height / A'\n"
            f"plot [0:*][0:1.3] '{d}/crest.dat' u 2:3 w lp t 'SPH', 0.85 t '-15 %' lt 0\n"
            "set xlabel 't (s)'; set ylabel 'crest x (m)'; set key left\n"
            f"plot '{d}/crest.dat' u 1:($2*{depth}+{x0}) w lp t 'SPH', '' u 1:4 w l "
            "t 'sqrt(g(d+A)) t'\n",
            os.path.join(d, name + ".png"))
    res["png"] = os.path.join(d, name + ".png")
    return res


# ---------------------------------------------------------------- table

TARGETS = {
    "still": [("vmax_end", "<", 0.02), ("grad", "~", 0.03), ("floor", "~", 0.05), ("gap", ">", 0.5),
              ("energy_rise", "<", 0.005), ("lost", "<", 0.5)],
    "dambreak": [("dev_min", ">", -0.12), ("dev_max", "<", 0.12), ("energy_excess", "<", 0.005),
                 ("lost", "<", 0.5)],
    "solitary": [("height_loss", "<", 0.15), ("speed_dev", "~", 0.05), ("lost", "<", 0.5)],
}


def check(case, res):
    bad = []
    for key, op, ref in TARGETS[case]:
        v = res[key]
        if op == "~":
            ok = abs(v - 1.0) <= ref if key in ("grad", "floor") else abs(v) <= ref
        else:
            ok = v < ref if op == "<" else v > ref
        if not ok:
            bad.append(f"{key} = {v:.4g}")
    return bad


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("case", choices=["still", "dambreak", "solitary"])
    ap.add_argument("--model", choices=["mk", "dbc"], default="mk")
    ap.add_argument("--res", type=int, nargs="+", default=None,
                    help="layers over the depth (still, solitary) or a/dx (dambreak)")
    ap.add_argument("--settings", nargs="+", default=[],
                    help="SETTINGS lines, separated by ';' or given one per argument")
    ap.add_argument("--shepard", action="store_true")
    ap.add_argument("--solitary-boussinesq", action="store_true",
                    help="the generator's option: the solitary wave laid with the length of a wave of "
                    "permanent form, sqrt(4 d^3/(3 A))")
    ap.add_argument("--solitary-columns", action="store_true",
                    help="solitary: the generator lays the wave in stretched columns")
    ap.add_argument("--wall-layers", type=int, default=0,
                    help="dynamic boundaries: the generator lays the walls N layers thick")
    ap.add_argument("--cubic-walls", action="store_true",
                    help="dynamic boundaries: the generator lays the walls on the water's lattice")
    ap.add_argument("--tmax", type=float, default=None)
    ap.add_argument("--width", type=int, default=12, choices=range(10, 41), metavar="N",
                    help="dambreak, solitary: particles across the flume (periodic in y), 10 to 40 "
                    "(default 12)")
    ap.add_argument("--travel", type=float, default=None, metavar="D",
                    help="solitary: depths of travel the height loss is measured over, the flume "
                    "and the run as long as it needs (default 10)")
    ap.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    ap.add_argument("--out", default=os.path.join(HERE, "..", "build", "validation-runs"))
    ap.add_argument("--tag", default="", help="suffix of the run directories")
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--threads", type=int, default=1)
    ap.add_argument("--plain-energy", action="store_true",
                    help="dynamic boundaries: the energy balance without the walls' energy (by "
                    "default the runs set wall_energy = thermal: the wall particles keep their share "
                    "of each water-wall pair's work, the energy the water's pressure stores in them)")
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--reuse", action="store_true",
                    help="measure finished runs of the output directory again instead of running")
    ap.add_argument("--require", nargs="+", default=[], metavar="KEY<VALUE",
                    help="tolerances of a test, e.g. 'gap>0.3' 'lost<0.5': the exit status is 1 "
                    "when a run misses one")
    args = ap.parse_args()
    args.settings = "; ".join(x.strip() for x in args.settings if x.strip())
    if args.tag:
        args.out = os.path.join(args.out, args.tag)
    runner = Runner(args)
    defaults = {"still": [10, 20], "dambreak": [10, 20, 30], "solitary": [10, 15]}
    res_list = args.res or defaults[args.case]
    fn = {"still": lambda r: still_water(runner, args.model, r, args.shepard, args.tmax or 2.0),
          "dambreak": lambda r: dam_break(runner, args.model, r, args.shepard, args.tmax, args.width),
          "solitary": lambda r: solitary(runner, args.model, r, args.shepard, args.tmax, args.width,
                                         args.travel)}[args.case]
    with ThreadPoolExecutor(max_workers=args.jobs) as ex:
        results = list(ex.map(fn, res_list))
    failed = False
    req_failed = False
    required = []
    for r in args.require:
        op = "<" if "<" in r else ">"
        key, val = r.split(op)
        required.append((key.strip(), op, float(val)))
    print(f"{args.case}, model {args.model}, settings: {args.settings or '(none)'}"
          + (", energy with the walls' share (wall_energy = thermal)"
             if args.model == "dbc" and not args.plain_energy and "wall_energy" not in args.settings else "")
          + (f", walls {args.wall_layers} layers" if args.wall_layers else "")
          + (" on the water's lattice" if args.cubic_walls else ""))
    for res in results:
        bad = check(args.case, res)
        failed = failed or bool(bad)
        for key, op, ref in required:
            v = res[key]
            if not (v < ref if op == "<" else v > ref):
                print(f"  {res['case']}: {key} = {v:.4g}, required {op} {ref}")
                req_failed = True
        vals = "  ".join(f"{k}={v:.4g}" if isinstance(v, float) else f"{k}={v}"
                         for k, v in res.items() if k not in ("case", "png"))
        print(f"  {res['case']:<28} {vals}  {'ok' if not bad else 'MISSED: ' + ', '.join(bad)}")
        print(f"    plot: {res['png']}")
    if args.case == "dambreak" and len(results) > 1:
        m = [abs(r["dev_mean"]) for r in results]
        mr = [abs(r["rows_mean"]) for r in results]
        grows = any(m[k + 1] > m[k] + 0.01 for k in range(len(m) - 1))
        print(f"  mean |deviation| by resolution: {', '.join(f'{v:.3f}' for v in m)}"
              f"{'  GROWS' if grows else ''} (farthest layer of particles: "
              f"{', '.join(f'{v:.3f}' for v in mr)})")
        failed = failed or grows
    return 1 if (args.check and failed) or req_failed else 0


if __name__ == "__main__":
    sys.exit(main())
