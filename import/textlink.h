// TextLink: the target of a link in formatted lines, in parts and in its
// encoded form, a short option string of items '*', a letter, the value
// and a blank:
//
//   G  image link (replaces F): document name, 0x1F, data offset in hex,
//      0x1F, data length in hex, 0x1F, image type (at most 7 characters)
//   F  the linked document's file name        E  an alternate name
//   C  the C flag                             X  a container member's number
//   @  a word position in the linked document W  a number carried along
//   J  a named place in the linked document
//
// Search results and reports link to hits, the container importer to its
// members, the HTML reader to documents and named places, the
// word-processor readers to their images. resolveLinkFile finds the file a
// link names beside the linking document.
//
// A '*' inside a value is written doubled and read as one, so Linux names
// holding '*' survive; texts without one read as before.
#ifndef IMPORT_TEXTLINK_H
#define IMPORT_TEXTLINK_H

#include "objects/memory/safenew.h"
#include "objects/strings/xfilename.h"
#include "objects/strings/xstring.h"

#include <cstdint>

class CiteTable;
class ImportFileInfo;
class ImportMap;
class RetrDocInfo;
class TextFormat;

// Where an image sits inside a word-processor document.
struct ImageLinkInfo {
    XFilename fileName;  // the document holding the image
    uint32_t offset = 0; // of the image data in the document
    uint32_t length = 0; // of the image data
    char type[8] = {};   // the image type text ("TIF"), at most 7 characters
};

class TextLink : public SafeObject {
public:
    static constexpr uint32_t kPosition = 0x01;   // @
    static constexpr uint32_t kItemNumber = 0x02; // X
    static constexpr uint32_t kCFlag = 0x04;      // C
    static constexpr uint32_t kImage = 0x08;      // G
    static constexpr uint32_t kJump = 0x10;       // J
    static constexpr char kImageSeparator = 0x1F;

    // A new, empty record and file information. When memory runs out the
    // allocator's failure path is taken (SafeObject).
    TextLink();
    ~TextLink();
    TextLink(const TextLink &) = delete;
    // Copies the record, the numbers, the names and the flags; the base
    // name and the file information stay this link's own.
    TextLink &operator=(const TextLink &other);

    // Empties the record, the numbers, the three names and the flags.
    void clear();
    void setPosition(int32_t position);
    void setPositionFlag(bool on);
    void setItemNumber(int32_t number);
    void setCFlag() { flags_ |= kCFlag; }
    void setJump(const char *jumpName, const char *fileName);
    void setImage(const ImageLinkInfo &image);
    // The four parts of a G link's field; -1 (info untouched) when this is
    // no image link or its field lacks a part.
    int getImage(ImageLinkInfo &image) const;

    bool hasPosition() const { return (flags_ & kPosition) != 0; }
    bool hasItemNumber() const { return (flags_ & kItemNumber) != 0; }
    bool hasCFlag() const { return (flags_ & kCFlag) != 0; }
    bool isImage() const { return (flags_ & kImage) != 0; }
    bool hasJump() const { return (flags_ & kJump) != 0; }
    // The value when its flag is set, else -1.
    int32_t getPosition() const { return hasPosition() ? value_ : -1; }
    int32_t getItemNumber() const { return hasItemNumber() ? value_ : -1; }

    // The encoded form, replacing out (cut at out's capacity).
    void format(XString &out) const;
    // Reads an encoded form; a text without '*' is a file name whole. A
    // value too long for its field leaves that field empty.
    void parse(const char *text);

    XFilename &fileName() { return fileName_; }
    const XFilename &fileName() const { return fileName_; }
    XString &jumpName() { return jumpName_; }
    const XString &jumpName() const { return jumpName_; }
    XFilename &altName() { return altName_; }
    const XFilename &altName() const { return altName_; }
    XFilename &baseName() { return baseName_; }
    RetrDocInfo &record() { return *record_; }
    const RetrDocInfo &record() const { return *record_; }
    // The record's hit list and position map.
    CiteTable &hits() { return *hits_; }
    const CiteTable &hits() const { return *hits_; }
    ImportMap &map() { return *map_; }
    ImportFileInfo &fileInfo() { return *info_; }

    int32_t value() const { return value_; }
    int32_t wValue() const { return wValue_; }
    void setWValue(int32_t value) { wValue_ = value; }
    int32_t hitCount() const { return hitCount_; }
    void setHitCount(int32_t count) { hitCount_ = count; }
    uint32_t flags() const { return flags_; }

private:
    XFilename fileName_;   // the linked document, or a G link's image field
    XString jumpName_;
    RetrDocInfo *record_;  // owned
    int32_t value_ = 0;    // word position or member number
    CiteTable *hits_;      // the record's
    ImportMap *map_;       // the record's
    int32_t wValue_ = 0;
    int32_t hitCount_ = 0;
    XFilename altName_;
    uint32_t flags_ = 0;
    int32_t spare_ = 0;    // cleared and copied only
    XFilename baseName_;   // the file holding the link
    ImportFileInfo *info_; // owned
};

// Makes a G link to the image, formats it and hands it to the formatter's
// image-link operation.
void makeImageLink(const ImageLinkInfo &image, TextFormat &format);

// Finds the file a link names: a blank name or a container path is left as
// it is (0); '\' becomes '/'; a name that exists is kept (0); else the
// name resolved against the base document's folder, else the base folder
// with the name's last part, replaces it when that exists (0). -1, with
// the name in '/' form, when none exists.
int resolveLinkFile(XString &name, const char *base);

#endif
