// In-process tests of the conversion, the console reader and the range count.
#include "harness.hpp"

namespace {

using harness::CaptureOutput;
using harness::SetInput;

struct Conversion {
  std::string text;
  std::int32_t value;
};

const Conversion conversions[] = {
    {"0", 0},
    {"42", 42},
    {"-5", -5},
    {"+7", 7},
    {"007", 7},
    {"010", 10},
    {"12abc", 12},
    {"3.9", 3},
    {" \t\v\f\r\n-12x", -12},
    {"", 0},
    {"+", 0},
    {"-", 0},
    {"x1", 0},
    {".5", 0},
    {"- 5", 0},
    {"+-5", 0},
    {"0x1F", 0},
    {"2147483647", 2147483647},
    {"2147483648", 2147483647},
    {"4294967301", 2147483647},
    {"99999999999999999999999999", 2147483647},
    {"-2147483648", INT32_MIN},
    {"-2147483649", INT32_MIN},
    {"-4294967295", INT32_MIN},
    {"000000000000000000000000042", 42},
};

TEST(Conversion, ReadsLikeAtoiAndSaturatesInsteadOfWrapping) {
  for (const Conversion& k : conversions) {
    Szam sz;
    Atalakit(sz, k.text.data(), k.text.data() + k.text.size());
    EXPECT_EQ(Ertek(sz), k.value) << "text [" << k.text << "]";
  }
}

TEST(Conversion, GivesTheSameValueWhenTheTextArrivesByteByByte) {
  for (const Conversion& k : conversions) {
    Szam sz;
    for (const char& c : k.text) Atalakit(sz, &c, &c + 1);
    EXPECT_EQ(Ertek(sz), k.value) << "text [" << k.text << "]";
  }
}

TEST(Conversion, StopsBeforeTheFirstByteAfterTheNumber) {
  const std::string text = "  -12x5";
  Szam sz;
  const char* stop = Atalakit(sz, text.data(), text.data() + text.size());
  EXPECT_EQ(stop - text.data(), 5);
  EXPECT_EQ(sz.hol, Szam::vege);
}

// Each word is offered for the one slot of a run; when it is passed over, the
// -1 after it fills the slot instead.
struct Word {
  std::string word;
  bool accepted;
  std::int32_t value;
};

TEST(Reader, AcceptsAWordUnlessItConvertsToZeroWithoutBeingExactlyZero) {
  const Word words[] = {
      {"0", true, 0},
      {"7", true, 7},
      {"12abc", true, 12},
      {"3.9", true, 3},
      {"-5", true, -5},
      {"+7", true, 7},
      {"007", true, 7},
      {"7\xff", true, 7},
      {"00", false, 0},
      {"-0", false, 0},
      {"+0", false, 0},
      {"0abc", false, 0},
      {"0.5", false, 0},
      {".5", false, 0},
      {"x", false, 0},
      {"-", false, 0},
      {"+", false, 0},
      {"\xff", false, 0},
      {"\xff"
       "7",
       false, 0},
      {"0\xff", false, 0},
      {"4294967301", true, 2147483647},
      {"-4294967296", true, INT32_MIN},
  };
  for (const Word& w : words) {
    SetInput("1 " + w.word + " -1");
    const std::string out = CaptureOutput(Beolvas);
    const std::vector<std::int32_t> want = {w.accepted ? w.value : -1};
    EXPECT_EQ(h, want) << "word [" << w.word << "]";
    EXPECT_EQ(out, "hany elem lesz: kerem az 0. erteket") << "word [" << w.word << "]";
  }
}

TEST(Reader, LeavesExactlyTheNewValuesInTheList) {
  h = {1, 2, 3, 4};
  SetInput("2 5 6");
  CaptureOutput(Beolvas);
  EXPECT_EQ(h, (std::vector<std::int32_t>{5, 6}));

  SetInput("0");
  CaptureOutput(Beolvas);
  EXPECT_TRUE(h.empty());
}

// Words that straddle the reader's buffer, and a lone "0" as the last byte
// before a refill, are read as if the input came in one piece.
TEST(Reader, ReadsWordsAcrossBufferRefills) {
  const std::size_t buffer = sizeof be;
  std::string input = "3 ";
  input.append(buffer - input.size() - 3, ' ');
  input += "12345";  // straddles the first refill
  input.append(2 * buffer - input.size() - 1, ' ');
  input += "0";  // the last byte before the second refill
  input += " 77";
  SetInput(input);
  CaptureOutput(Beolvas);
  EXPECT_EQ(h, (std::vector<std::int32_t>{12345, 0, 77}));
}

// Long enough for several pieces of the list and several buffers of input and
// output, and for the slot number to gain digits.
TEST(Reader, KeepsEveryValueAndPromptOfALongRun) {
  const std::int32_t n = 600000;
  std::string input = std::to_string(n) + "\n";
  std::string want_out = "hany elem lesz: ";
  std::vector<std::int32_t> want;
  for (std::int32_t i = 0; i < n; ++i) {
    if (i % 7 == 0) input += "skip ";
    const std::int32_t v = i % 101 - 20;
    input += std::to_string(v) + (i % 3 ? "\n" : " ");
    want.push_back(v);
    want_out += "kerem az " + std::to_string(i) + ". erteket";
  }
  SetInput(input);
  const std::string out = CaptureOutput(Beolvas);
  EXPECT_TRUE(out == want_out) << "output differs; sizes " << out.size() << " and " << want_out.size();
  EXPECT_TRUE(h == want);
}

TEST(Count, CountsValuesFromOneToFiftyOncePerOccurrence) {
  const struct {
    std::vector<std::int32_t> values;
    std::int32_t count;
  } cases[] = {
      {{}, 0},
      {{1, 50}, 2},
      {{0, 51, -1, -50, INT32_MIN, INT32_MAX}, 0},
      {{5, 5, 5}, 3},
      {{7, 99, 25, 0, 50, 51, 1}, 4},
  };
  for (const auto& k : cases) {
    h = k.values;
    EXPECT_EQ(Szamol(), k.count) << "list of " << k.values.size();
    EXPECT_EQ(h, k.values) << "the count must not change the list";
  }
}

}  // namespace
