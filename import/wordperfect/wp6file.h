// WP6_File: the byte stream of a WordPerfect 6 document, for the WordPerfect
// 6 reader. It checks the file header, walks the index of packets in the
// file's prefix, delivers the document summary as lines of text before the
// document's own text, turns the text bytes into characters and decoded
// function codes, and reads the text of footnotes, endnotes, headers,
// footers, watermarks and comments from their packets at the place of their
// function, between bracketed labels ("[Footnote:  ... ]").
//
// File layout (little-endian):
//   0   4  FF 57 50 43
//   4   4  position of the document text
//   8   1  product type (1)      9  1  file type (10)
//   10  1  major version (2)     11 1  minor version
//   12  2  encryption key (0)    14 2  position of the packet index, when
//                                      above 16
// The index: 14-byte entries {flags, packet type, use count (2), reserved
// (2), data length (4), data position (4)}; entry 0 has flags 2 and type 0,
// and its use count is the number of entries. A packet ID is an entry's
// number. A packet with flags bit 0 starts with a 16-bit count of 16-bit
// child IDs; with bit 1, a 16-bit count, a 32-bit offset and that many
// 32-bit sizes (a sub-document's text lies at the offset from the packet
// and is as long as the first size).
// Text: 0x01..0x20 extended characters of the default table, 0x21..0xCF
// single-byte characters and controls, 0xD0..0xEF variable-length functions
// {code, subfunction, length L (16-bit), flags, data, L, code}, 0xF0..0xFE
// fixed-length ones.
//
// Every length, count, offset and link taken from the file is checked
// against the file's size: a packet outside the file is not used, an ID
// outside the index is ignored, a summary field that does not fit ends the
// summary, and a sub-document packet is read at most once between two
// rewinds or seeks (packets citing each other read each text once). A
// damaged variable-length function throws ImportFileException.
#ifndef IMPORT_WP6FILE_H
#define IMPORT_WP6FILE_H

#include "objects/strings/charstack.h"

#include <cstdint>
#include <vector>

class InputBuffer;
struct trvInputSource;

class WP6_File {
public:
    static constexpr int32_t kHeaderSize = 16;
    static constexpr int32_t kEntrySize = 14;
    static constexpr int32_t kMaxStack = 10;
    static constexpr int32_t kPushbackSize = 200;
    static constexpr int32_t kMaxData = 512;
    static constexpr int32_t kMaxPrefixIds = 10;
    static constexpr int32_t kMaxTabs = 149;
    static constexpr int32_t kExtendedChars = 33;
    static constexpr int32_t kLabels = 50;
    static constexpr const char *kDamaged = "WordPerfect file is damaged (RV)";

    // The last decoded function and the values its code carries.
    struct Function {
        uint8_t function = 0;
        uint8_t subfunction = 0;
        uint16_t length = 0;
        uint8_t flags = 0;
        int32_t prefixCount = 0;
        uint16_t prefixIds[kMaxPrefixIds] = {};
        uint8_t data[kMaxData] = {};
        int32_t dataLength = 0;
        uint16_t code = 0;            // function byte x 256 + subfunction
        int32_t position = 0;         // of the function byte
        bool isCharacter = false;     // getChar's value is a character
        int32_t value = 0;            // margin, justification ...
        int32_t kind = 0;             // of a tab group (0xE0)
        uint8_t set = 0;              // of an extended character (0xF000)
        uint8_t number = 0;
        int32_t tabCount = 0;
        int32_t tabs[kMaxTabs] = {};
    };

    struct IndexEntry {
        uint8_t flags;
        uint8_t type;
        int64_t length;
        int64_t position;
        bool usable;
    };

    // The first 16 bytes of a host's document (for the recognizers of the
    // WordPerfect formats); false when it is shorter.
    static bool readHeader(trvInputSource &source, uint8_t (&header)[kHeaderSize]);

    WP6_File();
    ~WP6_File();
    WP6_File(const WP6_File &) = delete;
    WP6_File &operator=(const WP6_File &) = delete;

    // Takes the source (not owned; it must outlive this object) and its
    // length, then opens.
    void attach(InputBuffer *source);
    // Clears the state and reads the header; a version below 60 ends the
    // document at once. Otherwise loads the document's extended characters,
    // finds the summary and the index; without a summary the text starts.
    void open();
    // The next character or function byte; 0 with the end flag at the end.
    // Throws ImportFileException for a damaged function.
    int getChar();
    // Position 0 opens again; any other empties the sub-document stack and
    // the pushback, clears the end flag and seeks there.
    void seek(int32_t position);
    // Clears the skip, end and text flags, the sub-document stack and the
    // pushback.
    void reset();

    int32_t version() const { return version_; }
    bool ended() const { return ended_; }
    bool stackEmpty() const { return stackCount_ == 0; }
    const Function &function() const { return function_; }
    // Text waiting to be delivered (a summary line, a label), or the summary
    // still being read: no position can be taken there.
    bool busy() const { return pushback_.count() > 0 || !text_; }
    const uint8_t *header() const { return header_; }
    int32_t indexCount() const { return static_cast<int32_t>(index_.size()); }
    // The default extended character of text byte b (1..32).
    void extendedChar(int32_t b, uint8_t &set, uint8_t &number) const;

private:
    struct SubDocument {
        int32_t returnPosition;
        int64_t savedLimit;
        char text[10];
    };
    struct Packet {
        int32_t childCount = 0;
        uint16_t children[25] = {};
        int32_t valueCount = 0;        // the offset and the sizes read
        int64_t offset = 0;
        int64_t sizes[50] = {};
    };

    int readByte();                    // 0 past the limit or the file's end
    uint16_t readU16();
    uint32_t readU32();
    void readIndex();
    void loadExtendedChars();
    bool readPacket(int32_t id, Packet &packet);
    bool nextSummaryField();
    // Two-byte characters up to a pair of zeros, at most `max`, not past
    // `end`, appended to out.
    void readChars(std::vector<char> &out, int64_t end, int32_t max);
    int decode(uint8_t b);
    void decodeValues();
    void decodeTabs();
    int openSubDocument();
    void damaged();

    InputBuffer *source_ = nullptr;
    int64_t fileLength_ = 0;
    int64_t limit_ = 0;                // where the text being read ends
    uint8_t header_[kHeaderSize] = {};
    int32_t version_ = 0;
    int64_t textPosition_ = 0;
    std::vector<IndexEntry> index_;
    std::vector<bool> visited_;        // sub-document packets read since the last rewind or seek
    int64_t summaryStart_ = 0;
    int64_t summaryEnd_ = 0;
    int64_t summaryAt_ = 0;            // 0: no field left
    bool text_ = false;
    bool ended_ = true;
    bool skip_ = false;
    Function function_;
    SubDocument stack_[kMaxStack] = {};
    int32_t stackCount_ = 0;
    CharStack pushback_;
    uint8_t extended_[kExtendedChars][2] = {};
};

#endif
