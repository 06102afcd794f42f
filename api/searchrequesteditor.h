// SearchRequestEditor: the request field of the desktop search dialog. It
// is bound to a single-line edit control (platform/editcontrol.h) and adds
// the connector words of the dialog's buttons where a user expects them.
//
// Adding a connector: the words before the caret are looked at. When the
// last of them is a connector of the connector table (search/connectortable.h),
// or the last two both are, the request is cut where they begin, so that
// pressing "or" after "and" replaces it. The connector then follows the rest
// with a blank on each side; with no word before it, "???" stands in for
// the missing left side. Text after the caret stays behind the connector,
// and the caret goes behind the connector and its blank.
//
// Adding "not": to a request with words before the caret, the connector
// words of the codes AND and NOT ("AND NOT"); to an empty one the word of
// NOT alone, without "???".
#ifndef API_SEARCHREQUESTEDITOR_H
#define API_SEARCHREQUESTEDITOR_H

#include "objects/strings/xstring.h"

#include <cstdint>
#include <string>

class EditControl;

class SearchRequestEditor {
public:
    static constexpr int32_t kTextSize = 8192;
    static constexpr const char *kMissingSide = "???";

    SearchRequestEditor() = default;
    SearchRequestEditor(const SearchRequestEditor &) = delete;
    SearchRequestEditor &operator=(const SearchRequestEditor &) = delete;

    // The control must outlive the binding (null unbinds).
    void bind(EditControl *control) { control_ = control; }
    EditControl *control() const { return control_; }

    // Sets the control's text (cut to 8191 characters) and reads the caret
    // back. Nothing without a control.
    void setText(const char *text);
    // The control's text without its leading blanks (empty without one).
    void getText(XString &out);
    // Adds a connector word (or words, "not w/5") as described above.
    void addConnector(const char *connector);
    void addNot();

    int32_t caret() const { return caret_; }

private:
    // The control's text and caret into text_ and caret_.
    void readControl();
    // The control's text becomes head and then `after` (what stood behind
    // the caret) without its leading blanks; the caret goes behind head.
    void replaceBeforeCaret(const std::string &head, const std::string &after);

    int32_t caret_ = 0;
    XString text_{kTextSize};   // the control's text as last read
    XString work_{kTextSize};   // the text being built
    EditControl *control_ = nullptr;
};

#endif
