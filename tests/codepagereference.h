// An independent Windows-1252 reference for the tests of anything built on
// the code-page tables: glibc's iconv and its C.UTF-8 wide-character classes,
// an implementation that shares nothing with the generator of those tables.
#ifndef TESTS_CODEPAGEREFERENCE_H
#define TESTS_CODEPAGEREFERENCE_H

#include <cstddef>
#include <iconv.h>
#include <locale.h>
#include <wctype.h>

// Converts one byte (or one wide character) between charsets; false when the
// target has no such character.
inline bool iconvConvert(const char *from, const char *to, const void *in, size_t inLength,
                         void *out, size_t outLength)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    char *inPtr = static_cast<char *>(const_cast<void *>(in));
    char *outPtr = static_cast<char *>(out);
    const size_t result = iconv(cd, &inPtr, &inLength, &outPtr, &outLength);
    iconv_close(cd);
    return result != static_cast<size_t>(-1) && inLength == 0;
}

inline bool byteToWide(const char *page, unsigned char b, wchar_t &wide)
{
    return iconvConvert(page, "WCHAR_T", &b, 1, &wide, sizeof wide);
}

inline bool wideToByte(const char *page, wchar_t wide, unsigned char &b)
{
    return iconvConvert("WCHAR_T", page, &wide, sizeof wide, &b, 1);
}

// Case and classes of each Windows-1252 byte as C.UTF-8 sees its character.
class CodePageReference {
public:
    CodePageReference() : utf8_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0))) {}
    ~CodePageReference()
    {
        if (utf8_ != static_cast<locale_t>(0))
            freelocale(utf8_);
    }
    CodePageReference(const CodePageReference &) = delete;
    CodePageReference &operator=(const CodePageReference &) = delete;

    // False when the C.UTF-8 locale is missing.
    bool ok() const { return utf8_ != static_cast<locale_t>(0); }

    // The five bytes Windows-1252 leaves undefined behave as C1 controls.
    wchar_t wide(unsigned char b) const
    {
        wchar_t w = 0;
        return byteToWide("CP1252", b, w) ? w : static_cast<wchar_t>(b);
    }
    // The byte's other case, or the byte itself when it has none in the page.
    unsigned char mapCase(unsigned char b, bool upper) const
    {
        const wchar_t w = wide(b);
        const wchar_t m = upper ? towupper_l(w, utf8_) : towlower_l(w, utf8_);
        unsigned char out = 0;
        if (m == w || !wideToByte("CP1252", m, out))
            return b;
        return out;
    }
    bool isDigit(unsigned char b) const { return b >= '0' && b <= '9'; }
    bool isAlpha(unsigned char b) const { return iswalpha_l(wide(b), utf8_) != 0; }
    bool isAlnum(unsigned char b) const { return isAlpha(b) || isDigit(b); }
    bool isUpper(unsigned char b) const { return iswupper_l(wide(b), utf8_) != 0; }
    bool isLower(unsigned char b) const { return iswlower_l(wide(b), utf8_) != 0; }

private:
    locale_t utf8_;
};

#endif
