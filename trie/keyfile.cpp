/*
 * Keeps several key spaces in one trie by storing each text behind its type's prefix character:
 * "cat" of type 2 is stored as "1cat". A lookup positions the trie, then copies the key found
 * there into currentKey_, and the type checks and getKey read that copy rather than the trie. The
 * insert overloads build the stored key in the same field and end in finishInsert, which keeps the
 * per-type counters.
 */
#include "trie/keyfile.h"

#include "objects/messages/messagehandler.h"
#include "objects/strings/inlinestring.h"

#include <cstring>

namespace {

bool validType(int32_t type)
{
    return type >= 0 && type < KeyFile::kTypes;
}

}  // namespace

KeyFile::KeyFile() : counters_{}, existed_(0) {}

int KeyFile::create(const char *name, int32_t maxKeyLength)
{
    fileName_ = name;
    // One more for the prefix: a limit of 20 becomes 21 in the trie.
    return TrieFile::create(name, maxKeyLength + 1);
}

int KeyFile::open(const char *name, int32_t mode)
{
    fileName_ = name;
    return TrieFile::open(name, mode);
}

int KeyFile::close()
{
    return TrieFile::close();
}

void KeyFile::setCount(int32_t type, int32_t n)
{
    if (validType(type))
        counters_[type] = n;
}

int32_t KeyFile::getCount(int32_t type) const
{
    return validType(type) ? counters_[type] : 0;
}

bool KeyFile::makeKey(int32_t type, const char *text, int32_t length)
{
    currentKey_.clear();
    if (!validType(type))
        return false;
    currentKey_ << typePrefix(type);
    if (text != nullptr && length > 0)
        currentKey_.append(text, length);
    return true;
}

// A failed read leaves the key empty, so currentIsType then answers false for every type.
void KeyFile::takeCurrentKey()
{
    currentKey_.clear();
    if (TrieFile::getKey(currentKey_) != 0)
        currentKey_.clear();
}

bool KeyFile::currentIsType(int32_t type) const
{
    return validType(type) && !currentKey_.isEmpty() && currentKey_.c_str()[0] == typePrefix(type);
}

void KeyFile::getKey(XString &out) const
{
    out.clear();
    if (!currentKey_.isEmpty())
        out << currentKey_.c_str() + 1;
}

int KeyFile::find(int32_t type, const char *text)
{
    currentKey_.clear();
    if (!isOpen() || !makeKey(type, text, text == nullptr ? 0 : static_cast<int32_t>(std::strlen(text))))
        return -1;
    // takeCurrentKey overwrites currentKey_, so the wanted key is copied for the comparison at the
    // end.
    InlineString stored(currentKey_.capacity());
    stored.assign(currentKey_);
    TrieFile::findLTE(stored.c_str());
    takeCurrentKey();
    // The lookup can stop below the type's first key. Seeking "3ant" between "2zoo" and "3bee"
    // lands on "2zoo", of type 1; one step moves to "3bee", so the result is -1 but a walk can
    // start there.
    if (!currentIsType(type))
        findNext(type);
    return currentKey_ == stored ? 0 : -1;
}

int KeyFile::findNext(int32_t type)
{
    if (!isOpen())
        return -1;
    // When the trie ends here, currentKey_ still holds the key from before the call.
    do {
        if (TrieFile::next() != 0)
            return -1;
    } while (TrieFile::getValue() == -1);
    takeCurrentKey();
    return currentIsType(type) ? 0 : -1;
}

int32_t KeyFile::findFirst(int32_t type)
{
    currentKey_.clear();
    if (!isOpen() || !validType(type))
        return -1;
    // The bare prefix sorts before every longer key of its type, so the lookup lands at or just
    // before the type's start.
    const char prefix[2] = {typePrefix(type), '\0'};
    TrieFile::findLTE(prefix);
    takeCurrentKey();
    if (!currentIsType(type) && findNext(type) != 0)
        return -1;
    while (TrieFile::getValue() == -1) {
        if (TrieFile::next() != 0)
            return -1;
        takeCurrentKey();
    }
    // Skipping keys of value -1 may have led into another type, hence the second check.
    return currentIsType(type) ? TrieFile::getValue() : -1;
}

// Indexes counters_ unchecked: callers must have passed the type through makeKey first.
int KeyFile::finishInsert(int result, int32_t type)
{
    existed_ = TrieFile::existed();
    if (result == 0 && existed_ == 0)
        ++counters_[type];
    return result;
}

int KeyFile::insert(int32_t type, const char *text, int32_t length, int32_t value, int32_t &previous)
{
    if (text == nullptr || length <= 0) {
        XString message;
        message << "ERROR KeyFile::insert null key: len " << (length < 0 ? 0 : length) << " val "
                << value;
        errorHandler.show(message.c_str());
        return -1;
    }
    if (!makeKey(type, text, length))
        return -1;
    // A local receives the old value, so the caller's previous stays untouched for a new key.
    int32_t old = 0;
    const int result = TrieFile::insert(currentKey_.c_str(), value, &old);
    finishInsert(result, type);
    if (result == 0 && existed_ != 0)
        previous = old;
    return result;
}

int KeyFile::insert(int32_t type, const char *text, int32_t value, int32_t &previous)
{
    return insert(type, text, text == nullptr ? 0 : static_cast<int32_t>(std::strlen(text)), value,
                  previous);
}

int KeyFile::insert(int32_t type, const char *text, int32_t value)
{
    int32_t previous = 0;
    return insert(type, text, value, previous);
}

int KeyFile::insert(int32_t type, const char *text, const int32_t values[3], int32_t previous[3])
{
    if (!isOpen())
        return -1;
    const int32_t length = text == nullptr ? 0 : static_cast<int32_t>(std::strlen(text));
    if (length == 0) {
        XString message;
        message << "ERROR KeyFile::insert null key: len 0 val " << (values ? values[0] : 0);
        errorHandler.show(message.c_str());
        return -1;
    }
    if (!makeKey(type, text, length))
        return -1;
    return finishInsert(TrieFile::insert(currentKey_.c_str(), values, previous), type);
}
