// GlobalSetupObject: the base of the engine's persistent settings objects
// (the file type table, the macro table, the option set). Each saves itself
// to a settings file in the work folder and loads itself from the work
// folder, falling back to the home folder, in a binary or a text form; the
// derived class supplies the writer and reader of its form.
#ifndef OBJECTS_GLOBALSETUPOBJECT_H
#define OBJECTS_GLOBALSETUPOBJECT_H

#include <cstdint>
#include <iosfwd>

class IOFile;

class GlobalSetupObject {
public:
    static constexpr int32_t kPathSize = 512;

    // `fileType` is the object's entry in the file-name table
    // (objects/workfilename.h); the binary form is chosen.
    explicit GlobalSetupObject(int32_t fileType);
    // Copies the file type and the form.
    GlobalSetupObject(const GlobalSetupObject &other);
    // Copies the file type only.
    GlobalSetupObject &operator=(const GlobalSetupObject &other);
    virtual ~GlobalSetupObject();

    // The forms' writers and readers; readers give 0 or -1. The base
    // writes nothing and reads nothing (-1).
    virtual void writeBinary(IOFile &file);
    virtual int readBinary(IOFile &file);
    virtual void writeText(std::ostream &out);
    virtual int readText(std::istream &in);

    // Writes the object to the file in its form; the file is replaced.
    // 0, or -1 when the file cannot be opened or written (nothing reported).
    int saveAs(const char *fileName);
    // saveAs the work-folder name of the file type.
    int save();
    // Reads the object from the file in its form: -1 when it cannot be
    // opened, else the reader's result. The file type and the form are
    // kept whatever the reader does to them.
    int loadFrom(const char *fileName);
    // loadFrom the work-folder name, and when that does not give 0 the
    // home-folder name.
    int load();

    int32_t fileType() const { return fileType_; }
    int32_t textForm() const { return textForm_; }
    void setTextForm(int32_t on) { textForm_ = on; }
    const char *path() const { return path_; }

protected:
    char path_[kPathSize];   // the settings file last used
    int32_t fileType_;
    int32_t textForm_;       // 0 binary, else text
};

#endif
