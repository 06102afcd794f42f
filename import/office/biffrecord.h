// BiffRecord and BiffRecordReader: the records of an Excel workbook stream
// in the BIFF format, read for the Excel viewer (import/office/excelparser.h).
//
// A record on disk: type (u16), length (u16), then `length` bytes of data.
// CONTINUE records (0x003C) that follow a record carry the rest of its data.
// A record is turned into the text of the cell or annotation it holds; its
// data is never trusted: every field is read within the bytes that came.
#ifndef IMPORT_BIFFRECORD_H
#define IMPORT_BIFFRECORD_H

#include "import/bufferedisource.h"
#include "io/inputbuffer.h"
#include "objects/containers/stringset.h"
#include "objects/strings/xstring.h"

#include <cstdint>

namespace biff {

constexpr int32_t kMaxData = 8228;      // the largest record Excel writes
constexpr int32_t kMaxCellText = 65535; // the most characters a string's count can give
constexpr uint16_t kNoCell = 0xFFFF;    // row or column of a record without one
constexpr int32_t kBof = 0x0809;
constexpr int32_t kFilePass = 0x002F;
constexpr int32_t kContinue = 0x003C;
constexpr int32_t kSst = 0x00FC;
constexpr int32_t kString = 0x0207;
constexpr uint16_t kBiff8Version = 0x0600;

// The value of an RK number: a 30-bit integer or the upper bits of a
// double, divided by 100 when bit 0 is set.
double decodeRk(uint32_t rk);

// Appends `value` as "%.2f" with '.' as the decimal point whatever the
// process locale; a result holding ".00" is cut there (12 -> "12",
// 12.5 -> "12.50", 0.004 -> "0").
void appendNumber(XString &out, double value);

} // namespace biff

class BiffRecord {
public:
    // `sharedStrings` (not owned, may be null) must outlive the record.
    explicit BiffRecord(const StringSet *sharedStrings = nullptr);

    // Reads the next record and makes its name, row, column and text. A
    // record longer than biff::kMaxData has its data skipped and yields
    // nothing. Returns 0, or -1 when no whole record header is left.
    int read(BufferedISource &input);

    // Label, Header, Footer and STRING texts of BIFF8 streams (a 16-bit count
    // and an option byte) rather than BIFF5's; NOTE and OBJ give no text then.
    void setBiff8(bool on) { biff8_ = on; }
    bool biff8() const { return biff8_; }

    int32_t type = 0;           // read as a signed 16-bit value
    uint16_t length = 0;
    uint8_t data[biff::kMaxData];
    XString text;               // at most biff::kMaxCellText characters
    uint16_t row = biff::kNoCell;
    uint16_t column = biff::kNoCell;
    const char *name = nullptr; // static; null for records without meaning here
    const StringSet *sharedStrings;

private:
    void makeText(BufferedISource &input);
    void appendFormulaResult(BufferedISource &input);
    // A string of `count` characters at data offset `at`: bytes of the ANSI
    // page, or (BIFF8) after an option byte, UTF-16 when its bit 0 is set.
    void appendString(int32_t at, int32_t count, bool optionByte);
    void appendText(const char *bytes, int32_t n);
    uint16_t u16(int32_t at) const;

    bool biff8_ = false;
};

// The data of one record and of the CONTINUE records after it as one byte
// stream. Each CONTINUE's data is a block of its own, so that a reader that
// must know where a record starts (a string's characters split by one are
// preceded by an option byte) can ask.
class BiffRecordReader : public CharReadBuffer {
public:
    // Presents the record's data; the input stays after it. `input` must
    // outlive the reader.
    BiffRecordReader(BufferedISource &input, const BiffRecord &record);

    // The next CONTINUE's data, 0; or -1, the input moved back to the start
    // of the record that is not a CONTINUE (or left at its end).
    int refill() override;
    // Whether the current block is used up (the next byte starts a CONTINUE).
    bool atBlockEnd() const { return left_ <= 0; }
    bool done() const { return done_; }

private:
    BufferedISource &input_;
    bool done_ = false;
};

#endif
