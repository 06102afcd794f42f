/*
 * Converts a checkpoint to and from its stored bytes, prints it and compares it.
 */
#include "import/importposition.h"

#include "objects/strings/xstring.h"
#include "platform/byteorder.h"

#include <ostream>

// The caller provides kStoredSize bytes. The offsets must match those in fromBytes, with line
// stored ahead of page; a wordCount of 300 gives the bytes 2C 01 00 00.
void ImportPosition::toBytes(uint8_t *out) const
{
    uint8_t *end = out + kStoredSize;
    putI32(out, end, wordCount);
    putU32(out + 4, end, pointer);
    putI32(out + 8, end, lineCount);
    putI32(out + 12, end, line);
    putI32(out + 16, end, page);
    format.toBytes(out + 20);
}

void ImportPosition::fromBytes(const uint8_t *in)
{
    const uint8_t *end = in + kStoredSize;
    wordCount = getI32(in, end);
    pointer = getU32(in + 4, end);
    lineCount = getI32(in + 8, end);
    line = getI32(in + 12, end);
    page = getI32(in + 16, end);
    format.fromBytes(in + 20);
}

void ImportPosition::dump(std::ostream &out) const
{
    XString text(1024);
    text << "WordCount:  " << wordCount << "\n";
    text << "Page, Line: " << page << ", " << line << "\n";
    text << "LineCount:  " << lineCount << "\n";
    text.appendf("Pointer:    %x\n", pointer);
    text << "Format:  ";
    format.appendText(text);
    text << "\n";
    out << text.c_str();
}

bool ImportPosition::operator==(const ImportPosition &other) const
{
    // Equality takes in the format too, so two checkpoints at the same word can differ.
    return wordCount == other.wordCount && pointer == other.pointer && lineCount == other.lineCount &&
           line == other.line && page == other.page && format == other.format;
}
