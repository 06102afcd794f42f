// RefWriter: writes the bit-packed document-id lists of an index (merge
// tracks and the reference file), each id optionally followed by the cite
// block of its hit positions.
//
// List layout, from a byte position of the file (bits most significant
// first, BitIO):
//   run ...            one or more runs
//   end width          5 bits, 0
//   continuation flag  1 bit, 1 when the list goes on at another offset
//   fill               zero bits to the byte boundary
//   link               4 bytes little-endian, only when the flag is 1: the
//                      file offset of the continuation (a list of the same
//                      layout)
// Run layout:
//   width w            5 bits, 1 to 31: significant bits of the run's first
//                      (largest) id
//   entries            per document its id in w bits, in lists with hits its
//                      cite block right after it (no alignment)
//   terminator         w bits, 0
//   fill               zero bits to the byte boundary
// Ids are at least 1 and strictly decreasing within a run. A new run has its
// own width and may start above the previous run; the same id may end one
// run and begin the next, its hit positions continuing there.
#ifndef TRIE_REFWRITER_H
#define TRIE_REFWRITER_H

#include <cstdint>

#include "trie/bitio.h"

class CiteTable;
class IOBuffer;

class RefWriter : public BitIO {
public:
    static constexpr uint32_t kMaxId = 0x7FFFFFFF;   // an id has at most 31 bits

    RefWriter();
    // Nothing is flushed: callers end their runs and lists first.
    ~RefWriter() override;

    // Writes its lists into this buffer (not owned).
    virtual void attach(IOBuffer *buffer);
    // Flushes pending bits and positions the buffer at the offset where the
    // next list or run is to start; no run is open afterwards. -1 when no
    // buffer is attached.
    virtual int open(int32_t offset);

    // Appends an id: the first id of a run also writes the run's width. An
    // id not below the previous one of the run, or outside 1 to 2^31 - 1, is
    // not written: the fatal report "ERROR RefWriter::putId -- " id " >= "
    // previous (or "... -- bad id " id) goes to the error channel, and a
    // "no" from the host goes on with the id dropped. Returns 0 when the id
    // was written, else -1.
    int putId(int32_t id) {
        // Within a run, below the previous id: nothing to check further.
        if (id > 0 && static_cast<uint32_t>(id) < previousId_) {
            writeBits(static_cast<uint32_t>(id), runWidth_);
            previousId_ = static_cast<uint32_t>(id);
            return 0;
        }
        return putFirstOrRefuse(id);
    }
    // The hit positions of the id just put, as a cite block.
    void writeCites(const CiteTable &table);
    // Ends the open run (terminator and fill); the next putId starts a new
    // run at the byte where this one ended.
    void endRun();
    // Ends the open run and the list; link 0 for none, else the offset of
    // the continuation list. A writer without an open run writes only the
    // end element (an empty list).
    void endList(int32_t link);

    int32_t runWidth() const { return runWidth_; }

    // The report putId makes for an id it refuses (id below 1, or not below
    // the run's previous id, 0 for none); returns -1.
    static int refuseId(int32_t id, uint32_t previous);

private:
    // putId for a run's first id and for the ids it refuses.
    int putFirstOrRefuse(int32_t id);

    uint32_t previousId_;   // last id of the open run; 0 = none
    uint8_t runWidth_;      // width of the open run; 0 = no run open
};

#endif
