// Compares the program with the model on a few thousand generated dialogues and
// record files. The seed is fixed, so every run tries the same inputs; they are
// built from pieces chosen to sit on the rules' edges.
#include "differential.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

class Generator {
 public:
  explicit Generator(std::uint32_t seed) : rng_(seed) {}

  std::size_t Below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
  bool OneIn(std::size_t n) { return Below(n) == 0; }

  template <typename T, std::size_t N>
  const T& Any(const T (&choices)[N]) {
    return choices[Below(N)];
  }

  // A run of the six white-space bytes, mostly one blank or line break, now
  // and then longer than a number.
  std::string Space() {
    static const char* const spaces[] = {" ", "\n", " ", "\t", "\v", "\f", "\r", "\r\n", " \t\v\f\r\n"};
    std::string s = Any(spaces);
    while (OneIn(6)) s += Any(spaces);
    if (OneIn(40)) s.append(5 + Below(70), ' ');
    return s;
  }

  // Digits, sometimes many, sometimes with leading zeros.
  std::string Digits() {
    std::size_t length = 1 + Below(3);
    if (OneIn(8)) length = 9 + Below(17);  // up to and well past the 32-bit range
    std::string s;
    if (OneIn(6)) s.append(1 + Below(3), '0');
    for (std::size_t i = 0; i < length; ++i) s += static_cast<char>('0' + Below(10));
    return s;
  }

  // Bytes that are not digits but sit next to them, or are otherwise unusual.
  std::string Junk() {
    static const char* const junk[] = {"/", ":", "a", ".", ",", "x", "+", "-", "\x7f", "\x80", "\xff", "0x"};
    std::string s = Any(junk);
    if (OneIn(10)) s += '\0';
    return s;
  }

  std::string Word() {
    static const char* const fixed[] = {
        "0",          "00",          "-0",          "+0",         "0abc",       "0.5",         ".5",
        "+",          "-",           "++5",         "--5",        "+-5",        "-+5",         "2147483647",
        "2147483648", "-2147483648", "-2147483649", "4294967296", "4294967301", "-4294967296", "50",
        "51",         "1",           "/5",          ":5",         "5/",         "5:",          "9",
    };
    if (OneIn(4)) return Any(fixed);
    std::string w;
    if (OneIn(3)) w += OneIn(2) ? "-" : "+";
    if (OneIn(5)) w += Junk();
    if (!OneIn(6)) w += Digits();
    if (OneIn(4)) w += Junk();
    if (OneIn(8)) w += Digits();
    return w.empty() ? "x" : w;
  }

  std::string Count() {
    static const char* const fixed[] = {
        "0",   "-0", "+0", "-3",  "2147483647", "2147483648", "2000000000", "99999999999", "",
        "abc", "+",  "-",  "0x5", "1,000",      "3abc",       "010",        "- 3",         "+2",
    };
    if (OneIn(5)) return Any(fixed);
    std::string c = std::to_string(Below(13));
    if (OneIn(8)) c = "00" + c;
    if (OneIn(8)) c = "+" + c;
    if (OneIn(6)) c += Junk();
    return c;
  }

  // Blanks that make the next byte land `before` bytes ahead of a refill of the
  // program's input buffer.
  std::string PadToRefill(std::size_t done, std::size_t before) {
    const std::size_t buffer = Bemenet::olvasas;
    const std::size_t target = (done / buffer + 1) * buffer - before;
    return std::string(target > done ? target - done : 0, OneIn(2) ? ' ' : '\n');
  }

  // Mostly a handful of values; now and then a few hundred, which are read a
  // hundred at a time after the first hundred.
  std::string Dialogue() {
    std::string input;
    if (OneIn(10)) input += Space();
    if (OneIn(60)) input += PadToRefill(input.size(), Below(6));
    const bool hundreds = OneIn(25);
    input += hundreds ? std::to_string(100 + Below(300)) : Count();
    const std::size_t words = hundreds ? 100 + Below(420) : Below(16);
    for (std::size_t i = 0; i < words; ++i) {
      input += Space();
      if (OneIn(60)) input += PadToRefill(input.size(), Below(30));
      input += Word();
    }
    if (!OneIn(3)) input += Space();
    return input;
  }

  // One record: three dotted fields and a fourth up to a line break, with the
  // ways a file may bend that shape.
  std::string Record() {
    static const char* const fields[] = {"1", "a", "", " ", "x y", "5\n1", "\r", "12"};
    std::string r;
    for (int field = 1; field <= 3; ++field) {
      r += Any(fields);
      if (OneIn(50)) r.append(Below(1 << 17), 'f');  // longer than the loader's buffer
      r += '.';
    }
    if (OneIn(4)) r += Space().substr(0, 1) == "\n" ? " " : Space().substr(0, 1);
    r += OneIn(5) ? Word() : Digits();
    if (OneIn(5)) r += "." + Digits();
    if (OneIn(10)) r += Junk();
    static const char* const ends[] = {"\n", "\n", "\r\n", "\n\n", "\n \t\n"};
    r += Any(ends);
    return r;
  }

  std::string LoaderFile() {
    std::string file;
    const std::size_t records = Below(6);
    for (std::size_t i = 0; i < records; ++i) file += Record();
    switch (Below(8)) {
      case 0:  // no line break after the last record
        if (!file.empty() && file.back() == '\n') file.pop_back();
        break;
      case 1:  // cut short before its fourth field
        file += OneIn(2) ? "5.6" : "7";
        break;
      case 2:
        file += "1.2.3.";
        break;
      case 3:
        file += Space();
        break;
      default:
        break;
    }
    return file;
  }

 private:
  std::mt19937 rng_;
};

// The smallest input found by cutting pieces out of `input` while `differs`
// still holds for what remains.
std::string Shrink(std::string input, const std::function<bool(const std::string&)>& differs) {
  for (std::size_t piece = std::max<std::size_t>(input.size() / 2, 1); piece > 0; piece /= 2) {
    for (std::size_t at = 0; at < input.size();) {
      std::string smaller = input;
      smaller.erase(at, piece);
      if (differs(smaller)) {
        input = smaller;
      } else {
        at += piece;
      }
    }
  }
  return input;
}

void Compare(const char* what, const std::function<std::string()>& generate,
             const std::function<std::string(const std::string&)>& difference, int cases) {
  for (int i = 0; i < cases; ++i) {
    const std::string input = generate();
    if (difference(input).empty()) continue;
    const std::string smallest =
        Shrink(input, [&](const std::string& text) { return !difference(text).empty(); });
    FAIL() << what << " " << i << " differs from the model; smallest input that shows it: ["
           << differential::Shown(smallest) << "]\n"
           << difference(smallest);
  }
}

TEST(Differential, DialoguesAgreeWithTheModel) {
  Generator g(20261215);
  Compare(
      "dialogue", [&] { return g.Dialogue(); }, differential::DialogueDifference, 4000);
}

// The same dialogues with standard input handed over in small pieces, so
// that words are cut by refills at every place, not only where a whole
// buffer ends.
TEST(Differential, DialoguesInSmallPiecesAgreeWithTheModel) {
  Generator g(20261215);
  Compare(
      "dialogue in pieces", [&] { return g.Dialogue(); }, differential::PiecesDifference, 4000);
}

// Short dialogues cut into three pieces at every pair of places: a count cut
// from its digits, a sign from its number, a word from the white space after
// it, a word that starts right after the count's digits, and words as long as
// the most a refill carries over, and one byte longer.
TEST(Differential, DialoguesCutAtEveryPlaceAgree) {
  const std::string longest(Bemenet::atvitel, 'x'), longer = std::string(Bemenet::atvitel, '1') + "2";
  for (const std::string& input :
       {std::string("1+95\n"), std::string("1-5 7"), std::string("3 12 -7 abc 0 9\n"),
        std::string("2 00 0 1234 12345\n"), std::string("-0 4"), "2 " + longest + " 7 " + longer + "\n"}) {
    const model::Run want = model::Dialogue(input);
    for (std::size_t a = 0; a <= input.size(); ++a) {
      for (std::size_t b = a; b <= input.size(); ++b) {
        const model::Run run = differential::DialogueInPieces(input, {a, b - a});
        EXPECT_EQ(differential::Difference(run, want), "")
            << "[" << differential::Shown(input) << "] in pieces of " << a << ", " << b - a
            << " and the rest";
      }
    }
  }
}

TEST(Differential, RecordFilesAgreeWithTheModel) {
  Generator g(1215);
  Compare(
      "record file", [&] { return g.LoaderFile(); }, differential::LoaderDifference, 2000);
}

// The output buffer's edge: runs whose output ends within a few prompts of one
// and of two buffers' worth, with a result of one to four digits, and the same
// runs cut short by one value, so the last pieces written fill the buffer
// exactly, overfill it by a little, or just miss it. Under the sanitizer an
// overrun shows as a report.
TEST(Differential, OutputAroundTheBufferEdgeAgrees) {
  const std::size_t buffer = sizeof ki;
  std::size_t prompts = std::string("hany elem lesz: ").size();  // output before the result line
  for (std::size_t n = 1; prompts < 2 * buffer + 64; ++n) {
    prompts += ("kerem az " + std::to_string(n - 1) + ". erteket").size();
    const bool near_edge = (prompts + 96) % buffer < 160;
    if (!near_edge) continue;
    for (std::size_t in_range : {std::size_t{0}, std::size_t{10}, std::size_t{100}, std::size_t{1000}}) {
      if (in_range > n) continue;
      std::string input = std::to_string(n);
      for (std::size_t i = 0; i < n; ++i) input += i < in_range ? " 7" : " 70";
      EXPECT_EQ(differential::DialogueDifference(input), "") << n << " values, " << in_range << " in range";
      input.resize(input.size() - 3);  // one value short: the run ends in an error instead
      EXPECT_EQ(differential::DialogueDifference(input), "") << n << " values, one missing";
    }
  }
}

}  // namespace
