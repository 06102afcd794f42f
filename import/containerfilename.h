// ContainerFilename: the path that names a member of a container file
// (an archive, a mail folder, a compound document with embedded files),
// possibly nested several containers deep. The index, the search, the
// results and report writers and the document records test, split and
// show container paths through it.
//
// Internal form: the container file's own path, then per level '>' + the
// member's index in its container in lower-case hexadecimal (absent when
// the path was built from its display form) + '|' + the member's name:
//   /mail/box.zip>3|report.doc      /a.zip>0|inner.zip>1a|note.txt
// Display form: the container file, then " -> " and each level's name.
// A text is a container path when it contains '>' or " -> ".
//
// At most kMaxLevels levels are addressed. A text with more levels is kept
// as it is but has no levels (getLevel fails, the member name is empty),
// and appendLevel refuses to add an eleventh.
#ifndef IMPORT_CONTAINERFILENAME_H
#define IMPORT_CONTAINERFILENAME_H

#include "objects/strings/xfilename.h"

#include <cstdint>

class ContainerFilename : public XFilename {
public:
    static constexpr int32_t kMaxLevels = 10;
    static constexpr const char *kDisplaySeparator = " -> ";

    ContainerFilename();
    ContainerFilename(const char *text);
    ContainerFilename(const XString &text);
    ContainerFilename(const ContainerFilename &other);

    ContainerFilename &operator=(const char *text);
    ContainerFilename &operator=(const XString &text);
    ContainerFilename &operator=(const ContainerFilename &other);

    static bool isContainerName(const char *text);
    // The display form of a container path text (ImportFile's hook form).
    static void displayNameOf(const char *text, XString &out);

    // A text without " -> " is taken unchanged as the internal form;
    // otherwise its first part is the container file and every further part
    // a level without index. -1 (text unchanged) when the result does not
    // fit a path.
    int setFromDisplayName(const char *text);
    // Replaces out with the display form.
    void getDisplayName(XString &out) const;
    // Replaces out with the text before the first '>' (the whole text when
    // there is none).
    void getContainerFile(XString &out) const;
    // The given path followed by '>' and everything after the first '>' of
    // the current text (the path alone when there are no levels). -1 (text
    // unchanged) when the result does not fit.
    int setContainerFile(const char *path);

    int32_t getLevelCount() const { return levelCount_; }
    // 0 with the level's index and name, or -1 when the level does not
    // exist. The index is 0 when the level names none.
    int getLevel(int32_t level, uint32_t &index, XString &name) const;
    int getLevelName(int32_t level, XString &name) const;
    // Replaces out with the innermost level's name; empty without levels.
    void getMemberName(XString &out) const;
    // Appends '>' '|' name, or '>' index (lower-case hex) '|' name. -1 (text
    // unchanged) when the path is full or already has kMaxLevels levels.
    int appendLevel(const char *name);
    int appendLevel(uint32_t index, const char *name);

private:
    void scanLevels();
    int appendRaw(const XString &level);

    int16_t levelStart_[kMaxLevels];   // text offset just after each level's '>'
    int16_t levelCount_;
};

#endif
