#include "trie/refreader.h"

#include "io/inputbuffer.h"
#include "objects/messages/debuglog.h"
#include "objects/strings/xstring.h"
#include "trie/citetable.h"

RefReader::RefReader()
    : currentId_(0), lookAhead_(0), runWidth_(0), state_(State::kEnded), damaged_(false),
      followingLink_(false), counted_(false), mark_(), previousInRun_(0), dataEnd_(0), quietIds_(0), batchNext_(0), batchCount_(0),
      batch_(), keptOffset_(-1), linksSinceKept_(0),
      stretch_(1) {}

RefReader::~RefReader() = default;

void RefReader::attach(InputBuffer *buffer) {
    BitIO::attach(buffer);
    currentId_ = 0;
    lookAhead_ = 0;
    // A list is read from an open() on: nothing of one begun in the old
    // buffer goes on in this one.
    runWidth_ = 0;
    state_ = State::kEnded;
    counted_ = false;
    dropBatch();
}

void RefReader::startRun(uint32_t width) {
    runWidth_ = static_cast<uint8_t>(width);
    state_ = width != 0 ? State::kInRun : State::kListEnd;
    previousInRun_ = 0;
}

int RefReader::open(int32_t offset) {
    if (!followingLink_) {
        damaged_ = false;
        keptOffset_ = offset;
        linksSinceKept_ = 0;
        stretch_ = 1;
    }
    currentId_ = 0;
    // A look-ahead left from a list the caller stopped reading early would
    // make the new list look empty.
    lookAhead_ = 0;
    quietIds_ = 0;
    if (!followingLink_) counted_ = false;
    dropBatch();
    dataEnd_ = in_ != nullptr ? in_->getLength() : 0;
    if (in_ == nullptr || offset < 0 || offset >= dataEnd_ || seekForRead(offset) != 0) {
        runWidth_ = 0;
        markDamaged("list offset outside the data");
        return -1;
    }
    startRun(readBits(5));
    return 0;
}

void RefReader::markDamaged(const char *why) {
    dropBatch();
    if (!damaged_) {
        damaged_ = true;
        XString text;
        text << "ERROR RefReader -- damaged document-id list: " << why << " (at "
             << (in_ != nullptr ? in_->position() : 0) << ")";
        debugLog(text.c_str());
    }
    state_ = State::kEnded;
    runWidth_ = 0;
    currentId_ = 0;
}

int RefReader::finishList() {
    const uint32_t more = readBit();
    resetBits();
    if (in_->atEnd()) {
        markDamaged("the data ends inside the end element");
        return -1;
    }
    if (more == 0) {
        state_ = State::kEnded;
        return -1;
    }
    if (static_cast<int64_t>(in_->getLength()) - in_->position() < 4) {
        markDamaged("the link runs beyond the data");
        return -1;
    }
    const uint32_t link = static_cast<uint32_t>(in_->readLong());
    if (link == 0 || link >= static_cast<uint32_t>(in_->getLength())) {
        markDamaged("the link leads outside the data");
        return -1;
    }
    // Brent's cycle check: a chain that returns to an offset it passed meets
    // the kept offset again once the stretch outgrows the cycle.
    if (static_cast<int64_t>(link) == keptOffset_) {
        markDamaged("the continuation links form a cycle");
        return -1;
    }
    if (++linksSinceKept_ >= stretch_) {
        keptOffset_ = link;
        linksSinceKept_ = 0;
        stretch_ *= 2;
    }
    followingLink_ = true;
    const int opened = open(static_cast<int32_t>(link));
    followingLink_ = false;
    return opened == 0 && state_ != State::kEnded ? 0 : -1;
}

int32_t RefReader::nextId() {
    settleBatch();
    for (;;) {
        switch (state_) {
        case State::kEnded:
            currentId_ = 0;
            return 0;
        case State::kInRun: {
            const uint32_t id = readBits(runWidth_);
            if (in_->atEnd()) {
                markDamaged("the data ends inside a run");
                return 0;
            }
            if (id != 0) {
                if (previousInRun_ != 0 && id >= previousInRun_) {
                    markDamaged("ids do not fall within a run");
                    return 0;
                }
                previousInRun_ = id;
                currentId_ = id;
                ++quietIds_;
                return static_cast<int32_t>(id);
            }
            resetBits();
            startRun(readBits(5));
            if (in_->atEnd()) {
                markDamaged("the data ends before the list's end element");
                return 0;
            }
            break;
        }
        case State::kListEnd:
            // Also reached right after open() when the list is only an end
            // element: its link still leads to the continuation.
            if (finishList() != 0) {
                currentId_ = 0;
                return 0;
            }
            break;
        }
    }
}

int RefReader::walkCites(CiteTable *table, int64_t *counted) {
    if (counted_) {
        // countCites() passed these positions already: a read goes back for
        // them, a pass over them has nothing left to do.
        counted_ = false;
        if (table == nullptr) return damaged_ ? -1 : 0;
        if (!returnToMark()) return -1;
    }
    // Nothing to read unless getId has just returned an id whose positions
    // are still unread.
    settleBatch();
    if (lookAhead_ != 0 || currentId_ == 0) return damaged_ ? -1 : 0;
    // Hit positions follow the id: the caller wants no ids decoded ahead.
    quietIds_ = 0;
    const uint32_t document = currentId_;
    int64_t positions = 0;
    for (;;) {
        bool nextRead = false;
        const int read = citeBlock(table, nextRead, positions);
        if (counted != nullptr) *counted = positions;
        if (read != 0) {
            markDamaged("a cite block does not fit the data");
            lookAhead_ = 1;
            return -1;
        }
        if (nextRead || static_cast<uint32_t>(getId()) != document) break;
    }
    lookAhead_ = 1;
    return damaged_ ? -1 : 0;
}

bool RefReader::fillBatch(const Span &from) {
    Span span = from;
    uint32_t previous = previousInRun_;
    int32_t n = 0;
    while (n < kBatch && span.bit + runWidth_ <= span.limit) {
        const uint32_t id = take(span, runWidth_);
        if (id == 0 || id >= previous) break;
        batch_[n++] = id;
        previous = id;
    }
    batchNext_ = 0;
    batchCount_ = n;
    return n > 0;
}

int RefReader::citeBlock(CiteTable *table, bool &nextRead, int64_t &counted) {
    nextRead = false;
    // A block that lies in the buffer's block is read from it; the checks
    // of readCiteBlock would pass for it, as the span ends inside the data.
    Span span;
    if (openSpan(span, dataLeft()) && span.bit + 5 + 31 <= span.limit) {
        const int32_t width = static_cast<int32_t>(take(span, 5));
        if (width != 0) {
            const uint32_t count = take(span, width);
            const int64_t length = static_cast<int64_t>(count) * width;
            if (span.bit + length <= span.limit) {
                counted += count;
                if (table == nullptr) {
                    span.bit += length;
                } else {
                    // Straight into the table's blocks, a block's room at a time.
                    for (uint32_t left = count; left > 0;) {
                        int32_t room = 0;
                        int32_t *into = table->appendRoom(left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(left), room);
                        if (into == nullptr) {
                            closeSpan(span);
                            return -1;
                        }
                        for (int32_t i = 0; i < room; ++i)
                            into[i] = static_cast<int32_t>(take(span, width));
                        table->appended(room);
                        left -= static_cast<uint32_t>(room);
                    }
                }
                // The next id of the run, when it is one (below the last,
                // not the terminator), from the same span: it ends the walk,
                // as the same id cannot follow within a run.
                if (state_ == State::kInRun && span.bit + runWidth_ <= span.limit) {
                    const Span afterBlock = span;
                    const uint32_t id = take(span, runWidth_);
                    if (id != 0 && id < previousInRun_) {
                        previousInRun_ = id;
                        currentId_ = id;
                        nextRead = true;
                    } else {
                        span = afterBlock;
                    }
                }
                closeSpan(span);
                return 0;
            }
        }
    }
    if (table != nullptr) {
        const int32_t before = table->count();
        const int read = readCiteBlock(*this, *table);
        counted += table->count() - before;
        return read;
    }
    uint32_t stored = 0;
    const int skipped = skipCiteBlock(*this, &stored);
    if (skipped == 0) counted += stored;
    return skipped;
}

int32_t RefReader::passAbove(int32_t target) {
    settleBatch();
    if (counted_ || lookAhead_ != 0 || state_ != State::kInRun || currentId_ == 0 ||
        static_cast<int64_t>(currentId_) <= target)
        return static_cast<int32_t>(currentId_);
    Span span;
    if (!openSpan(span, dataLeft())) return static_cast<int32_t>(currentId_);
    // The checks of citeBlock's and peekCiteCount's reading from the block.
    bool moved = false;
    while (span.bit + 5 + 31 <= span.limit) {
        Span step = span;
        const int32_t width = static_cast<int32_t>(take(step, 5));
        if (width == 0) break;
        const uint32_t count = take(step, width);
        const int64_t length = static_cast<int64_t>(count) * width;
        if (step.bit + length + runWidth_ > step.limit) break;
        step.bit += length;
        const uint32_t id = take(step, runWidth_);
        if (id == 0 || id >= previousInRun_) break;
        previousInRun_ = id;
        currentId_ = id;
        span = step;
        moved = true;
        if (static_cast<int64_t>(id) <= target) break;
    }
    if (moved) {
        closeSpan(span);
        // As after a cite call that read the next id with the block.
        quietIds_ = 0;
    }
    return static_cast<int32_t>(currentId_);
}

int RefReader::countCites(int32_t &count) {
    count = 0;
    settleBatch();
    if (counted_ || lookAhead_ != 0 || currentId_ == 0) {
        // Only the positions of an id just returned can be counted; what
        // was counted already is not counted again.
        return damaged_ ? -1 : 0;
    }
    Mark mark;
    mark.byte = in_ != nullptr ? in_->position() : 0;
    mark.current = current_;
    mark.left = left_;
    mark.currentId = currentId_;
    mark.runWidth = runWidth_;
    mark.state = state_;
    mark.previousInRun = previousInRun_;
    mark.dataEnd = dataEnd_;
    mark.quietIds = quietIds_;
    mark.keptOffset = keptOffset_;
    mark.linksSinceKept = linksSinceKept_;
    mark.stretch = stretch_;
    int64_t positions = 0;
    const int walked = walkCites(nullptr, &positions);
    mark_ = mark;
    counted_ = true;
    count = positions > INT32_MAX ? INT32_MAX : static_cast<int32_t>(positions);
    return walked;
}

bool RefReader::returnToMark() {
    const Mark &mark = mark_;
    dropBatch();
    // A partly read byte is the one before the position: reading it again
    // leaves the buffer as the first walk had it.
    resetBits();
    const int32_t at = mark.left != 0 ? mark.byte - 1 : mark.byte;
    if (in_ == nullptr || at < 0 || in_->seek(at) != 0) {
        markDamaged("the positions counted cannot be read again");
        return false;
    }
    if (mark.left != 0) {
        current_ = static_cast<uint8_t>(in_->getc());
        left_ = mark.left;
    }
    currentId_ = mark.currentId;
    lookAhead_ = 0;
    runWidth_ = mark.runWidth;
    state_ = mark.state;
    previousInRun_ = mark.previousInRun;
    dataEnd_ = mark.dataEnd;
    quietIds_ = mark.quietIds;
    keptOffset_ = mark.keptOffset;
    linksSinceKept_ = mark.linksSinceKept;
    stretch_ = mark.stretch;
    // A list found damaged on the first walk stays so; its error was logged.
    return true;
}

bool RefReader::peekCiteCount(int32_t &count) {
    settleBatch();
    if (lookAhead_ != 0 || currentId_ == 0 || state_ != State::kInRun || runWidth_ == 0) return false;
    // The same checks as citeBlock's own reading from the block, so that a
    // count given here is the one readCites() would find.
    Span span;
    if (!openSpan(span, dataLeft()) || span.bit + 5 + 31 > span.limit) return false;
    const int32_t width = static_cast<int32_t>(take(span, 5));
    if (width == 0) return false;
    const uint32_t stored = take(span, width);
    const int64_t length = static_cast<int64_t>(stored) * width;
    if (span.bit + length + runWidth_ > span.limit) return false;
    span.bit += length;
    const uint32_t next = take(span, runWidth_);
    if (next == 0 || next >= previousInRun_) return false;
    count = static_cast<int32_t>(stored);
    return true;
}

int RefReader::readCites(CiteTable &table) { return walkCites(&table); }

int RefReader::skipCites() { return walkCites(nullptr); }
