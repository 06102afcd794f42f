// TextDrawBase: one display line built as a sequence of runs, each a piece
// of text with one character attribute (a byte the display interprets).
// Formatted document lines and the status lines of tasks are drawn into it;
// a derived class decides where a finished line goes (output()).
//
// Line data layout (512 bytes), runs back to back:
//   offset 0  length byte (text bytes of the run, 0 to 255)
//   offset 1  attribute byte
//   offset 2  the text bytes
//   then      a 0 terminator (written when the run is closed)
// While a run is open at most 511 bytes are in use, so its terminator always
// fits. A run never holds more than 255 text bytes: a longer add continues
// in a new run with the same attribute, so the length bytes always describe
// the data and a walk over the runs stays inside the line.
#ifndef OBJECTS_TEXTDRAWBASE_H
#define OBJECTS_TEXTDRAWBASE_H

#include <cstdint>

class TextDrawBase {
public:
    static constexpr int32_t kDataSize = 512;
    static constexpr int32_t kMaxUsed = 511;      // bytes in use while a run is open
    static constexpr int32_t kMaxRunText = 255;
    static constexpr int32_t kAttributeCount = 9;
    static constexpr int32_t kPrintLineSize = 256;

    // Empty line, attribute index 1 (normal text), width 80.
    TextDrawBase();
    virtual ~TextDrawBase();
    TextDrawBase(const TextDrawBase &) = delete;
    TextDrawBase &operator=(const TextDrawBase &) = delete;

    // Hands the finished line to its destination. The base only closes the
    // open run; derived classes call it first, then read the runs.
    virtual void output();

    void setWidth(uint8_t columns) { width_ = columns; }
    uint8_t width() const { return width_; }
    // Selects the process-wide attribute of that index (0 to 8; others are
    // ignored).
    void useAttribute(int32_t index);
    // Changes a process-wide attribute. Meant to be set once at start-up;
    // not synchronised. Indexes outside 0 to 8 are ignored.
    static void setAttributeValue(int32_t index, uint8_t value);
    static uint8_t attributeValue(int32_t index);   // 0 outside 0 to 8
    // Starts a new run when the value differs from the current attribute.
    void setAttribute(uint8_t value);
    uint8_t attribute() const { return attribute_; }

    // Empties the line and opens a run with the current attribute.
    void reset();
    // Closes the open run and opens an empty one with this attribute, which
    // becomes current. When the line has no room for another run, none is
    // opened (later adds then return 0 or -1).
    void beginRun(uint8_t attribute);
    // Stores the open run's length; an empty run is removed, a non-empty
    // one gets its terminator.
    void closeRun();

    // Appends at most 255 bytes to the open run (opening one when none is
    // open). Returns the bytes added: fewer when the line data fills up,
    // 0 when it is full with a run open, -1 when it is full and closed.
    int32_t addText(const char *bytes, int32_t count);
    int32_t addString(const char *text);          // null adds nothing (0)
    // count copies of c under addText's rules; 0 for a count below 1.
    int32_t addRepeated(char c, int32_t count);
    // Blanks until the text is min(column, width) long; returns blanks added.
    int32_t padTo(int32_t column);
    int32_t padToWidth() { return padTo(width_); }
    // Writes text over the line's characters from column on, run by run;
    // what runs past the end of the line is added in a new run with the
    // current attribute. Returns the characters placed (0 for a negative
    // column or a null text).
    int32_t overwriteAt(const char *text, int32_t column);
    int32_t textLength() const { return textLength_; }
    int32_t usedBytes() const { return used_; }

    // Run walk. A run pointer addresses its length byte. firstRun is null
    // for a line without text; nextRun is null after the last run.
    const uint8_t *firstRun() const;
    const uint8_t *nextRun(const uint8_t *run) const;
    static int32_t runLength(const uint8_t *run) { return run[0]; }
    static uint8_t runAttribute(const uint8_t *run) { return run[1]; }
    static const char *runText(const uint8_t *run) {
        return reinterpret_cast<const char *>(run + 2);
    }

    // reset, addString, padToWidth, output. Returns the bytes used.
    int32_t drawLine(const char *text);
    // reset, then: with a newline in the text, the part before it is added,
    // padded and output, and the line reset (what follows the newline is
    // not used); without one the text is only added. Returns bytes used.
    int32_t drawText(const char *text);
    // Formats into 256 characters (cut), then drawText. Returns the
    // formatted length. REQUIRES: format is the caller's literal.
    int32_t printLine(const char *format, ...) __attribute__((format(printf, 2, 3)));

    int32_t lineIndex() const { return lineIndex_; }
    void setLineIndex(int32_t index) { lineIndex_ = index; }

private:
    const uint8_t *validRun(int32_t offset) const;

    int32_t used_;         // bytes of line data in use
    int32_t openRun_;      // offset of the open run's length byte; -1 none
    uint8_t attribute_;    // attribute of the open run (the current one)
    int32_t lineIndex_;    // line of the page being drawn (TextDrawBuf)
    uint8_t width_;        // line width in columns
    int32_t textLength_;   // characters of text over all runs
    uint8_t data_[kDataSize];
};

#endif
