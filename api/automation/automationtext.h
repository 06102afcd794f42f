// The small text holders of the automation exports and their debug-log
// writers: 8-bit engine text as UTF-16 for the client's object, the
// client's UTF-16 text back as Windows-1252, the names of the automation
// error codes, and the banner, value and hex-dump lines that frame each
// automation call in the debug log (written only while the log is on).
#ifndef API_AUTOMATION_AUTOMATIONTEXT_H
#define API_AUTOMATION_AUTOMATIONTEXT_H

#include "trvauto.h"

#include <cstdint>
#include <string>

// A UTF-16 copy of an 8-bit Windows-1252 text, converted by the engine's
// own code-page table (never the process locale). Null reads as empty.
class UnicodeString {
public:
    explicit UnicodeString(const char *text);
    ~UnicodeString();
    UnicodeString(const UnicodeString &) = delete;
    UnicodeString &operator=(const UnicodeString &) = delete;

    int32_t length() const { return length_; }
    // length() units and a zero unit; never null (an empty text when
    // memory ran out).
    trvOLECHAR *text() { return buffer_ != nullptr ? buffer_ : &empty_; }

private:
    int32_t length_ = 0;
    trvOLECHAR *buffer_ = nullptr;
    trvOLECHAR empty_ = 0;
};

// An automation text made from an 8-bit text, freed by the destructor.
// get() is null only when memory ran out.
class SafeBSTR {
public:
    explicit SafeBSTR(const char *text);
    ~SafeBSTR();
    SafeBSTR(const SafeBSTR &) = delete;
    SafeBSTR &operator=(const SafeBSTR &) = delete;

    trvBSTR get() const { return text_; }
    // Hands the text over (the caller frees it) and holds none.
    trvBSTR release();

private:
    trvBSTR text_;
};

// A client's automation text as Windows-1252, at most maxLength
// characters; empty for null or a text whose memory cannot be read.
std::string ansiFromBSTR(const trvOLECHAR *text, int32_t maxLength);

// The standard name of an automation error code, "Unknown" for others; a code
// that is not listed is looked up again by its low 16 bits.
const char *hresultName(int32_t code);

// The debug-log writers.
void logBannerStart(const char *name);
void logBannerEnd(const char *name);
void logText(const char *text, const char *second = nullptr);
// The text, the number in decimal, a blank and the number in hex.
void logNumber(const char *text, int32_t number);
// "Hex dump of <name> <size> bytes: " and 16 bytes a line; the memory is
// read only when it is readable for size bytes.
void logHexDump(const char *name, const void *data, int32_t size);
// "Ole call failed: <call> Result = <hex> "<name>"".
void logOleFailure(const char *call, int32_t code);

#endif
