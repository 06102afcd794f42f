/*
 * Lists a container's members as link lines, one member for each step. readLine fetches the next
 * member into item_ and getLine formats it as text, so readLine has to come first after the
 * constructor or rewind. current_ counts the members from 0 and is -1 before the first, while
 * done_ stops both methods at the end. The reader takes over the viewer's handle once it exists;
 * where it could not be made, the handle is destroyed here.
 */
#include "import/importfromcontainer.h"

#include "import/containerreader.h"
#include "import/textline.h"
#include "import/textlink.h"
#include "import/viewertable.h"
#include "objects/messages/datetime.h"
#include "objects/strings/xstring.h"

#include <cstring>
#include <new>

ImportFromContainer::ImportFromContainer(const trvViewerInfo &viewer, trvViewerHandle handle)
    : reader_(new (std::nothrow) ContainerReader(viewer, handle))
{
    // Without a reader nobody would own the handle, so it is destroyed here; done_ then stays 1
    // and the list is empty.
    if (reader_ == nullptr && handle != nullptr && viewer.destroyViewer != nullptr)
        viewer.destroyViewer(handle);
    if (reader_ != nullptr)
        ImportFromContainer::rewind();
}

ImportFromContainer::~ImportFromContainer() { ImportFromContainer::close(); }

int32_t ImportFromContainer::progress()
{
    const int32_t count = reader_ != nullptr ? reader_->getCount() : 0;
    if (count <= 0 || current_ <= 0)
        return 0;
    // The product is formed in 64 bits, as 32 would overflow above 2,147,483 members. Member index
    // 1 of 4 gives 250.
    const int64_t p = static_cast<int64_t>(current_) * 1000 / count;
    return static_cast<int32_t>(p > 1000 ? 1000 : p);
}

int ImportFromContainer::readLine()
{
    if (done_ || reader_ == nullptr)
        return -1;
    int32_t result;
    if (current_ < 0) {
        result = reader_->getFirst(item_);
        current_ = 0;
    } else {
        result = reader_->getNext(item_);
        if (result >= 0)
            ++current_;
    }
    if (result < 0) {
        done_ = 1;
        return -1;
    }
    return 0;
}

void ImportFromContainer::markHits(HitCursor &) {}

int32_t ImportFromContainer::getLine(TextLine &line)
{
    line.clear();
    line.firstWord = 0;
    line.wordCount = 0;
    if (done_) {
        line.endState = LineEnd::kEndOfDocument;
        return 0;
    }
    const trvFileInfo &info = item_.fileInfo;
    char name[sizeof info.displayName];
    std::memcpy(name, XString(info.displayName).isBlank() ? info.filename : info.displayName, sizeof name);
    name[sizeof name - 1] = '\0';
    // A name is shown, never read as formatting: a control code in it could
    // open a link of its own.
    stripControlCodes(name);

    XString text(TextLine::kTextSize);
    text << static_cast<char>(TextCode::kLink) << name << static_cast<char>(TextCode::kTab);
    DateTime modified;
    modified.fromPacked(info.modified);
    modified.appendText(text);
    text << static_cast<char>(TextCode::kTab);
    text.setThousands(true);
    text << info.size;
    text.setThousands(false);
    const int32_t hidden = text.length() + 1;
    TextLink target;
    target.setItemNumber(static_cast<int32_t>(item_.itemNumber));
    XString link;
    target.format(link);
    // The second link code ends the visible link; the member number follows between two hidden
    // codes.
    text << static_cast<char>(TextCode::kLink) << static_cast<char>(TextCode::kHidden) << link
         << static_cast<char>(TextCode::kHidden);

    std::memcpy(line.text, text.c_str(), static_cast<std::size_t>(text.length()) + 1);
    line.length = static_cast<int16_t>(text.length());
    // hidden is one more than the bytes before the hidden part, so the width is those bytes less
    // the opening link code: 31 bytes give 30.
    line.displayWidth = static_cast<int16_t>(hidden - 2);
    line.endState = LineEnd::kParagraph;
    line.flags |= TextLine::kHasLink;
    line.page = 0;
    line.lineInPage = current_ + 1;
    return 0;
}

void ImportFromContainer::rewind()
{
    done_ = 0;
    current_ = -1;
}

void ImportFromContainer::close()
{
    delete reader_;
    // The null lets the destructor call close again after an earlier close.
    reader_ = nullptr;
}

int ImportFromContainer::checkHeader() { return reader_ != nullptr ? 0 : -1; }

void ImportFromContainer::getTitle(XString &title) { title.clear(); }

ImportFromContainer *asContainerImporter(ImportBase *importer)
{
    return dynamic_cast<ImportFromContainer *>(importer);
}

ImportBase *makeContainerImport(ViewerNode *node, trvViewerHandle handle, const trvInputSource *)
{
    if (node == nullptr)
        return nullptr;
    auto *importer = new (std::nothrow) ImportFromContainer(node->info, handle);
    if (importer == nullptr) {
        if (handle != nullptr && node->info.destroyViewer != nullptr)
            node->info.destroyViewer(handle);
        return nullptr;
    }
    if (importer->checkHeader() != 0) {
        // The constructor has already destroyed the handle here, so a second destroyViewer would
        // be one too many.
        delete importer;
        return nullptr;
    }
    return importer;
}
