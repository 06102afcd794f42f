// What the "Document Properties" part of a compound document must show:
// the text properties gsf (libgsf-bin) reported for a corpus file (its
// .properties.txt), by the field names the engine gives them, and the
// lines and field words an opened document yields, gathered the way
// importdump lists them.
#ifndef TESTS_IMPORT_PROPERTYLISTING_H
#define TESTS_IMPORT_PROPERTYLISTING_H

#include "import/fieldmarker.h"
#include "import/importfile.h"
#include "import/indexfieldtable.h"
#include "import/textfieldtable.h"
#include "import/textline.h"
#include "import/wordbuffer.h"
#include "import/wordreader.h"
#include "objects/strings/xstring.h"
#include "objects/text/alphabet.h"
#include "import/wordrecall.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace proplisting {

// Field name -> Windows-1252 value of every text property of the gsf
// listing: built-in summary names as the engine labels them, user-defined
// names as stored, blanks as '_' (as the field mark writes them). Dates,
// numbers and keyword vectors are not text values and stay out.
inline std::map<std::string, std::string> expectedFields(const std::string &path)
{
    static const std::map<std::string, std::string> builtIn = {
        {"dc:title", "Title"},          {"dc:subject", "Subject"},
        {"dc:creator", "Author"},       {"dc:keywords", "Keywords"},
        {"dc:description", "Comments"}, {"gsf:last-saved-by", "Last_saved_by"},
        {"meta:editing-cycles", "Revision_number"}, {"meta:generator", "Application"},
    };
    std::map<std::string, std::string> expected;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find(" = \"");
        if (eq == std::string::npos || line.back() != '"')
            continue;
        std::string key = line.substr(0, eq);
        if (key.find('[') != std::string::npos)
            continue;
        const std::string value = wordrecall::toWindows1252(line.substr(eq + 4, line.size() - eq - 5));
        const auto b = builtIn.find(key);
        if (b != builtIn.end()) {
            expected[b->second] = value;
        } else if (key.find("msole:") != 0 && key.find("gsf:") != 0 && key != "dc:date") {
            for (char &c : key)
                if (c == ' ')
                    c = '_';
            expected[key] = value;
        }
    }
    return expected;
}

inline std::string upper(std::string s)
{
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return s;
}

struct Listing {
    std::vector<std::string> lines;                          // plain text of each line
    std::map<std::string, std::vector<std::string>> fields;  // upper-cased field name -> its words, folded
    std::vector<int32_t> numbers;                            // every word's number, in order
    std::vector<std::string> words;                          // every word, folded
};

// Every line from the start, then every word with its field.
inline Listing listingOf(ImportFile &document, int32_t maxLines = 200000)
{
    Listing out;
    document.rewind();
    TextLine line;
    XString text(TextLine::kTextSize + 1);
    for (int32_t n = 0; n < maxLines; ++n) {
        const int r = document.getLine(line);
        line.getText(text);
        out.lines.emplace_back(text.c_str());
        if (r != 0)
            break;
    }
    TextFieldTable definitions;
    IndexFieldTable ids;
    FieldMarker marker(ids, definitions);
    WordReader reader(&document, &marker, Alphabet::global());
    reader.rewind();
    while (WordBuffer *words = reader.readWords()) {
        for (int32_t i = 0; i < words->getCount(); ++i) {
            const InputWord &w = words->at(i);
            std::string word(w.text, static_cast<size_t>(w.length));
            int32_t field = w.field;
            // A word in a field comes tagged: its text, the tag byte, the
            // field number in hexadecimal.
            const size_t tag = word.find(kFieldTagByte);
            if (tag != std::string::npos) {
                field = static_cast<int32_t>(std::strtol(word.c_str() + tag + 1, nullptr, 16));
                word.erase(tag);
            }
            word = wordrecall::fold(word);
            out.numbers.push_back(w.position);
            out.words.push_back(word);
            if (field > 0 && ids.getFieldName(field) != nullptr)
                out.fields[upper(ids.getFieldName(field))].push_back(word);
        }
    }
    return out;
}

// The lines joined by blanks, runs of blanks packed: a value wrapped over
// lines reads as one text again.
inline std::string packedText(const std::vector<std::string> &lines)
{
    std::string out;
    for (const std::string &l : lines) {
        for (char c : l) {
            if (c == ' ' || c == '\t') {
                if (!out.empty() && out.back() != ' ')
                    out += ' ';
            } else {
                out += c;
            }
        }
        if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    return out;
}

inline std::string packed(const std::string &text) { return packedText({text}); }

// Each property's value is in the lines (wrapped lines joined) and its
// words, in order, carry the field of its name.
inline void expectProperties(const Listing &got, const std::map<std::string, std::string> &expected)
{
    const std::string text = packedText(got.lines);
    for (const auto &field : expected) {
        SCOPED_TRACE(field.first);
        EXPECT_NE(text.find(packed(field.second)), std::string::npos) << text;
        const auto words = got.fields.find(upper(field.first));
        ASSERT_NE(words, got.fields.end());
        const wordrecall::Recall r = wordrecall::recall(wordrecall::wordsOf(field.second), words->second);
        EXPECT_TRUE(r.complete()) << r.firstMissing;
    }
}

}  // namespace proplisting

#endif
