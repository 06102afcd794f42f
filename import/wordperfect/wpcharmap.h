// WPCharMap: how the WordPerfect readers turn a WordPerfect character, a
// (character set, character number) pair, into one byte of the engine's
// character set (Windows-1252). One map serves the whole process: it is
// built with the built-in defaults on first use (thread-safely), and the
// engine's set-up replaces it from WPCHARS.DAT in the work folder, else the
// home folder (setupWPCharMap). The readers only read it.
//
// WPCHARS.DAT (4134 bytes, little-endian):
//   0    36  "Textrova WordPerfect Character Map\n" and its 0 byte
//   36    2  code page (kept with the map, not used for mapping)
//   38 4096  the table: set 0 numbers 0..255, then set 1, ... set 15
#ifndef IMPORT_WPCHARMAP_H
#define IMPORT_WPCHARMAP_H

#include <cstdint>

class WPCharMap {
public:
    static constexpr int32_t kSets = 16;
    static constexpr int32_t kNumbers = 256;
    static constexpr int32_t kHeaderSize = 36;
    static constexpr int32_t kFileSize = kHeaderSize + 2 + kSets * kNumbers;  // 4134
    static const char kHeader[kHeaderSize];

    // The reset state (set 0 numbers 0..127 map to themselves, every other
    // entry 0, unmapped), code page 0.
    WPCharMap();

    // The reset state; the code page is kept.
    void reset();
    // Reset, then the built-in default map.
    void setDefaults();
    // The entry; 0 (unmapped) when set is not 0..15 or number not 0..255.
    uint8_t get(int32_t set, int32_t number) const;
    // Stores the entry; ignored when set or number is out of range.
    void set(int32_t set, int32_t number, uint8_t byte);
    // Reads the binary form (logged to the debug log). 0 on success; -1
    // when the file cannot be opened, its header differs or it holds fewer
    // than 4134 bytes, and the map is then left as it was.
    int read(const char *path);

    uint16_t codePage() const { return codePage_; }

private:
    uint16_t codePage_ = 0;
    uint8_t table_[kSets][kNumbers];
};

// The process-wide map: built with the defaults on first use, lives until
// the process ends. Readers may share it across threads once set-up is
// done.
const WPCharMap &wpCharMap();

// The engine's set-up step: WPCHARS.DAT from the work folder, else from the
// home folder; when neither reads, the defaults. Returns 0 when a file was
// read, -1 when the defaults are in force. Call it at set-up time, before
// any reader runs.
int setupWPCharMap();

#endif
