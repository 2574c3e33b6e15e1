// Stores the text on stdin as the user's document, where and as Nivra keeps
// it: the data file in $XDG_DATA_HOME/app.nivra, its key in the session's
// keyring (made when there is none). The start-up benchmark's documents.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "store/default_data_store.hpp"

int main() {
    const std::string text{std::istreambuf_iterator<char>(std::cin),
                           std::istreambuf_iterator<char>()};
    auto store = nivra::store::open_default_data_store();
    if (!store) {
        std::fprintf(stderr, "%s\n", store.error().c_str());
        return 1;
    }
    if (auto saved = (*store)->save(text); !saved) {
        std::fprintf(stderr, "%s\n", saved.error().c_str());
        return 1;
    }
    return 0;
}
