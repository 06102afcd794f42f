/*
 * Reads a binary file as lines of text by putting a BinaryFilter between the source and the line
 * reading inherited from ImportAscii. Both use the same source, but the filter reads ahead, so the
 * end test and saved positions go by the filter's position rather than the source's.
 */
#include "import/text/importfiltered.h"

#include "import/importposition.h"
#include "io/inputbuffer.h"

// With kBytes nothing is sniffed, so readLine keeps calling nextByte and the filter is not
// bypassed by decoding.
ImportFiltered::ImportFiltered(InputBuffer *source) : ImportAscii(source, Decoding::kBytes)
{
    filter_.setSource(source);
}

ImportFiltered::~ImportFiltered() = default;

int ImportFiltered::nextByte()
{
    const char c = filter_.getChar();
    return c == 0 ? -1 : static_cast<uint8_t>(c);
}

bool ImportFiltered::bytesRemain()
{
    // The filter may still hold a run it read ahead when the source is
    // already at its end.
    return source_ != nullptr && !filter_.atEnd() && filter_.tell() < source_->getLength();
}

void ImportFiltered::putControl(uint8_t byte)
{
    if (info.isContainerLike)
        format_.putChar(byte);
    else
        format_.putLiteral(byte);
}

void ImportFiltered::rewind()
{
    ImportAscii::rewind();
    // Comes after the base class has moved the source, and also drops the filter's pending bytes
    // and end state.
    filter_.seek(0);
}

int ImportFiltered::getPosition(ImportPosition &position)
{
    const int result = ImportText::getPosition(position);
    // Replaces the pointer the base class may have set, since the source can already be past bytes
    // not yet delivered.
    position.pointer = static_cast<uint32_t>(filter_.tell());
    return result;
}

void ImportFiltered::setPosition(const ImportPosition &position)
{
    ImportText::setPosition(position);
    if (position.pointer != 0)
        filter_.seek(static_cast<int32_t>(position.pointer));
}
