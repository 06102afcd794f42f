/*
 * Turns a job's request text into a tree of search nodes and scores documents against that tree.
 * The tokens first form a flat list linked by prev and next; connectors then bind their neighbours
 * by depth and precedence, and a fixed sequence of passes rewrites the tree, expands it, gathers
 * its terms and checks it. Each pass relies on the ones before it, so their order matters. The
 * tree's nodes belong to nodes_, so a pass may drop a node from the tree without freeing it.
 * Problems of form are collected as bits in errors_ and reported together at the end of the parse.
 */
#include "search/searchtree.h"

#include "include/trvdll.h"
#include "index/constraintset.h"
#include "objects/messages/debuglog.h"
#include "objects/messages/messagehandler.h"
#include "objects/messages/messagenumbers.h"
#include "objects/strings/inlinestring.h"
#include "objects/strings/cstrings.h"
#include "objects/text/alphabet.h"
#include "objects/text/searchchars.h"
#include "objects/text/searchword.h"
#include "search/connectortable.h"
#include "search/jobrequest.h"
#include "search/macrotable.h"
#include "search/requestlexer.h"
#include "search/searchflags.h"
#include "search/searchservices.h"
#include "search/synonymiterator.h"
#include "search/userthesaurus.h"
#include "trie/citetable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <strings.h>

namespace {

// These connectors take an operand on both sides; NOT, NLQ and XFILTER take only the one that
// follows them.
bool isInfix(int32_t type)
{
    return type == connContains || type == connAnd || type == connWithin ||
           type == connNotWithin || type == connOr || type == connTo;
}

bool isBlankText(const std::string &text)
{
    return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
}

// The size bounds the scan, so an array filled to its last byte without a terminator is still read
// within its limits.
std::string boundedText(const char *text, size_t size)
{
    if (text == nullptr)
        return std::string();
    return std::string(text, strnlen(text, size));
}

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would turn it negative.
int16_t clamp16(int32_t v)
{
    return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

}  // namespace

// Only stores the pointers; the job is read later, by parse, so it must still exist then.
SearchTree::SearchTree(const trvSearchJob *job, Searcher *searcher)
    : job_(job), searcher_(searcher), request_(kStartCapacity)
{
}

SearchTree::~SearchTree() { clear(); }

void SearchTree::clear()
{
    // The list reaches nodes that are no longer in the tree as well. Links are cut before each
    // delete so that no node is reached through another while the list is being emptied.
    for (SearchNode *node : nodes_) {
        node->left = node->right = node->parent = node->prev = node->next = nullptr;
        delete node;
    }
    nodes_.clear();
    terms_.clear();
    leftovers_.clear();
    root_ = nullptr;
    errors_ = 0;
    hasRanked = hasUserWeights = needsPositions = hasFilter = 0;
}

SearchNode *SearchTree::newNode()
{
    // Room is made before the node is allocated, so the push_back cannot throw and leave a node
    // that nobody owns.
    nodes_.reserve(nodes_.size() + 1);
    SearchNode *node = new SearchNode();
    nodes_.push_back(node);
    return node;
}

// Returns the failure code itself, so a caller can report and give up in one statement.
int SearchTree::tooLong()
{
    messageHandler.showMsg(msgSearchRequestTooLong);
    return -1;
}

// ---- parse ---------------------------------------------------------------------

int SearchTree::parse()
{
    // When memory runs out midway, the nodes made so far stay in nodes_ and are freed by the next
    // clear or by the destructor.
    try {
        return parseRequest();
    } catch (const std::bad_alloc &) {
        messageHandler.showMsg(msgNotEnoughMemory);
        return -1;
    }
}

int SearchTree::parseRequest()
{
    clear();
    request_.clear();
    if (job_ == nullptr)
        return -1;
    flags_ = job_->searchFlags;
    // One character more than a request may hold, so that an overlong one
    // is told as such below.
    static_assert(kJobRequestLimit == static_cast<std::size_t>(kRequestCapacity) + 1, "the request's limits agree");
    std::string text = jobRequestText(*job_);
    std::string conditions = boundedText(job_->fileConditions, sizeof(job_->fileConditions));
    // The whole text becomes one quoted operand: big cats turns into NLQ ("big cats"). Quotes and
    // opening parentheses inside it are blanked out later, when expandOneNatural lexes the pieces
    // again.
    if (!isBlankText(text) && (flags_ & searchNatural) != 0)
        text = "NLQ (\"" + text + "\")";

    // The conditions join the request with the table's word for AND; with
    // no AND in the table an AND node is put between the two token lists.
    ConnectorTable &connectors = ConnectorTable::global();
    const bool join = !isBlankText(text) && !isBlankText(conditions);
    bool insertAnd = false;
    std::string joined;
    if (join) {
        const char *andWord = "and";
        if (connectors.lookup("and") != connAnd)
            andWord = connectors.nameOf(connAnd);
        insertAnd = std::strcmp(andWord, "???") == 0;
        // The parentheses keep the conditions applying to the whole request: "a or b" with
        // condition "c" becomes "(a or b) and c", not "a or b and c". When insertAnd is set the
        // conditions stay out of this string and are lexed on their own.
        joined = "(" + text + ")";
        if (!insertAnd)
            joined += std::string(" ") + andWord + " " + conditions;
    } else {
        joined = isBlankText(text) ? conditions : text;
    }
    if (joined.size() >= static_cast<size_t>(kRequestCapacity) ||
        conditions.size() >= static_cast<size_t>(kRequestCapacity))
        return tooLong();
    // Macros expand within the request's full capacity; without them the
    // texts as joined are all there is to hold.
    MacroTable *const expanding = macroTable();
    request_.reserve(expanding != nullptr ? kRequestCapacity : static_cast<int32_t>(joined.size()) + 1);
    request_ = joined.c_str();
    XString conditionText(expanding != nullptr && insertAnd ? kRequestCapacity
                                                            : static_cast<int32_t>(conditions.size()) + 1);
    conditionText = conditions.c_str();
    if (MacroTable *macros = expanding; macros != nullptr) {
        // Expansion can lengthen the text, which is why the combined length is tested again
        // afterwards.
        if (macros->expand(request_) < 0)
            return -1;
        if (insertAnd && macros->expand(conditionText) < 0)
            return -1;
    }
    // An expansion that does not fit has been reported by the macros; the
    // two parts lexed apart must fit one request together.
    if (insertAnd && request_.length() + conditionText.length() + 1 >= kRequestCapacity)
        return tooLong();

    // Lexing works on a copy of the alphabet with case and accents kept, so
    // that the process-wide one is never changed.
    auto alphabet = std::make_unique<Alphabet>(Alphabet::global());
    alphabet->setFoldUpper(false);
    alphabet->setStripAccents(false);
    int rc = makeNodes(*alphabet, insertAnd ? conditionText.c_str() : nullptr, insertAnd);
    if (rc != 0)
        return rc;
    // A request without tokens ends here; buildStructure dereferences root_ at once.
    if (root_ == nullptr)
        return -1;
    rc = buildStructure();
    if (rc != 0)
        return rc;
    // The passes below are recursive, so the height is bounded before the first of them runs. The
    // leftovers are measured too because checkNodes and print walk them as well.
    if (SearchNode::height(root_) > kMaxHeight)
        return tooLong();
    for (SearchNode *rest : leftovers_)
        if (SearchNode::height(rest) > kMaxHeight)
            return tooLong();

    // The order counts: natural text must become words before they can get marks, quoted texts are
    // split while still quoted so that addMarks leaves their words alone, and synonyms are looked
    // up by the mark that addMarks may add. The leftovers are not rewritten, since a request that
    // has them ends in error anyway.
    rewriteNotWithin(root_);
    expandNatural(root_, *alphabet);
    if (splitQuotedPhrases(root_) != 0)
        return -1;
    // A fuzziness set in the job counts only together with its flag; otherwise words get 0 unless
    // they carry their own mark.
    const Marks marks = {(flags_ & searchFuzzy) != 0 ? job_->fuzziness : 0,
                         (flags_ & searchPhonic) != 0, (flags_ & searchStemming) != 0,
                         (flags_ & searchSynonyms) != 0};
    addMarks(root_, marks);
    userThesaurus_ = searchServices().getUserThesaurus();
    wordNet_ = (flags_ & (searchWordNet | searchWordNetRelated)) != 0
                   ? searchServices().getWordNet()
                   : nullptr;
    expandSynonyms(root_);
    // Expansions add balanced OR levels and short phrases: the walks below
    // stay bounded by twice the parse bound.
    if (SearchNode::height(root_) > 2 * kMaxHeight)
        return tooLong();
    // Runs after the synonym expansion so that the alternatives get the field too. The root itself
    // can be a CONTAINS that gives way to its right operand, hence the assignment.
    root_ = fixfields(root_, nullptr);
    if (root_ != nullptr)
        root_->parent = nullptr;
    buildConstraints(root_);
    collectTerms(root_);
    if (SearchNode::allocateHitTables(root_) != 0)
        return -1;
    setFlags(root_);

    if (bracketBalance(request_.c_str(), '(') != 0 ||
        (insertAnd && bracketBalance(conditionText.c_str(), '(') != 0))
        errors_ |= errParentheses;
    if (!leftovers_.empty())
        errors_ |= errMissingWords;
    // checkNodes reads the isSimple flags, so markSimple has to go over each piece first.
    markSimple(root_);
    checkNodes(root_);
    for (SearchNode *rest : leftovers_) {
        markSimple(rest);
        checkNodes(rest);
    }
    if (errors_ == 0) {
        // Printing the tree costs a buffer and a full walk, so it is done only when the log will
        // take it.
        if (debugLogIsOn()) {
            XString printed(kReportCapacity);
            print(printed);
            debugLog("Parsed request: ", printed.c_str());
        }
        return 0;
    }
    // Each error bit adds its own line, so the user sees all the faults of a request at once,
    // followed by the tree as it was understood.
    XString report(kReportCapacity);
    if (errors_ & errParentheses)
        report << "  *  Parentheses do not balance\n";
    if (errors_ & errMissingWords)
        report << "  *  One or more words are missing\n";
    if (errors_ & errWithin)
        report << "  *  Illegal use of the W/N connector\n";
    if (errors_ & errTo)
        report << "  *  Illegal use of the TO connector\n";
    if (errors_ & errContains)
        report << "  *  CONTAINS without a TO\n";
    report << "\n\nThis is how Textrova interpreted your request:\n";
    print(report);
    if (errors_ & errMissingWords)
        report << "\n(\"???\" means Textrova thinks a word is missing.)\n\n";
    // The report can be far longer than a formatted message holds, so the
    // message's text is filled here.
    XString head(kReportCapacity);
    messageHandler.formatMsg(head, msgSearchRequestErrors);
    std::string shown = head.c_str();
    // Only the first placeholder is replaced; if the message text has none, it is shown without
    // the report.
    const size_t slot = shown.find("%s");
    if (slot != std::string::npos)
        shown.replace(slot, 2, report.c_str());
    messageHandler.show(shown.c_str());
    return -1;
}

// Fills the flat list that buildStructure works on, with root_ as its first node. The conditions,
// if given, are appended to the same list, so they bind together with the request.
int SearchTree::makeNodes(const Alphabet &alphabet, const char *conditions, bool insertAnd)
{
    SearchNode *last = nullptr;
    auto append = [&](SearchNode *node) {
        node->prev = last;
        if (last != nullptr)
            last->next = node;
        else
            root_ = node;
        last = node;
    };
    auto lexInto = [&](const char *text) -> int {
        RequestLexer lexer(alphabet);
        lexer.tokenize(text, 0);
        for (int32_t i = 0; i < lexer.count(); ++i) {
            const RequestToken *token = lexer.token(i);
            // Tested before the depth is narrowed to eight bits below, and in both directions
            // because the depth can be negative.
            if (token->depth > kMaxDepth || token->depth < -kMaxDepth)
                return tooLong();
            SearchNode *node = newNode();
            node->type = token->code;
            node->depth = static_cast<int8_t>(token->depth);
            node->distance = clamp16(token->distance);
            node->text = token->text;
            node->quoted = token->quoted;
            // A single word counts as a phrase of one, which is the start value for the counting
            // in buildStructure.
            if (node->type == connWord)
                node->phraseWords = 1;
            append(node);
        }
        return 0;
    };
    if (lexInto(request_.c_str()) != 0)
        return -1;
    if (insertAnd && root_ != nullptr) {
        // Conditions can be non-blank and still give no tokens. The AND is added only when
        // something will follow it, as it would otherwise be reported as lacking its right
        // operand.
        RequestLexer probe(alphabet);
        probe.tokenize(conditions, 0);
        if (probe.count() > 0) {
            SearchNode *node = newNode();
            node->type = connAnd;
            node->text = "and";
            append(node);
        }
    }
    if (conditions != nullptr && lexInto(conditions) != 0)
        return -1;
    return 0;
}

// Closes the gap in the list but leaves root_ alone: a caller that takes out the first node must
// move root_ itself or let it climb by parent links afterwards.
void SearchTree::unlink(SearchNode *node)
{
    if (node->prev != nullptr)
        node->prev->next = node->next;
    if (node->next != nullptr)
        node->next->prev = node->prev;
    node->prev = node->next = nullptr;
}

// Turns the list into a tree in three steps: NOT joined to a following W/N, neighbouring words
// joined to phrases, then connectors bound to their operands. A well-formed request leaves a
// single node in the list.
int SearchTree::buildStructure()
{
    for (SearchNode *n = root_->next; n != nullptr; n = n->next) {
        // In "a not w/5 b" the NOT belongs to the connector and not to b, so both become one NOT
        // W/N node, which keeps the distance. This has to come before the binding, where the NOT
        // would look for an operand of its own.
        if (n->type == connWithin && n->prev != nullptr && n->prev->type == connNot) {
            SearchNode *p = n->prev;
            if (p == root_)
                root_ = n;
            unlink(p);
            n->type = connNotWithin;
        }
    }
    for (SearchNode *n = root_->next; n != nullptr; n = n->next) {
        // A phrase is headed by its last word and reaches the earlier ones through left. In "new
        // york city", york takes new, then city takes york, with phraseWords 1, 2 and 3; only city
        // stays in the list.
        if (n->type == connWord && n->prev != nullptr && n->prev->isWordOrPhrase()) {
            SearchNode *p = n->prev;
            if (p->phraseWords >= kMaxPhraseWords)
                return tooLong();
            if (p == root_)
                root_ = n;
            unlink(p);
            p->type = connPhrase;
            n->type = connPhrase;
            n->left = p;
            p->parent = n;
            n->phraseWords = static_cast<uint8_t>(p->phraseWords + 1);
        }
    }
    int32_t deepest = 0;
    for (SearchNode *n = root_; n != nullptr; n = n->next)
        deepest = std::max<int32_t>(deepest, n->depth);
    // The deepest parentheses bind first and, within a depth, the connectors with the higher type
    // code. Equal connectors go from left to right, so "a and b and c" becomes "(a and b) and c".
    // A connector with a negative depth gets no operands here.
    for (int32_t d = deepest; d >= 0; --d) {
        for (int32_t t = connXFilter; t >= connContains; --t) {
            for (SearchNode *n = root_; n != nullptr; n = n->next) {
                if (n->depth != d || n->type != t)
                    continue;
                // Prefix connectors take only the node after them; whatever stands before is left
                // for another connector.
                if (t == connXFilter || t == connNlq || t == connNot) {
                    if (SearchNode *child = n->next; child != nullptr) {
                        unlink(child);
                        n->left = child;
                        child->parent = n;
                    }
                } else {
                    if (SearchNode *l = n->prev; l != nullptr) {
                        unlink(l);
                        n->left = l;
                        l->parent = n;
                    }
                    if (SearchNode *r = n->next; r != nullptr) {
                        unlink(r);
                        n->right = r;
                        r->parent = n;
                    }
                }
            }
            // root_ may have become an operand and lost its list links. Climbing to its topmost
            // ancestor gives the head of the list again, from which the next round starts.
            while (root_->parent != nullptr)
                root_ = root_->parent;
        }
    }
    // What the connectors left unbound stays beside the root: the request
    // is in error (words missing), and the report prints every piece.
    for (SearchNode *n = root_->next; n != nullptr; n = n->next)
        leftovers_.push_back(n);
    return 0;
}

// Treats "a w/5 not b" like "a not w/5 b": the NOT drops out, its operand moves up into its place
// and the connector becomes NOT W/N. The right side is tried first and only one NOT is taken. A
// NOT without an operand leaves the side null, which checkNodes reports later.
void SearchTree::rewriteNotWithin(SearchNode *node)
{
    if (node == nullptr)
        return;
    rewriteNotWithin(node->left);
    rewriteNotWithin(node->right);
    if (node->type != connWithin)
        return;
    SearchNode **side = nullptr;
    if (node->right != nullptr && node->right->type == connNot)
        side = &node->right;
    else if (node->left != nullptr && node->left->type == connNot)
        side = &node->left;
    if (side == nullptr)
        return;
    SearchNode *operand = (*side)->left;
    (*side)->left = nullptr;
    *side = operand;
    if (operand != nullptr)
        operand->parent = node;
    node->type = connNotWithin;
}

// ---- natural language and synonyms --------------------------------------------

void SearchTree::expandNatural(SearchNode *node, const Alphabet &alphabet)
{
    if (node == nullptr)
        return;
    if (node->type == connNlq) {
        expandOneNatural(node, alphabet);
        return;
    }
    expandNatural(node->left, alphabet);
    expandNatural(node->right, alphabet);
}

// Turns the NLQ node into ranked words joined by OR. The node itself becomes the first word, so
// its parent's pointer stays valid, and each further token goes in through addAlternative. Token
// codes are ignored: in "big and small" the "and" becomes a word like the other two.
void SearchTree::expandOneNatural(SearchNode *node, const Alphabet &alphabet)
{
    // The operand's nodes are collected before the link is cut, because the NLQ node is about to
    // be reused as a word.
    std::vector<SearchNode *> chain;
    for (SearchNode *e = node->left; e != nullptr; e = e->left)
        chain.push_back(e);
    node->left = nullptr;
    bool first = true;
    for (SearchNode *e : chain) {
        e->parent = nullptr;
        std::string raw(e->text.c_str());
        // With its quotes left in, the text would be lexed as one quoted piece again instead of as
        // separate words.
        std::replace(raw.begin(), raw.end(), '"', ' ');
        std::replace(raw.begin(), raw.end(), '(', ' ');
        XString text(kRequestCapacity);
        text = raw.c_str();
        alphabet.mapString(text);
        RequestLexer lexer(alphabet);
        lexer.tokenize(text.c_str(), 0);
        if (lexer.count() == 0)
            return;
        for (int32_t i = 0; i < lexer.count(); ++i) {
            const RequestToken *token = lexer.token(i);
            if (first) {
                node->type = connWord;
                node->text = token->text;
                node->phraseWords = 1;
                node->quoted = 0;
                node->ranked = 1;
                first = false;
                continue;
            }
            SearchNode *w = newNode();
            w->type = connWord;
            w->text = token->text;
            w->phraseWords = 1;
            node->ranked = 1;
            addAlternative(node, newNode(), w);
        }
    }
}

// A quoted text of several words is the phrase of its words, each quoted
// (taken literally), in the phrase it stands in. An XFILTER's quoted values
// stay whole.
int SearchTree::splitQuotedPhrases(SearchNode *node)
{
    if (node == nullptr || node->type == connXFilter)
        return 0;
    if (!node->isWordOrPhrase()) {
        if (splitQuotedPhrases(node->left) != 0)
            return -1;
        return splitQuotedPhrases(node->right);
    }
    static const char kBlanks[] = " \t\r\n\f\v";
    std::vector<SearchNode *> chain;  // first word first
    // The left links run from the last word back to the first, so each node is inserted in front.
    for (SearchNode *e = node; e != nullptr; e = e->left)
        chain.insert(chain.begin(), e);
    struct Part {
        std::string text;
        const SearchNode *from;
    };
    std::vector<Part> parts;
    bool split = false;
    for (const SearchNode *e : chain) {
        const std::string text = e->text.c_str();
        // The search starts at 1 because position 0 holds the opening quote. A quoted text without
        // blanks is a single literal word already and stays as it is.
        if (!e->quoted || text.find_first_of(kBlanks, 1) == std::string::npos) {
            parts.push_back({text, e});
            continue;
        }
        const size_t before = parts.size();
        // Each word gets its own opening quote: the text "red wine" gives two parts, "red and
        // "wine, so that addMarks still finds both of them quoted and leaves them literal.
        for (size_t at = text.find_first_not_of(kBlanks, 1); at != std::string::npos;) {
            const size_t end = text.find_first_of(kBlanks, at);
            parts.push_back({"\"" + text.substr(at, end - at), e});
            at = end == std::string::npos ? end : text.find_first_not_of(kBlanks, end);
        }
        // A quoted text with nothing but blanks gives no words; it is kept whole so that its place
        // in the phrase is not lost.
        if (parts.size() == before)
            parts.push_back({text, e});
        split = true;
    }
    if (!split)
        return 0;
    if (parts.size() > static_cast<size_t>(kMaxPhraseWords))
        return tooLong();
    SearchNode *previous = nullptr;
    for (size_t i = 0; i < parts.size(); ++i) {
        // The last word is the node itself: its parent keeps pointing at it.
        SearchNode *w = i + 1 == parts.size() ? node : newNode();
        // The copies come from the old chain, which may include node itself. That works because
        // node is overwritten last, after the earlier parts have been copied from it.
        if (w != node)
            w->copyFrom(*parts[i].from);
        w->text = parts[i].text.c_str();
        w->type = parts.size() > 1 ? connPhrase : connWord;
        w->phraseWords = static_cast<uint8_t>(i + 1);
        w->left = previous;
        w->right = nullptr;
        if (previous != nullptr)
            previous->parent = w;
        previous = w;
    }
    return 0;
}

// Adds w as an alternative to node without moving node: it becomes the OR, its former content goes
// into spare, and pointers to it stay valid. The spare must be a fresh node, as its fields and
// links are overwritten.
void SearchTree::addAlternative(SearchNode *node, SearchNode *spare, SearchNode *w)
{
    auto heightOf = [](const SearchNode *n) { return n == nullptr ? 1 : SearchNode::height(n); };
    // Going down the lower side, or the left one on a tie, keeps the tree flat. Adding b, c and d
    // to a gives (b or a), then ((c or b) or a), then ((c or b) or (d or a)): three levels instead
    // of the four a plain chain would need.
    while (node->type == connOr) {
        SearchNode *next = heightOf(node->right) < heightOf(node->left) ? node->right : node->left;
        if (next == nullptr)
            break;
        node = next;
    }
    spare->copyFrom(*node);
    spare->left = node->left;
    spare->right = node->right;
    // A moved phrase brings its earlier words along, and their head has to point up to the spare
    // now.
    if (spare->left != nullptr)
        spare->left->parent = spare;
    if (spare->right != nullptr)
        spare->right->parent = spare;
    node->left = w;
    node->right = spare;
    w->parent = node;
    spare->parent = node;
    node->type = connOr;
    node->text = "or";
    node->quoted = 0;
    node->phraseWords = 0;
    if (node->ranked)
        w->ranked = spare->ranked = 1;
}

// Merges the job's options with the marks the user wrote on each word and writes the result back
// into the word's text. Quoted words are left literal. Phrases are covered word by word through
// the left links.
void SearchTree::addMarks(SearchNode *node, const Marks &marks)
{
    if (node == nullptr || node->type == connXFilter)
        return;
    // Weight 1 means that the user gave none; setFlags takes any other value as a sign of user
    // weights.
    node->userWeight = 1;
    // The document start and end marker words are searched as they are.
    const bool marker = strcasecmp(node->text.c_str(), "XLASTWORD") == 0 ||
                        strcasecmp(node->text.c_str(), "XFIRSTWORD") == 0;
    if (node->isWordOrPhrase() && !node->quoted && !marker) {
        SearchWord word(node->text.c_str());
        word.phonic |= marks.phonic;
        word.stemming |= marks.stemming;
        word.synonyms |= marks.synonyms;
        // A fuzzy mark written on the word itself takes precedence over the job's fuzziness.
        if (word.fuzzyStart < 0)
            word.fuzziness = std::clamp<int32_t>(marks.fuzziness, 0, SearchWord::kMaxFuzziness);
        InlineString out;
        word.format(out);
        node->text = out;
        node->userWeight = clamp16(word.weight);
        if (debugLogIsOn())
            debugLog("AddMarks: result = ", node->text.c_str());
    }
    // The left operand of CONTAINS is a field name unless it is a TO range. Marks in it would end
    // up in the field name that fixfields appends to the words.
    if (!(node->type == connContains && node->left != nullptr && node->left->type != connTo))
        addMarks(node->left, marks);
    addMarks(node->right, marks);
}

void SearchTree::expandSynonyms(SearchNode *node)
{
    if (node == nullptr || node->type == connXFilter)
        return;
    if (node->isWordOrPhrase()) {
        // A phrase is looked up as a whole from its last word, so the walk must not go on into its
        // earlier words.
        expandOneSynonym(node);
        return;
    }
    expandSynonyms(node->left);
    expandSynonyms(node->right);
}

void SearchTree::expandOneSynonym(SearchNode *node)
{
    // For a phrase only the mark on its last word is tested. It is removed before the lookup, so
    // neither the lookup text nor the word that stays in the tree carries it.
    if (!hasSynonymMark(node->text.c_str()))
        return;
    removeSynonymMark(node->text);
    std::string lookup;
    std::string bare;
    std::vector<const SearchNode *> earlier;
    if (node->type == connPhrase)
        for (const SearchNode *e = node->left; e != nullptr; e = e->left)
            earlier.push_back(e);
    // The chain was gathered from the end, so it is read backwards to restore the word order.
    // lookup keeps the other marks of the last word while bare has none; a thesaurus entry equal
    // to either is skipped below as already present.
    for (auto it = earlier.rbegin(); it != earlier.rend(); ++it) {
        SearchWord w((*it)->text.c_str());
        lookup += std::string(w.text().c_str()) + " ";
        bare += std::string(w.text().c_str()) + " ";
    }
    lookup += node->text.c_str();
    SearchWord own(node->text.c_str());
    bare += own.text().c_str();

    SynonymIterator iterator(searcher_);
    if (userThesaurus_ != nullptr && (flags_ & searchUserSynonyms) != 0)
        iterator.add(*userThesaurus_, lookup.c_str(), 0);
    if (wordNet_ != nullptr && (flags_ & (searchWordNet | searchWordNetRelated)) != 0)
        iterator.add(*wordNet_, lookup.c_str(), (flags_ & searchWordNetRelated) != 0 ? 1 : 0);
    // Alternatives inherit the phonic and stemming marks of the looked-up word, but take fuzziness
    // from the job alone. The synonym mark is off, so an alternative is not itself marked for
    // expansion.
    const Marks marks = {(flags_ & searchFuzzy) != 0 ? job_->fuzziness : 0,
                         (flags_ & searchPhonic) != 0 || own.phonic != 0,
                         (flags_ & searchStemming) != 0 || own.stemming != 0, 0};
    for (const char *word = iterator.next(); word != nullptr; word = iterator.next()) {
        if (strcasecmp(word, lookup.c_str()) == 0 || strcasecmp(word, bare.c_str()) == 0)
            continue;
        SearchNode *last = nullptr;
        const char *p = word;
        // An entry of several words becomes a phrase, built as in buildStructure with the last
        // word at its head.
        while (*p != 0) {
            while (*p == ' ')
                ++p;
            const char *end = p;
            while (*end != 0 && *end != ' ')
                ++end;
            if (end == p)
                break;
            SearchNode *part = newNode();
            part->type = connWord;
            part->text = std::string(p, end).c_str();
            part->phraseWords = 1;
            part->ranked = node->ranked;
            // Called before the word is linked to the previous one; addMarks follows left and
            // would otherwise mark the earlier words again each time.
            addMarks(part, marks);
            if (last != nullptr && last->phraseWords < kMaxPhraseWords) {
                part->type = connPhrase;
                last->type = connPhrase;
                part->left = last;
                last->parent = part;
                part->phraseWords = static_cast<uint8_t>(last->phraseWords + 1);
            }
            last = part;
            p = end;
        }
        // After the first alternative node is an OR, and addAlternative finds a place below it for
        // the next one.
        if (last != nullptr)
            addAlternative(node, newNode(), last);
    }
}

// ---- fields, filters, terms ------------------------------------------------------

SearchNode *SearchTree::fixfields(SearchNode *node, const char *field)
{
    if (node == nullptr)
        return nullptr;
    if (node->isWordOrPhrase()) {
        if (field != nullptr) {
            node->text << SearchChars::kFieldSeparator << field;
            node->hasField = 1;
            if (debugLogIsOn())
                debugLog("After fixfields, term = ", node->text.c_str());
            if (node->type == connPhrase && node->left != nullptr)
                fixfields(node->left, field);
        }
        return node;
    }
    if (node->type == connContains && node->left != nullptr && node->right != nullptr &&
        node->left->type != connTo) {
        // The inner field replaces one passed down from further out; the two are not combined. A
        // CONTAINS with a TO on its left does not come here and stays in the tree.
        SearchNode *replacement = fixfields(node->right, node->left->text.c_str());
        if (replacement != nullptr)
            replacement->parent = node->parent;
        // The dropped connector still sits in nodes_, so its links to nodes that live on in the
        // tree are removed.
        node->left = node->right = nullptr;
        return replacement;
    }
    node->left = fixfields(node->left, field);
    if (node->left != nullptr)
        node->left->parent = node;
    node->right = fixfields(node->right, field);
    if (node->right != nullptr)
        node->right->parent = node;
    return node;
}

// Reads the words under each XFILTER into a ConstraintSet. An XFILTER without an operand still
// gets a set, an empty one.
void SearchTree::buildConstraints(SearchNode *node)
{
    if (node == nullptr)
        return;
    if (node->type != connXFilter) {
        buildConstraints(node->left);
        buildConstraints(node->right);
        return;
    }
    SearchNode *operand = node->left;
    // Detaching the operand keeps the later passes from taking filter values for search words. The
    // operand's own parent link stays, and the loop below uses it to see where to stop.
    node->left = node->right = nullptr;
    delete node->constraints;
    node->constraints = new ConstraintSet();
    if (operand == nullptr)
        return;
    SearchNode *first = operand;
    while (first->left != nullptr)
        first = first->left;
    // Climbs from the first word to the last. Each unquoted word is offered as a keyword together
    // with the word after it: for a keyword followed by "*.doc" the value is *.doc without its
    // quotes, and the quoted word itself is then passed over.
    for (SearchNode *e = first; e != nullptr && e != node; e = e->parent) {
        // A quoted text is a value, never a keyword.
        if (e->quoted)
            continue;
        XString value;
        if (e->parent != nullptr && e->parent != node && e->parent->isWordOrPhrase()) {
            value = e->parent->text;
            stripQuotes(value);
        }
        node->constraints->parseItem(e->text.c_str(), value.c_str());
    }
}

// Lists the nodes that count as terms, operands before the nodes above them. Besides words and
// phrases, an OR is a term when both its sides are terms and neither is a phrase, so "a or b or c"
// gives three words and two ORs.
void SearchTree::collectTerms(SearchNode *node)
{
    if (node == nullptr || node->type == connXFilter)
        return;
    collectTerms(node->left);
    collectTerms(node->right);
    bool term = node->isWordOrPhrase();
    if (node->type == connOr && node->left != nullptr && node->right != nullptr &&
        node->left->isTerm && node->right->isTerm && node->left->type != connPhrase &&
        node->right->type != connPhrase)
        term = true;
    if (term) {
        node->isTerm = 1;
        terms_.push_back(node);
    }
}

// Derives what the search needs from the finished tree. It runs after fixfields, so a CONTAINS
// that was folded into field names no longer asks for positions, while one with a TO still does.
void SearchTree::setFlags(const SearchNode *node)
{
    if (node == nullptr)
        return;
    switch (node->type) {
    case connPhrase:
    case connContains:
    case connWithin:
    case connNot:
    case connNotWithin:
        needsPositions = 1;
        break;
    case connXFilter:
        hasFilter = 1;
        break;
    default:
        break;
    }
    if (node->userWeight != 1)
        hasUserWeights = 1;
    if (node->ranked)
        hasRanked = 1;
    setFlags(node->left);
    setFlags(node->right);
}

// ---- checks -------------------------------------------------------------------------

void SearchTree::markSimple(SearchNode *node)
{
    if (node == nullptr)
        return;
    markSimple(node->left);
    markSimple(node->right);
    if (node->isWordOrPhrase())
        node->isSimple = 1;
    else if (node->type == connOr)
        node->isSimple = node->left != nullptr && node->right != nullptr &&
                         node->left->isSimple && node->right->isSimple;
    if (node->type == connWithin || node->type == connNotWithin) {
        // Puts a simple operand first: in "(a and b) w/5 c" the first operand is c and the second
        // the AND. If neither side is simple the order means nothing, and checkNodes reports the
        // connector.
        const bool leftSimple = node->left != nullptr && node->left->isSimple;
        node->firstOperand = leftSimple ? node->left : node->right;
        node->secondOperand = leftSimple ? node->right : node->left;
    }
}

// Stands in for an absent operand so that checkNodes can read both sides and the report can show
// the gap. It sets an error bit too, so a tree with such a node does not get through the parse.
SearchNode *SearchTree::missingWord(SearchNode *parent)
{
    SearchNode *node = newNode();
    node->type = connWord;
    node->text = "???";
    node->phraseWords = 1;
    node->parent = parent;
    errors_ |= errMissingWords;
    return node;
}

void SearchTree::checkNodes(SearchNode *node)
{
    if (node == nullptr)
        return;
    // Absent operands are filled in before the tests below, which read both sides without checking
    // for null.
    if (isInfix(node->type)) {
        if (node->left == nullptr)
            node->left = missingWord(node);
        if (node->right == nullptr)
            node->right = missingWord(node);
    } else if ((node->type == connNot || node->type == connNlq) && node->left == nullptr) {
        node->left = missingWord(node);
    }
    // One simple side is enough for W/N and NOT W/N, whereas a TO needs both.
    if ((node->type == connWithin || node->type == connNotWithin) && !node->left->isSimple &&
        !node->right->isSimple)
        errors_ |= errWithin;
    if (node->type == connTo && !(node->left->isSimple && node->right->isSimple))
        errors_ |= errTo;
    if (node->type == connContains && node->left->type != connTo)
        errors_ |= errContains;
    checkNodes(node->left);
    checkNodes(node->right);
}

void SearchTree::print(XString &out) const
{
    if (root_ != nullptr)
        root_->print(out);
    for (const SearchNode *rest : leftovers_) {
        out << " ??? ";
        rest->print(out);
    }
}

// ---- scores ---------------------------------------------------------------------------

int64_t SearchTree::scoreOf(const SearchNode *node, const CiteTable &docHits) const
{
    // Words under a NOT add nothing to a score, nor does a filter.
    if (node == nullptr || node->type == connNot || node->type == connXFilter)
        return 0;
    int64_t sum = scoreOf(node->left, docHits) + scoreOf(node->right, docHits);
    // An OR can be a term with hits of its own, but its words are summed already; counting it too
    // would count them twice.
    if (node->isTerm && node->hits != nullptr && node->type != connOr) {
        int64_t n = node->hits->count();
        XString line(kReportCapacity);
        // When the request depends on positions, only the occurrences that are also among the
        // document's hits count, not every occurrence of the word.
        if (n != 0 && needsPositions) {
            n = node->hits->countCommon(docHits);
            if (debugLogIsOn())
                debugLogValue(" intersection = ", static_cast<int32_t>(n));
        }
        // One user weight anywhere switches the whole request to user weights, where unweighted
        // words count 1. A word of weight 5 with 3 counted hits then adds 15.
        const int64_t w = hasUserWeights ? node->userWeight : node->weight;
        if (debugLogIsOn()) {
            line << "calcScore: \"" << node->text << "\" weight: "
                 << static_cast<int32_t>(node->weight) << " userWeight: " << static_cast<int32_t>(node->userWeight);
            node->hits->formatInto(line);
            line << " score = " << static_cast<long>(w * n);
            debugLog(line.c_str());
        }
        sum += w * n;
    }
    return sum;
}

int32_t SearchTree::calcScore(const CiteTable &docHits) const
{
    if (debugLogIsOn()) {
        XString line(kReportCapacity);
        line << "calcScore -- hitTable: ";
        docHits.formatInto(line);
        debugLog(line.c_str());
    }
    // The sum is built in 64 bits and saturated only here, so a large score cannot wrap round to a
    // small or negative one.
    const int32_t total = clamp32(scoreOf(root_, docHits));
    if (debugLogIsOn())
        debugLogValue("calcScore returns ", total);
    return total;
}

// Relates the score to the document's length: a score of 6 in 400 words gives 600 / 20 = 30. The
// square root softens the effect, so four times the length halves the result. A word count below 1
// is taken as 1, which avoids a division by zero.
int32_t SearchTree::relevance(const CiteTable &docHits, int32_t wordCount) const
{
    const int64_t s = calcScore(docHits);
    const double w = wordCount < 1 ? 1.0 : static_cast<double>(wordCount);
    const double score = 100.0 * static_cast<double>(s) / std::sqrt(w);
    // Converting a double outside the integer's range is undefined, hence the limit just inside 64
    // bits before the cast; the cast drops any fraction.
    return clamp32(static_cast<int64_t>(std::clamp(score, -9.2e18, 9.2e18)));
}
