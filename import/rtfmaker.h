// RtfMaker: builds the engine's own small RTF text in memory, for the
// viewers that deliver their documents as RTF and for the summary lister of
// property sets. Besides text it writes the engine's field marks
// (\TextrovaField: a named group opens a field, an empty one ends it) and
// the links (struck text) and hidden runs that the hypertext variant of the
// RTF reader takes as link targets.
//
// The maker owns its text; callers read it through DString. Every
// operation appends; none fails (a text that cannot grow drops what does
// not fit, as DString does).
#ifndef IMPORT_RTFMAKER_H
#define IMPORT_RTFMAKER_H

#include "objects/strings/dstring.h"

#include <cstdint>

class RtfMaker : public DString {
public:
    static constexpr int32_t kInitialRoom = 32000;
    // Left indent of a labelled field, in twips (8 columns for the reader).
    static constexpr int32_t kLabelIndent = 1152;

    RtfMaker();

    // Empties the text and opens the document's outer group (closing it is
    // the caller's).
    void begin();
    // Escapes '\', '{' and '}'; tab and newline become \tab and \par;
    // other bytes below 32 are written as hexadecimal escapes (\'hh), so
    // they read back; every other byte is written as it is (the header's
    // \ansi makes the reader take bytes from 128 up as ANSI characters).
    void putChar(char c);
    // Each character through putChar; null writes nothing.
    void putText(const char *text);
    void putPar();
    // Opens the field of that name. Blanks become '_'; '\', '{', '}' and
    // bytes below 32 are left out, so no name can end the mark early or
    // smuggle control words into the document.
    void beginField(const char *name);
    void endField();
    // A label line (the name in bold, through putChar) followed by the text
    // inside the field of that name.
    void putLabeledField(const char *name, const char *text);
    void beginLink();
    void endLink();
    void beginHidden();
    void endHidden();
};

#endif
