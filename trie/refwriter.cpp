#include "trie/refwriter.h"

#include "io/iobuffer.h"
#include "objects/strings/cstrings.h"
#include "objects/messages/messagehandler.h"
#include "objects/strings/xstring.h"
#include "trie/citetable.h"

RefWriter::RefWriter() : previousId_(0), runWidth_(0) {}

RefWriter::~RefWriter() = default;

void RefWriter::attach(IOBuffer *buffer) {
    BitIO::attach(buffer);
    previousId_ = 0;
}

int RefWriter::open(int32_t offset) {
    previousId_ = 0;
    runWidth_ = 0;
    return seekForWrite(offset);
}

int RefWriter::refuseId(int32_t id, uint32_t previous) {
    XString text;
    if (id < 1)
        text << "ERROR RefWriter::putId -- bad id " << id;
    else
        text << "ERROR RefWriter::putId -- " << id << " >= " << previous;
    errorHandler.fatalError(text.c_str());
    return -1;
}

int RefWriter::putFirstOrRefuse(int32_t id) {
    // An id of 0 would read back as the run's terminator.
    const uint32_t value = static_cast<uint32_t>(id);
    if (id < 1 || (previousId_ != 0 && value >= previousId_)) return refuseId(id, previousId_);
    if (runWidth_ == 0) {
        runWidth_ = static_cast<uint8_t>(log2(id));
        writeBits(runWidth_, 5);
    }
    writeBits(value, runWidth_);
    previousId_ = value;
    return 0;
}

void RefWriter::writeCites(const CiteTable &table) { writeCiteBlock(*this, table); }

void RefWriter::endRun() {
    if (runWidth_ != 0) writeBits(0, runWidth_);
    flush();
    previousId_ = 0;
    // A following putId starts a run of its own right here; keeping the old
    // width would let its ids follow without a width field, and a following
    // endList would write a second terminator that hides the end element.
    runWidth_ = 0;
}

void RefWriter::endList(int32_t link) {
    endRun();
    writeBits(0, 5);
    writeBit(link != 0 ? 1 : 0);
    flush();
    if (link != 0 && output() != nullptr) output()->writeLong(link);
    previousId_ = 0;
}
