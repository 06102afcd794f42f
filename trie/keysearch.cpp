#include "trie/keysearch.h"

#include "objects/status/abortcheck.h"
#include "trie/keyfile.h"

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
    XString start;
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

int32_t KeySearch::next()
{
    if (done_ || keyFile_ == nullptr)
        return -1;
    for (;;) {
        keyFile_->getKey(key_);
        value_ = keyFile_->getValue();
        if (keyFile_->getValues(values_) != 0)
            values_[0] = values_[1] = values_[2] = 0;
        const int matched = matcher_.matches(key_.c_str());
        const int32_t kept = value_;
        done_ = matcher_.isPastRange(key_.c_str());
        // The end of the range, the end of the type and a cancel all end the
        // walk for good: a later call must not look at the key the file now
        // stands on, which belongs to another type.
        if (done_ || keyFile_->findNext(type_) != 0) {
            done_ = true;
            return matched ? kept : -1;
        }
        if (progress_ != nullptr && progress_->check() != 0) {
            done_ = true;
            return matched ? kept : -1;
        }
        if (matched)
            return kept;
    }
}
