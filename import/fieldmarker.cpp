/*
 * Finds which parts of a text line belong to which field and passes that on to the field values
 * and the indexed words. For each line, newLine() drops the old bounds except a field still open,
 * scanLine() adds those found by the definitions' start and end texts, and markWords() applies the
 * result. Callers can also open and close fields themselves. All of them share bounds_, ordered by
 * start, and current_, the index that closeField() acts on.
 */
#include "import/fieldmarker.h"

#include "import/indexfieldtable.h"
#include "import/textline.h"
#include "objects/containers/stringset.h"
#include "objects/strings/xstring.h"

FieldMarker::FieldMarker(IndexFieldTable &ids, TextFieldTable &definitions, const char *storedList)
    : ids_(&ids), definitions_(&definitions), bounds_(20, 5), current_(-1)
{
    // Comes first because scanLine() takes the field id from each definition.
    definitions.assignFieldIds(ids);
    StringSet stored(storedList);
    // Definitions marked as stored join the caller's list, so either source is enough to have a
    // field stored.
    for (int32_t i = 0; i < definitions.count(); ++i)
        if (definitions.getItem(i).stored)
            stored.append(definitions.getItem(i).name);
    ids.setStoredNames(stored);
    ids.clearValues();
}

FieldMarker::~FieldMarker() = default;

void FieldMarker::reset()
{
    // carriedItem_ may keep its old content: it is reached only through bounds marked
    // kCarriedItem, and those are gone now.
    bounds_.clear();
    current_ = -1;
}

const TextFieldItem *FieldMarker::definitionOf(const FieldBounds &bounds) const
{
    if (bounds.item == FieldBounds::kCarriedItem)
        return &carriedItem_;
    if (bounds.item < 0 || bounds.item >= definitions_->count())
        return nullptr;
    return &definitions_->getItem(bounds.item);
}

int32_t FieldMarker::insertBounds(const FieldBounds &bounds)
{
    return bounds_.add(bounds);
}

void FieldMarker::newLine(int32_t lineCount)
{
    const int32_t n = bounds_.count();
    // Only the last bounds can run on: an earlier open field ends where the next one starts.
    if (n > 0 && bounds_.at(n - 1).id > 0 && bounds_.at(n - 1).end == FieldBounds::kOpen) {
        FieldBounds carried = bounds_.at(n - 1);
        // Removing definitions below moves others into freed slots, so the
        // carried field keeps a copy of its own definition instead of an
        // index that may come to name another one.
        if (carried.item >= 0) {
            const TextFieldItem *item = definitionOf(carried);
            if (item != nullptr) {
                carriedItem_ = *item;
                carried.item = FieldBounds::kCarriedItem;
            } else {
                // Without a definition there is no end text to look for, so from here on only
                // closeField() can end the field.
                carried.item = FieldBounds::kExplicit;
            }
        }
        // On the new line the field covers the text from the first column, and as the only entry
        // it becomes the current one, so that closeField() can end it there.
        carried.start = 0;
        bounds_.clear();
        insertBounds(carried);
        current_ = 0;
    } else {
        bounds_.clear();
        current_ = -1;
    }
    definitions_->dropPastLimit(lineCount);
}

void FieldMarker::scanLine(const TextLine &line)
{
    const char *text = line.getTextPointer();
    const int32_t length = line.length;
    // A field carried in from the line before is closed first, by its own definition's rule. If
    // its end text is not found it stays open and can be carried again.
    if (bounds_.count() > 0 && bounds_.at(0).item != FieldBounds::kExplicit) {
        const TextFieldItem *item = definitionOf(bounds_.at(0));
        if (item != nullptr) {
            if (item->isEndOfLine()) {
                bounds_.at(0).end = length;
            } else if (const char *found = item->find(text, item->endText)) {
                bounds_.at(0).end = static_cast<int32_t>(found - text);
            }
        }
    }
    for (int32_t i = 0; i < definitions_->count(); ++i) {
        const TextFieldItem &item = definitions_->getItem(i);
        if (XString(item.startText).isBlank())
            continue;
        // Only the first occurrence counts, so a definition adds at most one field per line.
        const char *found = item.find(text, item.startText);
        if (found == nullptr)
            continue;
        FieldBounds bounds;
        bounds.id = item.fieldId;
        bounds.start = static_cast<int32_t>(found - text);
        bounds.end = FieldBounds::kOpen;
        bounds.item = i;
        if (item.isEndOfLine()) {
            bounds.end = length;
        } else if (bounds.start + 1 <= length) {
            // The search starts one character after the field's start, so that an end text equal
            // to the start text does not match in the same place: a start at 4 is searched from 5.
            // Without a match the field stays open.
            if (const char *end = item.find(text + bounds.start + 1, item.endText))
                bounds.end = static_cast<int32_t>(end - text);
        }
        // This also applies between two definitions that both match at column 0: the later one in
        // the table wins.
        if (bounds.start == 0 && bounds_.count() > 0 && bounds_.at(0).start == 0) {
            // A definition that starts the line replaces the carried field.
            SortedArray<FieldBounds> kept(20, 5);
            for (int32_t j = 1; j < bounds_.count(); ++j)
                kept.ArrayAsVector<FieldBounds>::add(bounds_.at(j));
            bounds_ = kept;
            // Removing entry 0 shifts the others down, so current_ follows: 2 becomes 1, and 0
            // means that the current field itself is gone.
            if (current_ == 0)
                current_ = -1;
            else if (current_ > 0)
                --current_;
        }
        insertBounds(bounds);
    }
}

void FieldMarker::markWords(const TextLine &line, ImportWordSink &words)
{
    const int32_t lineWords = line.wordCount < 0 ? 0 : (line.wordCount > TextLine::kMaxWords ? TextLine::kMaxWords : line.wordCount);
    // The line's words are taken to be the last ones in the sink: with 120 words there and 12 in
    // the line, base is 108 and word w of the line is 108 + w. If the sink holds only 5, base is 0
    // and just 5 are marked.
    const int32_t base = words.wordCount() > lineWords ? words.wordCount() - lineWords : 0;
    const int32_t available = words.wordCount() - base < lineWords ? words.wordCount() - base : lineWords;
    int32_t w = 0;
    for (int32_t b = 0; b < bounds_.count(); ++b) {
        const FieldBounds &bounds = bounds_.at(b);
        // This runs before kOpen is resolved, so kOpen must never compare below a start.
        if (bounds.end < bounds.start)
            continue; // closed before it held anything of this line
        int32_t end = bounds.end;
        // An open field reaches to just before the next one: if that starts at 20, the end is 19.
        if (end == FieldBounds::kOpen)
            end = b + 1 < bounds_.count() ? bounds_.at(b + 1).start - 1 : line.length;
        ids_->appendValue(bounds.id, line, bounds.start, end);
        // A word belongs to a field by its first character, and the end is inclusive. As w never
        // goes back, a word already marked keeps its field when bounds overlap.
        while (w < available && line.wordStart[w] < bounds.start)
            ++w;
        for (; w < available && line.wordStart[w] <= end; ++w)
            words.setWordField(base + w, bounds.id);
    }
}

void FieldMarker::openField(const char *name, int32_t start)
{
    int32_t id = ids_->findField(name);
    if (id < 0)
        id = ids_->addField(name);
    openFieldId(id, start);
}

void FieldMarker::openFieldId(int32_t id, int32_t start)
{
    FieldBounds bounds;
    bounds.id = id;
    bounds.start = start;
    bounds.end = FieldBounds::kOpen;
    // Keeps scanLine() from looking for an end text when this field is carried over.
    bounds.item = FieldBounds::kExplicit;
    current_ = insertBounds(bounds);
}

void FieldMarker::closeField(int32_t end)
{
    // current_ is -1 when no field was opened or carried. Closing a carried field at -1 puts its
    // end below its start of 0, and markWords() then skips it.
    if (current_ >= 0 && current_ < bounds_.count())
        bounds_.at(current_).end = end;
}
