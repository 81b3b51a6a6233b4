// VTK XML output of particle snapshots: one poly-data piece (.vtp) per
// snapshot, binary with the arrays appended raw after the XML header, and a
// collection file (.pvd) that lists the pieces with their times, so that
// ParaView opens a run as one animation.
//
// Every particle is a point with one vertex cell. Point arrays: velocity,
// density, pressure, mass, vorticity (Float32), number (Int32, the particle
// number 1..np) and kind (UInt8, see Kind). The piece also carries its time
// as the field array TimeValue.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "particle_view.h"

namespace fm::vtk {

using Fields = fm::ParticleView;

namespace detail {

inline bool little_endian() {
    const std::uint16_t one = 1;
    unsigned char b;
    std::memcpy(&b, &one, 1);
    return b == 1;
}

// Writes arrays through a fixed buffer, so a snapshot of any size needs no
// allocation: `put` copies values in, full buffers go out with fwrite.
class Sink {
public:
    explicit Sink(std::FILE* f) : f_(f) {}
    template <class T>
    void put(T v) {
        if (n_ + sizeof v > sizeof buf_) flush();
        std::memcpy(buf_ + n_, &v, sizeof v);
        n_ += sizeof v;
    }
    void put_bytes(const void* p, size_t len) {
        flush();
        if (len > 0 && std::fwrite(p, 1, len, f_) != len) ok_ = false;
    }
    void flush() {
        if (n_ > 0 && std::fwrite(buf_, 1, n_, f_) != n_) ok_ = false;
        n_ = 0;
    }
    bool ok() const { return ok_; }

private:
    std::FILE* f_;
    unsigned char buf_[1 << 16];
    size_t n_ = 0;
    bool ok_ = true;
};

struct ArrayDesc {
    const char* name;
    const char* type;
    int comps;
    int bytes;  // per component
};

}  // namespace detail

// Writes the piece to the open file f (binary mode). Returns false when a
// write failed; the caller closes the file and reports.
inline bool write_vtp(std::FILE* f, const Fields& a, double time) {
    using detail::ArrayDesc;
    const std::uint64_t n = a.n > 0 ? static_cast<std::uint64_t>(a.n) : 0;
    // Appended blocks, in this order, each a UInt64 byte count then the data.
    const ArrayDesc arrays[] = {
        {"position", "Float32", 3, 4}, {"velocity", "Float32", 3, 4}, {"density", "Float32", 1, 4},
        {"pressure", "Float32", 1, 4}, {"mass", "Float32", 1, 4},     {"vorticity", "Float32", 3, 4},
        {"number", "Int32", 1, 4},     {"kind", "UInt8", 1, 1},       {"connectivity", "Int32", 1, 4},
        {"offsets", "Int32", 1, 4},    {"TimeValue", "Float64", 1, 8}};
    constexpr int narr = sizeof arrays / sizeof arrays[0];
    std::uint64_t offset[narr];
    std::uint64_t at = 0;
    for (int k = 0; k < narr; ++k) {
        offset[k] = at;
        const std::uint64_t tuples = (k == narr - 1) ? 1 : n;
        at += 8 + tuples * static_cast<std::uint64_t>(arrays[k].comps * arrays[k].bytes);
    }
    auto tag = [&](int k, const char* extra) {
        std::fprintf(f,
                     "        <DataArray type=\"%s\" Name=\"%s\" NumberOfComponents=\"%d\"%s format=\"appended\" "
                     "offset=\"%llu\"/>\n",
                     arrays[k].type, arrays[k].name, arrays[k].comps, extra,
                     static_cast<unsigned long long>(offset[k]));
    };
    std::fprintf(f, "<?xml version=\"1.0\"?>\n");
    std::fprintf(f, "<VTKFile type=\"PolyData\" version=\"1.0\" byte_order=\"%s\" header_type=\"UInt64\">\n",
                 detail::little_endian() ? "LittleEndian" : "BigEndian");
    std::fprintf(f, "  <PolyData>\n    <FieldData>\n");
    tag(10, " NumberOfTuples=\"1\"");
    std::fprintf(f, "    </FieldData>\n");
    std::fprintf(f,
                 "    <Piece NumberOfPoints=\"%llu\" NumberOfVerts=\"%llu\" NumberOfLines=\"0\" "
                 "NumberOfStrips=\"0\" NumberOfPolys=\"0\">\n",
                 static_cast<unsigned long long>(n), static_cast<unsigned long long>(n));
    std::fprintf(f, "      <PointData Scalars=\"density\" Vectors=\"velocity\">\n");
    for (int k = 1; k <= 7; ++k) tag(k, "");
    std::fprintf(f, "      </PointData>\n      <Points>\n");
    tag(0, "");
    std::fprintf(f, "      </Points>\n      <Verts>\n");
    tag(8, "");
    tag(9, "");
    std::fprintf(f, "      </Verts>\n    </Piece>\n  </PolyData>\n  <AppendedData encoding=\"raw\">\n   _");

    detail::Sink s(f);
    const std::uint64_t b4 = 4 * n, b3 = 12 * n;
    auto vec3 = [&](const float* x, const float* y, const float* z) {
        s.put(b3);
        for (std::uint64_t i = 0; i < n; ++i) {
            s.put(x[i]);
            s.put(y[i]);
            s.put(z[i]);
        }
    };
    auto scalar = [&](const float* x) {
        s.put(b4);
        s.put_bytes(x, b4);
    };
    vec3(a.x, a.y, a.z);
    vec3(a.u, a.v, a.w);
    scalar(a.rho);
    scalar(a.p);
    scalar(a.m);
    vec3(a.ox, a.oy, a.oz);
    s.put(b4);
    for (std::uint64_t i = 0; i < n; ++i) s.put(static_cast<std::int32_t>(i + 1));
    s.put(n);
    s.put_bytes(a.kind, n);
    s.put(b4);
    for (std::uint64_t i = 0; i < n; ++i) s.put(static_cast<std::int32_t>(i));
    s.put(b4);
    for (std::uint64_t i = 0; i < n; ++i) s.put(static_cast<std::int32_t>(i + 1));
    s.put(std::uint64_t{8});
    s.put(time);
    s.flush();
    std::fprintf(f, "\n  </AppendedData>\n</VTKFile>\n");
    return s.ok() && !std::ferror(f);
}

// Escapes the characters XML gives a meaning in an attribute value.
inline std::string xml_attr(const std::string& s) {
    std::string r;
    for (char c : s) {
        switch (c) {
            case '&': r += "&amp;"; break;
            case '<': r += "&lt;"; break;
            case '>': r += "&gt;"; break;
            case '"': r += "&quot;"; break;
            default: r += c;
        }
    }
    return r;
}

// The lines of a collection file around its entries.
inline const char* pvd_head() {
    return "<?xml version=\"1.0\"?>\n"
           "<VTKFile type=\"Collection\" version=\"0.1\" byte_order=\"LittleEndian\">\n"
           "  <Collection>\n";
}
inline const char* pvd_tail() { return "  </Collection>\n</VTKFile>\n"; }

// One entry of a collection: the piece `file` (relative to the .pvd) at `time`.
inline bool pvd_entry(std::FILE* f, double time, const std::string& file) {
    return std::fprintf(f, "    <DataSet timestep=\"%.9g\" group=\"\" part=\"0\" file=\"%s\"/>\n", time,
                        xml_attr(file).c_str()) > 0;
}

}  // namespace fm::vtk
