/*
 * Drives an intrusive doubly linked list whose elements carry their own links, key and flags.
 * Stack elements show that unlinking leaves the element to its owner, and heap elements, counted
 * by Named::alive, show when the list deletes them. The fixture sends error texts into shown, so a
 * test can demand either silence or exact messages.
 */
#include "objects/containers/doublelist.h"

#include "objects/memory/safenewhooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The destructor overrides a virtual one, so an element deleted by the list through a ListElement
// pointer still lowers alive.
struct Named : ListElement {
    static int alive;
    explicit Named(const char *name, uint32_t flagWord = 0)
    {
        key = name;
        flags = flagWord;
        ++alive;
    }
    ~Named() override { --alive; }
};
int Named::alive = 0;

std::vector<std::string> keys(const DoubleList &list)
{
    std::vector<std::string> out;
    for (ListElement *e = list.first(); e != nullptr; e = e->next)
        out.push_back(e->key != nullptr ? e->key : "(null)");
    return out;
}

std::vector<std::string> shown;
void recordShow(const char *text) { shown.push_back(text); }

// Hooks are global, so TearDown puts the defaults back; otherwise later tests would still report
// into shown.
class DoubleListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SafeNewHooks hooks;
        hooks.showError = recordShow;
        installSafeNewHooks(hooks);
        shown.clear();
    }
    void TearDown() override { installSafeNewHooks(SafeNewHooks()); }
};

TEST_F(DoubleListTest, LinksAndUnlinksAtBothEnds)
{
    Named a("a"), b("b"), c("c"), d("d");
    DoubleList list;
    list.append(&b);
    list.prepend(&a);
    list.append(&d);
    list.insertAfter(&c, &b);
    list.append(nullptr);
    EXPECT_EQ(keys(list), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(list.count(), 4);
    list.remove(&c);
    EXPECT_EQ(keys(list), (std::vector<std::string>{"a", "b", "d"}));
    EXPECT_EQ(list.removeFirst(), &a);
    EXPECT_EQ(list.find("d"), &d);
    EXPECT_EQ(list.find("a"), nullptr);
    list.remove(&d);
    EXPECT_EQ(list.removeFirst(), &b);
    EXPECT_EQ(list.first(), nullptr);
    EXPECT_EQ(list.last(), nullptr);
    EXPECT_EQ(list.removeFirst(), nullptr);
    EXPECT_TRUE(shown.empty());
}

TEST_F(DoubleListTest, InsertSortedGoesBehindEqualKeys)
{
    Named m("m"), c("c"), x("x"), c2("c"), a("a");
    DoubleList list;
    for (Named *e : {&m, &c, &x, &c2, &a})
        list.insertSorted(e);
    EXPECT_EQ(keys(list), (std::vector<std::string>{"a", "c", "c", "m", "x"}));
    // The list runs a, c, c2: the later of two equal keys stands behind the earlier, so insertion
    // order is kept among equals.
    EXPECT_EQ(list.first()->next->next, &c2);
    // The elements are stack objects, so the list has to let go of them without deleting them.
    list.reset();
    EXPECT_EQ(list.count(), 0);
}

void unflag(ListElement *e) { e->flags = 0; }

TEST_F(DoubleListTest, FlagsSelectElementsToMoveOrDelete)
{
    DoubleList list, other;
    list.append(new Named("one", 1));
    list.append(new Named("two", 2));
    list.append(new Named("three", 3));
    list.append(new Named("four", 4));
    // One shared bit is enough to be selected: 3 & 2 is not zero, so "three" goes along with
    // "two". The moved elements keep their order, and with false they are not deleted.
    list.removeFlagged(2, false, &other);  // two and three move
    EXPECT_EQ(keys(list), (std::vector<std::string>{"one", "four"}));
    EXPECT_EQ(keys(other), (std::vector<std::string>{"two", "three"}));
    list.removeFlagged(4, true, nullptr);
    EXPECT_EQ(keys(list), (std::vector<std::string>{"one"}));
    EXPECT_EQ(Named::alive, 3);
    other.setFlags(0);
    other.first()->flags = 8;
    other.forEachFlagged(unflag);
    EXPECT_EQ(other.first()->flags, 0u);
    other.setFlags(1);
    other.removeFlagged(1, true, nullptr);
    // With all bits in the mask, an element with any flag set matches; "one" has flag 1 and is the
    // last one alive.
    list.removeFlagged(0xFFFFFFFF, true, nullptr);
    EXPECT_EQ(Named::alive, 0);
    EXPECT_TRUE(shown.empty());
}

TEST_F(DoubleListTest, VerifyReportsDamagedLinks)
{
    Named a("a"), b("b"), c("c");
    DoubleList list;
    list.append(&a);
    list.append(&b);
    list.append(&c);
    // One wrong pointer shows up twice: a's successor no longer points back to a, and b's prev,
    // now c, has a next of null instead of b. The check on c itself still passes.
    b.prev = &c;  // damage
    list.verify();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "DoubleList::verifyError: \"item->next->prev != item\" on item \"a\"\n");
    EXPECT_EQ(shown[1], "DoubleList::verifyError: \"item->prev->next != item\" on item \"b\"\n");
    b.prev = &a;
    shown.clear();
    // Following next would now never meet a null, so verify needs another way to stop.
    c.next = &a;  // a cycle: the walk still ends
    list.verify();
    EXPECT_FALSE(shown.empty());
    c.next = nullptr;
    shown.clear();
    Named stray(nullptr);
    stray.prev = nullptr;
    b.next = &stray;
    list.verify();
    EXPECT_NE(std::find(shown.begin(), shown.end(),
                        "DoubleList::verifyError: \"item->prev = 0 but it is not last\" on item \"no key\"\n"),
              shown.end());
    // stray is declared after list and so destroyed before it; it has to be out of the chain by
    // then.
    b.next = &c;
    list.reset();
}

}  // namespace
