/*
 * Moves text between the engine's 8-bit strings and the client's UTF-16 strings, and writes the
 * debug-log lines of the automation calls. Outgoing text passes through a UnicodeString into an
 * allocated SafeBSTR; incoming text comes back through ansiFromBSTR under a caller's limit. The
 * log writers share one rule: each tests debugLogIsOn first, so no line is formatted while the log
 * is off. Failed automation calls end in logOleFailure, which takes the name of the code from
 * hresultName.
 */
#include "api/automation/automationtext.h"

#include "objects/memory/paramcheck.h"
#include "objects/messages/debuglog.h"
#include "objects/strings/xstring.h"
#include "platform/codepage.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>

UnicodeString::UnicodeString(const char *text)
{
    const std::size_t length = text != nullptr ? std::strlen(text) : 0;
    // A failed allocation returns with length_ still 0 and buffer_ null, and text() then hands out
    // the member empty_. length_ is set last, so it never counts units that do not exist.
    buffer_ = new (std::nothrow) trvOLECHAR[length + 1];
    if (buffer_ == nullptr)
        return;
    // The cast to unsigned char keeps bytes above 127 from becoming negative where char is signed.
    // Each byte gives one unit, so both lengths agree.
    for (std::size_t i = 0; i < length; ++i)
        buffer_[i] = static_cast<trvOLECHAR>(ansiToUnicode(static_cast<unsigned char>(text[i])));
    buffer_[length] = 0;
    length_ = static_cast<int32_t>(length);
}

UnicodeString::~UnicodeString()
{
    delete[] buffer_;
}

SafeBSTR::SafeBSTR(const char *text)
{
    // The wide copy lives only for this constructor. A null text still allocates, with length 0.
    UnicodeString wide(text);
    text_ = trvAllocBSTR(wide.text(), static_cast<uint32_t>(wide.length()));
}

SafeBSTR::~SafeBSTR()
{
    trvFreeBSTR(text_);
}

trvBSTR SafeBSTR::release()
{
    trvBSTR text = text_;
    // Without this the destructor would free a text the caller now owns.
    text_ = nullptr;
    return text;
}

std::string ansiFromBSTR(const trvOLECHAR *text, int32_t maxLength)
{
    std::string out;
    if (text == nullptr || maxLength < 1)
        return out;
    // The length before the text is the client's word; its terminator is
    // what bounds the read, found unit by unit within readable memory (a
    // probe never reaches past the terminator).
    int32_t length = 0;
    // The order of the tests matters: the limit first, then the probe of one unit, then the read
    // of that unit. With maxLength 2, "abc" stops at length 2 and gives "ab".
    while (length < maxLength && !isBadReadPtr(text + length, sizeof *text) && text[length] != 0)
        ++length;
    out.resize(static_cast<std::size_t>(length));
    // One byte is set aside for each unit, and the result is then cut to what the conversion
    // wrote.
    const std::size_t written = utf16ToAnsi(reinterpret_cast<const unsigned char *>(text),
                                            static_cast<std::size_t>(length), &out[0], out.size());
    out.resize(written);
    return out;
}

namespace {

struct NamedCode {
    uint32_t code;
    const char *name;
};

constexpr NamedCode kErrorNames[] = {
    {0x8007000Eu, "E_OUTOFMEMORY"},
    {0x80030008u, "STG_E_INSUFFICIENTMEMORY"},
    {0x80070057u, "E_INVALIDARG"},
    {0x80028CA2u, "TYPE_E_IOERROR"},
    {0x80028018u, "TYPE_E_INVDATAREAD"},
    {0x80028019u, "TYPE_E_UNSUPFORMAT"},
    {0x80028029u, "TYPE_E_INVALIDSTATE"},
    {0x8002802Au, "TYPE_E_WRONGTYPEKIND"},
    {0x8002802Bu, "TYPE_E_ELEMENTNOTFOUND"},
    {0x80020006u, "DISP_E_UNKNOWNNAME"},
    {0x8002000Cu, "DISP_E_UNKNOWNLCID"},
    {0x80020005u, "DISP_E_TYPEMISMATCH"},
    {0x80020003u, "DISP_E_MEMBERNOTFOUND"},
    {0x8002000Eu, "DISP_E_BADPARAMCOUNT"},
    {0x80020008u, "DISP_E_BADVARTYPE"},
    {0x80020009u, "DISP_E_EXCEPTION"},
    {0x80020007u, "DISP_E_NONAMEDARGS"},
    {0x80020004u, "DISP_E_PARAMNOTFOUND"},
    {0x80020001u, "DISP_E_UNKNOWNINTERFACE"},
    {0x8002000Fu, "DISP_E_PARAMNOTOPTIONAL"},
};

const char *findName(uint32_t code)
{
    for (const NamedCode &entry : kErrorNames)
        if (entry.code == code)
            return entry.name;
    return nullptr;
}

void logStars()
{
    logEvent("******************************************************************************");
}

}  // namespace

const char *hresultName(int32_t code)
{
    // The codes have their top bit set, so they are negative as int32_t; the table is compared
    // unsigned.
    const uint32_t value = static_cast<uint32_t>(code);
    if (const char *name = findName(value))
        return name;
    if ((value & 0xFFFFu) != value)
        if (const char *name = findName(value & 0xFFFFu))
            return name;
    return "Unknown";
}

void logBannerStart(const char *name)
{
    if (!debugLogIsOn())
        return;
    logEvent("\r\n\r\n\r\n");
    logStars();
    logStars();
    debugLog("                     ", name, "...");
    logStars();
}

void logBannerEnd(const char *name)
{
    if (!debugLogIsOn())
        return;
    logStars();
    debugLog("                     ", name, "...Done");
    logStars();
    logStars();
}

void logText(const char *text, const char *second)
{
    if (debugLogIsOn())
        debugLog(text, second);
}

void logNumber(const char *text, int32_t number)
{
    if (!debugLogIsOn())
        return;
    XString line(text);
    // The same 32 bits are shown twice: -1 gives "-1 ffffffff".
    line.appendf("%" PRId32 " %" PRIx32, number, static_cast<uint32_t>(number));
    logEvent(line.c_str());
}

void logHexDump(const char *name, const void *data, int32_t size)
{
    // Size 0 still logs its heading; a negative size logs nothing.
    if (!debugLogIsOn() || size < 0)
        return;
    XString out(static_cast<int32_t>(64 + size * 4 + (size / 16 + 1) * 2));
    out.appendf("Hex dump of %s %" PRId32 " bytes: \n", name != nullptr ? name : "", size);
    if (data == nullptr || isBadReadPtr(data, size)) {
        out << "  Bad pointer";
    } else {
        const unsigned char *bytes = static_cast<const unsigned char *>(data);
        for (int32_t i = 0; i < size; ++i) {
            out.appendf("%02x ", bytes[i]);
            // A break follows every sixteenth byte except the last byte of the dump, so 32 bytes
            // take two lines with one break between them.
            if (i % 16 == 15 && i + 1 < size)
                out << "\n";
        }
    }
    logEvent(out.c_str());
}

void logOleFailure(const char *call, int32_t code)
{
    if (!debugLogIsOn())
        return;
    XString line(1024);
    line << "Ole call failed: " << call;
    // The code is padded to eight hex digits, so 5 would show as 00000005.
    line.appendf(" Result = %8.8" PRIx32 " \"%s\"", static_cast<uint32_t>(code), hresultName(code));
    logEvent(line.c_str());
}
