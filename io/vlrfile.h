// vlrFile: the variable-length record file. Numbered records of named,
// typed fields of varying length, and named data objects (blocks of bytes
// addressed by their file offset), in one data file; optionally a record
// index file holds the frame offset of every record so that any record is
// reached at once. The document table, results files, search reports and
// index information files are built on it; the record sorter sorts it.
//
// Data file (little-endian):
//   0    10      0xFF "QMZ-VLRD" 0
//   10   32      type name, NUL-terminated (at most 31 characters)
//   42   2       0
//   44   4       record count
//   48   4       0
//   52   2       field count n (at most 128)
//   54   32 x n  field descriptors: type letter (upper case), 3 zero bytes,
//                name (NUL-terminated, at most 27 characters)
//   54+32n 1024  user area
//   1078+32n     objects, one after the other
// Object frame: type ('R' record, 'O' named object), stored size (4; a
// record's body size + 1, a named object's body size), body, the type and
// the stored size again, so that a reader can check a frame and step
// backward to the one before it.
// Record body: field count m (2, at most 128), data length L (2, at most
// 8192), m field lengths (2 each), the fields' bytes back to back.
// Named object body: name length k (1), k name bytes, the data.
// Field types: 'T' text (no terminator), 'L' signed 32-bit, 'S' signed
// 16-bit, 'D' date (bit 31 set: a DateTime serial in the low 31 bits, else a
// packed MS-DOS date and time), 'B' bytes.
//
// Record index file: the data file's name with 'I' before the first '.' of
// its name part ("I." appended when there is none):
//   0    10      0xFF "QMZ-VLRI" 0
//   10   4       record count (written at close)
//   14   242     0
//   256+4r 4     frame offset of record r
//
// The header and the index header reach the files at close (and the header
// at defineFields), so the record count on disk is current only after a
// close. Readers trust no length or offset of either file: a damaged frame
// or index entry gives an error and an empty current record. One thread.
#ifndef IO_VLRFILE_H
#define IO_VLRFILE_H

#include "io/iofile.h"
#include "objects/memory/safenew.h"
#include "objects/strings/xfilename.h"

#include <cstdint>

class DateTime;
class StringSet;

constexpr int32_t vlrMaxFields = 128;
constexpr int32_t vlrMaxRecordLen = 8192;
constexpr int32_t vlrUserAreaSize = 1024;
constexpr int32_t vlrTypeNameSize = 32;
constexpr int32_t vlrFieldNameSize = 28;       // 27 characters and a NUL
constexpr char vlrRecordObject = 'R';
constexpr char vlrNamedObject = 'O';

// A row of a field-layout table (and a descriptor of the header): type
// letter at byte 0, name from byte 4; a row with type 0 ends a table.
struct vlrField {
    char type;
    char reserved[3];
    char name[vlrFieldNameSize];
};
static_assert(sizeof(vlrField) == 32, "a field row is 32 bytes");

struct vlrFileHeader : public SafeObject {
    static constexpr int32_t kFixedSize = 54;   // up to the descriptors

    char typeName[vlrTypeNameSize];
    uint16_t zero1;
    uint32_t recordCount;
    uint32_t zero2;
    uint16_t fieldCount;
    vlrField fields[vlrMaxFields];
    uint8_t userArea[vlrUserAreaSize];

    void clear();
    int32_t diskSize() const { return kFixedSize + 32 * fieldCount + vlrUserAreaSize; }
};

struct vlrRecord : public SafeObject {
    int16_t fieldCount;
    uint8_t data[vlrMaxRecordLen];
    int16_t dataLength;
    int16_t offsets[vlrMaxFields];   // field i + 1 starts where field i ends
    int16_t lengths[vlrMaxFields];

    vlrRecord() { clear(); }
    void clear();
    int32_t bodySize() const { return 4 + 2 * fieldCount + dataLength; }
    // Field i becomes the n bytes (n 0: unchanged). -1, nothing stored, for
    // a field number outside 0..127 or when the data would reach 8192 bytes.
    int setField(int32_t i, const void *bytes, int32_t n);
    // The field's bytes and length; length 0 for an absent field.
    const uint8_t *field(int32_t i, int32_t &length) const;
    // The body from `size` bytes; -1 (record left empty) when they are not
    // a sound body.
    int decode(const uint8_t *bytes, int32_t size);
    // The body into bytes (bodySize() of them).
    void encode(uint8_t *bytes) const;
};

class vlrRecordIndex : public SafeObject {
public:
    static constexpr int32_t kHeaderSize = 256;

    vlrRecordIndex();
    ~vlrRecordIndex();
    vlrRecordIndex(const vlrRecordIndex &) = delete;
    vlrRecordIndex &operator=(const vlrRecordIndex &) = delete;

    // A file with the magic is used; an empty file only by a writing or
    // creating mode (it starts with no records). 0 or -1.
    int open(const char *name, int32_t mode);
    // Writes the magic and count first when the mode writes. 0 or -1.
    int close(uint32_t recordCount);
    bool isOpen() const { return mode_ != 0; }
    // Entry r: 0 and the offset, or -1 when the file holds no such entry.
    int get(int32_t r, uint32_t &offset);
    int put(int32_t r, uint32_t offset);
    // Drops the entries behind entry n.
    void truncateAfter(int32_t n);
    // The file let go (IOFile::suspend); the next read takes it again.
    void suspend();
    // Blocks read by a jump kept in memory (File::keepReads), and vouched
    // for (File::vouchKeptReads); nothing when closed.
    void keepReads(int32_t slots);
    void vouchKeptReads();

private:
    int32_t count_;
    IOFile file_;
    int32_t mode_;      // 0 closed
    uint8_t header_[kHeaderSize];
};

class vlrFile : public SafeObject {
public:
    vlrFile();
    virtual ~vlrFile();
    vlrFile(const vlrFile &) = delete;
    vlrFile &operator=(const vlrFile &) = delete;

    // ---- opening and closing: 0 or -1 -----------------------------------
    // Opens the data file (and with useIndex its index file) in the mode
    // (io/openmode.h). A file without the magic is given a fresh header
    // when the mode writes and creates, else refused. A blank name, a file
    // that cannot be opened, a damaged header or a failing index give -1
    // and leave the file closed.
    int open(const char *name, int32_t mode, bool useIndex);
    virtual int open(const char *name, int32_t mode);   // without index
    // Uses an open file (not owned, no index), reading the header at the
    // file's current position.
    virtual int attach(IOFile *file);
    // Writes the header (and the index header) when the mode writes.
    virtual int close();
    bool isOpen() const { return mode_ != 0; }

    // ---- layout ----------------------------------------------------------
    // Clears the record and the whole header, adds a descriptor per row (at
    // most 128; names cut to 27 characters) and writes the header. -1 when
    // the file is not open or already holds objects.
    int defineFields(const vlrField *table);
    int32_t findField(const char *name) const;   // -1 when none
    void setTypeName(const char *text);          // at most 31 characters
    const vlrFileHeader &getHeader() const { return *header_; }
    // n bytes (at most 1024) into / out of the user area.
    void setUserArea(const void *bytes, int32_t n);
    void getUserArea(void *buffer, int32_t n) const;
    int32_t getRecordCount() const;

    // ---- records: the current record is the one the field calls use ----
    void clearRecord();
    void clearAll();                             // record and whole header
    int rewind();                                // record 0 becomes current
    // Writes the current record as record number = record count. 0 or -1.
    int appendRecord();
    // n equal to the count: a new record numbered n (a larger n is refused
    // with -1 and nothing written); else the record n
    // is changed: in place when the new body is not larger, else the record
    // is written anew at the end (the index then points to the new copy).
    // Without an index a record can only grow when it is the last object
    // of the file (a copy at the end would not be found by stepping): else
    // -1 and the file is unchanged.
    int putRecord(int32_t n);
    // Nothing (0) when n is not below the record count. With the index:
    // one index read and one frame read; without: stepping from the
    // current record. -1 (current record empty) for a damaged file.
    int gotoRecord(int32_t n);
    // The record at the offset becomes record `number`; offset 0 only
    // clears the current record. -1 for an offset that holds no sound frame.
    int readRecordAt(int32_t number, int32_t offset);
    int readAt(int32_t offset);                  // current number 0
    // Keeps records 0..n: the data file is cut behind the last byte any of
    // them uses (a record rewritten at the end stays whole). 0 or -1.
    int truncateAfter(int32_t n);
    int32_t getRecordNumber() const { return currentNumber_; }
    int32_t getRecordOffset() const { return currentOffset_; }

    // ---- fields of the current record: 0, or -1 when not stored --------
    int setLong(int32_t field, int32_t value);
    int setShort(int32_t field, int16_t value);
    int setString(int32_t field, const char *text);
    int setBytes(int32_t field, const void *bytes, int32_t n);
    // A marked serial while the date fits 31 bits (up to May 2037); later
    // dates up to 2043 as the MS-DOS form, which readers take back as
    // such, and later ones as the last moment of 2043.
    int setDateTime(int32_t field, const DateTime &date);
    int setStringSet(int32_t field, const StringSet &set);
    // An absent or empty field reads as 0; a shorter one changes only the
    // bytes it has.
    void getLong(int32_t field, int32_t &value) const;
    void getShort(int32_t field, int16_t &value) const;
    // At most size bytes; the rest of the buffer is zeroed when the field
    // is absent or empty.
    void getBytes(int32_t field, void *buffer, int32_t size, int32_t &length) const;
    // At most the string's capacity - 1 bytes.
    void getString(int32_t field, XString &out) const;
    void getDateTime(int32_t field, DateTime &out) const;
    void getStringSet(int32_t field, StringSet &out) const;
    int32_t fieldLength(int32_t field) const;

    // ---- named objects ---------------------------------------------------
    // Places an object of dataSize bytes at the end of the data file and
    // writes its head; the caller writes the data through the returned file
    // and calls endWriteObject. Null when the file is not open, the name is
    // longer than 127 characters or the size does not fit the format.
    IOFile *beginWriteObject(int32_t dataSize, const char *name, int32_t &offset);
    // Pads to the declared size and writes the trailer. 0 or -1.
    int endWriteObject();
    // The data file positioned at the data of the named object at the
    // offset, its name in `name`; null for an offset outside the file or a
    // frame that is no sound named object. endReadObject goes back.
    IOFile *beginReadObject(int32_t offset, XString &name);
    void endReadObject();

    IOFile *getDataFile() { return file_; }
    // Lets the data file and the record index go (IOFile::suspend), keeping
    // every figure; the next read takes them again (io/file.h). Nothing
    // when closed.
    void suspend();
    // For a file open for reading: up to `slots` blocks of the data file
    // and as many of the record index that are read by a jump are kept in
    // memory while the files stay as they are (File::keepReads). Nothing
    // when closed.
    void keepReads(int32_t slots);
    // The caller knows both files unchanged since (File::vouchKeptReads).
    void vouchKeptReads();
    const XFilename &getFileName() const { return dataName_; }
    const XFilename &getIndexName() const { return indexName_; }
    // The index file's name for a data file's name.
    static void indexNameFor(XFilename &out, const char *dataName);

private:
    int readHeader();
    int writeHeader();
    // Reads the frame at pos: its type and body size, the record into the
    // current record when it is one, the file left behind the frame.
    int readObject(int32_t pos, char &type, int32_t &bodySize);
    int readFrameHead(int32_t pos, char &type, int32_t &bodySize, int32_t &storedSize);
    int writeRecordAt(int32_t pos);
    int writeNewRecord(int32_t number);
    int changeRecord(int32_t number);
    int stepForward();
    int stepBackward();
    int locateRecord(int32_t number, int32_t &offset);
    void damaged(const char *what, int32_t pos);

    XFilename dataName_;
    XFilename indexName_;
    int32_t mode_;               // 0 closed
    char objectType_;            // type and stored size of the object last framed
    int32_t objectSize_;
    int32_t objectStart_;        // data start of that object
    vlrFileHeader *header_;
    vlrRecord *record_;
    vlrRecordIndex *index_;
    IOFile *file_;
    bool ownsFile_;
    int32_t currentNumber_;
    int32_t currentOffset_;      // frame offset of the current record
    bool useIndex_;
    bool constructed_;           // the four owned parts exist
    int32_t savedPos_;           // position kept by beginReadObject
    int32_t firstObjectPos_;     // behind the header
    int32_t headerPos_;          // where the header starts (attach: not 0)
};

#endif
