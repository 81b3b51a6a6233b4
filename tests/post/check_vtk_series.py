#!/usr/bin/python3
"""Reads a VTK collection (.pvd) and its poly-data pieces back with VTK's own
XML reader and checks them against the run's text files: every value of
every particle against its snapshot (IPART, PART_nnnn, DETPART_nnnn,
EPART), the times against SCAL/DETSCAL/ESCAL, the particle numbers and the
kinds against the numbering of the snapshot's record.

usage: check_vtk_series.py CASE_DIR FILE.pvd exact|text
  exact: the pieces were made from the text files, values must be equal;
  text:  the pieces hold the solver's own values, which the text files
         carry to 8 digits.
Prints one line per piece: file, time and the count of each kind.
"""
import os
import struct
import sys
import xml.etree.ElementTree as ET

from vtkmodules.vtkIOXML import vtkXMLPolyDataReader

ARRAYS = [("velocity", 3, 3), ("density", 1, 6), ("pressure", 1, 7), ("mass", 1, 8), ("vorticity", 3, 9)]


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def fail(msg):
    print("FAIL: " + msg)
    sys.exit(1)


def history(case, name):
    path = os.path.join(case, name)
    recs = []
    with open(path) as f:
        for line in f:
            t = line.split()
            if t:
                recs.append((int(t[0]), f32(float(t[1])), int(t[2]), int(t[3]), int(t[4])))
    return recs


def indat_counts(case):
    with open(os.path.join(case, "INDAT")) as f:
        v = [l.split()[0] for l in f if l.strip()]
    return int(v[24]), int(v[25]), int(v[26])


def record_of(case, piece):
    """(time, np, nb, nbf) that the run's histories give for a snapshot."""
    if piece == "IPART":
        np_, nb, nbf = indat_counts(case)
        return 0.0, np_, nb, nbf
    if piece == "EPART":
        r = history(case, "ESCAL")[-1]
    elif piece.startswith("DETPART_"):
        r = history(case, "DETSCAL")[int(piece[8:]) - 1]
    elif piece.startswith("PART_"):
        r = history(case, "SCAL")[int(piece[5:]) - 1]
    else:
        fail("unexpected piece " + piece)
    return r[1], r[2], r[3], r[4]


def text_snapshot(path):
    rows = []
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            rows.append([f32(float(line[16 * c:16 * c + 16])) for c in range(12)])
    return rows


def main():
    case, pvd, mode = sys.argv[1], sys.argv[2], sys.argv[3]
    tree = ET.parse(os.path.join(case, pvd))
    root = tree.getroot()
    if root.get("type") != "Collection":
        fail(pvd + " is not a collection")
    sets = root.find("Collection").findall("DataSet")
    if not sets:
        fail(pvd + " lists no piece")
    last_time = None
    for ds in sets:
        file = ds.get("file")
        t_pvd = f32(float(ds.get("timestep")))
        piece = file[:-4] if file.endswith(".vtp") else fail("piece " + file + " is not .vtp")
        t_run, np_, nb, nbf = record_of(case, piece)
        if t_pvd != t_run:
            fail("%s: time %r in %s, %r in the run's history" % (file, t_pvd, pvd, t_run))
        if last_time is not None and not t_pvd > last_time:
            fail("%s: times of %s do not increase" % (file, pvd))
        last_time = t_pvd

        r = vtkXMLPolyDataReader()
        r.SetFileName(os.path.join(case, file))
        r.Update()
        if r.GetErrorCode() != 0:
            fail(file + ": the VTK reader reports an error")
        out = r.GetOutput()
        n = out.GetNumberOfPoints()
        if n != np_ or out.GetNumberOfVerts() != np_:
            fail("%s: %d points, %d vertices, expected %d" % (file, n, out.GetNumberOfVerts(), np_))
        tv = out.GetFieldData().GetArray("TimeValue")
        if tv is None or f32(tv.GetValue(0)) != t_run:
            fail(file + ": TimeValue differs from the run's history")
        pd = out.GetPointData()
        arrays = {name: pd.GetArray(name) for name, _, _ in ARRAYS}
        number, kind = pd.GetArray("number"), pd.GetArray("kind")
        for name, a in list(arrays.items()) + [("number", number), ("kind", kind)]:
            if a is None or a.GetNumberOfTuples() != n:
                fail("%s: array %s missing or short" % (file, name))
        rows = text_snapshot(os.path.join(case, piece))
        if len(rows) != n:
            fail("%s: %d points, %d records in %s" % (file, n, len(rows), piece))

        def same(a, b):
            if mode == "exact":
                return a == b
            return abs(a - b) <= 2e-7 * max(abs(a), abs(b)) + 1e-37

        counts = [0, 0, 0, 0]
        for i in range(n):
            rec = rows[i]
            pos = out.GetPoint(i)
            for c in range(3):
                if not same(pos[c], rec[c]):
                    fail("%s: particle %d position %d: %r, %r in %s" % (file, i + 1, c, pos[c], rec[c], piece))
            for name, comps, col in ARRAYS:
                a = arrays[name]
                for c in range(comps):
                    v = a.GetComponent(i, c)
                    if not same(v, rec[col + c]):
                        fail("%s: particle %d %s[%d]: %r, %r in %s" % (file, i + 1, name, c, v, rec[col + c], piece))
            if number.GetValue(i) != i + 1:
                fail("%s: particle %d has number %d" % (file, i + 1, number.GetValue(i)))
            k = kind.GetValue(i)
            want = 0 if i < nbf else 1 if i < nb else None
            if (want is not None and k != want) or (want is None and k not in (2, 3)):
                fail("%s: particle %d of kind %d (nbf %d, nb %d)" % (file, i + 1, k, nbf, nb))
            counts[k] += 1
        print("%s %r %d %d %d %d" % (file, t_run, *counts))


main()
