/*
 * Checks how FieldMarker gives each word of a line the id of the field it lies in. Definitions
 * from a TextFieldTable, or explicit openField and closeField calls, set the bounds, and
 * IndexFieldTable supplies the ids and keeps the stored values. For each line newLine comes first,
 * then explicit fields, scanLine and markWords. The marker carries an open field from one line to
 * the next, so the tests reuse one marker over several lines.
 */
#include "import/fieldmarker.h"

#include "import/indexfieldtable.h"
#include "import/textline.h"
#include "import/wordbuffer.h"
#include "objects/containers/stringset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string kFields = std::string(TRV_TEST_DATA_DIR) + "/import/FIELDS.DAT";

// A formatted line of plain text whose words are its blank-separated runs,
// numbered from firstWord + 1, added to words as the importer's loop does.
void makeLine(TextLine &line, WordBuffer &words, const std::string &text, int32_t firstWord)
{
    line.clear();
    std::memcpy(line.text, text.data(), text.size());
    line.text[text.size()] = 0;
    line.length = static_cast<int16_t>(text.size());
    line.firstWord = firstWord;
    line.wordCount = 0;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < text.size() && text[j] != ' ')
            ++j;
        line.wordStart[line.wordCount] = static_cast<int16_t>(i);
        line.wordLength[line.wordCount] = static_cast<int16_t>(j - i);
        ++line.wordCount;
        // wordCount has already been raised here, so the first word gets firstWord + 1. With
        // firstWord 10 the words are numbered 11, 12 and so on.
        words.add(text.data() + i, static_cast<int32_t>(j - i), firstWord + line.wordCount, 0);
        i = j;
    }
}

std::vector<int32_t> fieldsOf(const WordBuffer &words)
{
    std::vector<int32_t> out;
    for (int32_t i = 0; i < words.getCount(); ++i)
        out.push_back(words.at(i).field);
    return out;
}

// One line through the marker in the order the importers' loop uses.
std::vector<int32_t> markLine(FieldMarker &marker, const std::string &text, int32_t lineCount)
{
    // Line and words are new on each call, so whatever carries over between two calls is held by
    // the marker or its tables.
    TextLine line;
    WordBuffer words;
    marker.newLine(lineCount);
    makeLine(line, words, text, lineCount * 10);
    marker.scanLine(line);
    marker.markWords(line, words);
    return fieldsOf(words);
}

TEST(FieldMarkerTest, MailSubjectLineIsAStoredField)
{
    TextFieldTable definitions;
    ASSERT_EQ(definitions.load(kFields.c_str()), 0);
    definitions.selectForFile("/mail/Note.txt");
    IndexFieldTable ids;
    FieldMarker marker(ids, definitions);
    const int32_t subject = ids.findField("subject");
    ASSERT_GT(subject, 0);

    // The start text belongs to its field, so the word "Subject:" is marked as well.
    EXPECT_EQ(markLine(marker, "Subject: hello world", 1), (std::vector<int32_t>{subject, subject, subject}));
    StringSet values(64);
    ids.getStoredValues(values);
    // Stored values come as pairs, the field's name and then its text, so one stored field gives
    // two strings.
    ASSERT_EQ(values.count(), 2);
    EXPECT_STREQ(values.getString(0), "Subject");
    EXPECT_STREQ(values.getString(1), "Subject: hello world");

    // Text before the start text is not in the field.
    const int32_t from = ids.findField("From, sender");
    EXPECT_EQ(markLine(marker, "Cc: From: someone", 2), (std::vector<int32_t>{0, from, from}));
}

TEST(FieldMarkerTest, FieldOpenOnOneLineClosesOnTheNext)
{
    TextFieldTable definitions;
    ASSERT_EQ(definitions.load(kFields.c_str()), 0);
    IndexFieldTable ids;
    FieldMarker marker(ids, definitions);
    const int32_t end = ids.findField("End");
    // Only "x", which stands before the start text, stays out. No end text follows, so the field
    // runs to the end of the line and stays open.
    EXPECT_EQ(markLine(marker, "x <b> open text", 1), (std::vector<int32_t>{0, end, end, end}));
    ASSERT_EQ(marker.boundsCount(), 1);
    EXPECT_EQ(marker.boundsAt(0).end, FieldBounds::kOpen);
    EXPECT_EQ(markLine(marker, "more </b> after", 2), (std::vector<int32_t>{end, end, 0}));
    // The end is an offset in the current line: "</b>" starts at 5 in "more </b> after". The word
    // starting there is still in the field, the next is not.
    EXPECT_EQ(marker.boundsAt(0).end, 5);
    EXPECT_EQ(markLine(marker, "plain line", 3), (std::vector<int32_t>{0, 0}));
}

TEST(FieldMarkerTest, LineLimitHolds)
{
    TextFieldTable definitions;
    ASSERT_EQ(definitions.load(kFields.c_str()), 0);
    IndexFieldTable ids;
    FieldMarker marker(ids, definitions);
    const int32_t from = ids.findField("From, sender");
    EXPECT_EQ(markLine(marker, "From: a", 5), (std::vector<int32_t>{from, from}));
    EXPECT_EQ(markLine(marker, "From: a", 6), (std::vector<int32_t>{0, 0}));
}

TEST(FieldMarkerTest, CarriedFieldKeepsItsDefinitionWhenDefinitionsGo)
{
    TextFieldTable definitions;
    TextFieldItem item;
    TextFieldTable::parseLine("Quote,<<,>>,1", item);
    definitions.add(item);
    TextFieldTable::parseLine("Other,{{,]]", item);
    definitions.add(item);
    IndexFieldTable ids;
    FieldMarker marker(ids, definitions);
    const int32_t quote = ids.findField("Quote");
    EXPECT_EQ(markLine(marker, "<< a b", 1), (std::vector<int32_t>{quote, quote, quote}));
    // Line 2 passes Quote's limit: it is removed and Other takes its slot.
    // The carried field still ends at its own ">>", not at Other's "]]".
    EXPECT_EQ(markLine(marker, "c >> d ]]", 2), (std::vector<int32_t>{quote, quote, 0, 0}));
    EXPECT_EQ(definitions.count(), 1);
}

TEST(FieldMarkerTest, ExplicitFields)
{
    TextFieldTable definitions;
    IndexFieldTable ids;
    StringSet stored(64);
    stored.append("Title");
    // The third argument lists the fields whose text is to be stored, here just "Title".
    FieldMarker marker(ids, definitions, stored.getBuffer());
    TextLine line;
    WordBuffer words;
    marker.newLine(1);
    makeLine(line, words, "one two three four", 0);
    marker.openField("Title", 4);
    // The end offset is inclusive. Offsets 4 to 8 of "one two three four" are "two t", and
    // "three", which starts at 8, is marked as well.
    marker.closeField(8);
    marker.scanLine(line);
    marker.markWords(line, words);
    const int32_t title = ids.findField("title");
    EXPECT_EQ(fieldsOf(words), (std::vector<int32_t>{0, title, title, 0}));
    StringSet values(64);
    ids.getStoredValues(values);
    ASSERT_EQ(values.count(), 2);
    EXPECT_STREQ(values.getString(1), "two t");

    // Readers mark fields through the hook they are handed, never the
    // marker's own class.
    ImportFieldHook &hook = marker;
    marker.newLine(2);
    makeLine(line, words, "five six seven", 10);
    hook.openField("Author", 5);
    // Offset 8 is the blank after "six", so "seven" stays out, unlike "three" above.
    hook.closeField(8);
    marker.scanLine(line);
    marker.markWords(line, words);
    const int32_t author = ids.findField("Author");
    ASSERT_GT(author, 0);
    EXPECT_EQ(fieldsOf(words), (std::vector<int32_t>{0, title, title, 0, 0, author, 0}));

    // An explicit field left open is carried, but not searched for an end.
    hook.openField("Title", 14);
    markLine(marker, "", 2);
    EXPECT_EQ(marker.boundsCount(), 1);
    EXPECT_EQ(markLine(marker, "five six", 3), (std::vector<int32_t>{title, title}));
}

} // namespace
