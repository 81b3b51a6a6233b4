// A regular expression (of death tests, ECMAScript or POSIX) that matches
// a text as it stands: its special characters escaped.
#pragma once

#include <string>

namespace fmtest {

inline std::string literally(const std::string& text) {
    std::string re;
    for (char c : text) {
        if (std::string(".^$|()[]{}*+?\\").find(c) != std::string::npos) re += '\\';
        re += c;
    }
    return re;
}

}  // namespace fmtest
