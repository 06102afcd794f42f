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
        append("\\tab ");
        break;
    case '\n':
        append("\\par \n");
        break;
    default:
        appendChar(c);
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
