/*
 * Turns the host names in the settings into URL prefixes.
 */
#include "filter/filtersettings.h"

namespace {

std::string HostPrefix(const std::string &host)
{
    return "http://" + host + "/";
}

}  // namespace

// Members are initialised in declaration order, so bareDomain must stay declared before program,
// which reads it.
UrlPrefixes::UrlPrefixes(const FilterSettings &settings)
    : bareDomain(HostPrefix(settings.domain)),
      program(bareDomain + "program/"),
      options(HostPrefix(settings.optionsHost)),
      bookmarks(HostPrefix(settings.bookmarksHost)),
      direct(HostPrefix(settings.directHost)),
      live(HostPrefix(settings.liveHost)),
      local(HostPrefix(settings.localHost))
{
}
