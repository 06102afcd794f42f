// The path form of a catalogued document's local copy, "nbxDDDDD/nbxIIIII"
// (the id divided by 256, then the id, in lower-case hexadecimal), and its
// reading back from the last two segments of a URL.
#ifndef FILTER_DOCPATH_H
#define FILTER_DOCPATH_H

#include <cstdint>
#include <string>

// "nbx%.5x/nbx%.5x" of id / 256 and id; more than five digits are written
// in full.
std::string FormatDocPath(int32_t id);

// The id named by the URL's last two segments (a query, fragment or ';'
// part is ignored; either separator counts), or -1 when they do not have
// the form, the folder does not match the id or is not preceded by a
// separator, or a '.' of an earlier segment (such as the host's) comes
// after the last one of the name.
int32_t ParseDocId(const std::string &url);

#endif
