// Entry and exit functions run at construction and destruction; lists run in reverse order.
#include "core/ExitFunction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Halcyne {
namespace {

// The functions are plain pointers without state of their own, so they report through these
// globals. Each test resets the one it uses, since the tests share a process.
int g_exitCalls = 0;
std::string g_exitOrder;

void CountExitCall() { ++g_exitCalls; }
void RecordFirst() { g_exitOrder += '1'; }
void RecordSecond() { g_exitOrder += '2'; }
void RecordThird() { g_exitOrder += '3'; }

TEST(ExitFunction, RunsOnDestructionOnly)
{
    g_exitCalls = 0;
    // The unique_ptr lets the test choose the moment of destruction and check the count on both
    // sides of it.
    auto exit = std::make_unique<ExitFunction>(&CountExitCall);
    EXPECT_EQ(g_exitCalls, 0);
    exit.reset();
    EXPECT_EQ(g_exitCalls, 1);
    ExitFunction none(nullptr); // never called
}

TEST(EntryFunction, RunsOnConstructionOnly)
{
    g_exitCalls = 0;
    auto entry = std::make_unique<EntryFunction>(&CountExitCall);
    EXPECT_EQ(g_exitCalls, 1);
    entry.reset();
    EXPECT_EQ(g_exitCalls, 1);
    EntryFunction none(nullptr);
}

TEST(ExitFunctionList, RunsLastAddedFirst)
{
    g_exitOrder.clear();
    {
        // The inner block destroys the list before the order is checked.
        ExitFunctionList list;
        list.AddFunction(&RecordFirst);
        list.AddFunction(&RecordSecond);
        // A null function is accepted and skipped, without disturbing the order of the others.
        list.AddFunction(nullptr);
        list.AddFunction(&RecordThird);
        EXPECT_EQ(g_exitOrder, "");
    }
    EXPECT_EQ(g_exitOrder, "321");
    g_exitOrder.clear();
    { ExitFunctionList empty; }
    EXPECT_EQ(g_exitOrder, "");
}

} // namespace
} // namespace Halcyne
