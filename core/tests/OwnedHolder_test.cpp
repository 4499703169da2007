/*
 * Checks who owns an object, array or malloc block after it moves between holders. The object
 * tests count destructor calls through a shared counter, so both a missing and a repeated delete
 * show up as a wrong number; the last test follows the contents of buffers and blocks instead.
 */
#include "core/util/OwnedHolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace talvorn {

namespace {

// Adds one to the caller's counter when destroyed, so the counter must outlive the object.
struct Base {
    explicit Base(int* deaths) : m_deaths(deaths) { }
    virtual ~Base() { ++*m_deaths; }
    int* m_deaths;
};
struct Derived : Base {
    using Base::Base;
};

TEST(OwnedHolder, AssignmentFreesTargetAndEmptiesSource)
{
    // Declared before the holders, so it is destroyed after them and their destructors can still
    // write to it.
    int deaths = 0;
    COwnedObject<Base> target(new Base(&deaths));
    COwnedObject<Base> source(new Derived(&deaths));
    Base* moved = source.get();
    // Frees the target's old object, which accounts for the single death, and hands over the
    // source's pointer without copying the object.
    TransferOwnedObject(target, source);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(target.get(), moved);
    EXPECT_FALSE(source);
    target.reset();
    EXPECT_EQ(deaths, 2); // through the virtual destructor
}

TEST(OwnedHolder, SamePointerOnlyEmptiesSourceAndSelfAssignmentKeepsObject)
{
    int deaths = 0;
    Base* object = new Base(&deaths);
    COwnedObject<Base> a(object);
    // Two holders on one pointer would delete it twice at the end of the scope; the move below has
    // to leave a single owner.
    COwnedObject<Base> b(object);
    a = std::move(b);
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(a.get(), object);
    EXPECT_EQ(b.get(), nullptr);

    COwnedObject<Base>& alias = a;
    // An assignment that freed the target before looking at the source would destroy the very
    // object it is about to take.
    a = std::move(alias);
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(a.get(), object);

    a.reset(object); // taking the held pointer again changes nothing
    EXPECT_EQ(deaths, 0);
}

TEST(OwnedHolder, DerivedHolderMovesIntoBaseHolder)
{
    int deaths = 0;
    COwnedObject<Derived> derived(new Derived(&deaths));
    COwnedObject<Base> base(std::move(derived));
    EXPECT_FALSE(derived);
    // Assigning an empty holder releases the held object, here a Derived deleted through a Base
    // pointer.
    base = COwnedObject<Base>();
    EXPECT_EQ(deaths, 1);
}

TEST(OwnedHolder, BuffersAndBlocks)
{
    COwnedBuffer<int> buffer(new int[4]{1, 2, 3, 4});
    COwnedBuffer<int> other;
    MoveOwnedBuffer(other, buffer);
    EXPECT_EQ(other[3], 4);
    EXPECT_FALSE(buffer);
    FreeOwnedBuffer(other);
    EXPECT_FALSE(other);

    COwnedBlock block(static_cast<unsigned char*>(std::malloc(16)));
    std::memset(block.get(), 7, 16);
    COwnedBlock target(static_cast<unsigned char*>(std::malloc(8)));
    MoveOwnedBlock(target, block);
    // Index 15 lies outside the target's former 8 bytes, so reading it relies on the 16-byte block
    // having been taken over.
    EXPECT_EQ(target[15], 7);
    EXPECT_FALSE(block);
}

} // namespace

} // namespace talvorn
