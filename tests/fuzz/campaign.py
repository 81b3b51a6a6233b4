#!/usr/bin/env python3
"""Mutation campaign: mutated dialogues and mutated case files through the
real programs, every outcome classified.

    python3 tests/fuzz/campaign.py [--dialogues N] [--cases N] [--kills N]
        [--seed S] [--jobs J] [--out DIR] [--build DIR]

Bases: every example dialogue at three times its spacing and the small
cases of tests/fuzz/cases, shortened to a few milliseconds of simulated
time. Dialogue mutants change one to three answers (special values: 0, -1,
1e9, 1e40, -2147483648, 1e-30, NaN, Infinity, junk, empty; a power of ten
times the value; a sign flip) or lines (deleted, doubled, swapped, cut
short, a comment-only line, control bytes, CRLF). Case mutants change one
file of a generated base case (a token or a 16-character field to such a
value, a line deleted or doubled, the file cut short, a byte flipped, the
file empty, missing, a directory, junk; a SETTINGS file of junk), or an
output file linked to /dev/full. Kill trials stop a run with SIGKILL after
its first snapshot. Each mutant n uses random.Random(seed * 1000003 + n), so
a campaign is reproducible from its seed whatever the job count.

Programs: those of build-sanitize/ (sanitizer reports are then caught; the
solver is the one built for the case's units) or, with --build build, the
plain ones.

Outcomes (the findings are the classes marked *):
  accepted          exit 0, output finite and complete
  refused           exit non-zero with its message, nothing finished-looking left
  * exit0-bad       exit 0 with non-finite values or empty/missing output
  * fail-finished   a failure that leaves a finished-looking case
  * fail-leftovers  a failed dialogue that leaves some of its files
  * crash           ended by a signal
  * hang            a generator at its time limit, or a solver that does not
                    end its step within the grace time after SIGTERM
  * sanitizer       a sanitizer report on stderr
  * message         a refusal with no message, several lines, longer than
                    1000 bytes or raw control bytes (the generator's own console
                    messages, on stdout, count as a message)
  * kill-lost       a killed run whose histories are empty or whose snapshot
                    is partial under its final name
  slow-run          a solver at its time limit that, asked to stop by SIGTERM,
                    ended its step and named it (step, time, share of tmax):
                    a slow run still making progress, not a hang
  no-solver         no solver built for the case's units (not run)
Each finding is kept under OUT/findings/<class>/<id>/ with the input, what
was changed and the console tails; OUT/summary.txt has the counts.
"""
import argparse
import concurrent.futures as cf
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

SRC = Path(__file__).resolve().parents[2]
SPECIALS = ["0", "-1", "1e9", "-1e9", "1e40", "-1e40", "2147483648", "-2147483648", "1e-30",
            "1e-45", "NaN", "Infinity", "-0", "", "x", "1e", ".", "3.4028236e38", "0.0001",
            "100000", "7", "2", "1.5", "-0.05", "0.5", "3"]
FIELDS = ["             NaN", "        Infinity", "  0.10000000E+41", " -0.10000000E+41", "  0.10000000E+10",
          " -0.10000000E+10", "                ", "  garbagegarbage", "  0.00000000E+00", "  0.10000000E-44"]
SAN = re.compile(r"ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: \w*Sanitizer")
NONFINITE = re.compile(r"(?i)\b(nan|-?inf(inity)?)\b")
FINDINGS = ["exit0-bad", "fail-finished", "fail-leftovers", "crash", "hang", "sanitizer", "message", "kill-lost"]


def cpu_seconds(pid):
    """User + system CPU seconds of a live process (None when unknown)."""
    try:
        f = Path("/proc/%d/stat" % pid).read_text().rsplit(")", 1)[1].split()
        return (int(f[11]) + int(f[12])) / os.sysconf("SC_CLK_TCK")
    except (OSError, IndexError, ValueError):
        return None


def run(cmd, cwd, stdin=b"", timeout=30.0, grace=None):
    """(status, signal or 0, stdout, stderr, timed_out, cpu): status None when
    killed. At the time limit a solver (grace given) is asked to stop with
    SIGTERM, which it obeys at the end of the step in progress; only when it
    does not within `grace` seconds is it killed. cpu: CPU seconds used by then."""
    env = dict(os.environ, OMP_NUM_THREADS="1",
               ASAN_OPTIONS="detect_leaks=1:abort_on_error=0", UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1")
    p = subprocess.Popen(cmd, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         env=env, start_new_session=True)
    try:
        out, err = p.communicate(stdin, timeout=timeout)
    except subprocess.TimeoutExpired:
        cpu = cpu_seconds(p.pid)
        if grace:
            os.killpg(p.pid, signal.SIGTERM)
            try:
                out, err = p.communicate(timeout=grace)
                return (None if p.returncode < 0 else p.returncode), max(0, -p.returncode), out, err, True, cpu
            except subprocess.TimeoutExpired:
                pass
        os.killpg(p.pid, signal.SIGKILL)
        out, err = p.communicate()
        return None, 0, out, err, True, cpu
    if p.returncode < 0:
        return None, -p.returncode, out, err, False, None
    return p.returncode, 0, out, err, False, None


STOPPED = re.compile(rb"stopped by SIGTERM after step (\d+) at time (\S+)")


def edit_answer(text, key, values):
    lines = text.split("\n")
    for i, l in enumerate(lines):
        c = l.find("  ")
        if c >= 0 and key in l[c:]:
            lines[i] = values + "   " + l[c:].lstrip()
            break
    return "\n".join(lines)


def shorten(text):
    text = edit_answer(text, "tmax and the interval", "0.003 0.001")
    text = edit_answer(text, "initial recording time", "0.0")
    return edit_answer(text, "detailed recording", "0.001 0.0 0.002")


def coarse(text):
    out = []
    for l in text.split("\n"):
        if "lattice spacing" in l or "wedge lattice" in l:
            v = l.split()
            l = "%g %g %g   coarse" % (3 * float(v[0]), 3 * float(v[1]), 3 * float(v[2]))
        out.append(l)
    return "\n".join(out)


def bases():
    b = {}
    for f in sorted((SRC / "examples").glob("*.answers")):
        b[f.stem] = shorten(coarse(f.read_text()))
    for f in sorted((SRC / "tests" / "fuzz" / "cases").glob("*.answers")):
        b["base_" + f.stem] = shorten(f.read_text())
    return b


# ------------------------------------------------------------ mutations

def mutate_value(rng, tok):
    r = rng.random()
    if r < 0.6:
        return rng.choice(SPECIALS)
    try:
        x = float(tok.replace("d", "e").replace("D", "e"))
    except ValueError:
        return rng.choice(SPECIALS)
    if r < 0.85:
        return "%g" % (x * 10.0 ** rng.randint(-6, 6))
    return "%g" % (-x)


def mutate_dialogue(rng, text):
    lines = text.split("\n")
    what = []
    for _ in range(rng.randint(1, 3)):
        k = rng.randrange(len(lines))
        r = rng.random()
        if r < 0.65:
            toks = lines[k].split("  ")[0].split()
            if not toks:
                continue
            j = rng.randrange(len(toks))
            new = mutate_value(rng, toks[j])
            what.append("line %d value %d: %r -> %r" % (k + 1, j + 1, toks[j], new))
            toks[j] = new
            rest = lines[k][len(lines[k].split("  ")[0]):]
            lines[k] = " ".join(toks) + (rest if rest else "")
        elif r < 0.72:
            what.append("line %d deleted" % (k + 1))
            del lines[k]
        elif r < 0.79:
            what.append("line %d doubled" % (k + 1))
            lines.insert(k, lines[k])
        elif r < 0.84 and k + 1 < len(lines):
            what.append("lines %d and %d swapped" % (k + 1, k + 2))
            lines[k], lines[k + 1] = lines[k + 1], lines[k]
        elif r < 0.89:
            what.append("cut after line %d" % k)
            lines = lines[:k]
        elif r < 0.93:
            what.append("comment-only line before line %d" % (k + 1))
            lines.insert(k, "a comment alone")
        elif r < 0.97:
            junk = "".join(chr(rng.randrange(1, 32)) for _ in range(rng.randint(1, 8))) + "y" * rng.randint(0, 3000)
            what.append("line %d: junk of %d bytes" % (k + 1, len(junk)))
            lines[k] = junk + lines[k]
        else:
            what.append("CRLF line ends")
            lines = [l + "\r" for l in lines]
        if not lines:
            break
    return "\n".join(lines), "; ".join(what) or "unchanged"


def mutate_case(rng, d):
    """Changes one file of case directory d; returns what was done."""
    files = [f for f in ["INDAT", "IPART", "NORMALS.init", "gate", "wavemaker", "Tsunami_Landslide.txt",
                         "Benchmark_4_run30.txt"] if (d / f).exists()]
    r = rng.random()
    if r < 0.04:
        out = rng.choice(["SCAL", "DETSCAL", "ENERGY", "DT", "PART_0001", "ESCAL", "EPART"])
        os.symlink("/dev/full", d / out)
        return "%s linked to /dev/full" % out
    if r < 0.08:
        body = rng.choice(["# nothing\n", "junk\n", "max_particles = 10\n", "= 3\n", "x = \x01\n",
                           "threads = -1\n", "a = 1\na = 1\n"])
        (d / "SETTINGS").write_text(body)
        return "SETTINGS: %r" % body
    f = rng.choice(files)
    p = d / f
    data = p.read_bytes()
    r = rng.random()
    if r < 0.03:
        p.unlink()
        return "%s missing" % f
    if r < 0.06:
        p.write_bytes(b"")
        return "%s empty" % f
    if r < 0.08:
        p.unlink()
        p.mkdir()
        return "%s a directory" % f
    if r < 0.10:
        p.write_bytes(bytes(rng.randrange(256) for _ in range(rng.randint(1, 300))))
        return "%s replaced by junk" % f
    if r < 0.15 and data:
        n = rng.randrange(len(data))
        p.write_bytes(data[:n])
        return "%s cut at byte %d of %d" % (f, n, len(data))
    if r < 0.20 and data:
        n = rng.randrange(len(data))
        b = bytearray(data)
        b[n] = rng.randrange(256)
        p.write_bytes(bytes(b))
        return "%s byte %d set to %d" % (f, n, b[n])
    lines = data.decode("latin-1").split("\n")
    k = rng.randrange(max(1, len(lines) - 1))
    if r < 0.25:
        del lines[k]
        p.write_text("\n".join(lines), encoding="latin-1")
        return "%s line %d deleted" % (f, k + 1)
    if r < 0.30:
        lines.insert(k, lines[k])
        p.write_text("\n".join(lines), encoding="latin-1")
        return "%s line %d doubled" % (f, k + 1)
    if f in ("IPART",) and len(lines[k]) >= 192:
        c = rng.randrange(12)
        new = rng.choice(FIELDS) if rng.random() < 0.7 else "%16.8E" % (rng.choice([-1, 1]) * 10.0 ** rng.randint(-40, 40))
        lines[k] = lines[k][:16 * c] + new[:16].rjust(16) + lines[k][16 * c + 16:]
        p.write_text("\n".join(lines), encoding="latin-1")
        return "%s line %d field %d -> %r" % (f, k + 1, c + 1, new)
    toks = lines[k].split()
    if not toks:
        return "%s unchanged" % f
    j = rng.randrange(len(toks))
    new = mutate_value(rng, toks[j])
    toks[j] = new
    lines[k] = " ".join(toks)
    p.write_text("\n".join(lines), encoding="latin-1")
    return "%s line %d value %d -> %r" % (f, k + 1, j + 1, new)


# ------------------------------------------------------------ checks

def tail(b, n=600):
    return b.decode("latin-1")[-n:]


def message_ok(err, out):
    e = err.decode("latin-1")
    if not e.strip():
        return bool(out.strip())  # the dialogue's own message on the console
    lines = e.rstrip("\n").split("\n")
    return len(lines) == 1 and len(e) <= 1001 and not any(ord(c) < 32 and c != "\n" for c in e)


def case_files_bad(d):
    """Reasons why a generated case is not finite and complete."""
    bad = []
    for f in ["INDAT", "IPART"]:
        if not (d / f).is_file() or (d / f).stat().st_size == 0:
            bad.append("%s missing or empty" % f)
    for f in ["INDAT", "IPART", "gate", "wavemaker", "obstacle", "Tsunami_Landslide.txt", "matlabin",
              "Benchmark_4_initialPositions.dat"]:
        if (d / f).is_file() and NONFINITE.search((d / f).read_text(errors="replace")):
            bad.append("%s holds non-finite values" % f)
    if (d / "NORMALS.init").is_file() and re.search(r"(?i)\binf", (d / "NORMALS.init").read_text(errors="replace")):
        bad.append("NORMALS.init holds infinite values")
    if not bad:
        v = (d / "INDAT").read_text().split()
        try:
            np_, nb = int(v[24]), int(v[25])
            if np_ - nb <= 0:
                bad.append("no water particle (np %d, nb %d)" % (np_, nb))
        except (IndexError, ValueError):
            bad.append("INDAT unreadable")
    return bad


def indat_tmax(d):
    try:
        return float((d / "INDAT").read_text().split()[29])
    except (OSError, IndexError, ValueError):
        return 0.0


def run_outputs_bad(d):
    bad = []
    for f in ["EPART", "ENERGY"]:  # SCAL is empty when no snapshot falls before tmax
        if not (d / f).is_file() or (d / f).stat().st_size == 0:
            bad.append("%s missing or empty" % f)
    for f in sorted(os.listdir(d)):
        if f.startswith(("PART_", "DETPART_")) or f in ("EPART", "ENERGY", "SCAL", "DT", "ESCAL", "DETSCAL"):
            p = d / f
            if p.is_file() and not p.is_symlink() and NONFINITE.search(p.read_text(errors="replace")):
                bad.append("%s holds non-finite values" % f)
    return bad


class Campaign:
    def __init__(self, a):
        self.a = a
        self.out = Path(a.out).resolve()
        build = Path(a.build).resolve()
        self.gen = build / "FLUXMAREgen_3D"
        self.solvers = {}
        for p in list((build / "tests" / "sanitize").glob("sanitize_solver_*")) + [build / "FLUXMARE_3D"]:
            if p.is_file():
                self.solvers[p.name] = p
        self.counts = {}
        self.n_found = 0
        self.slow = []

    def solver_for(self, d):
        mak = (d / "FLUXMARE.mak").read_text() if (d / "FLUXMARE.mak").exists() else ""
        def unit(pat):
            m = re.search(pat, mak)
            return m.group(1).replace("+", "_plus_") if m else "?"
        name = "sanitize_solver_%s_%s_%s_%s" % (unit(r"self_BC_([A-Za-z]+)_3D"), unit(r"viscosity_([A-Za-z+]+)_3D"),
                                                unit(r"kernel_([a-z0-9]+)_3D"), unit(r"step_([a-z_]+)_3D"))
        if name in self.solvers:
            return self.solvers[name]
        if not any(k.startswith("sanitize_solver_") for k in self.solvers) and "FLUXMARE_3D" in self.solvers:
            return self.solvers["FLUXMARE_3D"]  # plain build: the solver refuses other units itself
        return None

    def classify(self, phase, status, sig, out, err, d, generator, timed_out=False, cpu=None):
        if SAN.search(err.decode("latin-1")):
            return "sanitizer", "sanitizer report"
        used = "" if cpu is None else ", %.1f CPU s" % cpu
        if timed_out:
            # A solver still stepping stops at the end of its step when asked
            # and says where it is: a slow run. One that does not (or a
            # generator, which has no steps) made no progress we can see.
            m = STOPPED.search(err)
            if not generator and m and status not in (None, 0):
                t, tmax = float(m.group(2)), indat_tmax(d)
                return "slow-run", "stopped at the time limit after step %s at time %g of tmax %g (%.1f %%%s)" % (
                    m.group(1).decode(), t, tmax, 100.0 * t / tmax if tmax > 0 else 0.0, used)
            return "hang", "no step ended within the time limit and %g s of grace%s" % (
                self.a.grace, used) if not generator else "killed at the time limit%s" % used
        if sig:
            return "crash", "signal %d" % sig
        if status is None:
            return "hang", "killed"
        if status == 0:
            bad = case_files_bad(d) if generator else run_outputs_bad(d)
            return ("exit0-bad", "; ".join(bad)) if bad else ("accepted", "")
        if not message_ok(err, out):
            return "message", "status %d, stderr %r" % (status, tail(err, 200))
        if generator:
            left = sorted(f for f in os.listdir(d) if f != "Benchmark_4_run30.txt")
            if all((d / f).exists() for f in ["INDAT", "IPART", "FLUXMARE.mak"]):
                return "fail-finished", "status %d leaves INDAT, IPART and FLUXMARE.mak" % status
            if left:
                return "fail-leftovers", "status %d leaves %s" % (status, " ".join(left))
        else:
            if (d / "EPART").is_file() and (d / "ESCAL").is_file() and (d / "EPART").stat().st_size > 0:
                return "fail-finished", "status %d leaves EPART and ESCAL" % status
        return "refused", ""

    def record(self, phase, cls, n, why, d, inp, what, out, err):
        key = (phase, cls)
        self.counts[key] = self.counts.get(key, 0) + 1
        if cls == "slow-run":
            self.slow.append("  %s %05d (%s): %s" % (phase, n, what, why))
        if cls in FINDINGS:
            self.n_found += 1
            f = self.out / "findings" / cls / ("%s-%05d" % (phase, n))
            f.mkdir(parents=True, exist_ok=True)
            (f / "what.txt").write_text("%s\n%s\nreason: %s\n" % (phase, what, why))
            if inp is not None:
                (f / "input").write_bytes(inp)
            (f / "stdout.tail").write_text(tail(out, 2000))
            (f / "stderr.tail").write_text(tail(err, 2000))
            if d is not None and phase != "dialogue":
                shutil.copytree(d, f / "case", symlinks=True, dirs_exist_ok=True,
                                ignore=shutil.ignore_patterns("PART_*", "DETPART_*"))

    # one dialogue mutant, then the solver on what it accepted
    def dialogue(self, n, base_texts):
        rng = random.Random(self.a.seed * 1000003 + n)
        name = rng.choice(sorted(base_texts))
        text, what = mutate_dialogue(rng, base_texts[name])
        what = "%s: %s" % (name, what)
        d = self.out / "work" / ("d%05d" % n)
        shutil.rmtree(d, ignore_errors=True)
        d.mkdir(parents=True)
        shutil.copy(SRC / "examples" / "Benchmark_4_run30.txt", d)
        inp = text.encode("latin-1")
        status, sig, out, err, late, cpu = run([str(self.gen)], d, inp, self.a.gen_timeout)
        cls, why = self.classify("dialogue", status, sig, out, err, d, True, late, cpu)
        res = [("dialogue", cls, why, inp, what, out, err)]
        if cls == "accepted":
            s = self.solver_for(d)
            if s is None:
                res.append(("dialogue-solver", "no-solver", "", None, what, b"", b""))
            else:
                status, sig, out, err, late, cpu = run([str(s)], d, b"", self.a.solver_timeout, self.a.grace)
                cls2, why2 = self.classify("dialogue-solver", status, sig, out, err, d, False, late, cpu)
                res.append(("dialogue-solver", cls2, why2, inp, what, out, err))
        return res, d

    def case(self, n, base_dirs):
        rng = random.Random(self.a.seed * 1000003 + 500000 + n)
        name = rng.choice(sorted(base_dirs))
        d = self.out / "work" / ("c%05d" % n)
        shutil.rmtree(d, ignore_errors=True)
        shutil.copytree(base_dirs[name], d)
        what = "%s: %s" % (name, mutate_case(rng, d))
        s = self.solver_for(d)
        if s is None:
            return [("case", "no-solver", "", None, what, b"", b"")], d
        status, sig, out, err, late, cpu = run([str(s)], d, b"", self.a.solver_timeout, self.a.grace)
        cls, why = self.classify("case", status, sig, out, err, d, False, late, cpu)
        return [("case", cls, why, None, what, out, err)], d

    def kill(self, n, base_dirs):
        rng = random.Random(self.a.seed * 1000003 + 900000 + n)
        name = rng.choice(sorted(base_dirs))
        d = self.out / "work" / ("k%05d" % n)
        shutil.rmtree(d, ignore_errors=True)
        shutil.copytree(base_dirs[name], d)
        # a longer run, killed after its first snapshot plus a random delay
        v = (d / "INDAT").read_text().split("\n")
        v[29] = "1.0"
        (d / "INDAT").write_text("\n".join(v))
        s = self.solver_for(d)
        if s is None:
            return [("kill", "no-solver", "", None, name, b"", b"")], d
        p = subprocess.Popen([str(s)], cwd=d, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             env=dict(os.environ, OMP_NUM_THREADS="1", ASAN_OPTIONS="detect_leaks=0"))
        start = time.time()
        seen = b""
        while time.time() - start < 60:
            line = p.stdout.readline()
            if not line:
                break
            seen += line
            if line.startswith(b"PART_0001"):
                time.sleep(rng.random() * 0.5)
                break
        p.kill()
        p.wait()
        bad = []
        if b"PART_0001" in seen:
            scal = (d / "SCAL").read_text() if (d / "SCAL").exists() else ""
            if not scal.strip():
                bad.append("SCAL empty after a snapshot")
            np_ = int((d / "INDAT").read_text().split()[24])
            for f in os.listdir(d):
                if f.startswith("PART_") and (d / f).stat().st_size != np_ * 193:
                    bad.append("%s is partial (%d bytes of %d)" % (f, (d / f).stat().st_size, np_ * 193))
        cls = "kill-lost" if bad else "accepted"
        return [("kill", cls, "; ".join(bad), None, "%s killed" % name, seen, b"")], d

    def make_base_dirs(self, base_texts):
        dirs = {}
        for name, text in base_texts.items():
            d = self.out / "bases" / name
            shutil.rmtree(d, ignore_errors=True)
            d.mkdir(parents=True)
            shutil.copy(SRC / "examples" / "Benchmark_4_run30.txt", d)
            status, sig, out, err, _, _ = run([str(self.gen)], d, text.encode(), 120)
            if status == 0:
                dirs[name] = d
            else:
                print("base %s not generated (status %s): %s" % (name, status, tail(err, 200)))
        return dirs

    def go(self):
        a = self.a
        t0 = time.time()
        base_texts = bases()
        base_dirs = self.make_base_dirs(base_texts)
        tasks = [("dialogue", n) for n in range(a.dialogues)] + [("case", n) for n in range(a.cases)] + \
                [("kill", n) for n in range(a.kills)]
        with cf.ThreadPoolExecutor(a.jobs) as ex:
            futs = {}
            for kind, n in tasks:
                if kind == "dialogue":
                    futs[ex.submit(self.dialogue, n, base_texts)] = n
                elif kind == "case":
                    futs[ex.submit(self.case, n, base_dirs)] = n
                else:
                    futs[ex.submit(self.kill, n, base_dirs)] = n
            done = 0
            for fu in cf.as_completed(futs):
                res, d = fu.result()
                for phase, cls, why, inp, what, out, err in res:
                    self.record(phase, cls, futs[fu], why, d, inp, what, out, err)
                shutil.rmtree(d, ignore_errors=True)
                done += 1
                if done % 500 == 0:
                    print("%d of %d done, %d findings, %.0f s" % (done, len(tasks), self.n_found, time.time() - t0),
                          flush=True)
        lines = ["campaign seed %d: %d dialogues, %d case mutants, %d kill trials, %s, %.0f s" %
                 (a.seed, a.dialogues, a.cases, a.kills, self.gen.parent, time.time() - t0)]
        for phase in ["dialogue", "dialogue-solver", "case", "kill"]:
            row = {c: v for (p, c), v in self.counts.items() if p == phase}
            lines.append("  %-16s %s" % (phase, "  ".join("%s %d" % kv for kv in sorted(row.items()))))
        if self.slow:
            lines.append("slow runs (not findings):")
            lines += sorted(self.slow)
        lines.append("findings: %d (in %s)" % (self.n_found, self.out / "findings"))
        (self.out / "summary.txt").write_text("\n".join(lines) + "\n")
        print("\n".join(lines))
        return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--dialogues", type=int, default=3000)
    ap.add_argument("--cases", type=int, default=3000)
    ap.add_argument("--kills", type=int, default=40)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    ap.add_argument("--out", default="campaign-out")
    ap.add_argument("--build", default=str(SRC / "build-sanitize"))
    ap.add_argument("--gen-timeout", type=float, default=60.0)
    ap.add_argument("--solver-timeout", type=float, default=60.0)
    ap.add_argument("--grace", type=float, default=20.0,
                    help="seconds a solver at its time limit has to end its step after SIGTERM")
    a = ap.parse_args()
    if not (Path(a.build) / "FLUXMAREgen_3D").exists():
        sys.exit("campaign.py: no FLUXMAREgen_3D in %s (run scripts/build-sanitize.sh)" % a.build)
    return Campaign(a).go()


if __name__ == "__main__":
    sys.exit(main())
