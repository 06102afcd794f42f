// convertFile: converts one document to HTML for a host (trvsConvertFile
// and its twin): an HTML document (a name matching "*.htm*") is copied
// with the hit texts around its hits (api/convert/htmltohtmlconverter.h),
// any other is read through its importer and written as preformatted HTML
// (api/convert/htmlfileconverter.h). Nothing outlives the call; a host's
// text function has every chunk before it returns.
#ifndef API_CONVERT_CONVERTFILE_H
#define API_CONVERT_CONVERTFILE_H

#include "trvdll.h"

#include <cstdint>

// REQUIRES: the job's pointers were checked (its texts readable, the
// buffer writable for outputBufSize bytes, the hits readable for hitCount
// entries). 0; -1 for an output format other than HTML (226; nothing
// opened or written), an input that does not open or is too damaged to
// read ("Unable to convert file" in the output when it opened), and an
// output file that cannot be created or written (logged). No exception
// leaves it.
int32_t convertFile(const trvFileConvertJob &job);

#endif
