// HitNumbers: the previous, current and next hit numbers of a converted
// document, put into the caller's hit texts in place of "%%PrevHit%%",
// "%%ThisHit%%" and "%%NextHit%%" so that each mark can link to its
// neighbours. Hits are numbered 1, 2, 3 ... in document order; the hit
// before the first and the one after the last are "0".
#ifndef API_CONVERT_HITNUMBERS_H
#define API_CONVERT_HITNUMBERS_H

#include <cstdint>
#include <string>

class HitNumbers {
public:
    HitNumbers();

    // The number of hits; the current hit stays.
    void setCount(int32_t count) { count_ = count; }
    int32_t count() const { return count_; }
    // Hit n becomes the current one: previous n - 1, next n + 1 while n is
    // below the count, else 0.
    void setHit(int32_t n);
    int32_t current() const { return current_; }
    // The text with every mark (case-sensitive) replaced by its number;
    // replaced text is not searched again.
    std::string apply(const char *text) const;

private:
    int32_t count_;
    int32_t current_;
    char previous_[12];
    char this_[12];
    char next_[12];
};

#endif
