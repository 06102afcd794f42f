/*
 * Appends RTF control words and escaped text to the string it inherits. A document starts with
 * begin, which discards earlier text; fields, links and hidden runs are then opened and closed in
 * pairs by the caller, as nothing here tracks what is open.
 */
#include "import/rtfmaker.h"

RtfMaker::RtfMaker() : DString(kInitialRoom) {}

void RtfMaker::begin()
{
    clear();
    append("{\\rtf1\\ansi\n");
}

void RtfMaker::putChar(char c)
{
    switch (c) {
    case '\\':
    case '{':
    case '}':
        appendChar('\\');
        appendChar(c);
        break;
    case '\t':
        // The blank ends the control word and is not part of the text; without it a letter that
        // follows would be read as part of the word.
        append("\\tab ");
        break;
    case '\n':
        append("\\par \n");
        break;
    default:
        if (static_cast<unsigned char>(c) < 32) {
            // A raw control byte is no text to a reader of RTF (CR, LF and
            // Ctrl-Z are dropped, 1 is the reader's own line mark): escaped,
            // it reads back as the byte it was.
            static const char kHex[] = "0123456789abcdef";
            append("\\'");
            // High digit first: byte 27 becomes \'1b.
            appendChar(kHex[(static_cast<unsigned char>(c) >> 4) & 0x0F]);
            appendChar(kHex[static_cast<unsigned char>(c) & 0x0F]);
        } else {
            appendChar(c);
        }
        break;
    }
}

void RtfMaker::putText(const char *text)
{
    if (text == nullptr)
        return;
    for (; *text != '\0'; ++text)
        putChar(*text);
}

void RtfMaker::putPar() { append("\\par \n"); }

void RtfMaker::beginField(const char *name)
{
    append("{\\TextrovaField ");
    // A null or empty name leaves exactly the mark that endField writes, which ends a field
    // instead of opening one.
    for (const char *p = name; p != nullptr && *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == ' ')
            appendChar('_');
        else if (c >= 32 && c != '\\' && c != '{' && c != '}')
            appendChar(static_cast<char>(c));
    }
    appendChar('}');
}

void RtfMaker::endField() { append("{\\TextrovaField }"); }

void RtfMaker::putLabeledField(const char *name, const char *text)
{
    // Name Title with text abc gives \par\li1152\fi0\b Title:  \plain {\TextrovaField
    // Title}abc\par {\TextrovaField }.
    append("\\par\\li");
    appendNumber(kLabelIndent);
    append("\\fi0\\b ");
    putText(name);
    append(":  \\plain ");
    beginField(name);
    putText(text);
    append("\\par ");
    endField();
}

void RtfMaker::beginLink() { append("\\strike "); }

void RtfMaker::endLink() { append("\\strike0 "); }

void RtfMaker::beginHidden() { append("{\\v "); }

void RtfMaker::endHidden() { appendChar('}'); }
