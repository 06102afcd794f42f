/*
 * Gives the importer interface its fallbacks: an importer that overrides none of the optional
 * methods has type code 0, offers no positions or words, and ignores position and width settings.
 */
#include "import/importbase.h"

#include "objects/strings/cstrings.h"

ImportBase::ImportBase()
{
    info.typeId = 0;
    strCopy(info.typeName, "Unknown", sizeof info.typeName);
}

ImportBase::~ImportBase() = default;

int ImportBase::getPosition(ImportPosition &) { return -1; }

void ImportBase::setPosition(const ImportPosition &) {}

void ImportBase::setFileInfo(const ImportFileInfo &fileInfo) { info = fileInfo; }

void ImportBase::setCharWidths(const CharWidthTable &) {}

int32_t ImportBase::getWords(ImportWordSink &, ImportFieldHook *) { return -1; }

int32_t ImportBase::control(int32_t, int32_t, int32_t) { return -1; }

void ImportBase::refineTypeName(XString &) {}

bool isImportControl(uint8_t byte) { return byte < 27; }

void stripControlCodes(char *text)
{
    if (text == nullptr)
        return;
    // The unsigned cast keeps bytes from 128 up, negative where char is signed, from counting as
    // control codes; tabs and line ends do become blanks.
    for (char *p = text; *p != '\0'; ++p)
        if (static_cast<uint8_t>(*p) < 28)
            *p = ' ';
}
