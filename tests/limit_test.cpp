// The list at the most it can hold. On a 32-bit system that is fewer values
// than the largest count; this build sets the most to 250 (see
// CMakeLists.txt), so that reaching it takes a moment.
#include <gtest/gtest.h>

#include "differential.hpp"

namespace {

constexpr std::size_t most = 250;
static_assert(most == SZAMLALO_LEGTOBB);

const std::string out_of_memory = "szamlalo: nincs eleg memoria\n";

std::string Values(std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) {
    text += ' ';
    text += std::to_string(i % 60 + 1);
  }
  return text;
}

std::string Prompts(std::size_t n) {
  std::string text = "hany elem lesz: ";
  for (std::size_t i = 0; i < n; ++i) {
    text += "kerem az ";
    text += std::to_string(i);
    text += ". erteket";
  }
  return text;
}

TEST(Limit, TheMostTheListHoldsIsReadAsUsual) {
  EXPECT_EQ(h.max_size(), most);
  EXPECT_EQ(differential::DialogueDifference(std::to_string(most) + Values(most)), "");
  // Fewer values than a count past the most: the input ends first.
  EXPECT_EQ(differential::DialogueDifference("300" + Values(most - 1)), "");
}

// Values past the most end the run with the report of running out of memory,
// after every value that fits has been read and before the next is asked for.
TEST(Limit, ValuesPastTheMostAreReportedAsRunningOutOfMemory) {
  for (const char* count : {"251", "300", "2000000000", "2147483647"}) {
    const model::Run run = differential::Dialogue(count + Values(most + 30));
    EXPECT_EQ(run.status, 1) << "count " << count;
    EXPECT_EQ(run.err, out_of_memory) << "count " << count;
    EXPECT_TRUE(run.out == Prompts(most)) << "count " << count << ": " << differential::Shown(run.out);
  }
}

TEST(Limit, RecordsPastTheMostAreReportedAsRunningOutOfMemory) {
  std::string file;
  for (std::size_t i = 0; i < most; ++i) {
    file += "a.b.c.";
    file += std::to_string(i);
    file += '\n';
  }
  EXPECT_EQ(differential::LoaderDifference(file), "");

  // The record past the most, with its line break or as the last line
  // without one.
  for (const char* last : {"a.b.c.99\n", "a.b.c.99"}) {
    const model::Run run = differential::Loader(file + last);
    EXPECT_EQ(run.status, 1) << "[" << last << "]";
    EXPECT_EQ(run.err, out_of_memory) << "[" << last << "]";
    EXPECT_EQ(run.out, "kerem a fajl nevet: ") << "[" << last << "]";
  }
  // The most, the last without a line break.
  file.pop_back();
  EXPECT_EQ(differential::LoaderDifference(file), "");
}

}  // namespace
