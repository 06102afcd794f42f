/*
 * Collects checkpoints during indexing, stores them and finds the one nearest before a word. add
 * thins the entries as they come in, write and read carry them with the document's date, and
 * findCheckpoint searches them backwards. This relies on add being called in ascending word order,
 * as nothing here sorts. The interval and counter are not stored, so a map that load returns
 * starts with interval 1.
 */
#include "import/importmap.h"

#include "io/iobuffer.h"
#include "io/iofile.h"
#include "io/openmode.h"
#include "objects/messages/datetime.h"
#include "objects/messages/debuglog.h"
#include "objects/strings/xstring.h"
#include "platform/byteorder.h"

#include <ostream>

void ImportMap::reset()
{
    count_ = 0;
    interval_ = 1;
    counter_ = 0;
    spare_ = 0;
    date_ = 0;
    time_ = 0;
    signature_ = 0;
}

void ImportMap::add(const ImportPosition &position)
{
    // Tested before the counter moves, so a repeated position does not use up a turn.
    if (count_ > 0 && entries_[count_ - 1].wordCount == position.wordCount)
        return;
    if (++counter_ < interval_)
        return;
    if (count_ >= kMaxEntries - 1) {
        // With 145 entries, those with an even index stay, 73 in all, and the new position is
        // dropped. The counter is left at the old interval, so that the next entry follows the
        // last one kept at the doubled distance: with interval 1 it stands at 1, and the next call
        // brings it to 2.
        int16_t kept = 0;
        for (int32_t i = 0; i < count_; i += 2)
            entries_[kept++] = entries_[i];
        count_ = kept;
        interval_ *= 2;
        return;
    }
    entries_[count_++] = position;
    counter_ = 0;
}

void ImportMap::copy(const ImportMap &other)
{
    if (this == &other)
        return;
    signature_ = other.signature_;
    count_ = other.count_;
    interval_ = other.interval_;
    counter_ = other.counter_;
    date_ = other.date_;
    time_ = other.time_;
    for (int32_t i = 0; i < count_; ++i)
        entries_[i] = other.entries_[i];
}

void ImportMap::setDate(const DateTime &date)
{
    date_ = date.dosDate();
    time_ = date.dosTime();
}

void ImportMap::getDate(uint16_t &date, uint16_t &time) const
{
    date = date_;
    time = time_;
}

void ImportMap::setDateWords(uint16_t date, uint16_t time)
{
    date_ = date;
    time_ = time;
}

int32_t ImportMap::checkDate(const DateTime &date) const
{
    const uint16_t d = date.dosDate();
    const uint16_t t = date.dosTime();
    if (d == date_ && t == time_)
        return 1;
    DateTime stored;
    stored.setDosDate(date_);
    stored.setDosTime(time_);
    XString text(1024);
    text << "ImportMap::checkDate -- " << "\n";
    text << "Map date = " << date_ << " " << time_ << " = ";
    stored.appendText(text);
    text << "\n" << "Check date = " << d << " " << t << " = ";
    date.appendText(text);
    logEvent(text.c_str());
    return 0;
}

int ImportMap::write(IOBuffer &out) const
{
    uint8_t head[kHeaderSize];
    uint8_t *end = head + kHeaderSize;
    putU32(head, end, kSignature);
    putU16(head + 4, end, date_);
    putU16(head + 6, end, time_);
    putI16(head + 8, end, count_);
    if (out.write(head, kHeaderSize) != 0)
        return -1;
    for (int32_t i = 0; i < count_; ++i) {
        uint8_t bytes[ImportPosition::kStoredSize];
        entries_[i].toBytes(bytes);
        if (out.write(bytes, ImportPosition::kStoredSize) != 0)
            return -1;
    }
    return 0;
}

int ImportMap::read(InputBuffer &in)
{
    uint8_t head[kHeaderSize];
    if (in.read(head, kHeaderSize) != kHeaderSize)
        return -1;
    const uint8_t *end = head + kHeaderSize;
    if (getU32(head, end) != kSignature)
        return -1;
    const int16_t count = getI16(head + 8, end);
    if (count < 0 || count > kMaxEntries)
        return -1;
    for (int32_t i = 0; i < count; ++i) {
        uint8_t bytes[ImportPosition::kStoredSize];
        if (in.read(bytes, ImportPosition::kStoredSize) != ImportPosition::kStoredSize) {
            // The entries are partly overwritten by now, so the old count must not stand.
            reset();
            return -1;
        }
        entries_[i].fromBytes(bytes);
    }
    signature_ = kSignature;
    date_ = getU16(head + 4, end);
    time_ = getU16(head + 6, end);
    count_ = count;
    return 0;
}

ImportMap *ImportMap::load(const char *fileName, int32_t offset)
{
    IOFile file;
    if (fileName == nullptr || file.open(fileName, kModeRead) != 0)
        return nullptr;
    ImportMap *map = new (std::nothrow) ImportMap;
    // The new map belongs to the caller; on failure it is deleted, which for a null pointer does
    // nothing.
    if (map == nullptr || offset < 0 || file.seek(offset) != 0 || map->read(file) != 0) {
        delete map;
        file.close();
        return nullptr;
    }
    file.close();
    return map;
}

const ImportPosition &ImportMap::findCheckpoint(int32_t n) const
{
    // With entries at 100 and 200 words, word 200 is reached from 100, since the 200 words before
    // the later position already include it; word 201 starts from 200.
    for (int32_t i = count_ - 1; i >= 0; --i)
        if (entries_[i].wordCount <= n - 1)
            return entries_[i];
    return start_;
}

void ImportMap::dump(std::ostream &out) const
{
    out << count_ << " entries" << "\n";
    for (int32_t i = 0; i < count_; ++i)
        entries_[i].dump(out);
}
