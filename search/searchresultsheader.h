// SearchResultsHeader: the header of a results file (and of a search report,
// which derives from it): the request, the totals of the search and two tags
// that mark the file as one. It has two byte forms, each encoded field by
// field, little-endian:
//
// Stored form, the first 798 bytes of the record file's user area:
//   0    4    tag1 0xDDEE031E
//   4    256  request, NUL-terminated, at most 255 characters
//   260  1    isReport (1 in a search report)
//   261  1    reserved, 0
//   262  508  extraText, all zero
//   770  4    minScore      774  4  hitCount     778  4  fileCount
//   782  4    maxScore      786  4  searchTime (low 32 bits of time_t)
//   790  4    reportValue   794  4  tag2 0xDDEE031E
//
// Property form, the 804-byte block handed to callers: the same fields with
// isReport padded to 4 bytes and reserved 32 bits wide:
//   tag1 0, request 4, isReport 260 (261..263 zero), reserved 264,
//   extraText 268, minScore 776, hitCount 780, fileCount 784, maxScore 788,
//   searchTime 792, reportValue 796, tag2 800.
#ifndef SEARCH_SEARCHRESULTSHEADER_H
#define SEARCH_SEARCHRESULTSHEADER_H

#include <cstdint>

struct SearchResultsHeader {
    static constexpr uint32_t kTag = 0xDDEE031Eu;
    static constexpr int32_t kStoredSize = 798;
    static constexpr int32_t kPropertySize = 804;
    static constexpr int32_t kRequestSize = 256;
    static constexpr int32_t kExtraTextSize = 508;

    uint32_t tag1;
    char request[kRequestSize];
    uint8_t isReport;
    uint8_t reserved;
    char extraText[kExtraTextSize];
    int32_t minScore;
    int32_t hitCount;
    int32_t fileCount;
    int32_t maxScore;
    uint32_t searchTime;     // seconds since 1970, read back unsigned
    int32_t reportValue;
    uint32_t tag2;

    SearchResultsHeader() { reset(); }
    // Zeros with both tags set.
    void reset();
    // The request cut to 255 characters; null gives an empty one.
    void setRequest(const char *text);
    bool isValid() const { return tag1 == kTag && tag2 == kTag; }

    void encodeStored(uint8_t (&out)[kStoredSize]) const;
    // The fields from the first kStoredSize bytes; the texts are cut to end
    // within their fields whatever the bytes hold. Fewer bytes leave the
    // header reset with both tags 0 (not valid).
    void decodeStored(const uint8_t *bytes, int32_t size);
    void encodeProperty(uint8_t (&out)[kPropertySize]) const;
};

#endif
