// In-process tests of the conversion, the console reader and the range count.
#include <fcntl.h>
#include <stdlib.h>

#include "harness.hpp"
#include "model.hpp"

namespace {

using harness::CaptureOutput;
using harness::List;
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

// Every form of the white-space scan this build has, and this processor runs.
std::vector<std::pair<const char*, UresFv>> Scanners() {
  std::vector<std::pair<const char*, UresFv>> forms = {{"portable", UresHordozhato}};
#ifdef SZAMLALO_X86
  if (Sse2()) forms.emplace_back("SSE2", UresSse2);
  if (Avx2()) forms.emplace_back("AVX2", UresAvx2);
#endif
  return forms;
}

// Each byte value at each place in two blocks: exactly the blank and tab to
// carriage return are white space, not the bytes next to them, nor those
// above 127 that share their low bits. White space after the two blocks, and
// the bit map's bytes after theirs, show a scan that reads or writes past them.
TEST(Scanner, MarksExactlyTheSixWhiteSpaceBytesAtEveryPlace) {
  for (const auto& [name, scan] : Scanners()) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      for (unsigned at = 0; at < 128; ++at) {
        char block[128 + 64];
        std::memset(block, 'a', 128);
        std::memset(block + 128, ' ', 64);
        block[at] = static_cast<char>(byte);
        unsigned char marks[24];
        std::memset(marks, 0x5A, sizeof marks);
        scan(block, 2, marks);
        const bool white = byte == ' ' || (byte >= 9 && byte <= 13);
        for (unsigned i = 0; i < 128; ++i) {
          const bool marked = (marks[i / 8] >> (i % 8)) & 1;
          ASSERT_EQ(marked, white && i == at) << name << ": byte " << byte << " at " << at << ", bit " << i;
        }
        for (unsigned i = 16; i < sizeof marks; ++i)
          ASSERT_EQ(marks[i], 0x5A) << name << ": wrote past its blocks";
      }
    }
  }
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
    EXPECT_EQ(List(), want) << "word [" << w.word << "]";
    EXPECT_EQ(out, "hany elem lesz: kerem az 0. erteket") << "word [" << w.word << "]";
  }
}

TEST(Reader, LeavesExactlyTheNewValuesInTheList) {
  h = {1, 2, 3, 4};
  SetInput("2 5 6");
  CaptureOutput(Beolvas);
  EXPECT_EQ(List(), (std::vector<std::int32_t>{5, 6}));

  SetInput("0");
  CaptureOutput(Beolvas);
  EXPECT_TRUE(h.empty());
}

// Words that straddle the reader's buffer, a lone "0" as the last byte
// before a refill, and a word of zeros far longer than the carry-over whose
// last piece after a refill is one "0", are read as if the input came in one
// piece: the word of zeros is passed over.
TEST(Reader, ReadsWordsAcrossBufferRefills) {
  const std::size_t buffer = Bemenet::olvasas;
  std::string input = "4 ";
  input.append(buffer - input.size() - 3, ' ');
  input += "12345";  // straddles the first refill
  input.append(2 * buffer - input.size() - 1, ' ');
  input += "0";  // the last byte before the second refill
  input += " 77 ";
  input.append(3 * buffer + 1 - input.size(), '0');  // one '0' after the third refill
  input += " 5";
  SetInput(input);
  CaptureOutput(Beolvas);
  EXPECT_EQ(List(), (std::vector<std::int32_t>{12345, 0, 77, 5}));
}

// The last word, one byte long, lands on every place in and around the first
// blocks of the white-space map: it is the only word in its block.
TEST(Reader, FindsALastOneByteWordWhereverItLands) {
  for (std::size_t length = 5; length <= 200; ++length) {
    SetInput("2 7" + std::string(length - 4, ' ') + "5");
    CaptureOutput(Beolvas);
    EXPECT_EQ(List(), (std::vector<std::int32_t>{7, 5})) << "an input of " << length << " bytes";
  }
}

// Past the first hundred values, which are read a hundred at a time: a buffer
// that ends in a run of white space after values taken from it, and words the
// reader takes byte by byte among them (five digits, a word running into the
// next buffer). Reading goes on after the last value taken, once each.
TEST(Reader, GoesOnAfterTheLastValueTakenFromABuffer) {
  const std::size_t buffer = Bemenet::olvasas;
  for (const std::size_t tail : {0, 3, 5, 6, 64, 100}) {
    std::string input = "260\n";
    std::vector<std::int32_t> want;
    for (std::int32_t i = 0; i < 150; ++i) {
      const std::int32_t v = i % 60 - 9 + (i % 60 >= 9);  // -9 to 51, without 0
      input += std::to_string(v) + (i % 7 == 0 ? " abc\n" : "\n");
      want.push_back(v);
    }
    input += "12345 ";
    want.push_back(12345);
    input.append(buffer - tail - 4 - input.size(), ' ');
    input += "31 8";  // the buffer ends after the 8, or `tail` blanks later
    want.insert(want.end(), {31, 8});
    input.append(tail, ' ');
    input += "8765xyz";  // the 8 above goes on here when `tail` is 0
    if (tail == 0) {
      want.back() = 88765;
    } else {
      want.push_back(8765);
    }
    for (std::int32_t i = 0; static_cast<std::int32_t>(want.size()) < 260; ++i) {
      input += (i % 9 == 0 ? " 123456 " : " ") + std::to_string(i % 40 + 1);
      if (i % 9 == 0) want.push_back(123456);
      want.push_back(i % 40 + 1);
    }
    input += "\n";
    want.resize(260);
    SetInput(input);
    const std::string out = CaptureOutput(Beolvas);
    const std::string whole = model::Dialogue(input).out;
    EXPECT_EQ(List(), want) << "blanks after the buffer's last word: " << tail;
    EXPECT_EQ(out, whole.substr(0, whole.rfind("az eredmeny: ")))
        << "blanks after the buffer's last word: " << tail;
  }
}

// The announced count is reserved at once, so the list is never moved or
// copied as values arrive: its room is exactly that count, where growing it
// value by value would have left room for a power of two. A larger room from
// an earlier list is given back.
TEST(Reader, ReservesTheAnnouncedCountAtOnce) {
  for (const std::int32_t n : {3000000, 1000}) {
    std::string input = std::to_string(n);
    for (std::int32_t i = 0; i < n; ++i) input += " 5";
    SetInput(input);
    CaptureOutput(Beolvas);
    EXPECT_EQ(List(), std::vector<std::int32_t>(static_cast<std::size_t>(n), 5));
    EXPECT_EQ(h.capacity(), static_cast<std::size_t>(n));
  }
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
  EXPECT_TRUE(List() == want);
}

// Text that fills the output buffer exactly to its edge, then one byte more:
// nothing is lost, reordered or written past the buffer (the sanitizer build
// reports an overrun).
TEST(Output, TextThatFillsTheBufferToItsEdgeIsWrittenWhole) {
  for (const std::size_t last : {std::size_t{1}, std::size_t{13}, std::size_t{32}, std::size_t{3200}}) {
    const std::string first(sizeof ki - last, 'a');
    const std::string edge(last, 'b');
    const std::string out = CaptureOutput([&] {
      Ir(first.data(), first.size());
      Ir(edge.data(), edge.size());
      EXPECT_EQ(kihossz, sizeof ki) << "the buffer is full, not yet written";
      Ir("c");
    });
    EXPECT_TRUE(out == first + edge + "c")
        << "last piece of " << last << " bytes; " << out.size() << " written";
  }
}

// The block of a hundred's prompts is right whichever hundred was made
// before it: the next one (the digits counted up in place, with a carry, as
// at 20 and 1100, or gaining one, as at 10 and 1000), or any other, as a later caller might ask for, down to
// the last hundred a count can reach.
TEST(Output, TheBlockOfAHundredsPromptsIsRightWhicheverCameBefore) {
  for (const std::size_t t :
       {0,    1,    2,    3,  9,  10,   11,    19,    20, 99, 100,      101,      5, 999,
        1000, 1099, 1100, 42, 43, 9999, 10000, 10001, 7,  8,  21474835, 21474836, 1}) {
    Szazas(t);
    for (std::size_t j = 0; j < 100; ++j) {
      const std::string want = "kerem az " + std::to_string(100 * t + j) + ". erteket";
      ASSERT_EQ(std::string(szaz + szazkezd[j], szaz + szazkezd[j + 1]), want) << "hundred " << t;
    }
  }
}

// What the piece sizes below are chosen by: a terminal is a console; a file
// and a pipe are not.
TEST(Streams, OnlyATerminalIsTakenForAConsole) {
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  const int other_end = open(ptsname(terminal), O_RDWR | O_NOCTTY);
  ASSERT_GE(other_end, 0);
  std::FILE* file = std::tmpfile();
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  EXPECT_TRUE(Konzol(other_end));
  EXPECT_FALSE(Konzol(fileno(file)));
  EXPECT_FALSE(Konzol(pipe_ends[0]));
  EXPECT_FALSE(Konzol(pipe_ends[1]));
  close(pipe_ends[0]);
  close(pipe_ends[1]);
  std::fclose(file);
  close(other_end);
  close(terminal);
}

// Every write to stdout, as it comes: stdout is replaced by an unbuffered
// stream that records each fwrite, until the log is destroyed.
struct WriteLog {
  std::vector<std::size_t> writes;
  std::string out;
  std::FILE* const saved = stdout;

  WriteLog() {
    cookie_io_functions_t record{};
    record.write = [](void* to, const char* p, std::size_t n) -> ssize_t {
      auto* log = static_cast<WriteLog*>(to);
      log->writes.push_back(n);
      log->out.append(p, n);
      return static_cast<ssize_t>(n);
    };
    stdout = fopencookie(this, "w", record);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
  }
  ~WriteLog() {
    std::fclose(stdout);
    stdout = saved;
  }
};

// A console is read and written in pieces of at most 4 KiB; pipes and files in
// whole buffers.
TEST(Streams, AConsoleIsReadAndWrittenInPiecesOfAtMost4KiB) {
  std::string input = "30000";
  for (int i = 0; i < 30000; ++i) input += " 7";
  for (const bool console : {true, false}) {
    std::vector<std::size_t> writes;
    std::string out;
    SetInput(input);
    bemenet.Darab(console);
    KiDarab(console);
    Szam count;
    bemenet.Szamot(count);
    const std::size_t first_read =
        5 + bemenet.Olvasatlan();  // the count's five digits and what was read after
    {
      WriteLog log;
      SetInput(input);
      Beolvas();
      Kiurit();
      writes = log.writes;
      out = log.out;
    }
    bemenet.Darab(false);
    KiDarab(false);

    EXPECT_EQ(first_read, console ? 4096 : input.size());
    EXPECT_EQ(out, model::Dialogue(input).out.substr(0, out.size())) << "the output, in order";
    EXPECT_GT(out.size(), 2 * sizeof ki);
    const std::size_t largest = *std::max_element(writes.begin(), writes.end());
    if (console) {
      EXPECT_EQ(largest, 4096u);
    } else {
      EXPECT_GT(largest, sizeof ki / 2);
    }
  }
}

// Reading a file never waits, so the output is handed on only when its
// buffer fills or the run ends, however many refills the input takes: here
// about fifty, with under 64 KiB of prompts.
TEST(Streams, OutputLeavesInOnePieceWhileInputComesFromAFile) {
  std::string input = "3000";
  for (int i = 0; i < 3000; ++i) input += std::string(1000, ' ') + "7";
  SetInput(input);
  std::vector<std::size_t> writes;
  std::string out;
  {
    WriteLog log;
    Beolvas();
    Kiurit();
    writes = log.writes;
    out = log.out;
  }
  EXPECT_EQ(out, model::Dialogue(input).out.substr(0, out.size()));
  EXPECT_EQ(writes.size(), 1u) << "the output was handed on before the buffer filled";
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
    h.assign(k.values.begin(), k.values.end());
    EXPECT_EQ(Szamol(), k.count) << "list of " << k.values.size();
    EXPECT_EQ(List(), k.values) << "the count must not change the list";
  }
}

}  // namespace
