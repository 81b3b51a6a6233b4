// The paragraphs of a program's --help: a text wrapped at 76 columns and
// indented by 6 (a line break in the text starts a new line).
#pragma once

#include <string>

namespace fm {

inline std::string help_paragraph(const std::string& text) {
    std::string out, line;
    auto flush = [&] {
        out += "      " + line + "\n";
        line.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\n') {
            flush();
            ++i;
            continue;
        }
        size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != '\n') ++j;
        const std::string word = text.substr(i, j - i);
        if (!line.empty() && line.size() + 1 + word.size() > 70) flush();
        if (!word.empty()) line += (line.empty() ? "" : " ") + word;
        i = (j < text.size() && text[j] == ' ') ? j + 1 : j;
    }
    if (!line.empty()) flush();
    return out;
}

}  // namespace fm
