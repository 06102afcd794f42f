/*
 * Answers the word loop from an open file and its reader: type, position, progress and title come
 * from the file, words from the reader. readLine keeps the buffer that word looks into, so word
 * may be called only after a readLine that returned true.
 */
#include "index/documentwords.h"

#include "import/importfile.h"
#include "import/wordbuffer.h"
#include "import/wordreader.h"

namespace {

constexpr int32_t kControlIndexing = 15;

} // namespace

const char *LiveDocumentWords::typeName()
{
    return file_.getTypeName();
}

int32_t LiveDocumentWords::typeCode()
{
    return file_.getTypeCode();
}

bool LiveDocumentWords::hasViewer()
{
    const ImportFileInfo *info = file_.fileInfo();
    return info != nullptr && info->viewer != nullptr;
}

int32_t LiveDocumentWords::isBinary()
{
    return file_.isBinary();
}

void LiveDocumentWords::startIndexing()
{
    file_.control(kControlIndexing, 0, 0);
}

bool LiveDocumentWords::readLine(int32_t &count)
{
    // At the end of the document line_ becomes null, which word does not check.
    line_ = reader_.readWords();
    count = line_ != nullptr ? line_->getCount() : 0;
    return line_ != nullptr;
}

const InputWord &LiveDocumentWords::word(int32_t i)
{
    return line_->at(i);
}

int LiveDocumentWords::getPosition(ImportPosition &position)
{
    return file_.getPosition(position);
}

int32_t LiveDocumentWords::progress()
{
    // Progress is asked of the file only once it has an importer.
    return file_.importer() != nullptr ? file_.progress() : 0;
}

int32_t LiveDocumentWords::totalWords()
{
    return reader_.getTotalWords();
}

void LiveDocumentWords::getTitle(XString &out)
{
    file_.getTitle(out);
}
