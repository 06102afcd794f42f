// The filter's settings: the viewer's reserved domain and the names of its
// five virtual hosts, which exist only inside this filter, and the URL
// prefixes made from them.
#ifndef FILTER_FILTERSETTINGS_H
#define FILTER_FILTERSETTINGS_H

#include <string>

struct FilterSettings {
    std::string domain = "content.nubix";         // the viewer's own pages
    std::string optionsHost = "options.nubix";    // shows the viewer's options
    std::string bookmarksHost = "bookmarks.nubix";
    std::string directHost = "direct.nubix";      // opens a local file with the desktop
    std::string liveHost = "live.nubix";          // fetches the address that follows from the web
    std::string localHost = "local.nubix";        // the viewer's local pages
};

// Each prefix is "http://" + host + "/" and is compared without letter case.
struct UrlPrefixes {
    explicit UrlPrefixes(const FilterSettings &settings);

    std::string bareDomain;
    std::string program;   // bareDomain + "program/"
    std::string options;
    std::string bookmarks;
    std::string direct;
    std::string live;
    std::string local;
};

#endif
