/*
 * Checks the plain records shared with a host program: how they are constructed, cleared and
 * copied, and how two of them guard their bounds. Construction is tested over memory filled with
 * garbage, and the bytes are then inspected directly, so a forgotten field shows up whatever its
 * type. The later tests cover byte-wise copying of a search job, the result table's sort order and
 * text block assignment into a smaller buffer.
 */
#include "trvdll.h"

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

namespace {

// Packed record fields may sit at any address: compare copies of them.
template <typename T> T v(T value) { return value; }

// True when every byte of `record` is 0, apart from its first four when
// `sizeField` is set.
template <typename T> bool clearedExceptSize(const T &record, bool sizeField)
{
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(&record);
    // With a size field the scan starts at byte 4, since those first four bytes are checked
    // separately against the record's full size.
    for (std::size_t i = sizeField ? 4 : 0; i < sizeof(T); ++i)
        if (bytes[i] != 0)
            return false;
    if (sizeField) {
        uint32_t size = 0;
        // Copying the four bytes out avoids reading an integer through a pointer that may not be
        // aligned.
        std::memcpy(&size, bytes, 4);
        return size == sizeof(T);
    }
    return true;
}

// Builds a record over memory full of garbage, as a host's stack would be.
template <typename T> bool constructsCleared(bool sizeField)
{
    alignas(8) unsigned char storage[sizeof(T)];
    // A non-zero fill is what gives the test its force: over zeroed memory, a constructor that
    // skipped a field would still pass.
    std::memset(storage, 0xA5, sizeof storage);
    T *record = new (storage) T();
    const bool ok = clearedExceptSize(*record, sizeField);
    // The record was built in a local array by placement new, so its destructor is called by hand
    // and nothing is freed.
    record->~T();
    return ok;
}

} // namespace

TEST(TrvRecords, ConstructorsClearEverythingButTheSize)
{
    EXPECT_TRUE(constructsCleared<trvFileDate>(false));
    EXPECT_TRUE(constructsCleared<trvFileSpec>(false));
    // True marks the records that start with their own size, which the constructor has to fill in;
    // the others must be zero throughout.
    EXPECT_TRUE(constructsCleared<trvIndexJob>(true));
    EXPECT_TRUE(constructsCleared<trvSearchJob>(true));
    EXPECT_TRUE(constructsCleared<trvIndexMergeJob>(true));
    EXPECT_TRUE(constructsCleared<trvFileConvertJob>(true));
    EXPECT_TRUE(constructsCleared<trvOptions>(true));
    EXPECT_TRUE(constructsCleared<trvInitInfo>(true));
    EXPECT_TRUE(constructsCleared<trvIndexInfo>(true));
    EXPECT_TRUE(constructsCleared<trvIndexProgressInfo>(false));
    EXPECT_TRUE(constructsCleared<trvInputSource>(false));
    EXPECT_TRUE(constructsCleared<trvFileInfo>(false));
    EXPECT_TRUE(constructsCleared<trvContainerItemInfo>(false));
    EXPECT_TRUE(constructsCleared<ViewerHostInfo>(false));
    EXPECT_TRUE(constructsCleared<trvViewerInfo>(false));
    EXPECT_TRUE(constructsCleared<ViewerBookMark>(false));
    EXPECT_TRUE(constructsCleared<ViewerTextBlock>(false));
}

TEST(TrvRecords, ClearKeepsTheSizeField)
{
    trvSearchJob job;
    std::strcpy(job.request, "apple");
    job.hitCount = 7;
    job.clear();
    EXPECT_TRUE(clearedExceptSize(job, true));
    trvIndexJob index;
    index.action.add = 1;
    index.clear();
    EXPECT_TRUE(clearedExceptSize(index, true));
}

TEST(TrvRecords, CopyingASearchJobCopiesPointersNotLists)
{
    // Comparing the copy byte for byte below depends on the type being trivially copyable.
    static_assert(std::is_trivially_copyable<trvSearchJob>::value, "byte copies");
    static const char indexes[] = "/idx/a\0/idx/b\0";
    trvSearchJob job;
    std::strcpy(job.request, "apple & pear");
    job.indexesToSearch = indexes;
    job.filesToSearch.includeFilters = indexes;
    // A value in a reserved slot proves that assignment carries the unused fields too.
    job.reserved2[3] = 9;
    trvSearchJob copy;
    copy = job;
    EXPECT_EQ(std::memcmp(&copy, &job, sizeof job), 0);
    EXPECT_EQ(v(copy.indexesToSearch), indexes);
    EXPECT_EQ(v(copy.filesToSearch.includeFilters), indexes);
}

TEST(TrvRetrievedFileTable, ItemsByResultOrder)
{
    trvRetrievedFileTable table(3);
    ASSERT_EQ(v(table.maxCount), 3);
    EXPECT_EQ(v(table.count), 0);
    // The count is still 0, so the negative index, the three slots and the index past them must
    // all give null.
    for (int i = -1; i < 4; ++i)
        EXPECT_EQ(table.getItem(i), nullptr);
    EXPECT_EQ(v(table.fileTable[2].ModDate.year), 0);
    // The sort order maps a result position to a slot of the table: result 0 is slot 2 and result
    // 1 is slot 0. Positions from count upward give null even though slots exist.
    table.sortOrder[0] = 2;
    table.sortOrder[1] = 0;
    table.count = 2;
    EXPECT_EQ(table.getItem(0), &table.fileTable[2]);
    EXPECT_EQ(table.getItem(1), &table.fileTable[0]);
    EXPECT_EQ(table.getItem(2), nullptr);
    // An order that names no item of the table gives null, not a wild item.
    table.sortOrder[1] = 99;
    EXPECT_EQ(table.getItem(1), nullptr);
    table.clear();
    EXPECT_EQ(table.getItem(0), nullptr);

    // A request for no items is raised to one slot.
    trvRetrievedFileTable tiny(0);
    EXPECT_EQ(v(tiny.maxCount), 1);
}

TEST(ViewerTextBlock, AssignCutsToTheBuffer)
{
    std::string big(5000, 'x');
    ViewerTextBlock from;
    from.buffer = &big[0];
    from.length = 5000;
    from.bufferSize = 5000;
    from.progress = 250;
    from.bookMark.position = 77;
    std::string small(2048, '-');
    ViewerTextBlock to;
    to.buffer = &small[0];
    // The target's own buffer size sets the limit: of 5000 characters 2048 are copied, and the
    // length reports 2048. Progress and bookmark come across unchanged despite the cut.
    to.bufferSize = 2048;
    to.assign(from);
    EXPECT_EQ(v(to.length), 2048u);
    EXPECT_EQ(small, std::string(2048, 'x'));
    EXPECT_EQ(v(to.progress), 250u);
    EXPECT_EQ(v(to.bookMark.position), 77u);
    // A block without a buffer takes nothing.
    ViewerTextBlock empty;
    // A stated size without a buffer pointer must not lead to a copy, so the length stays 0.
    empty.bufferSize = 100;
    empty.assign(from);
    EXPECT_EQ(v(empty.length), 0u);
}
