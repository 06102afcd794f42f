// TrackWriter: the file object through which the merge file "MERGE.TMP" is
// written; the track readers of a merge attach to its open file.
#ifndef INDEX_TRACKWRITER_H
#define INDEX_TRACKWRITER_H

#include "io/iofile.h"
#include "objects/memory/safenew.h"

#include <cstdint>

class TrackWriter : public IOFile, public SafeObject {
public:
    static constexpr int32_t kBufferSize = 65536;

    TrackWriter();
    ~TrackWriter() override;
    TrackWriter(const TrackWriter &) = delete;
    TrackWriter &operator=(const TrackWriter &) = delete;
};

#endif
