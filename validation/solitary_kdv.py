#!/usr/bin/env python3
"""The laid solitary wave under the Korteweg-de Vries equation (1895),

    eta_t + c0 eta_x + 3 c0 / (2 d) eta eta_x + c0 d^2 / 6 eta_xxx = 0,  c0 = sqrt(g d),

a reference no SPH code wrote for how a laid hump A sech^2((x - x0)/L)
changes over the travel of the validation case: its crest height after
10 depths and its crest speed from 2 depths on against sqrt(g (d + A)).

  solitary_kdv.py [--length-factor K] [--depth D] [--amplitude A] [--step DX] [--travel N]

K: L = sqrt(K d^3 / A); 0.75 is the dialogue's hump, 4/3 the solitary wave
(FLUXMAREgen_3D --solitary-boussinesq). Periodic domain of 40 d, central
differences, fourth-order Runge-Kutta; pure Python, a few minutes at the
default step d/20. By inverse scattering (Gardner et al. 1967) a hump
A sech^2(x/l) ends as solitary waves set by s(s + 1) = 3 A l^2 / (2 d^3),
the first of height (4 d^3 / (3 l^2)) s^2: printed as the end state."""

import argparse
import math


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--length-factor", type=lambda v: float(eval(v, {})), default=0.75)
    ap.add_argument("--depth", type=float, default=0.1)
    ap.add_argument("--amplitude", type=float, default=0.015)
    ap.add_argument("--step", type=float, default=None, help="grid step (default d/20)")
    ap.add_argument("--travel", type=float, default=10.0, help="depths of travel")
    a = ap.parse_args()
    g, d, A, K = 9.81, a.depth, a.amplitude, a.length_factor
    dxg = a.step or d / 20
    L = math.sqrt(K * d ** 3 / A)
    c0 = math.sqrt(g * d)
    c = math.sqrt(g * (d + A))
    n = int(40 * d / dxg)
    x0 = 10 * d
    eta = [A / math.cosh((i * dxg - x0) / L) ** 2 for i in range(n)]
    a1, b = 1.5 * c0 / d, c0 * d * d / 6

    def rhs(e):
        out = [0.0] * n
        for i in range(n):
            ex = (e[(i + 1) % n] - e[i - 1]) / (2 * dxg)
            exxx = (e[(i + 2) % n] - 2 * e[(i + 1) % n] + 2 * e[i - 1] - e[i - 2]) / (2 * dxg ** 3)
            out[i] = -(c0 + a1 * e[i]) * ex - b * exxx
        return out

    def crest(e):
        k = max(range(n), key=lambda i: e[i])
        ym, y0, yp = e[k - 1], e[k], e[(k + 1) % n]
        den = ym - 2 * y0 + yp
        s = 0.5 * (ym - yp) / den
        return (k + s) * dxg, y0 - 0.25 * (ym - yp) * s

    dt = min(0.2 * dxg ** 3 / b, 0.2 * dxg / c0)
    tend = a.travel * d / c
    t, nxt, hist = 0.0, 0.0, []
    while t < tend + 0.5 * dt:
        if t >= nxt - 1e-12:
            xc, ec = crest(eta)
            hist.append((t, xc))
            print(f"t = {t:.3f} s  travelled {(xc - x0) / d:6.3f} d  crest {ec / A:.4f} A")
            nxt += tend / 20
        k1 = rhs(eta)
        k2 = rhs([e + 0.5 * dt * q for e, q in zip(eta, k1)])
        k3 = rhs([e + 0.5 * dt * q for e, q in zip(eta, k2)])
        k4 = rhs([e + dt * q for e, q in zip(eta, k3)])
        eta = [e + dt / 6 * (p + 2 * q + 2 * r + s) for e, p, q, r, s in zip(eta, k1, k2, k3, k4)]
        t += dt
    xc, ec = crest(eta)
    print(f"after {a.travel:g} depths: crest {ec / A:.4f} A")
    fit = [(tt, x) for tt, x in hist if tt >= 0.2 * tend]
    mt = sum(tt for tt, _ in fit) / len(fit)
    mx = sum(x for _, x in fit) / len(fit)
    sp = sum((tt - mt) * (x - mx) for tt, x in fit) / sum((tt - mt) ** 2 for tt, _ in fit)
    print(f"crest speed from {0.2 * a.travel:g} depths on: {sp:.4f} m/s, {sp / c - 1:+.2%} against "
          f"sqrt(g (d + A)) = {c:.4f} m/s")
    s = (-1 + math.sqrt(1 + 4 * 1.5 * A * L * L / d ** 3)) / 2
    print(f"end state by inverse scattering: a solitary wave of {4 * d ** 3 / (3 * L * L) * s * s / A:.4f} A")


if __name__ == "__main__":
    main()
