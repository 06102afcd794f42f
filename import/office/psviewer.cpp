/*
 * Shows a property-set stream as an RTF page, delivered in blocks. The static functions are
 * callbacks for the viewer record; those given a handle look the viewer up in the live registry,
 * which the constructor enters and the destructor leaves. Construction reads nothing: the first
 * call of text() runs build(), which collects the stream, parses it with PropertySet and writes
 * the RTF. offset_ is the delivery position, moved by block reads and by rewind().
 */
#include "import/office/psviewer.h"

#include "import/builtinviewer.h"
#include "import/office/propertyset.h"
#include "import/typecodes.h"

#include <cstring>
#include <new>
#include <string>

namespace {

LiveRegistry<PSViewer> &liveViewers()
{
    static LiveRegistry<PSViewer> registry;
    return registry;
}

constexpr int32_t kReadChunk = 65536;

trvViewerHandle makeViewer(trvInputSource *source)
{
    if (source == nullptr)
        return nullptr;
    return new (std::nothrow) PSViewer(*source);
}

void destroyViewer(trvViewerHandle handle) { delete PSViewer::fromHandle(handle); }

int32_t readTextBlock(trvViewerHandle handle, ViewerTextBlock *block)
{
    PSViewer *viewer = PSViewer::fromHandle(handle);
    if (viewer == nullptr || block == nullptr)
        return -1;
    // Called from C: nothing may be thrown back through the host.
    try {
        viewer->readTextBlock(*block);
    } catch (...) {
        block->length = 0;
        return -1;
    }
    return 0;
}

int32_t gotoBookMark(trvViewerHandle handle, ViewerBookMark *mark)
{
    PSViewer *viewer = PSViewer::fromHandle(handle);
    if (viewer == nullptr)
        return -1;
    ViewerBookMark start;
    viewer->rewind(mark != nullptr ? *mark : start);
    return 0;
}

int32_t getFileInfo(trvViewerHandle handle, trvFileInfo *info)
{
    PSViewer *viewer = PSViewer::fromHandle(handle);
    if (viewer == nullptr || info == nullptr)
        return -1;
    viewer->getFileInfo(*info);
    return 0;
}

} // namespace

PSViewer::PSViewer(const trvInputSource &source) : trvInputSourceReader(source), done_(false), offset_(0)
{
    liveViewers().enter(this);
}

PSViewer::~PSViewer() { liveViewers().leave(this); }

PSViewer *PSViewer::fromHandle(trvViewerHandle handle) { return liveViewers().find(handle); }

void PSViewer::build()
{
    // Set first, so a stream that is no valid set, or an exception on the way, does not make later
    // calls build again.
    done_ = true;
    rtf_.clear();
    // The stream's recorded size is not trusted for an allocation: the
    // bytes are taken as the source delivers them.
    std::string bytes;
    char chunk[kReadChunk];
    for (;;) {
        // Each round goes on from the bytes collected so far, so a short read leaves no gap: after
        // 50000 bytes the next read starts at 50000.
        const int32_t at = static_cast<int32_t>(bytes.size());
        seek(at);
        const int32_t got = read(chunk, kReadChunk);
        if (got <= 0)
            break;
        bytes.append(chunk, static_cast<size_t>(got));
        if (bytes.size() >= static_cast<size_t>(getSize()))
            break;
    }
    PropertySet set(bytes.data(), static_cast<int32_t>(bytes.size()));
    if (!set.isValid())
        return;
    rtf_.begin();
    rtf_.putPar();
    rtf_.putPar();
    rtf_.append("\\b Document Properties\\b0 \\par ");
    set.writeFields(rtf_);
    rtf_.append("}");
}

const RtfMaker &PSViewer::text()
{
    if (!done_)
        build();
    return rtf_;
}

void PSViewer::readTextBlock(ViewerTextBlock &block)
{
    block.length = 0;
    block.bookMark.clear();
    block.bookMark.position = static_cast<uint32_t>(offset_);
    if (block.buffer == nullptr || block.bufferSize == 0)
        return;
    // At the end the buffer is left as it is: the reader may still be
    // reading the last block from it after a seek back.
    const RtfMaker &rtf = text();
    const int32_t left = rtf.length() - offset_;
    // Also catches an empty text, which would make the progress below divide by zero.
    if (left <= 0) {
        block.progress = 1000;
        return;
    }
    const int64_t room = static_cast<int64_t>(block.bufferSize) - 1;
    const int32_t n = static_cast<int32_t>(left < room ? left : room);
    std::memcpy(block.buffer, rtf.c_str() + offset_, static_cast<size_t>(n));
    block.buffer[n] = '\0';
    block.length = static_cast<uint32_t>(n);
    offset_ += n;
    // In thousandths: 500 of 2000 characters give 250. The product is formed in 64 bits because it
    // can exceed 32.
    block.progress = static_cast<uint32_t>(static_cast<int64_t>(offset_) * 1000 / rtf.length());
}

void PSViewer::rewind(const ViewerBookMark &mark)
{
    const int64_t at = mark.position;
    // Before build() has run there is no length to check against, so any mark means the start. So
    // does one at or past the end: with 500 characters, 499 is kept and 500 becomes 0.
    offset_ = done_ && at < rtf_.length() ? static_cast<int32_t>(at) : 0;
}

void registerPropertiesViewer()
{
    trvViewerInfo info;
    fillBuiltinRecord(info, "Properties", TypeCode::kProperties, trvViewerRTF, nullptr);
    // The length is passed because the signature contains zero bytes. These are the byte-order
    // mark and version 0 that PropertySet requires.
    setBuiltinSignature(info, "\xFE\xFF\x00\x00", 4, 0, 100);
    info.patterns = "*summary*";
    info.patternConfidence = 100;
    info.makeViewer = makeViewer;
    info.destroyViewer = destroyViewer;
    info.readTextBlock = readTextBlock;
    info.gotoBookMark = gotoBookMark;
    info.getFileInfo = getFileInfo;
    _trvRegisterViewer(&info);
}
