// Tables: arrays sized once from a case, zero-filled, 64-byte aligned.
//
// A program keeps its tables in one TableStore; each is a plain pointer in
// the program's state, so `xp[i]` reads as an array would. Large blocks
// start at the same offset in a page, so each table is moved on by its own
// number of cache lines: the same row of different tables, read together
// in the loops, then does not fall into one set of the L1 cache. Pages of
// a table that are never touched cost no memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fault.h"

#if defined(__unix__)
#include <sys/mman.h>
#endif

namespace fm {

class TableStore {
public:
    // Points p at a new zero-filled table of n elements of kind `kind`;
    // false when the memory cannot be had.
    template <class T>
    bool take(T*& p, std::size_t n, int kind) {
        constexpr std::size_t line = 64, page = 4096;
        if (n > (SIZE_MAX / 4) / sizeof(T)) return false;
        const std::size_t bytes = n * sizeof(T) + 2 * page;
        // (from the system directly: its pages come as zeros when first
        // touched; from the heap a table would be cleared, page by page,
        // at once)
        const bool mapped = bytes >= map_from;
        void* base = mapped ? map_zeros(bytes) : std::calloc(1, bytes);
        if (!base) return false;
        const std::size_t colour = (taken_++ * 5 % (page / line)) * line;
        const std::uintptr_t a =
            ((reinterpret_cast<std::uintptr_t>(base) + page - 1) & ~(std::uintptr_t(page) - 1)) + colour;
        p = reinterpret_cast<T*>(a);
        blocks_.push_back({base, bytes, kind, mapped});
        return true;
    }

    // Bytes a table of n elements of T takes.
    template <class T>
    static std::size_t bytes_of(std::size_t n) {
        return n * sizeof(T) + 2 * 4096;
    }

    // Frees the tables of the kinds for which keep(kind) is false.
    template <class Keep>
    void release_unless(Keep&& keep) {
        for (std::size_t i = 0; i < blocks_.size();) {
            if (!keep(blocks_[i].kind)) {
                release(blocks_[i]);
                blocks_.erase(blocks_.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
    }

    // Bytes held by the tables of one kind (all kinds when kind < 0).
    std::size_t bytes(int kind = -1) const {
        std::size_t s = 0;
        for (const Block& b : blocks_)
            if (kind < 0 || b.kind == kind) s += b.bytes;
        return s;
    }

private:
    struct Block {
        void* base;
        std::size_t bytes;
        int kind;
        bool mapped;
    };
    static constexpr std::size_t map_from = 64 * 1024;
    static void* map_zeros(std::size_t bytes) {
#if defined(__unix__)
        void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return p == MAP_FAILED ? nullptr : p;
#else
        return std::calloc(1, bytes);
#endif
    }
    static void release(const Block& b) {
#if defined(__unix__)
        if (b.mapped) {
            ::munmap(b.base, b.bytes);
            return;
        }
#endif
        std::free(b.base);
    }
    std::vector<Block> blocks_;
    std::size_t taken_ = 0;
};

// Ends the program when `bytes` for the tables of `what` cannot be had.
[[noreturn]] inline void out_of_memory(const std::string& program, std::size_t bytes, const std::string& what) {
    char mb[32];
    std::snprintf(mb, sizeof mb, "%.1f", static_cast<double>(bytes) / 1048576.0);
    die(program + ": cannot obtain " + std::to_string(bytes) + " bytes (" + mb + " MB) of memory for the tables of " +
        what);
}

}  // namespace fm
