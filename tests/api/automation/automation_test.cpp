// The automation layer's own pieces: the type names and value texts of the
// object report, the error names, the record parsers, the UTF-16 texts,
// the properties of a found document, and the dispatcher's calls and log
// lines against a small object of the test's own.
#include "api/automation/automationtext.h"
#include "api/automation/dispatcher.h"
#include "api/automation/objectreport.h"
#include "api/automation/vbrecords.h"
#include "objects/messages/debuglog.h"

#include "api/exportlogcapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

TEST(TypeName, NamesEveryCodeByTheTableAndTheFirstFlag)
{
    // A code is flag bits over a base type: 0x1003 is the vector flag 0x1000 over 3, Long. With
    // two flags set, taking off 0x1000 leaves the other in the number: 0x3003 becomes 0x2003,
    // printed as 8195, and is not read as an array.
    const struct { uint32_t code; const char *name; } cases[] = {
        {0, "Void"}, {3, "Long"}, {9, "IDispatch"}, {14, "Unicode"}, {15, ""}, {16, "Byte"},
        {17, "char"}, {21, "64-bit Unsigned Integer"}, {31, "Unicode String"}, {32, "Type32"},
        {63, "Type63"}, {64, "FileTime"}, {72, "CLSID"}, {73, "Unknown(73)"},
        {0x1003, "Vector of Long"}, {0x2008, "Array of String"}, {0x4003, "By Ref Long"},
        {0x8002, "Reserved Integer"},
        // The vector flag is taken off first and leaves no known base.
        {0x9000, "Unknown(32768)"}, {0x3003, "Unknown(8195)"}, {0x1049, "Unknown(73)"},
        {0x10000, "Unknown(65536)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(typeName(c.code), c.name) << c.code;
    EXPECT_LE(typeName(0x9000).size(), 63u);
}

// Zeroes the whole union along with the header, so a pointer member that a test leaves unset is
// null. The dispatch case below depends on that for its "Null IDispatch" text.
trvVARIANT variant(trvVARTYPE type)
{
    trvVARIANT value;
    std::memset(&value, 0, sizeof value);
    value.vt = type;
    return value;
}

// Starts from an empty string, so the expectations compare the whole description.
std::string described(const trvVARIANT &value)
{
    std::string text;
    describeVariant(&value, text);
    return text;
}

TEST(DescribeVariant, GivesTheTypeNameAndTheValueAsText)
{
    trvVARIANT value = variant(trvVT_I4);
    value.u.lVal = 42;
    EXPECT_EQ(described(value), "Long42");
    value = variant(trvVT_I2);
    value.u.iVal = -5;
    EXPECT_EQ(described(value), "Integer-5");
    value = variant(trvVT_R4);
    value.u.fltVal = 1.5f;
    EXPECT_EQ(described(value), "Single1.5");
    value = variant(trvVT_R8);
    value.u.dblVal = 0.1;
    EXPECT_EQ(described(value), "Double0.1");
    value = variant(trvVT_CY);
    // A currency value is an integer count of ten-thousandths: 12345 gives 1.2345, and -20000
    // gives -2 with no trailing zeros.
    value.u.cyVal = 12345;
    EXPECT_EQ(described(value), "Currency1.2345");
    value.u.cyVal = -20000;
    EXPECT_EQ(described(value), "Currency-2");
    value = variant(trvVT_DATE);
    // The whole part counts days from 30 December 1899 and the fraction is the time of day: 14706
    // seconds of 86400 are 4:05:06. The same day without a fraction prints no time at all.
    value.u.date = 36925.0 + (4 * 3600 + 5 * 60 + 6) / 86400.0;  // 3 February 2001
    EXPECT_EQ(described(value), "Date2/3/2001 4:05:06 AM");
    value.u.date = 36925.0;
    EXPECT_EQ(described(value), "Date2/3/2001");
    value = variant(trvVT_ERROR);
    value.u.scode = -1;
    EXPECT_EQ(described(value), "SCODE-1");
    value = variant(trvVT_I1);
    // The byte is read as signed, so 200 comes out as 200 - 256 = -56.
    value.u.bVal = 200;
    EXPECT_EQ(described(value), "Byte-56");
    SafeBSTR text("caf\xE9 \x80");
    value = variant(trvVT_BSTR);
    // The variant borrows the string; text keeps ownership and must outlive the call.
    value.u.bstrVal = text.get();
    EXPECT_EQ(described(value), "Stringcaf\xE9 \x80");
    int32_t seven = 7;
    value = variant(trvVT_I4 | trvVT_BYREF);
    value.u.plVal = &seven;
    EXPECT_EQ(described(value), "By Ref Long7");
    // A null reference still gives the type name, with no value after it.
    value.u.plVal = nullptr;
    EXPECT_EQ(described(value), "By Ref Long");
    // Only names.
    EXPECT_EQ(described(variant(trvVT_EMPTY)), "Void");
    EXPECT_EQ(described(variant(trvVT_NULL)), "Null");
    EXPECT_EQ(described(variant(trvVT_VARIANT | trvVT_BYREF)), "By Ref Variant");
    EXPECT_EQ(described(variant(trvVT_BOOL)), "Boolean");
    EXPECT_EQ(described(variant(trvVT_UNKNOWN)), "IUnknown Object ");
    EXPECT_EQ(described(variant(trvVT_DISPATCH)), "Null IDispatch interface pointer");
    std::string none;
    describeVariant(nullptr, none);
    EXPECT_EQ(none, "Not a Variant pointer");
}

TEST(DescribeVariant, DescribesAnArrayByItsBoundsElementsAndFeatures)
{
    // The head has room for one bound, and further bounds are read from the memory right behind
    // it. The member more must therefore follow head directly to serve as the second dimension.
    struct {
        trvSAFEARRAY head;
        trvSAFEARRAYBOUND more;
    } array;
    std::memset(&array, 0, sizeof array);
    array.head.cDims = 2;
    array.head.cbElements = 4;
    array.head.fFeatures = trvFADF_STATIC | trvFADF_EMBEDDED | trvFADF_BSTR | trvFADF_VARIANT;
    // A bound is an element count and a lower index: {10, 0} prints as 0-9, and {5, 1} runs from 1
    // to 1 + 5 - 1, so 1-5.
    array.head.rgsabound[0] = {10, 0};
    array.more = {5, 1};
    trvVARIANT value = variant(trvVT_ARRAY | trvVT_I4);
    value.u.parray = &array.head;
    EXPECT_EQ(described(value),
              "Array [0-9][1-5] of Long each 4 bytes (Static) (Embedded) (of BSTR) (of Variant)");
    // The element name is the type code taken modulo 32.
    value.vt = trvVT_ARRAY | 0x23;
    // 0x23 is 35, and 35 modulo 32 is 3, the code of Long.
    EXPECT_EQ(described(value).substr(0, 25), "Array [0-9][1-5] of Long ");
    trvSAFEARRAY *slot = &array.head;
    value.vt = trvVT_ARRAY | trvVT_BYREF | trvVT_I4;
    // With the by-reference flag the variant holds the address of a pointer to the array, one more
    // step to follow. A null at that level gives the question marks.
    value.u.pparray = &slot;
    EXPECT_EQ(described(value).substr(0, 16), "Array [0-9][1-5]");
    value.u.pparray = nullptr;
    EXPECT_EQ(described(value), "Array  ???");
    // A count of 9999 dimensions must be refused before the bounds are walked, since only two
    // exist here.
    array.head.cDims = 9999;
    value.vt = trvVT_ARRAY | trvVT_I4;
    value.u.parray = &array.head;
    EXPECT_EQ(described(value), "Array  ???");
}

TEST(HresultName, NamesTheTwentyCodesAndNothingElse)
{
    // The codes have the top bit set and do not fit a positive int32_t, hence the casts from
    // unsigned literals. A code outside the table gives "Unknown", and so does 0, although it
    // means success.
    EXPECT_STREQ(hresultName(static_cast<int32_t>(0x8007000Eu)), "E_OUTOFMEMORY");
    EXPECT_STREQ(hresultName(static_cast<int32_t>(0x80020006u)), "DISP_E_UNKNOWNNAME");
    EXPECT_STREQ(hresultName(static_cast<int32_t>(0x80028CA2u)), "TYPE_E_IOERROR");
    EXPECT_STREQ(hresultName(static_cast<int32_t>(0x8002000Fu)), "DISP_E_PARAMNOTOPTIONAL");
    EXPECT_STREQ(hresultName(static_cast<int32_t>(0x80004005u)), "Unknown");
    EXPECT_STREQ(hresultName(0x57), "Unknown");
    EXPECT_STREQ(hresultName(0), "Unknown");
}

TEST(VbRecords, HitTextsGiveTheirNumbersInOrder)
{
    // Brackets, commas, semicolons and blanks separate numbers. A piece that does not start with a
    // number still takes a place as 0, as x does; trailing letters are dropped, as in 7abc, and a
    // number too large for int32_t stops at INT32_MAX.
    const struct { const char *text; std::vector<int32_t> hits; } cases[] = {
        {"[3,17](42)", {3, 17, 42}},
        {"1;2 x 3", {1, 2, 0, 3}},
        {"  ", {}},
        {"", {}},
        {"-5", {-5}},
        {"99999999999", {INT32_MAX}},
        {"7abc", {7}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseHitsText(c.text), c.hits) << c.text;
    EXPECT_TRUE(parseHitsText(nullptr).empty());
}

TEST(VbRecords, ListTextsSplitAtBlanksAndKeepQuotedEntriesWhole)
{
    // The two blanks in a row make no empty entry, and the quotes are removed from the entry they
    // enclose.
    std::unique_ptr<StringSet> list = parseListText("*.txt  \"My Documents\" b");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    EXPECT_STREQ(list->getString(0), "*.txt");
    EXPECT_STREQ(list->getString(1), "My Documents");
    EXPECT_STREQ(list->getString(2), "b");
    // A null text gives no list, while an empty text gives a list with no entries, so callers can
    // tell the two apart.
    EXPECT_EQ(parseListText(nullptr), nullptr);
    list = parseListText("");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 0);
}

TEST(VbRecords, SearchLimitAndResultsTable)
{
    // Requests above 8192 are cut to it, and both 1 and -1 are raised to 2. Zero stays 0, and so
    // does -65536, whose low sixteen bits are zero.
    const struct { int32_t requested; int32_t limit; } cases[] = {
        {1, 2}, {2, 2}, {100000, 8192}, {8192, 8192}, {8193, 8192}, {0, 0}, {-1, 2},
        {-65536, 0}, {300, 300},
    };
    for (const auto &c : cases)
        EXPECT_EQ(searchLimit(c.requested), c.limit) << c.requested;
    // With the buffer flag set, a request of 0 becomes 256 and 2 stays 2, whatever other bits are
    // present. Without the flag the capacity is 0 even for a request of 50.
    EXPECT_EQ(resultsTableCapacity(0, trvListingToResultsBuffer), 256);
    EXPECT_EQ(resultsTableCapacity(2, trvListingToResultsBuffer | 1u), 2);
    EXPECT_EQ(resultsTableCapacity(50, 0), 0);
}

TEST(UnicodeString, ConvertsWindows1252ByTheEnginesTable)
{
    // The literal is split because a hex escape takes in as many hex digits as follow, and A is
    // one of them. The byte 0x81 has no character in the table and becomes U+FFFD.
    UnicodeString text("\x80\x99" "A\xE9\x81");
    ASSERT_EQ(text.length(), 5);
    const trvOLECHAR expected[] = {0x20AC, 0x2122, 'A', 0xE9, 0xFFFD, 0};
    // The size covers the closing 0 in expected, so the terminator is compared too.
    EXPECT_EQ(std::memcmp(text.text(), expected, sizeof expected), 0);
    UnicodeString empty(nullptr);
    EXPECT_EQ(empty.length(), 0);
    EXPECT_EQ(empty.text()[0], 0);
    SafeBSTR bstr("\x80uro");
    EXPECT_EQ(trvBSTRLength(bstr.get()), 4u);
    EXPECT_EQ(ansiFromBSTR(bstr.get(), 100), "\x80uro");
    // The limit counts characters of the result, so two of the four remain.
    EXPECT_EQ(ansiFromBSTR(bstr.get(), 2), "\x80u");
    // A character beyond the page, and one beyond the plane (a surrogate
    // pair), each become one '?'.
    const trvOLECHAR wide[] = {'a', 0x4E2D, 0xD83D, 0xDE00, 'b', 0};
    // The length leaves out the terminator: five units go in, and four characters come out because
    // the surrogate pair counts once.
    trvBSTR mixed = trvAllocBSTR(wide, 5);
    EXPECT_EQ(ansiFromBSTR(mixed, 100), "a??b");
    trvFreeBSTR(mixed);
    EXPECT_EQ(ansiFromBSTR(nullptr, 100), "");
}

TEST(UnicodeString, AClientTextIsReadNoFurtherThanReadableMemory)
{
    // Two adjacent pages are mapped and the second is made unreadable, so a read one unit past the
    // first page would fault and end the test program.
    const long page = sysconf(_SC_PAGESIZE);
    unsigned char *pair = static_cast<unsigned char *>(
        mmap(nullptr, 2 * static_cast<size_t>(page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pair, MAP_FAILED);
    ASSERT_EQ(mprotect(pair + page, static_cast<size_t>(page), PROT_NONE), 0);
    const trvOLECHAR units[] = {'x', 'y', 'z', 0};
    // Terminated just before the page ends, and cut off by it.
    std::memcpy(pair + page - sizeof units, units, sizeof units);
    EXPECT_EQ(ansiFromBSTR(reinterpret_cast<trvOLECHAR *>(pair + page - sizeof units), 255), "xyz");
    // Six bytes hold x, y and z without the terminator, and the text ends exactly at the page
    // edge. The conversion must stop there and keep what it has read.
    std::memcpy(pair + page - 6, units, 6);
    EXPECT_EQ(ansiFromBSTR(reinterpret_cast<trvOLECHAR *>(pair + page - 6), 255), "xyz");
    EXPECT_EQ(ansiFromBSTR(reinterpret_cast<trvOLECHAR *>(pair + page - 6), 2), "xy");
    // Here the first unit is already unreadable, and the result is an empty text.
    EXPECT_EQ(ansiFromBSTR(reinterpret_cast<trvOLECHAR *>(pair + page), 255), "");
    munmap(pair, 2 * static_cast<size_t>(page));
}

// The item holds bare pointers: the names are literals and stay valid, but fields must outlive the
// item. Members not set here are zero.
trvSearchNotificationItem foundItem(const char *fields)
{
    trvSearchNotificationItem item;
    std::memset(static_cast<void *>(&item), 0, sizeof item);
    item.size = sizeof item;
    item.FileName = "/docs/a.txt";
    item.DisplayName = "";
    item.Title = "A title";
    item.ModDate.year = 1997;
    item.ModDate.month = 5;
    item.ModDate.day = 17;
    item.ModDate.hour = 15;
    item.ModDate.minute = 4;
    item.ModDate.second = 5;
    item.HitCount = 4;
    item.WordCount = 1000;
    item.FileSize = 5120;
    item.Score = 77;
    item.UserFields = fields;
    item.indexNumber = 1;
    return item;
}

TEST(PropertiesText, ElevenFixedLinesThenTheStoredFields)
{
    // The hour is stored on a 24-hour clock and printed on a 12-hour one, so 15:04:05 becomes
    // 3:04:05 PM. The empty display name keeps its line.
    const char *const fixed =
        "_filename = /docs/a.txt\r\n_displayName = \r\n_title = A title\r\n_score = 77\r\n"
        "_hitcount = 4\r\n_size = 5120\r\n_wordcount = 1000\r\n_iindex = 1\r\n_date = 5/17/1997\r\n"
        "_genericDate = M05/D17/Y1997\r\n_time = 3:04:05 PM\r\n";
    std::string text;
    propertiesText(foundItem(nullptr), text);
    EXPECT_EQ(text, fixed);
    text.clear();
    // Stored fields are names and values in turn, each closed by a zero byte, with an empty string
    // as the end of the list. Without that end the reader would run on past Sales.
    propertiesText(foundItem("Author\0Ann\0Dept\0Sales\0\0"), text);
    EXPECT_EQ(text, std::string(fixed) + "Author = Ann\r\nDept = Sales\r\n");
}

// ---- a small object of the test's own ---------------------------------------

struct TestObject {
    // This must stay the first member, because self() turns a pointer to it back into a pointer to
    // the TestObject.
    trvIDispatch iface;
    // Starts at 1 for the test's own hold. release() only counts and never deletes, since the
    // tests keep these objects on the stack.
    int32_t refs = 1;
    std::vector<std::string> names;   // offered methods; id = position + 1
    std::vector<std::string> calls;
    trvHRESULT failure = 0;
    trvHRESULT namesFailure = 0;
    trvVARIANT answer;

    TestObject();
};

TestObject *self(trvIDispatch *object)
{
    return reinterpret_cast<TestObject *>(object);
}

trvHRESULT queryInterface(trvIDispatch *, trvREFIID, void **)
{
    return trvE_NOINTERFACE;
}
uint32_t addRef(trvIDispatch *object)
{
    return static_cast<uint32_t>(++self(object)->refs);
}
uint32_t release(trvIDispatch *object)
{
    return static_cast<uint32_t>(--self(object)->refs);
}
trvHRESULT typeInfoCount(trvIDispatch *, uint32_t *count)
{
    *count = 0;
    return trvS_OK;
}
trvHRESULT typeInfo(trvIDispatch *, uint32_t, trvLCID, trvITypeInfo **)
{
    return trvE_NOTIMPL;
}
// Looks up names[0] alone and answers with its position plus one, so the first offered method has
// id 1 and invokeMethod subtracts the one again.
trvHRESULT idsOfNames(trvIDispatch *object, trvREFIID, trvOLECHAR **names, uint32_t, trvLCID, trvDISPID *ids)
{
    TestObject *o = self(object);
    if (o->namesFailure != 0)
        return o->namesFailure;
    const std::string name = ansiFromBSTR(names[0], 100);
    for (std::size_t i = 0; i < o->names.size(); ++i)
        if (o->names[i] == name) {
            ids[0] = static_cast<trvDISPID>(i + 1);
            return trvS_OK;
        }
    return trvDISP_E_UNKNOWNNAME;
}
trvHRESULT invokeMethod(trvIDispatch *object, trvDISPID id, trvREFIID, trvLCID, uint16_t, trvDISPPARAMS *params,
                        trvVARIANT *result, trvEXCEPINFO *, uint32_t *)
{
    TestObject *o = self(object);
    std::string call = o->names.at(static_cast<std::size_t>(id - 1)) + "(";
    // Automation passes arguments last first, so the loop runs from the highest index down to
    // restore the order of the call. With two arguments i is 1, then 0, and the comma follows only
    // the first.
    for (uint32_t i = params->cArgs; i-- > 0;) {
        const trvVARIANT &argument = params->rgvarg[i];
        call += argument.vt == trvVT_BSTR ? "\"" + ansiFromBSTR(argument.u.bstrVal, 1000) + "\""
                                          : std::to_string(argument.u.lVal);
        if (i > 0)
            call += ",";
    }
    // The call is recorded before the failure is returned, so a failing method still shows up in
    // calls.
    o->calls.push_back(call + ")");
    if (o->failure != 0)
        return o->failure;
    // This is a plain copy of the variant: a string in answer is not duplicated, and the caller
    // receives the very pointer that answer holds.
    if (result != nullptr)
        *result = o->answer;
    return trvS_OK;
}

// The order is fixed by the interface: the three IUnknown methods, then the four of IDispatch. A
// caller finds them by position.
const trvIDispatchVtbl testTable = {queryInterface, addRef, release, typeInfoCount,
                                    typeInfo, idsOfNames, invokeMethod};

TestObject::TestObject()
{
    iface.lpVtbl = &testTable;
    std::memset(&answer, 0, sizeof answer);
}

class DispatcherTest : public ::testing::Test {
protected:
    // mkstemp writes the unique name into the array, which must therefore be writable. Only the
    // name is needed afterwards, so the descriptor is closed and the log is opened by name.
    // Clearing the captured lines keeps an earlier test's output from satisfying logged().
    void SetUp() override
    {
        char name[] = "/tmp/trvautologXXXXXX";
        const int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        ::close(fd);
        logName_ = name;
        ASSERT_EQ(debugLogOpen(logName_.c_str(), 0), 0);
        logLines.clear();
        setLogCallback(collectLog, nullptr);
    }
    void TearDown() override
    {
        // The callback goes first, so that stopping the log cannot add to the captured lines.
        setLogCallback(nullptr, nullptr);
        debugLogStop();
        ::unlink(logName_.c_str());
    }
    // Stores the pointer without adding a reference, so refs stays at 1 until a Dispatcher takes
    // its own. The object must outlive the variant.
    trvVARIANT holding(TestObject &object)
    {
        trvVARIANT value;
        std::memset(&value, 0, sizeof value);
        value.vt = trvVT_DISPATCH;
        value.u.pdispVal = &object.iface;
        return value;
    }

    std::string logName_;
};

TEST_F(DispatcherTest, CallsByNameWithTheArgumentsInReverseOrderAndHoldsOneReference)
{
    TestObject object;
    object.names = {"ReceiveFound", "CheckForAbort", "ReceiveSearching"};
    object.answer.vt = trvVT_I4;
    object.answer.u.lVal = -1;
    const trvVARIANT value = holding(object);
    {
        // The inner block ends the dispatcher's life before the final count, which shows that its
        // destructor gives back the one reference it took.
        Dispatcher dispatcher(&value);
        EXPECT_EQ(object.refs, 2);
        EXPECT_EQ(Dispatcher::safeCast(&dispatcher), &dispatcher);
        // The object answers -1 to whatever is invoked, yet this call gives 0: only callResult
        // passes the answer on.
        EXPECT_EQ(dispatcher.callTextNumber("ReceiveFound", "a b", 9), 0);
        EXPECT_EQ(dispatcher.callResult("CheckForAbort"), -1);
        // A null text is sent as the word "dummy", as the recorded calls show.
        EXPECT_EQ(dispatcher.callText("ReceiveSearching", nullptr), 0);
        // The name is not offered, so the lookup fails, the result is -1 and no call reaches the
        // object.
        EXPECT_EQ(dispatcher.callNumber("ReceiveStep", 1), -1);
        EXPECT_TRUE(logged("   Parameters: \"a b\" 9 "));
        EXPECT_TRUE(logged("Invoke Failed -- dispId not found for ReceiveStep"));
        EXPECT_TRUE(logged("Ole call failed: idisp->GetIDsOfNames(IID_NULL, &wfuncname, 1, "
                           "LOCALE_SYSTEM_DEFAULT, &dispId) Result = 80020006 \"DISP_E_UNKNOWNNAME\""));
    }
    EXPECT_EQ(object.refs, 1);
    const std::vector<std::string> calls = {"ReceiveFound(\"a b\",9)", "CheckForAbort()",
                                            "ReceiveSearching(\"dummy\")"};
    EXPECT_EQ(object.calls, calls);
}

TEST_F(DispatcherTest, AFailedCallGivesZeroAndIsLoggedWithItsPattern)
{
    TestObject object;
    object.names = {"ReceiveFileInfo", "CheckForAbort"};
    object.failure = trvDISP_E_EXCEPTION;
    const trvVARIANT value = holding(object);
    Dispatcher dispatcher(&value);
    EXPECT_EQ(dispatcher.callTextNumber("ReceiveFileInfo", "x", 100), 0);
    EXPECT_TRUE(logged("Unable to invoke: function(S as String, L as Long)\r\n Result = 80020009 = "
                       "\"DISP_E_EXCEPTION\""));
    EXPECT_EQ(dispatcher.callResult("CheckForAbort"), 0);
    EXPECT_TRUE(logged("Unable to invoke: function() As Long\r\n Result = 80020009 = \"DISP_E_EXCEPTION\""));
    // The logged pattern is built from the Call: one "S as String" for the text, then one "L as
    // Long" per number. No text is set here, so "dummy" is sent.
    Dispatcher::Call two;
    two.hasText = true;
    two.numberCount = 2;
    two.numbers[0] = 1;
    two.numbers[1] = 2;
    EXPECT_EQ(dispatcher.invoke("ReceiveFileInfo", two), 0);
    EXPECT_EQ(object.calls.back(), "ReceiveFileInfo(\"dummy\",1,2)");
    EXPECT_TRUE(logged("Unable to invoke: function(S as String, L as Long, L as Long)\r\n Result = 80020009 = "
                       "\"DISP_E_EXCEPTION\""));
}

TEST_F(DispatcherTest, AResultThatIsNoLongIsLoggedAndItsValueFieldTaken)
{
    TestObject object;
    object.names = {"CheckForAbort"};
    object.answer.vt = trvVT_BOOL;
    object.answer.u.boolVal = trvVARIANT_TRUE;
    const trvVARIANT value = holding(object);
    Dispatcher dispatcher(&value);
    // The boolean is the 16-bit value -1, bits 0xFFFF, but the result is read as a 32-bit Long
    // from the same storage. The upper half is zero from the constructor, which makes it 65535 and
    // not -1.
    EXPECT_EQ(dispatcher.callResult("CheckForAbort"), 0xFFFF);
    EXPECT_TRUE(logged("Result = Boolean"));
    // A text handed back is freed by the engine.
    object.answer.vt = trvVT_BSTR;
    // release() gives up ownership, so text.answer no longer has an owner in the test and must not
    // be freed here.
    object.answer.u.bstrVal = SafeBSTR("yes").release();
    dispatcher.callResult("CheckForAbort");
    EXPECT_TRUE(logged("Result = Stringyes"));
}

TEST_F(DispatcherTest, AnEmptyDispatcherCallsNothing)
{
    TestObject object;
    object.names = {"CheckForAbort"};
    trvVARIANT value = holding(object);
    // Only the type is changed and the pointer still leads to the object, so the refusal comes
    // from the type alone. The reference count of 1 at the end confirms that the object was not
    // touched.
    value.vt = trvVT_I4;
    Dispatcher notObject(&value);
    EXPECT_TRUE(notObject.isEmpty());
    EXPECT_TRUE(logged("Variant is not an idispatch (a)"));
    value.vt = trvVT_DISPATCH;
    value.u.pdispVal = nullptr;
    Dispatcher nullObject(&value);
    EXPECT_TRUE(logged("Variant is not an idispatch (b)"));
    Dispatcher none(nullptr);
    EXPECT_TRUE(logged("Null variant -- no idispatch"));
    for (Dispatcher *d : {&notObject, &nullObject, &none}) {
        EXPECT_EQ(d->dispatchId("CheckForAbort"), -1);
        EXPECT_EQ(d->callResult("CheckForAbort"), 0);
    }
    EXPECT_TRUE(object.calls.empty());
    EXPECT_EQ(object.refs, 1);
    EXPECT_EQ(Dispatcher::safeCast(nullptr), nullptr);
    // safeCast takes an untyped pointer and must recognise a Dispatcher by what the memory holds;
    // a block of zeros gives null.
    int notADispatcher[8] = {};
    EXPECT_EQ(Dispatcher::safeCast(notADispatcher), nullptr);
}

TEST_F(DispatcherTest, IndexReportsBecomeStepsFileInfoAndProgress)
{
    TestObject object;
    object.names = {"ReceiveStep", "ReceiveFileInfo", "ReceiveProgress"};
    const trvVARIANT value = holding(object);
    Dispatcher dispatcher(&value);
    trvIndexProgressInfo progress;
    progress.fileName = "/docs/a.txt";
    progress.step = 4;
    trvMessage message;
    message.pointer = &progress;
    message.code = 3007;
    EXPECT_EQ(DispatchIndexMessage(&dispatcher, &message), 0);
    // Both percentages are set and the compression figure wins: this message reports 30. Once
    // compressPercent is back at 0, the next one reports 80 from percentDone.
    progress.compressPercent = 30;
    progress.percentDone = 80;
    message.code = 3009;
    DispatchIndexMessage(&dispatcher, &message);
    progress.compressPercent = 0;
    message.code = 3002;
    DispatchIndexMessage(&dispatcher, &message);
    // Without progress data the message still produces a step, with the number 0.
    message.pointer = nullptr;
    DispatchIndexMessage(&dispatcher, &message);
    // No CheckForAbort: the abort query answers -1.
    message.code = 1001;
    EXPECT_EQ(DispatchIndexMessage(&dispatcher, &message), -1);
    EXPECT_EQ(message.result, -1);
    // In order, 3007 gives the file with 0 and its step; 3009 the file with 100, the step and 30;
    // 3002 the step and 80; and 3002 without data the step 0.
    const std::vector<std::string> calls = {
        "ReceiveFileInfo(\"/docs/a.txt\",0)", "ReceiveStep(4)",
        "ReceiveFileInfo(\"/docs/a.txt\",100)", "ReceiveStep(4)", "ReceiveProgress(30)",
        "ReceiveStep(4)", "ReceiveProgress(80)", "ReceiveStep(0)"};
    EXPECT_EQ(object.calls, calls);
    // A plain dispatcher is no search dispatcher.
    message.code = 2003;
    message.text = "Licences";
    // The search handler refuses a dispatcher of the plain kind: it logs, returns 0 and leaves the
    // recorded calls unchanged.
    EXPECT_EQ(DispatchSearchMessage(&dispatcher, &message), 0);
    EXPECT_TRUE(logged("DispatchSearchMessage... bad callback idispatch"));
    EXPECT_EQ(object.calls, calls);
    int bogus = 0;
    EXPECT_EQ(DispatchIndexMessage(&bogus, &message), 0);
    EXPECT_TRUE(logged("Index status message -- bad callback idispatch"));
    // A null message gives 0 even with a valid dispatcher.
    EXPECT_EQ(DispatchIndexMessage(&dispatcher, nullptr), 0);
}

}  // namespace
