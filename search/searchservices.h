// SearchEngineServices: what the search code asks of the engine instance
// above it: the user thesaurus and WordNet, each of which may be missing.
// The engine interface installs its own implementation; until it does (and
// in tests and tools) the default one answers that neither is there.
//
// Not synchronised: the services are installed at initialisation and only
// read during searches.
#ifndef SEARCH_SEARCHSERVICES_H
#define SEARCH_SEARCHSERVICES_H

class ThesaurusInterface;
class UserThesaurus;

class SearchEngineServices {
public:
    virtual ~SearchEngineServices() = default;

    // The user thesaurus, loaded on the first call; null when there is
    // none. It lives as long as the engine.
    virtual UserThesaurus *getUserThesaurus() = 0;
    // WordNet, opened on the first call; null when it is not installed.
    virtual ThesaurusInterface *getWordNet() = 0;
};

// Neither thesaurus.
class NoSearchEngineServices : public SearchEngineServices {
public:
    UserThesaurus *getUserThesaurus() override { return nullptr; }
    ThesaurusInterface *getWordNet() override { return nullptr; }
};

// The services in force: the installed ones, else the default.
SearchEngineServices &searchServices();
// Installs the engine's services (not owned; they must outlive their use);
// null goes back to the default.
void setSearchServices(SearchEngineServices *services);

#endif
