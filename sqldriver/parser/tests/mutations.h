// The damaged texts the corpus loops run: every truncation of a seed, and every deletion,
// duplication and replacement (by each unit of an alphabet) of one of its units.
#pragma once

#include <string>
#include <vector>

namespace kuv_parser_test {

template <class Text, class Unit, std::size_t N>
std::vector<Text> Mutations(const Text& seed, const Unit (&alphabet)[N]) {
    std::vector<Text> out;
    for (std::size_t n = 0; n <= seed.size(); ++n) out.push_back(seed.substr(0, n));
    for (std::size_t i = 0; i < seed.size(); ++i) {
        out.push_back(seed.substr(0, i) + seed.substr(i + 1));
        out.push_back(seed.substr(0, i + 1) + seed.substr(i));
        for (const Unit unit : alphabet) {
            Text replaced = seed;
            replaced[i] = unit;
            out.push_back(replaced);
        }
    }
    return out;
}

}  // namespace kuv_parser_test
