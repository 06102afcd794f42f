/*
 * Translates the field keys of one base word from the source's field ids to the target's, going by
 * field name. The first add into an empty converter fixes the base word, and later keys must match
 * it. Finish adding before the first next: items_ stays sorted on insertion, so a late item could
 * shift those that next_ has already passed.
 */
#include "index/fieldconverter.h"

#include "import/indexfieldtable.h"
#include "objects/text/searchchars.h"
#include "objects/text/searchword.h"

#include <cstdio>
#include <cstdlib>

FieldConverter::FieldConverter(IndexFieldTable &source, IndexFieldTable &target) : source_(source), target_(target)
{
}

int FieldConverter::add(const char *key, int32_t listPosition)
{
    if (key == nullptr || std::strchr(key, SearchChars::kFieldSeparator) == nullptr)
        return -1;
    XString word(1024);
    XString field(64);
    SearchWord::splitField(word, field, key);
    if (items_.count() == 0) {
        base_ = word;
        next_ = 0;
    } else if (word.compare(base_) != 0) {
        return -1;
    }
    // A field text that is no hexadecimal number names no field of the
    // source: the table calls that one "Unknown_field".
    char *end = nullptr;
    const unsigned long parsed = std::strtoul(field.c_str(), &end, 16);
    const int32_t sourceId =
        !field.isEmpty() && end != nullptr && *end == '\0' && parsed <= 0x7fffffffUL ? static_cast<int32_t>(parsed) : 0;
    const char *name = source_.getFieldName(sourceId);
    int32_t targetId = target_.findField(name);
    if (targetId < 0)
        targetId = target_.addField(name);
    if (targetId < 0)
        return -1;
    FieldIdAndRef item;
    item.fieldId = targetId;
    item.listPosition = listPosition;
    // The order is that of the hexadecimal text, not of the number: id 16 is "10" and comes before
    // id 2, "2".
    std::snprintf(item.hexId, sizeof item.hexId, "%x", static_cast<unsigned>(targetId));
    items_.add(item);
    return 0;
}

bool FieldConverter::next(XString &key, int32_t &listPosition)
{
    if (next_ >= items_.count())
        return false;
    const FieldIdAndRef &item = items_[next_++];
    SearchWord::encodeField(key, base_.c_str(), item.fieldId);
    key.setDecimal();
    // item refers into items_, so its position is copied out before the clear below.
    listPosition = item.listPosition;
    if (next_ >= items_.count()) {
        items_.clear();
        next_ = 0;
    }
    return true;
}
