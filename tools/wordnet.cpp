// wordnet: the WordNet console and the fast-index builder.
//
//   wordnet                 asks for the database folder, then for words,
//                           and prints each word's synsets with the synsets
//                           they lead to
//   wordnet --build FOLDER  builds the fast index "txwdnet.ix" in the
//                           database folder from its text index
//
// A folder holds a database when it holds "noun.dat" or "data.noun"
// (Debian's is /usr/share/wordnet, which only root may write: build in a
// folder of links to its files).
#include "search/wordnet/wordnet.h"

#include <cstring>
#include <iostream>

int main(int argc, char **argv)
{
    WordNet wordNet;
    if (argc == 1) {
        wordNet.runConsole(std::cin, std::cout);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--build") == 0) {
        if (wordNet.open(argv[2]) != 0) {
            std::cerr << "wordnet: no WordNet database in " << argv[2] << '\n';
            return 1;
        }
        return wordNet.buildFastIndex(std::cout) == 0 ? 0 : 1;
    }
    std::cerr << "usage: wordnet [--build FOLDER]\n";
    return 2;
}
