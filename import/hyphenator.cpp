/*
 * Refills this buffer from another word buffer and keeps a word that ended in a hyphen in the
 * pending fields, so that it can meet its other half in a later call; calls must therefore follow
 * text order, with resetPending between unrelated texts.
 */
#include "import/hyphenator.h"

#include "objects/text/alphabet.h"

Hyphenator::Hyphenator() : WordBuffer(), pendingFlag_(0), pendingText_(600) {}

Hyphenator::~Hyphenator() = default;

void Hyphenator::resetPending()
{
    pendingFlag_ = 0;
    pendingText_.clear();
}

void Hyphenator::join(const WordBuffer &from, const Alphabet &alphabet)
{
    clear();
    XString joined(1200);
    XString withHyphen(1200);
    for (int32_t i = 0; i < from.getCount(); ++i) {
        const InputWord &word = from.at(i);
        int32_t length = word.length;
        const bool endsInHyphen = length > 0 && alphabet.isHyphen(word.text[length - 1]);
        if (endsInHyphen)
            --length;
        if (!pendingFlag_) {
            add(word.text, length, word.position, word.field);
        } else {
            // With "data-" at 7 and "base" at 8, before is 7, where "data" alone was already added
            // when it was read.
            const int32_t before = word.position - 1;
            withHyphen.clear();
            withHyphen << pendingText_ << '-';
            withHyphen.append(word.text, length);
            joined.clear();
            joined << pendingText_;
            joined.append(word.text, length);
            add(withHyphen.c_str(), withHyphen.length(), before, word.field);
            add(joined.c_str(), joined.length(), before, word.field);
            add(withHyphen.c_str(), withHyphen.length(), word.position, word.field);
            add(joined.c_str(), joined.length(), word.position, word.field);
            add(word.text, length, word.position, word.field);
            // Emptied before the hyphen test below, because this word may end in a hyphen too and
            // then waits in turn.
            resetPending();
        }
        if (endsInHyphen) {
            pendingFlag_ = 1;
            pendingText_.clear();
            pendingText_.append(word.text, length);
        }
    }
}
