// ImportAmi: the reader of Ami Pro documents. An Ami Pro file is text: a
// header of bracketed lines ("[ver]", "[sty]" ...) and, after the line
// "[edoc]", the document text, whose formatting lives in tags between '<'
// and '>'. The reader shows the text, turns alignment, indent, extended
// character, footnote and note tags into formatter operations and drops
// every other tag. Text lines are wrapped after a blank: a line feed after
// text joins the lines, a second one right after it (an empty line) ends
// the paragraph, however many stored lines one formatted line takes.
// Footnotes and notes are shown in line, in brackets that begin with their
// label.
//
// Tags read (after '<'):
//   <<            a '<'
//   <;x           a '>' (x is skipped)
//   <+A...> <+B...> <+C...>   right, centred, left alignment
//   <*c> </c> <\c>            the character 0xE0, 0x40 or 0x80 plus c (mod 256)
//   <:F text>     a footnote; <:N header line, then text>  a note
//   <:Ia,b,c,d>   indents in twips: left a (c when a is 0), first line b,
//                 right d
// Outside tags: "@@" is an '@', '@' ... '@' is skipped (at most 500
// bytes); ">>" is a '>'; a lone '>' closes an open footnote or note, or
// else ends the document.
#ifndef IMPORT_IMPORTAMI_H
#define IMPORT_IMPORTAMI_H

#include "import/importtext.h"
#include "trvdll.h"

#include <cstdint>

class InputBuffer;

class ImportAmi : public ImportText {
public:
    static constexpr int32_t kPushbackSize = 100;
    static constexpr int32_t kMaxTagText = 79;     // bytes kept of a tag's text or a header line
    static constexpr int32_t kMaxAtSkip = 500;     // bytes skipped after a lone '@'
    static constexpr int32_t kTwipsPerColumn = 144;

    // Takes ownership of the source.
    explicit ImportAmi(InputBuffer *source);
    ~ImportAmi() override;

    // Reads the header up to the line "[edoc]": 0 with the source placed
    // after it, -1 when the file holds no such line.
    int checkHeader() override;
    // Back to the start of the document text with a fresh formatter.
    void rewind() override;
    // 0 when a line is ready, -1 once the document has ended (the last line
    // comes with -1).
    int readLine() override;
    // As ImportText, but -1 while a footnote or note is open or a label is
    // still waiting in the pushback: reading from such a position would not
    // know the note that the coming '>' closes.
    int getPosition(ImportPosition &position) override;
    void setPosition(const ImportPosition &position) override;

    // The offset of the document text, -1 until checkHeader has found it.
    int32_t textStart() const { return textStart_; }

private:
    // The next byte (pushback first), -1 at the end of the source.
    int nextByte();
    bool sourceExhausted();
    void readTag();
    // Reads a tag's text up to its '>' (consumed), keeping at most
    // kMaxTagText bytes in text (NUL-terminated); ends at a 0 byte too.
    void readTagText(char (&text)[kMaxTagText + 1]);
    // Skips a tag whose first byte (after '<') was `first`, up to its
    // matching '>'.
    void dropTag(int first);
    void readIndents();
    void readAtSign();
    void closeBracket();
    // A character of a tag or an escape: below 27 as a visible literal.
    void putTextChar(uint8_t c);

    int32_t openBrackets_ = 0;  // notes opened whose closing ']' is still due
    int32_t textStart_ = -1;    // the offset after the "[edoc]" line; -1 until found
};

// Registers the "Ami Pro" viewer (type 201): the signature "[ver]\r\n\t" at
// offset 0, confidence 100. The built-in registration calls it.
void registerAmiProViewer();
// The registry's factory: an ImportAmi over a new InputFromISource of the
// document, or null when memory runs out (or the source is null).
void *makeAmiImport(trvInputSource *source);

#endif
