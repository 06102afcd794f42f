// RefReader: reads the document-id lists that RefWriter writes (layout in
// trie/refwriter.h), following continuation links, so that a caller sees one
// decreasing sequence of ids per list with the hit positions of each id.
//
// Reading a list: open(offset), then getId() until it returns 0, calling
// readCites() or skipCites() after each id when the list carries hits.
//
// A caller that reads no hit positions gets the ids of a run decoded many at
// a time from the buffer's block; the stream's own position then lags the
// ids returned until the next call that reads anything else, so a list is
// read through getId(), readCites() and skipCites() only.
//
// A damaged list never makes the reader leave its buffer or loop: a cite
// count beyond the data, ids that do not fall within a run, data that ends
// before the list's end element, a link outside the file or a chain of
// links that comes back on itself stop the list, isDamaged() turns true and
// the error is logged once per list.
#ifndef TRIE_REFREADER_H
#define TRIE_REFREADER_H

#include <cstdint>

#include "trie/bitio.h"

class CiteTable;
class InputBuffer;

class RefReader : public BitIO {
public:
    RefReader();
    ~RefReader() override;

    // Reads lists from this buffer (not owned).
    void attach(InputBuffer *buffer);
    // Positions at a list and reads its first run width; a look-ahead left
    // from another list is dropped. Derived readers may map the offset; the
    // reader calls this also for every continuation link. -1 when the offset
    // lies outside the data (the list is then empty and damaged).
    virtual int open(int32_t offset);

    // The next document id of the list, 0 at its end (and ever after).
    int32_t getId() {
        if (lookAhead_ != 0) {
            lookAhead_ = 0;
            counted_ = false;
            return static_cast<int32_t>(currentId_);
        }
        if (batchCount_ != 0) {
            if (batchNext_ < batchCount_) return nextFromBatch();
            settleBatch();
        }
        // Inside a run, with the id in the block: one load, or a batch of
        // the ids that follow when the caller reads no hit positions. A
        // run's first id, its terminator and anything out of order take the
        // general path.
        Span span;
        if (state_ == State::kInRun && openSpan(span, dataLeft())) {
            if (quietIds_ >= 2 && fillBatch(span)) return nextFromBatch();
            const uint32_t id = take(span, runWidth_);
            if (id != 0 && id < previousInRun_) {
                closeSpan(span);
                previousInRun_ = id;
                currentId_ = id;
                ++quietIds_;
                return static_cast<int32_t>(id);
            }
        }
        return nextId();
    }
    // Appends the hit positions of the id getId() just returned to the
    // table, following the id into further runs while it repeats there; the
    // next getId() returns the id that ended the walk. 0, or -1 when the
    // list is damaged (the table then holds what was sound).
    int readCites(CiteTable &table);
    // The same, passing over the positions.
    int skipCites();
    // The number of hit positions readCites() would append for the id
    // getId() just returned, found without reading or moving anything:
    // true when the id's one cite block lies in the buffer's block and the
    // next id of the same run follows it there (so the id cannot repeat
    // further on); false otherwise, and the caller reads the cites as usual.
    bool peekCiteCount(int32_t &count);
    // Passes over the ids above target, each with its positions, as
    // skipCites() and getId() for each would, for as long as each id's one
    // cite block and the next id lie in the buffer's block and the next id
    // falls within the run. The id the reader then stands on, its
    // positions unread: at or below target, or above it where the next step
    // takes skipCites() and getId(). Starts from an id getId() just
    // returned.
    int32_t passAbove(int32_t target);
    // Passes over the hit positions of the id getId() just returned, as
    // skipCites() does, and gives their number: the number readCites() would
    // append. The reader keeps where they begin: a readCites() before the
    // next getId() goes back there and reads them as if nothing had moved,
    // a skipCites() has nothing left to do. 0, or -1 when the list is
    // damaged (count then holds the positions of the sound blocks).
    int countCites(int32_t &count);

    int32_t runWidth() const { return runWidth_; }
    int32_t currentId() const { return static_cast<int32_t>(currentId_); }
    bool isDamaged() const { return damaged_; }

private:
    enum class State : uint8_t { kInRun, kListEnd, kEnded };

    static constexpr int32_t kBatch = 64;

    int32_t nextId();
    // Decodes the ids that follow in the span, as far as they go on
    // falling; false when there is none. The stream stays where it was
    // until settleBatch().
    bool fillBatch(const Span &span);
    // The next id of the batch.
    int32_t nextFromBatch() {
        const uint32_t id = batch_[batchNext_++];
        previousInRun_ = id;
        currentId_ = id;
        return static_cast<int32_t>(id);
    }
    // Moves the stream past the ids of the batch returned so far and drops
    // the batch. Every reading but that of batched ids does this first.
    void settleBatch() {
        if (batchCount_ == 0) return;
        // The batch was decoded from bytes of the block, well before its end.
        skipBits(static_cast<int64_t>(batchNext_) * runWidth_);
        dropBatch();
    }
    void dropBatch() {
        batchNext_ = 0;
        batchCount_ = 0;
    }
    // counted, when not null, gets the number of positions read or passed.
    int walkCites(CiteTable *table, int64_t *counted = nullptr);
    // One cite block into the table (null: passed over); 0 or -1 as
    // readCiteBlock and skipCiteBlock give it. nextRead tells that the id
    // after the block was read too (a later id of the same run); counted
    // grows by the block's positions.
    int citeBlock(CiteTable *table, bool &nextRead, int64_t &counted);
    // Where countCites() found the positions: the stream and every field
    // that reading a list moves.
    struct Mark {
        int32_t byte;         // the buffer's position
        uint8_t current;      // the partly read byte, when bits of it are left
        int32_t left;
        uint32_t currentId;
        uint8_t runWidth;
        State state;
        uint32_t previousInRun;
        int32_t dataEnd;
        uint32_t quietIds;
        int64_t keptOffset;
        uint32_t linksSinceKept;
        uint32_t stretch;
    };
    // Back to the mark; false (the list then damaged) when the buffer
    // cannot go there.
    bool returnToMark();
    // Bytes of data from the buffer's position, by the length seen at open().
    int64_t dataLeft() const { return in_ != nullptr ? static_cast<int64_t>(dataEnd_) - in_->position() : 0; }
    // Reads the end element behind a zero width; follows its link. 0 when
    // the reader stands in a run again, -1 at the end of the list.
    int finishList();
    void markDamaged(const char *why);
    void startRun(uint32_t width);

    uint32_t currentId_;     // id last read
    uint32_t lookAhead_;     // set: currentId_ was read ahead and is still to be returned
    uint8_t runWidth_;       // width of the run being read; 0 at a list end
    State state_;
    bool damaged_;
    bool followingLink_;     // open() is called for a continuation
    bool counted_;           // countCites() passed the current id's positions; mark_ tells where they are
    Mark mark_;
    uint32_t previousInRun_; // id before currentId_ in this run; 0 at a run start
    int32_t dataEnd_;        // the buffer's length when the list was opened
    uint32_t quietIds_;      // ids returned since open() or the last cite call
    // Ids decoded ahead of the stream, which stands before batch_[0] while
    // there are any; batch_[batchNext_] on are still to return.
    int32_t batchNext_;
    int32_t batchCount_;
    uint32_t batch_[kBatch];
    // Cycle check over the chain of lists (Brent): the offset kept, how many
    // links were followed since, and the stretch after which it moves on.
    int64_t keptOffset_;
    uint32_t linksSinceKept_;
    uint32_t stretch_;
};

#endif
