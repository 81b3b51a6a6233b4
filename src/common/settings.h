// The case settings file `SETTINGS`: optional, in the case directory.
//
//     # comment
//     max_particles = 2000000     # text after '#' is a comment
//
// One `key = value` per line; blank lines and comments are ignored. Every
// key is declared once by the subsystem that reads it, with its type and
// range; an unknown key, a key given twice or a value out of its range ends
// the program with one line on standard error naming the file, the line
// and the key. Without the file every key keeps its default, which is the
// behaviour of a case without settings.
//
// Declaring a key (anywhere, once per program; an inline variable in a
// header does it before main):
//
//     inline fm::IntSetting max_particles_setting{
//         "max_particles", 0, 1, 2147483647, "capacity of the particle tables"};
//     inline fm::RealSetting diffusion{"density_diffusion", 0.0, 0.0, 1.0, "delta of ..."};
//     inline fm::WordSetting vtk{"vtk_output", "none", {"none", "ascii", "binary"}, "..."};
//     inline fm::BoolSetting gauges{"gauges", false, "..."};
//
// Reading them: fm::case_settings().load("SETTINGS") once at start, then
// max_particles_setting.value(), .given() (true when the file sets it).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "freeformat.h"
#include "help_text.h"

namespace fm {

class SettingSet;

// One declared key. Subclasses parse and hold the value.
class SettingBase {
public:
    SettingBase(std::string name, std::string help) : name_(std::move(name)), help_(std::move(help)) {}
    virtual ~SettingBase() = default;
    SettingBase(const SettingBase&) = delete;
    SettingBase& operator=(const SettingBase&) = delete;

    const std::string& name() const { return name_; }
    const std::string& help() const { return help_; }
    bool given() const { return given_; }
    int line() const { return line_; }  // line of the settings file that gave it (0: not given)

    // Parses `text`; on failure returns false and says in `expected` what
    // the key takes.
    virtual bool parse(const std::string& text) = 0;
    virtual std::string expected() const = 0;
    virtual std::string value_text() const = 0;
    virtual std::string default_text() const = 0;
    virtual void reset() = 0;  // back to the default, not given

protected:
    friend class SettingSet;
    std::string name_, help_;
    bool given_ = false;
    int line_ = 0;
};

// The keys known to one program and the values of one SETTINGS file.
class SettingSet {
public:
    void declare(SettingBase* s) {
        for (SettingBase* k : keys_)
            if (k->name() == s->name()) die("settings: the key \"" + s->name() + "\" is declared twice");
        keys_.push_back(s);
    }
    void forget(SettingBase* s) {
        for (size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i] == s) keys_.erase(keys_.begin() + static_cast<long>(i));
    }
    SettingBase* find(const std::string& name) const {
        for (SettingBase* k : keys_)
            if (k->name() == name) return k;
        return nullptr;
    }

    // Every key back to its default, as before any file was read.
    void reset() {
        for (SettingBase* k : keys_) k->reset();
        loaded_ = false;
        path_.clear();
    }

    // Reads the settings file at `path`. Absent: returns false and every key
    // keeps its default. Any fault ends the program with one line on stderr.
    bool load(const std::string& path) {
        reset();
        std::error_code ec;
        const auto st = std::filesystem::status(path, ec);
        if (!std::filesystem::exists(st)) return false;
        if (!std::filesystem::is_regular_file(st)) die(path + ": the settings file is not a regular file");
        std::ifstream f(path, std::ios::binary);
        std::stringstream s;
        if (f) s << f.rdbuf();
        if (!f || f.bad()) die(path + ": cannot read the settings file");
        parse_text(s.str(), path);
        return true;
    }

    // Parses settings text; `source` names it in messages.
    void parse_text(const std::string& text, const std::string& source) {
        reset();
        path_ = source;
        std::istringstream in(text);
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            ++n;
            const size_t hash = line.find('#');
            if (hash != std::string::npos) line.erase(hash);
            const std::string t = trim(line);
            if (t.empty()) continue;
            const size_t eq = t.find('=');
            if (eq == std::string::npos)
                fail(source, n, "expected a line \"key = value\", found \"" + t + "\"");
            const std::string key = trim(t.substr(0, eq));
            const std::string val = trim(t.substr(eq + 1));
            if (key.empty()) fail(source, n, "expected a key before \"=\"");
            SettingBase* k = find(key);
            if (!k) fail(source, n, "unknown key \"" + key + "\" (known keys: " + known() + ")");
            if (k->given_) fail(source, n, "key \"" + key + "\" given twice");
            if (val.empty() || !k->parse(val))
                fail(source, n,
                     "key \"" + key + "\": expected " + k->expected() + ", found \"" + val + "\"");
            k->given_ = true;
            k->line_ = n;
        }
        loaded_ = true;
    }

    bool loaded() const { return loaded_; }
    const std::string& path() const { return path_; }

    // The settings in force, one "key = value" line per declared key in the
    // order of declaration, keys not given in the file marked as defaults.
    std::vector<std::string> in_force() const {
        std::vector<std::string> v;
        for (const SettingBase* k : keys_)
            v.push_back(k->name() + " = " + k->value_text() + (k->given() ? "" : "   (default)"));
        return v;
    }

    // The paragraph of --help on the settings file.
    std::string help_text(const std::string& file) const {
        std::string s = "\nSettings: the optional file " + file +
                        " of the case directory holds\n\"key = value\" lines (# starts a comment). Keys:\n";
        if (keys_.empty()) s += "  (none)\n";
        for (const SettingBase* k : keys_) {
            const std::string head = "  " + k->name() + " = " + k->expected();
            const std::string dflt = "(default " + k->default_text() + ")";
            // the default on the key's line where it fits, else first in its description
            if (head.size() + 1 + dflt.size() <= 76)
                s += head + " " + dflt + "\n" + help_paragraph(k->help());
            else
                s += head + "\n" + help_paragraph(dflt + " " + k->help());
        }
        return s;
    }

    // The settings in force as console lines, after a heading naming the file.
    void print(std::FILE* o) const {
        std::fprintf(o, " Settings of %s:\n", path_.c_str());
        for (const std::string& l : in_force()) std::fprintf(o, "   %s\n", l.c_str());
        std::fputc('\n', o);
    }

    const std::vector<SettingBase*>& keys() const { return keys_; }

private:
    static std::string trim(const std::string& s) {
        size_t b = 0, e = s.size();
        while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
        while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
        return s.substr(b, e - b);
    }
    std::string known() const {
        std::string s;
        for (const SettingBase* k : keys_) s += (s.empty() ? "" : ", ") + k->name();
        return s.empty() ? std::string("none") : s;
    }
    [[noreturn]] static void fail(const std::string& source, int line, const std::string& msg) {
        die(source + ": line " + std::to_string(line) + ": " + msg);
    }

    std::vector<SettingBase*> keys_;
    bool loaded_ = false;
    std::string path_;
};

// The settings of this program (keys declare themselves here by default).
inline SettingSet& case_settings() {
    static SettingSet s;
    return s;
}

namespace detail {
inline std::string int_text(long long v) { return std::to_string(v); }
inline std::string real_text(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.9g", v);
    return b;
}
}  // namespace detail

// Declared keys register in a set and leave it when destroyed.
template <class T>
class Setting : public SettingBase {
public:
    Setting(std::string name, T def, std::string help, SettingSet& set)
        : SettingBase(std::move(name), std::move(help)), def_(def), v_(def), set_(&set) {
        set_->declare(this);
    }
    ~Setting() override { set_->forget(this); }
    const T& value() const { return v_; }
    const T& default_value() const { return def_; }
    std::string value_text() const override { return text(v_); }
    std::string default_text() const override { return text(def_); }
    void reset() override {
        v_ = def_;
        given_ = false;
        line_ = 0;
    }

protected:
    virtual std::string text(const T& v) const = 0;
    T def_, v_;
    SettingSet* set_;
};

// An integer key within [lo, hi].
class IntSetting : public Setting<long long> {
public:
    IntSetting(std::string name, long long def, long long lo, long long hi, std::string help,
               SettingSet& set = case_settings())
        : Setting(std::move(name), def, std::move(help), set), lo_(lo), hi_(hi) {}
    bool parse(const std::string& t) override {
        size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
        if (i == t.size() || t.size() > 19) return false;
        for (size_t k = i; k < t.size(); ++k)
            if (t[k] < '0' || t[k] > '9') return false;
        const long long x = std::strtoll(t.c_str(), nullptr, 10);
        if (x < lo_ || x > hi_) return false;
        v_ = x;
        return true;
    }
    std::string expected() const override {
        return "an integer from " + detail::int_text(lo_) + " to " + detail::int_text(hi_);
    }
    std::string text(const long long& v) const override { return detail::int_text(v); }

private:
    long long lo_, hi_;
};

// A real key within [lo, hi].
class RealSetting : public Setting<double> {
public:
    RealSetting(std::string name, double def, double lo, double hi, std::string help,
                SettingSet& set = case_settings())
        : Setting(std::move(name), def, std::move(help), set), lo_(lo), hi_(hi) {}
    bool parse(const std::string& t) override {
        double x;
        if (!parse_real(t, x) || !(x >= lo_ && x <= hi_)) return false;
        v_ = x;
        return true;
    }
    std::string expected() const override {
        return "a real number from " + detail::real_text(lo_) + " to " + detail::real_text(hi_);
    }
    std::string text(const double& v) const override { return detail::real_text(v); }

private:
    double lo_, hi_;
};

// A key taking one word of a fixed list.
class WordSetting : public Setting<std::string> {
public:
    WordSetting(std::string name, std::string def, std::vector<std::string> words, std::string help,
                SettingSet& set = case_settings())
        : Setting(std::move(name), std::move(def), std::move(help), set), words_(std::move(words)) {}
    bool parse(const std::string& t) override {
        for (const std::string& w : words_)
            if (w == t) {
                v_ = t;
                return true;
            }
        return false;
    }
    std::string expected() const override {
        std::string s;
        for (size_t i = 0; i < words_.size(); ++i)
            s += (i == 0 ? "" : i + 1 == words_.size() ? " or " : ", ") + words_[i];
        return "one of " + s;
    }
    std::string text(const std::string& v) const override { return v; }

private:
    std::vector<std::string> words_;
};

// A yes/no key (true/false, yes/no, on/off, 1/0).
class BoolSetting : public Setting<bool> {
public:
    BoolSetting(std::string name, bool def, std::string help, SettingSet& set = case_settings())
        : Setting(std::move(name), def, std::move(help), set) {}
    bool parse(const std::string& t) override {
        if (t == "true" || t == "yes" || t == "on" || t == "1") return v_ = true, true;
        if (t == "false" || t == "no" || t == "off" || t == "0") return v_ = false, true;
        return false;
    }
    std::string expected() const override { return "true or false (yes/no, on/off, 1/0)"; }
    std::string text(const bool& v) const override { return v ? "true" : "false"; }
};

}  // namespace fm
