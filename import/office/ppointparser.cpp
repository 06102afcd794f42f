/*
 * Extracts all the text up front and then serves it from memory. The constructor has a local
 * PPFile follow the edits and fill text_; if that fails, ok_ stays 0 and the factory deletes the
 * parser and returns null. Block reads move position_ on until ended_ is set, and a bookmark
 * resets both.
 */
#include "import/office/ppointparser.h"

#include "import/builtinviewer.h"
#include "import/office/ppfile.h"

#include <cstring>
#include <new>

PPointParser::PPointParser(const trvInputSource &source)
    : GenericViewer(&source), input_(source, kInputBuffer), text_(1024)
{
    PPFile file(input_, source.name);
    if (file.notSupported())
        return;
    if (file.readEdits(-1) != 0 || file.hasError())
        return;
    // The result is ignored: when a slide's offset is bad, the text gathered before it is still
    // shown.
    file.extractText(text_);
    ok_ = 1;
}

PPointParser::~PPointParser() = default;

void PPointParser::readTextBlock(ViewerTextBlock &block)
{
    block.length = 0;
    if (ended_ || block.buffer == nullptr || block.bufferSize == 0)
        return;
    const int32_t left = text_.length() - position_;
    // The size is capped before the cast, so one above 0x7FFFFFFF can't turn negative. A 256-byte
    // buffer takes at most 255 characters.
    const int32_t room = static_cast<int32_t>(block.bufferSize > 0x7FFFFFFFu ? 0x7FFFFFFF : block.bufferSize) - 1;
    const int32_t n = left < room ? left : room;
    if (n > 0)
        std::memcpy(block.buffer, text_.c_str() + position_, static_cast<size_t>(n));
    position_ += n > 0 ? n : 0;
    block.length = static_cast<uint32_t>(n > 0 ? n : 0);
    if (position_ >= text_.length())
        ended_ = 1;
}

void PPointParser::gotoBookMark(const ViewerBookMark &)
{
    position_ = 0;
    ended_ = 0;
}

trvViewerHandle makePPointParser(trvInputSource *source)
{
    if (source == nullptr)
        return nullptr;
    PPointParser *parser = new (std::nothrow) PPointParser(*source);
    if (parser != nullptr && !parser->ok()) {
        delete parser;
        return nullptr;
    }
    return static_cast<GenericViewer *>(parser);
}

void registerPowerPointViewer()
{
    trvViewerInfo info;
    fillBuiltinRecord(info, "Microsoft PowerPoint", 230, trvViewerAnsi, nullptr);
    // The registry splits pattern texts at blanks; '?' stands for the one
    // in the stream's name.
    info.patterns = "PowerPoint?Document";
    info.patternConfidence = 100;
    info.makeViewer = &makePPointParser;
    GenericViewer::setApi(info);
    _trvRegisterViewer(&info);
}
