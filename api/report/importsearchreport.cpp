/*
 * Presents the text part of a search report as importable lines. The report is read two ways:
 * report_ opens it by name for the header and record properties, while source_ supplies the text
 * bytes from the header's reportValue onward. The constructor decides once whether the two fit
 * together, and checkHeader, rewind and readLine depend on that answer in sound_. The bytes go
 * through format_, which decides where a line ends.
 */
#include "api/report/importsearchreport.h"

#include "import/importfileinfo.h"
#include "import/inputfromisource.h"
#include "io/inputbuffer.h"
#include "io/openmode.h"
#include "objects/strings/cstrings.h"
#include "objects/strings/xstring.h"

#include <cctype>
#include <cstring>
#include <new>
#include <string>

namespace {

constexpr int32_t kRequestShown = 59;
constexpr int32_t kShortRequest = 45;

} // namespace

ImportSearchReport::ImportSearchReport(InputBuffer *source, const char *name) : ImportText(source, kPushbackSize)
{
    // An offset equal to the source's length still passes; the report text is then empty. Without
    // a name, a report that opens or a source, sound_ stays false.
    if (name != nullptr && *name != '\0' && report_.open(name, kModeReadShared) == 0)
        sound_ = report_.hasReportText() && source_ != nullptr &&
                 report_.header().reportValue <= source_->getLength();
    rewind();
}

ImportSearchReport::~ImportSearchReport() { close(); }

int ImportSearchReport::checkHeader() { return sound_ ? 0 : -1; }

void ImportSearchReport::shortenRequest(const char *request, XString &out)
{
    std::string text = request != nullptr ? request : "";
    if (static_cast<int32_t>(text.size()) > kRequestShown)
        text.resize(kRequestShown);
    if (static_cast<int32_t>(text.size()) >= kShortRequest) {
        // The search runs from index 44 down to 1. A 50-character request whose last blank in that
        // range is at 40 gives 40 characters and the dots, 43 in all; without a blank it gives 45
        // + 3 = 48. A blank at index 0 does not count, since cutting there would leave only the
        // dots.
        std::size_t cut = kShortRequest;
        for (std::size_t i = kShortRequest - 1; i >= 1; --i) {
            if (std::isspace(static_cast<unsigned char>(text[i]))) {
                cut = i;
                break;
            }
        }
        text = text.substr(0, cut) + "...";
    }
    out = text.c_str();
}

void ImportSearchReport::setFileInfo(const ImportFileInfo &fileInfo)
{
    ImportText::setFileInfo(fileInfo);
    XString request;
    shortenRequest(report_.isOpen() ? report_.header().request : "", request);
    const std::string title = "Search Report: \"" + std::string(request.c_str()) + "\"";
    strCopy(info.title, title.c_str(), sizeof info.title);
}

void ImportSearchReport::rewind()
{
    pushback_.clear();
    format_.reset();
    if (source_ != nullptr && sound_)
        source_->seek(report_.header().reportValue);
}

void ImportSearchReport::close()
{
    if (report_.isOpen())
        report_.close();
    ImportText::close();
}

int ImportSearchReport::readLine()
{
    if (source_ == nullptr || !sound_)
        return -1;
    const auto remain = [this] { return source_->position() < source_->getLength(); };
    if (!remain())
        return format_.finishInput();
    format_.startLine();
    while (!format_.lineDone()) {
        const int byte = remain() ? source_->nextByte() : -1;
        if (byte < 0) {
            format_.putChar(0);
            break;
        }
        if (byte == 0) {
            // A NUL inside the text is a blank; at its end it ends it.
            format_.putChar(remain() ? ' ' : 0);
            continue;
        }
        // Byte 4 makes the next byte literal, so a value that would otherwise act as a control
        // reaches the line as it is. A 4 that is the very last byte is dropped.
        if (byte == 4) {
            const int literal = remain() ? source_->nextByte() : -1;
            if (literal >= 0)
                format_.putLiteral(static_cast<uint8_t>(literal));
            continue;
        }
        // Tab, line feed, form feed and carriage return go in as characters; the other bytes below
        // 27 are controls, while 27 to 31 count as characters again.
        if (byte == 9 || byte == 10 || byte == 12 || byte == 13)
            format_.putChar(static_cast<uint8_t>(byte));
        else if (byte < 27)
            format_.putControl(static_cast<uint8_t>(byte));
        else
            format_.putChar(static_cast<uint8_t>(byte));
    }
    return format_.endReached() ? -1 : 0;
}

int32_t ImportSearchReport::control(int32_t code, int32_t a, int32_t b)
{
    switch (code) {
    case SearchResultsFile::kPropRecordCount:
    case SearchResultsFile::kPropFileLength:
    case SearchResultsFile::kPropReadPosition:
    case SearchResultsFile::kPropRecordNumber:
        if (report_.isOpen())
            return report_.getProperty(code, nullptr, a);
        break;
    default:
        break;
    }
    return ImportText::control(code, a, b);
}

int32_t ImportSearchReport::getProperty(int32_t code, void *buffer, int32_t size)
{
    // Answered before the open check, so the kind is available even when the report is closed.
    if (code == SearchResultsFile::kPropKind) {
        if (buffer == nullptr)
            return -1;
        if (size > 0)
            strCopy(static_cast<char *>(buffer), "Search Report", size);
        return 0;
    }
    if (!report_.isOpen())
        return -1;
    return report_.getProperty(code, buffer, size);
}

void *makeSearchReportImport(trvInputSource *source)
{
    if (source == nullptr)
        return nullptr;
    InputFromISource *input = new (std::nothrow) InputFromISource(*source);
    if (input == nullptr)
        return nullptr;
    ImportSearchReport *importer = new (std::nothrow) ImportSearchReport(input, source->name);
    if (importer == nullptr) {
        delete input;
        return nullptr;
    }
    // Converted before the type is lost in the void pointer, so the address is that of the
    // ImportBase part and must be cast back to that type.
    return static_cast<ImportBase *>(importer);
}
