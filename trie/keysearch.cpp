#include "trie/keysearch.h"

#include "objects/status/abortcheck.h"
#include "objects/strings/inlinestring.h"
#include "trie/keyfile.h"

#include <cstring>

KeySearch::KeySearch(KeyFile *keyFile, AbortCheck *progress, int32_t type)
    : progress_(progress), keyFile_(keyFile), type_(type), value_(0), values_{}, done_(false)
{
}

KeySearch::~KeySearch() = default;

int32_t KeySearch::first(const char *term)
{
    if (keyFile_ == nullptr)
        return -1;
    done_ = false;
    matcher_.setPattern(term);
    InlineString start;
    matcher_.getStartKey(start);
    keyFile_->find(type_, start.c_str());
    // When the type holds no key at or after the start key, the position
    // stands on another type's key (or the end sentinel): nothing to walk.
    if (!keyFile_->currentIsType(type_)) {
        done_ = true;
        return -1;
    }
    return next();
}

void KeySearch::readCurrent()
{
    keyFile_->getKey(key_);
    // The first value is the first of the area: one read gives both.
    if (keyFile_->getValues(values_) == 0) {
        value_ = values_[0];
    } else {
        value_ = -1;
        values_[0] = values_[1] = values_[2] = 0;
    }
}

bool KeySearch::cancelled()
{
    return progress_ != nullptr && progress_->check() != 0;
}

// Moves to the first key at or after the matcher's next candidate (no key
// before it can match), with one lookup: 0 when the key file then stands on
// a key of the type, -1 when no later key can match, the type or the range
// ends first or the abort check answered non-zero. Stepping over the keys
// one by one first, even over two to four of them, measured slower over a
// million words: most hopeless runs hold more keys than a lookup costs
// steps.
int KeySearch::skipToCandidate()
{
    char buffer[XString::kDefaultCapacity];
    XString past(buffer, sizeof buffer);
    if (!matcher_.nextCandidate(past) || matcher_.isPastRange(past.c_str()))
        return -1;
    keyFile_->find(type_, past.c_str());
    if (!keyFile_->currentIsType(type_))
        return -1;
    // The lookup may stop on the greatest key below the text.
    keyFile_->getKey(key_);
    if (std::strcmp(key_.c_str(), past.c_str()) < 0 && keyFile_->findNext(type_) != 0)
        return -1;
    return cancelled() ? -1 : 0;
}

int32_t KeySearch::next()
{
    if (done_ || keyFile_ == nullptr)
        return -1;
    for (;;) {
        readCurrent();
        const int matched = matcher_.matches(key_.c_str());
        const int32_t kept = value_;
        done_ = matcher_.isPastRange(key_.c_str());
        const bool hopeless = !matched && matcher_.deadPrefixLength() > 0;
        // The end of the range, the end of the type and a cancel all end the
        // walk for good: a later call must not look at the key the file now
        // stands on, which belongs to another type.
        if (done_)
            return matched ? kept : -1;
        if (hopeless) {
            if (skipToCandidate() != 0) {
                done_ = true;
                return -1;
            }
            continue;
        }
        if (keyFile_->findNext(type_) != 0 || cancelled()) {
            done_ = true;
            return matched ? kept : -1;
        }
        if (matched)
            return kept;
    }
}
