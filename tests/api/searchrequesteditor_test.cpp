// The request editor over a window-less edit control: every connector
// button on a table of texts and carets, "not", and an empty request.
#include "api/searchrequesteditor.h"

#include "platform/editcontrol.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    const char *text;
    int32_t caret;        // -1: at the end
    const char *button;   // "NOT" runs addNot
    const char *result;
    int32_t resultCaret;  // -1: at the end
};

TEST(SearchRequestEditor, ConnectorButtons)
{
    const Case cases[] = {
        {"apple", -1, "and", "apple and ", -1},
        {"apple ", -1, "or", "apple or ", -1},
        {"apple", -1, "w/5", "apple w/5 ", -1},
        {"apple", -1, "w/25", "apple w/25 ", -1},
        {"apple", -1, "not w/5", "apple not w/5 ", -1},
        {"apple", -1, "not w/25", "apple not w/25 ", -1},
        // A connector before the caret is replaced, two of them as well.
        {"apple and ", -1, "or", "apple or ", -1},
        {"apple AND", -1, "w/5", "apple w/5 ", -1},
        {"apple and not ", -1, "or", "apple or ", -1},
        {"apple not w/5 ", -1, "and", "apple and ", -1},
        {"apple w/25", -1, "not w/5", "apple not w/5 ", -1},
        // Only the last two: a third connector stays.
        {"apple or and not", -1, "w/5", "apple or w/5 ", -1},
        // No word on the left.
        {"", 0, "and", "??? and ", -1},
        {"   ", -1, "or", "??? or ", -1},
        {"and ", -1, "or", "??? or ", -1},
        // The caret inside the request: the rest stays behind.
        {"apple banana", 5, "and", "apple and banana", 10},
        {"apple or banana", 9, "and", "apple and banana", 10},
        {"apple banana", 0, "or", "??? or apple banana", 7},
        // "not".
        {"apple", -1, "NOT", "apple AND NOT ", -1},
        {"apple and", -1, "NOT", "apple AND NOT ", -1},
        {"", 0, "NOT", "NOT ", -1},
        {"  ", -1, "NOT", "NOT ", -1},
        {"apple", 0, "NOT", "NOT apple", 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " | " + c.button);
        TextEditControl edit;
        SearchRequestEditor editor;
        editor.bind(&edit);
        editor.setText(c.text);
        edit.setCaret(c.caret < 0 ? static_cast<int32_t>(std::string(c.text).size()) : c.caret);
        if (std::string(c.button) == "NOT")
            editor.addNot();
        else
            editor.addConnector(c.button);
        EXPECT_EQ(edit.text(), c.result);
        EXPECT_EQ(edit.caret(), c.resultCaret < 0 ? static_cast<int32_t>(std::string(c.result).size()) : c.resultCaret);
        EXPECT_EQ(editor.caret(), edit.caret());
    }
}

TEST(SearchRequestEditor, TwoButtonsInARowReplaceEachOther)
{
    TextEditControl edit;
    SearchRequestEditor editor;
    editor.bind(&edit);
    editor.setText("apple");
    editor.addConnector("and");
    editor.addConnector("or");
    EXPECT_EQ(edit.text(), "apple or ");
    editor.addNot();
    EXPECT_EQ(edit.text(), "apple AND NOT ");
    edit.setText("apple AND NOT banana");
    editor.addConnector("w/5");
    EXPECT_EQ(edit.text(), "apple AND NOT banana w/5 ");
}

TEST(SearchRequestEditor, TextLosesItsLeadingBlanksAndNothingHappensUnbound)
{
    TextEditControl edit;
    SearchRequestEditor editor;
    XString out;
    editor.getText(out);
    EXPECT_TRUE(out.isEmpty());
    editor.addConnector("and");
    editor.addNot();
    editor.bind(&edit);
    editor.setText("   apple  or pear ");
    EXPECT_EQ(editor.caret(), 18);
    editor.getText(out);
    EXPECT_STREQ(out.c_str(), "apple  or pear ");
}

} // namespace
