// ImportFileException: raised by an importer that meets a document it
// cannot read (damaged or not of its format). The indexer and the
// unindexed-file scanner catch it per document; it never leaves the
// library.
#ifndef IMPORT_IMPORTFILEEXCEPTION_H
#define IMPORT_IMPORTFILEEXCEPTION_H

#include <cstring>
#include <exception>

class ImportFileException : public std::exception {
public:
    static constexpr int kNameSize = 512;
    static constexpr int kMessageSize = 512;

    // Both texts are copied, cut to their fields; null gives "".
    ImportFileException(const char *fileName, const char *message)
    {
        copy(fileName_, fileName, kNameSize);
        copy(message_, message, kMessageSize);
    }

    const char *fileName() const { return fileName_; }
    const char *message() const { return message_; }
    const char *what() const noexcept override { return message_; }

private:
    static void copy(char *to, const char *from, int size)
    {
        to[0] = '\0';
        if (from == nullptr)
            return;
        std::strncpy(to, from, static_cast<std::size_t>(size) - 1);
        to[size - 1] = '\0';
    }

    char fileName_[kNameSize];
    char message_[kMessageSize];
};

#endif
