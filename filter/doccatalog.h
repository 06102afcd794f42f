// Look-ups in the viewer's catalogue. The catalogue keeps one current record,
// so each look-up, from the find to the end of the copy, runs under one
// process-wide lock: look-ups of different server threads never interleave.
// The host's calls run marked as host calls (filter/hostcall.h), so that the
// host cannot call the filter back into that lock.
#ifndef FILTER_DOCCATALOG_H
#define FILTER_DOCCATALOG_H

#include "filter/docentry.h"

#include <cstdint>
#include <string>

class ViewerCatalog;

// Find by id (by URL) and copy the found record into `entry`; 1 when found.
// With a null catalogue, or when the record is not found, 0 and `entry` is
// left as it was.
int32_t LookupDocById(ViewerCatalog *catalog, int32_t id, DocEntry &entry);
int32_t LookupDocByUrl(ViewerCatalog *catalog, const std::string &url, DocEntry &entry);

// Copies the catalogue's current record into `entry` (all but the
// client-current flag). REQUIRES: the caller holds the look-up lock, i.e. is
// one of the look-ups above.
void CopyCatalogRecord(DocEntry &entry, ViewerCatalog &catalog);

#endif
