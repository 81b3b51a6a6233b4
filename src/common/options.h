// Command-line options of the two programs.
//
// Every option declares itself once per program, with its value's name and
// a help text; an inline variable in a header does it before main:
//
//     inline fm::IntOption threads_option{"--threads", "N", 1, 1024,
//         "run the sweep on N threads (default: all cores)"};
//     inline fm::TextOption restart_option{"--restart", "[snapshot]",
//         "continue from a snapshot (default: the last one)", fm::ValueNeed::optional};
//     inline fm::FlagOption quiet_option{"--quiet", "print no progress lines"};
//
// main calls fm::program_options().parse(argc, argv, "FLUXMARE_3D", "summary")
// first. `--help` prints every declared option and ends the program with
// status 0; an unknown option, a missing or bad value ends it with one line
// on standard error and status 1. Values are given as `--name value` or
// `--name=value`; an optional value is taken only from `--name=value` or
// from a following argument that does not start with "--". Afterwards
// `threads_option.given()` and `threads_option.value()`.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "fault.h"
#include "freeformat.h"
#include "help_text.h"

namespace fm {

enum class ValueNeed { none, required, optional };

class OptionSet;

class OptionBase {
public:
    OptionBase(std::string name, std::string value_name, std::string help, ValueNeed need)
        : name_(std::move(name)), value_name_(std::move(value_name)), help_(std::move(help)), need_(need) {}
    virtual ~OptionBase() = default;
    OptionBase(const OptionBase&) = delete;
    OptionBase& operator=(const OptionBase&) = delete;

    const std::string& name() const { return name_; }
    const std::string& value_name() const { return value_name_; }
    const std::string& help() const { return help_; }
    ValueNeed need() const { return need_; }
    bool given() const { return given_; }

    // Takes the value (empty when an optional value was left out); false
    // when it is not acceptable, `expected()` then says what is.
    virtual bool take(const std::string& text) = 0;
    virtual std::string expected() const = 0;
    virtual void reset() = 0;

protected:
    friend class OptionSet;
    std::string name_, value_name_, help_;
    ValueNeed need_;
    bool given_ = false;
};

class OptionSet {
public:
    void declare(OptionBase* o) {
        if (o->name().size() < 3 || o->name().compare(0, 2, "--") != 0)
            die("options: \"" + o->name() + "\" does not start with --");
        for (OptionBase* k : opts_)
            if (k->name() == o->name()) die("options: " + o->name() + " is declared twice");
        opts_.push_back(o);
    }
    void forget(OptionBase* o) {
        for (size_t i = 0; i < opts_.size(); ++i)
            if (opts_[i] == o) opts_.erase(opts_.begin() + static_cast<long>(i));
    }
    OptionBase* find(const std::string& name) const {
        for (OptionBase* o : opts_)
            if (o->name() == name) return o;
        return nullptr;
    }
    void reset() {
        for (OptionBase* o : opts_) {
            o->reset();
            o->given_ = false;
        }
    }

    // Parses the command line. `program` names the program in messages,
    // `summary` is the first paragraph of --help (lines separated by \n).
    // Without any argument nothing changes.
    void parse(int argc, char** argv, const std::string& program, const std::string& summary) {
        std::vector<std::string> args;
        for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
        parse(args, program, summary);
    }

    void parse(const std::vector<std::string>& args, const std::string& program, const std::string& summary) {
        reset();
        for (size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            if (a == "--help" || a == "-h") {
                std::fputs(help_text(program, summary).c_str(), stdout);
                end_early();
            }
            if (a.compare(0, 2, "--") != 0)
                fail(program, "unexpected argument \"" + a + "\" (options start with --; see --help)");
            const size_t eq = a.find('=');
            const std::string name = a.substr(0, eq);
            OptionBase* o = find(name);
            if (!o) fail(program, "unknown option " + name + " (see --help)");
            if (o->given_) fail(program, "option " + name + " given twice");
            std::string value;
            bool have = false;
            if (eq != std::string::npos) {
                if (o->need() == ValueNeed::none) fail(program, "option " + name + " takes no value");
                value = a.substr(eq + 1);
                have = true;
            } else if (o->need() == ValueNeed::required) {
                if (i + 1 >= args.size())
                    fail(program, "option " + name + " needs a value: " + o->expected());
                value = args[++i];
                have = true;
            } else if (o->need() == ValueNeed::optional && i + 1 < args.size() &&
                       args[i + 1].compare(0, 2, "--") != 0) {
                value = args[++i];
                have = true;
            }
            if ((have || o->need() != ValueNeed::required) && !o->take(value))
                fail(program, "option " + name + ": expected " + o->expected() + ", found \"" + value + "\"");
            o->given_ = true;
        }
    }

    std::string help_text(const std::string& program, const std::string& summary) const {
        std::string s = "Usage: " + program + " [options]\n\n" + summary;
        if (!summary.empty() && summary.back() != '\n') s += '\n';
        s += "\nOptions:\n";
        std::vector<std::pair<std::string, const OptionBase*>> rows;
        rows.push_back({"--help", nullptr});
        // in the order of their names: the options are declared in several
        // units, in an order each build's linker chooses
        std::vector<const OptionBase*> sorted(opts_.begin(), opts_.end());
        std::sort(sorted.begin(), sorted.end(),
                  [](const OptionBase* a, const OptionBase* b) { return a->name() < b->name(); });
        for (const OptionBase* o : sorted) {
            std::string head = o->name();
            if (o->need() == ValueNeed::required) head += " " + o->value_name();
            if (o->need() == ValueNeed::optional) head += " " + o->value_name();
            rows.push_back({head, o});
        }
        for (const auto& r : rows) {
            s += "  " + r.first + "\n";
            s += help_paragraph(r.second ? r.second->help() : "print this text and end");
        }
        return s;
    }

    const std::vector<OptionBase*>& options() const { return opts_; }

private:
    [[noreturn]] static void fail(const std::string& program, const std::string& msg) {
        die(program + ": " + msg);
    }

    std::vector<OptionBase*> opts_;
};

// The options of this program (options declare themselves here by default).
inline OptionSet& program_options() {
    static OptionSet s;
    return s;
}

template <class T>
class Option : public OptionBase {
public:
    Option(std::string name, std::string value_name, std::string help, ValueNeed need, T def, OptionSet& set)
        : OptionBase(std::move(name), std::move(value_name), std::move(help), need), def_(def), v_(def),
          set_(&set) {
        set_->declare(this);
    }
    ~Option() override { set_->forget(this); }
    const T& value() const { return v_; }
    void reset() override { v_ = def_; }

protected:
    T def_, v_;
    OptionSet* set_;
};

// An option taking an integer within [lo, hi].
class IntOption : public Option<long long> {
public:
    IntOption(std::string name, std::string value_name, long long lo, long long hi, std::string help,
              OptionSet& set = program_options())
        : Option(std::move(name), std::move(value_name), std::move(help), ValueNeed::required, 0, set), lo_(lo),
          hi_(hi) {}
    bool take(const std::string& t) override {
        size_t i = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
        if (i == t.size() || t.size() > 19) return false;
        for (size_t k = i; k < t.size(); ++k)
            if (t[k] < '0' || t[k] > '9') return false;
        const long long x = std::strtoll(t.c_str(), nullptr, 10);
        if (x < lo_ || x > hi_) return false;
        v_ = x;
        return true;
    }
    std::string expected() const override {
        return "an integer from " + std::to_string(lo_) + " to " + std::to_string(hi_);
    }

private:
    long long lo_, hi_;
};

// An option taking a real number within [lo, hi].
class RealOption : public Option<double> {
public:
    RealOption(std::string name, std::string value_name, double lo, double hi, std::string help,
               OptionSet& set = program_options())
        : Option(std::move(name), std::move(value_name), std::move(help), ValueNeed::required, 0.0, set),
          lo_(lo), hi_(hi) {}
    bool take(const std::string& t) override {
        double x;
        if (!parse_real(t, x) || !(x >= lo_ && x <= hi_)) return false;
        v_ = x;
        return true;
    }
    std::string expected() const override {
        char b[80];
        std::snprintf(b, sizeof b, "a real number from %.9g to %.9g", lo_, hi_);
        return b;
    }

private:
    double lo_, hi_;
};

// An option taking a text (a file name, say); with ValueNeed::optional the
// value may be left out and value() is then empty.
class TextOption : public Option<std::string> {
public:
    TextOption(std::string name, std::string value_name, std::string help, ValueNeed need = ValueNeed::required,
               OptionSet& set = program_options())
        : Option(std::move(name), std::move(value_name), std::move(help), need, std::string(), set) {}
    bool take(const std::string& t) override {
        if (t.empty() && need() == ValueNeed::required) return false;
        v_ = t;
        return true;
    }
    std::string expected() const override { return "a " + value_name(); }
};

// An option without a value.
class FlagOption : public Option<bool> {
public:
    FlagOption(std::string name, std::string help, OptionSet& set = program_options())
        : Option(std::move(name), "", std::move(help), ValueNeed::none, false, set) {}
    bool take(const std::string&) override {
        v_ = true;
        return true;
    }
    std::string expected() const override { return "no value"; }
};

}  // namespace fm
