// The option bits of a WordIterator (the index inspector's word listing
// passes them through).
#ifndef SEARCH_WORDITERATORFLAGS_H
#define SEARCH_WORDITERATORFLAGS_H

#include <cstdint>

namespace WordIteratorFlags {
// Each word is handed out once; cleared when the term has no synonym mark.
constexpr int32_t kEachWordOnce = 1;
// Words that begin with "!" (the index's attribute words) are skipped.
constexpr int32_t kSkipAttributeWords = 2;
// The user thesaurus's synonyms are listed too.
constexpr int32_t kUserSynonyms = 8;
// WordNet's synonyms are listed too.
constexpr int32_t kWordNetSynonyms = 16;
// WordNet's related words as well (with kWordNetSynonyms or alone).
constexpr int32_t kWordNetRelated = 32;
}  // namespace WordIteratorFlags

#endif
