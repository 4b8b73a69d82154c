// The kernel by itself: the conversion of a whole word against the model, and
// every form of the fast path this processor runs against the portable one,
// and that against a plain byte-wise reading, on generated spans of words.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <utility>

#include "cpu_flags.hpp"
#include "kernel_check.hpp"

namespace {

using kernel_check::batch_bytes;
using kernel_check::Difference;

// The forms chosen are the fastest this build has that the processor runs,
// by the processor's flags as read here, apart from the program's own
// reading: under each emulated model too.
TEST(Choice, TheFastestFormsTheProcessorsFlagsAllow) {
  const cpu_flags::Flags flags = cpu_flags::Read();
  EXPECT_EQ(kernel_check::Chosen(), cpu_flags::Expected(flags)) << "flags: " << cpu_flags::Shown(flags);
}

// Words on the conversion's edges: every length of digits up to well past
// the two 8-byte loads, with and without a sign and leading zeros, the 32-bit
// limits, and bytes next to digits that end a number inside its word.
std::vector<std::string> EdgeWords() {
  std::vector<std::string> words = {
      "0",
      "-0",
      "+0",
      "00",
      "-",
      "+",
      "--5",
      "+-5",
      "-+5",
      "x1",
      ".5",
      "/5",
      ":5",
      "5/",
      "5:",
      "0x1F",
      "12abc",
      "1234567x",
      "12345678x",
      "123456789012345x",
      "1234567890123456x",
      "12345678901234567x",
      "00000000000000001:",  // leading zeros past sixteen digits, then the byte after '9'
      "00000000000000000:5",
      "\x80"
      "5",
      "5\x80",
      "\xff",
      "2147483646",
      "2147483647",
      "2147483648",
      "2147483649",
      "-2147483647",
      "-2147483648",
      "-2147483649",
      "+2147483648",
      "4294967295",
      "4294967296",
      "4294967301",
      "-4294967296",
      "9223372036854775807",
      "9223372036854775808",
      "18446744073709551615",
      "18446744073709551616",
      "-18446744073709551617",
      std::string(10000, '9'),
      std::string("-").append(10000, '0').append("42"),
  };
  for (std::size_t k = 1; k <= 40; ++k) {
    std::string counting;
    for (std::size_t i = 0; i < k; ++i) counting += static_cast<char>('1' + i % 9);
    std::string power(k, '0');
    power[0] = '1';
    for (const std::string sign : {"", "-", "+"}) {
      for (const std::string& digits : {std::string(k, '9'), power, std::string(k, '0') + "7", counting}) {
        words.push_back(sign + digits);
      }
      words.push_back(sign + counting + "a7");
    }
  }
  return words;
}

// The conversion of a whole word gives atoi's value held at the 32-bit
// limits, whatever white space ends the word, and takes none of the digits
// after it.
TEST(Conversion, AWholeWordGivesTheModelsValue) {
  for (const std::string& word : EdgeWords()) {
    for (const char end : {' ', '\t', '\n', '\v', '\f', '\r'}) {
      const std::string text = word + end + "1234567890123456789";
      EXPECT_EQ(Szamertek(text.data()), model::Atoi(word)) << "word [" << word << "], end " << int{end};
    }
  }
}

// Each edge word, alone and among short words, as the last word before the
// end of the span, at places spread over the first 64-byte blocks: the bytes
// after the end are digits that must not be taken.
TEST(FastPath, TakesEachEdgeWordWhereverTheSpanEnds) {
  for (const std::string& word : EdgeWords()) {
    for (std::size_t lead = 0; lead < 70; lead += 3) {
      std::string text(lead, ' ');
      for (std::size_t i = 0; i < lead / 3; ++i) text += std::to_string(i % 60) + "\n";
      text += word + " ";
      const std::size_t end = text.size();
      text += std::string(magutan, '7');
      for (const std::size_t room : {std::size_t{1}, lead / 3, lead / 3 + 1, lead / 3 + 2}) {
        if (room == 0) continue;
        const std::string difference = Difference(text, 0, end, room);
        EXPECT_EQ(difference, "") << "word [" << word.substr(0, 40) << "], lead " << lead << ", room "
                                  << room;
      }
    }
  }
}

// Room for fewer values than the words given: every form fills exactly that
// room and not a slot past it, and stops after the word of the last value,
// wherever that falls in or between blocks of the white-space map, when all
// of them lie in the first block, end exactly at a block's end, or run past
// the blocks mapped at once. One-digit words fill a block with as many
// starts as it can hold, and a word passed over ("00") takes a start but no
// room.
TEST(FastPath, FillsExactlyTheRoomItIsGiven) {
  constexpr int past_a_batch = static_cast<int>(batch_bytes / 2 + 100);  // words of two bytes
  for (const auto& [lead, count] : {std::pair{0, 120},
                                    {1, 120},
                                    {2, 120},
                                    {63, 120},
                                    {0, 20},
                                    {5, 20},
                                    {0, 32},
                                    {0, 64},
                                    {1, 300},
                                    {3, past_a_batch}}) {
    std::string text(static_cast<std::size_t>(lead), ' ');
    for (std::int32_t i = 0; i < count; ++i) {
      if (i == 80) text += "00 ";
      text += std::to_string(i % 9 + 1) + ' ';
    }
    const std::size_t end = text.size();
    for (int i = 0; i < 32; ++i) text += "7 ";
    for (std::size_t room = 1; room <= static_cast<std::size_t>(count) + 1; ++room) {
      EXPECT_EQ(Difference(text, 0, end, room), "") << "room " << room << ", lead " << lead;
    }
  }
}

// One-byte words one blank apart put a start on every other byte, the most a
// block holds, through groups of blocks mapped together. Before them, a
// group with one to four starts fewer leaves three, two, one or none over
// for the next, whose list is then as long as it can be. With room for
// every value, the forms that list starts never stop early.
TEST(FastPath, FillsTheListOfStartsToItsMost) {
  for (std::size_t fewer = 1; fewer <= 4; ++fewer) {
    std::string text(2 * fewer, ' ');
    while (text.size() < 4 * batch_bytes) text += "1 ";
    const std::size_t end = text.size();
    text += std::string(magutan, '7');
    const std::size_t values = (end - 2 * fewer) / 2;
    for (const std::size_t room : {values, values + 4, values + 5, values + 100}) {
      EXPECT_EQ(Difference(text, 0, end, room), "") << fewer << " fewer, room " << room;
    }
  }
}

// A word of "0" and one more byte is passed over whatever that byte is,
// unless it is white space and the word is "0"; each such word sits at every
// place of a group of four, with room for every value, so that the forms
// that convert four at a time see it there too.
TEST(FastPath, TakesAZeroOnlyWhenWhiteSpaceFollowsIt) {
  for (std::size_t place = 0; place < 4; ++place) {
    std::string text;
    for (int b = 0; b < 256; ++b) {
      const char c = static_cast<char>(b);
      for (std::size_t i = 0; i < 4; ++i)
        text += i == place ? std::string("0") + c + (model::IsSpace(c) ? "" : " ") : "5 ";
    }
    const std::size_t end = text.size();
    text += std::string(magutan, '0');
    const std::size_t values = kernel_check::Reference(text, 0, end, SIZE_MAX).values.size();
    for (const std::size_t room : {values, values + 5, values + 64}) {
      EXPECT_EQ(Difference(text, 0, end, room), "") << "place " << place << ", room " << room;
    }
  }
}

// Numbers padded with leading zeros to 14 to 41 bytes, four or more side by
// side: each word of a group goes on for its own number of 8-byte pieces,
// below the limit or past it in any of them, and ends anywhere in one; a
// word of zeros alone is passed over. First, a long one beside the last,
// short word of the span: reading on in that word's place would read far
// past what may be read.
TEST(FastPath, TakesLeadingZerosPieceByPieceInEachWordOfAGroup) {
  for (const std::size_t zeros : {std::size_t{90}, std::size_t{300}}) {
    for (std::size_t place = 0; place < 3; ++place) {
      std::string text;
      for (std::size_t i = 0; i < 3; ++i) text += i == place ? std::string(zeros, '0') + "42 " : "3 ";
      text += "5 ";
      const std::size_t end = text.size();
      text += std::string(magutan, '9');
      ASSERT_EQ(Difference(text, 0, end, 64), "") << zeros << " zeros, word " << place;
    }
  }
  const std::string numbers[] = {"0",         "1",          "7",          "42",         "99999999",
                                 "100000000", "2147483647", "2147483648", "4294967296", "12345678901"};
  std::mt19937 rng(7);
  const auto below = [&rng](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  };
  for (int n = 0; n < 4000; ++n) {
    std::string text;
    for (std::size_t words = 4 + below(6); words > 0; --words) {
      const std::string sign = below(3) == 0 ? (below(2) == 0 ? "-" : "+") : "";
      const std::string& number = numbers[below(std::size(numbers))];
      const std::size_t length = std::max(sign.size() + number.size(), 14 + below(28));
      text += sign + std::string(length - sign.size() - number.size(), '0') + number;
      text += below(8) == 0 ? "x " : " ";  // a byte that ends the number inside its word
    }
    const std::size_t end = text.size();
    text += std::string(magutan, '9');
    ASSERT_EQ(Difference(text, 0, end, 64), "") << "span [" << text.substr(0, end) << "]";
  }
}

// Words of sign and leading zeros reaching up to and past 16 bytes, then a
// number below the limit, at it or past it, or a byte that ends it, in
// every place of a group of four whose other words are long by their
// leading zeros alone, then the other way round: the forms that read such
// words again past their zeros take 16 bytes from there, and leave a group
// to the 8-byte pieces where the zeros reach past the first 16.
TEST(FastPath, TakesWordsAgainPastLeadingZerosOfEveryLength) {
  const std::string numbers[] = {"", "7", "x", "-5", "2147483647", "2147483648", "1234567890123456"};
  const std::string beside = "0000000000000042";
  for (const std::string sign : {"", "-", "+"}) {
    for (std::size_t zeros = 0; zeros <= 17; ++zeros) {
      for (const std::string& number : numbers) {
        const std::string word = sign + std::string(zeros, '0') + number;
        if (word.empty()) continue;
        for (std::size_t place = 0; place < 4; ++place) {
          std::string text;
          for (const bool first : {true, false}) {
            for (std::size_t i = 0; i < 4; ++i) text += ((i == place) == first ? word : beside) + " ";
          }
          const std::size_t end = text.size();
          text += std::string(magutan, '0');
          const std::size_t values = kernel_check::Reference(text, 0, end, 8).taken;
          for (const std::size_t room : {std::size_t{8}, std::max<std::size_t>(values, 2) - 1}) {
            ASSERT_EQ(Difference(text, 0, end, room), "")
                << "[" << word << "] in place " << place << ", room " << room;
          }
        }
      }
    }
  }
}

// Eight short words, each passed over or taken by every pattern of the
// eight: words of up to four bytes, one byte of white space apart, as the
// forms that convert eight at a time take them, of every sign, length and
// kind of white space in every place, with room for all of them and for one
// fewer.
TEST(FastPath, TakesEveryPatternOfPassedOverWordsAmongEightShortOnes) {
  const std::string taken[] = {"0", "5", "-7", "+42", "999", "-99", "10", "+1", "-100"};
  const std::string passed[] = {"x", "-0", "+", "00", "0.", "ab", "-a", "+00", "0x"};
  const std::string space = " \t\n\v\f\r";
  for (unsigned pattern = 0; pattern < 256; ++pattern) {
    std::string text;
    for (unsigned i = 0; i < 8; ++i) {
      text += (pattern >> i & 1 ? passed : taken)[(i + pattern) % std::size(taken)];
      text += space[(i + pattern / 8) % space.size()];
    }
    const std::size_t end = text.size();
    text += std::string(magutan, '1');
    const std::size_t values = 8 - static_cast<std::size_t>(std::popcount(pattern));
    for (const std::size_t room : {values + 9, std::max<std::size_t>(values, 1)}) {
      EXPECT_EQ(Difference(text, 0, end, room), "") << "pattern " << pattern << ", room " << room;
    }
  }
}

// `word`, then each of the six white-space bytes, in each of the eight
// places of a group of eight short words, the third of five such groups:
// words of up to three bytes and one byte of white space, so that the forms
// that convert eight at a time take every group in one step and the word in
// that place of it. Every form gives the model's values, with room for all
// of them and for exactly them, and the word is taken, as `value`, or passed
// over when there is none.
void TakeInEveryPlaceOfEightShortWords(const std::string& word, std::optional<std::int32_t> value) {
  const std::string around[] = {"1", "-2", "+3", "45", "-67", "8", "+9", "10"};
  constexpr std::size_t groups = 5, group = 2;
  for (const char space : {' ', '\t', '\n', '\v', '\f', '\r'}) {
    for (std::size_t place = 0; place < 8; ++place) {
      std::string text;
      for (std::size_t i = 0; i < 8 * groups; ++i) {
        if (i == 8 * group + place) {
          text.append(word).append(1, space);
        } else {
          text.append(around[(i + i / 8) % std::size(around)]).append(" ");
        }
      }
      const std::size_t end = text.size();
      text += std::string(magutan, '6');
      const std::vector<std::int32_t> values = kernel_check::Reference(text, 0, end, SIZE_MAX).values;
      ASSERT_EQ(values.size(), 8 * groups - (value ? 0 : 1)) << "[" << word << "]";
      if (value) {
        ASSERT_EQ(values[8 * group + place], *value) << "[" << word << "]";
      }
      for (const std::size_t room : {values.size() + 9, values.size()}) {
        EXPECT_EQ(Difference(text, 0, end, room), "")
            << "[" << word << "] and byte " << int{space} << " in place " << place << ", room " << room;
      }
    }
  }
}

// The word "0" alone is taken; the other words whose number is 0 are passed
// over, wherever they fall in a step of eight and whatever white space ends
// them: the second byte is white space for "0" alone.
TEST(FastPath, TakesExactlyZeroInEveryPlaceOfAStepOfEight) {
  for (const std::string word : {"00", "-0", "+0", "0x", "0-", "0+", "-00"}) {
    TakeInEveryPlaceOfEightShortWords(word, std::nullopt);
  }
  TakeInEveryPlaceOfEightShortWords("0", 0);
}

// A sign alone is a number of no digits, 0, and passed over, wherever it
// falls in a step of eight and whatever white space ends it: with the sign
// counted as a leading 0, its lane must not pass for the exact "0".
TEST(FastPath, PassesOverALoneSignInEveryPlaceOfAStepOfEight) {
  for (const std::string sign : {"+", "-"}) TakeInEveryPlaceOfEightShortWords(sign, std::nullopt);
}

// A sign is one only as a word's first byte: one after it ends the number,
// as any byte but a digit does, wherever the word falls in a step of eight.
TEST(FastPath, TakesASignAsTheFirstByteOnlyInEveryPlaceOfAStepOfEight) {
  const std::pair<std::string, std::optional<std::int32_t>> words[] = {{"--5", std::nullopt},
                                                                       {"+-5", std::nullopt},
                                                                       {"-+5", std::nullopt},
                                                                       {"5-", 5},
                                                                       {"-5-", -5},
                                                                       {"+5+", 5},
                                                                       {"12-", 12}};
  for (const auto& [word, value] : words) TakeInEveryPlaceOfEightShortWords(word, value);
}

// Groups of eight short words but for one, in each place: a word whose first
// four bytes are digits or a sign and digits, which may go on, or one after
// which the eight no longer fit two 16-byte pieces. Such a group goes four
// at a time; then eight at a time again.
TEST(FastPath, EightWordsWithOneNotShortGoFourAtATime) {
  const std::string odd[] = {"1234",
                             "-123",
                             "+999",
                             "12345",
                             "-2147483648",
                             "0000000000000000000007",
                             std::string("7").append(13, ' '),
                             "8\n\n\n\n\n\n\n\n\n",
                             "abcdefghijklmnop"};
  for (const std::string& word : odd) {
    for (std::size_t place = 0; place < 8; ++place) {
      std::string text;
      for (std::size_t group = 0; group < 6; ++group) {
        for (std::size_t i = 0; i < 8; ++i)
          text.append(group % 2 == 1 && i == place ? word : "-12").append(" ");
      }
      const std::size_t end = text.size();
      text += std::string(magutan, '3');
      EXPECT_EQ(Difference(text, 0, end, 100), "") << "[" << word << "] in place " << place;
    }
  }
}

// Among dense short words, a group of eight whose fourth or eighth word
// starts 12 to 40 bytes after the first of its four: at 12 its first four
// bytes still lie in the 16 from the first, past that they do not, and the
// group goes four at a time. The far word is long or short, and the first
// starts with a sign or a digit, so that a lane that reached past its
// 16 bytes would read a wrong byte where it matters.
TEST(FastPath, EightWordsThatDoNotFitTwoChunksGoFourAtATime) {
  std::string dense;
  for (int i = 0; i < 16; ++i) dense.append(i % 3 ? "1 " : "-1 ");
  for (const std::size_t far :
       {std::size_t{12}, std::size_t{13}, std::size_t{14}, std::size_t{16}, std::size_t{40}}) {
    for (const std::string first : {"-1", "+1", "1"}) {
      for (const std::string word : {"1234", "12", "-123"}) {
        for (const bool upper : {false, true}) {
          std::string half = first + " 2 3 ";
          half.append(far - half.size(), ' ').append(word).append(" ");
          const std::string text_words =
              dense + (upper ? "4 5 6 7 " + half : half + "4 5 6 7 ") + dense + dense;
          std::string text = text_words;
          const std::size_t end = text.size();
          text += std::string(magutan, '8');
          EXPECT_EQ(Difference(text, 0, end, 200), "")
              << "[" << word << "] " << far << " bytes after [" << first << "], "
              << (upper ? "upper" : "lower") << " half";
        }
      }
    }
  }
}

// Every arrangement of word starts in 8 bytes, among blocks dense with
// starts, as a span of short words makes them: each in its own block,
// beside pieces of four starts, in every piece of it.
TEST(FastPath, ListsEveryArrangementOfStartsInADenseBlock) {
  std::string text;
  for (unsigned pattern = 0; pattern < 256; ++pattern) {
    if ((pattern & pattern >> 1) != 0) continue;  // a start follows white space
    for (unsigned piece = 0; piece < 8; ++piece) {
      const unsigned starts = piece == pattern % 8 ? pattern : 0x55;
      for (unsigned j = 0; j < 8; ++j) {
        const bool next = j < 7 ? (starts >> (j + 1) & 1) != 0 : true;  // every piece starts with a word
        if (starts >> j & 1) {
          text += static_cast<char>('1' + j);
        } else if (!text.empty() && !model::IsSpace(text.back()) && !next) {
          text += '0';  // a word goes on
        } else {
          text += j % 2 ? '\t' : ' ';
        }
      }
    }
  }
  text += ' ';
  const std::size_t end = text.size();
  text += std::string(magutan, '5');
  const std::size_t values = kernel_check::Reference(text, 0, end, SIZE_MAX).values.size();
  ASSERT_GT(values, 55u * 7 * 4);
  EXPECT_EQ(Difference(text, 0, end, values + 100), "");
}

// One to three words, then more white space than starts are held back for,
// then more words: the words before it are taken before the run, and those
// after it as usual.
TEST(FastPath, TakesTheWordsBeforeALongRunOfWhiteSpace) {
  for (std::size_t before = 1; before <= 3; ++before) {
    for (const std::size_t run :
         {std::size_t{65000}, std::size_t{65536}, std::size_t{70000}, std::size_t{140000}}) {
      std::string text;
      for (std::size_t i = 0; i < before; ++i) text.append("-").append(std::to_string(i + 1)).append(" ");
      text += std::string(run, before % 2 ? '\n' : ' ');
      for (int i = 0; i < 40; ++i) text += std::to_string(i) + " ";
      const std::size_t end = text.size();
      text += std::string(magutan, '2');
      EXPECT_EQ(Difference(text, 0, end, 100), "")
          << before << " words, then " << run << " bytes of white space";
    }
  }
}

// Words at each edge of the lengths the fast path converts differently (a
// run of sign and digits of 3 or 4 bytes, 7, 8 or 9, 15, 16 or 17), signed
// and not, taken or passed over, with digits or white space after them: each
// next to each other in every place of a group of four, the group after it
// the other way round, with room for all the values and for one fewer.
TEST(FastPath, TakesEachLengthNextToEachOtherInEveryPlaceOfAGroup) {
  const std::string words[] = {
      "999",
      "-99",
      "0",
      "x",
      "9999",
      "-999",
      "+000",
      "1234567",
      "-123456",
      "12345678",
      "-1234567",
      "00000000",
      "123456789",
      "-12345678",
      "0000000x9",
      "123456789012345",
      "-12345678901234",
      "000000000000000",
      "1234567890123456",
      "-123456789012345",
      "0000002147483647",
      "0000002147483648",
      "-000002147483648",
      "12345678901234567",
      "-0000000000000042",
      "00000000000000042",
      "+0000000000000000",
      "1234567890123456x",
      "214748364x8",
      "9999999999999999999",
      "-9999999999999999999",
      "abcdefghijklmnopq",
  };
  for (const std::string& a : words) {
    for (const std::string& b : words) {
      for (std::size_t place = 0; place < 4; ++place) {
        std::string text;
        for (const bool first : {true, false}) {
          for (std::size_t i = 0; i < 4; ++i) text += ((i == place) == first ? a : b) + (i % 2 ? "\t" : "\n");
        }
        const std::size_t end = text.size();
        text += std::string(magutan, '8');
        const std::size_t values = kernel_check::Reference(text, 0, end, 8).taken;
        for (const std::size_t room : {std::size_t{8}, std::max<std::size_t>(values, 2) - 1}) {
          ASSERT_EQ(Difference(text, 0, end, room), "")
              << "[" << a << "] in place " << place << " among [" << b << "], room " << room;
        }
      }
    }
  }
}

// Among long words far apart, where a group of four each at least 10^10 by
// their first 12 bytes is held at the limit without being converted: words
// on each side of that edge (11 digits after a first not 0, or 12 bytes of
// sign or 0 and digits after a second not 0), in range or past it, signed
// or not, each in every place of a group whose other three are past it by
// either way, with room for all the values and for one fewer.
TEST(FastPath, TakesEachSideOfTheLimitsEdgeInEveryPlaceAmongLongWords) {
  const std::string words[] = {
      "12345678901",   "-1234567890",   "+1234567890",    "01234567890",   "-01234567890",  "012345678901",
      "-12345678901",  "+02147483647",  "002147483647",   "-02147483648",  "99999999999",   "21474836470",
      "-2147483648",   "0000000000042", "-0000000000042", "12345678x9012", "123456789012x", "-123456789x0123",
      "0000000000000", "00000000000",   "-00000000000",   "+00000000001",  "-000000000001", "1234567890123x",
      "-99999999999",  "1234x67890123", "+12x4567890123", "1234567890",    "2147483647",    "2147483648",
      "1000000000",    "10000000000",
  };
  const std::string past[] = {"99999999999999", "-99999999999999"};
  for (const std::string& word : words) {
    for (std::size_t place = 0; place < 4; ++place) {
      std::string text;
      for (std::size_t group = 0; group < 3; ++group) {
        for (std::size_t i = 0; i < 4; ++i) text += (group == 1 && i == place ? word : past[i % 2]) + "   \n";
      }
      const std::size_t end = text.size();
      text += std::string(magutan, '5');
      const std::size_t values = kernel_check::Reference(text, 0, end, 12).taken;
      for (const std::size_t room : {std::size_t{12}, values - 1}) {
        ASSERT_EQ(Difference(text, 0, end, room), "")
            << "[" << word << "] in place " << place << ", room " << room;
      }
    }
  }
}

// Words on each side of the edge between short words, whose first four
// bytes tell their value, and long ones, each next to each other in every
// place of a group of eight, then the other way round, with a word after the
// groups: the forms that take short and long words apart list the long ones,
// convert each kind by itself and put the values back in order. Room for all
// the values and for one fewer, which ends in the second group.
TEST(FastPath, TakesEachSideOfTheShortWordsEdgeInEveryPlaceOfEight) {
  const std::string words[] = {"999",
                               "-99",
                               "+99",
                               "0",
                               "00",
                               "x",
                               "-",
                               "+",
                               "9x",
                               "9999",
                               "-999",
                               "+999",
                               "0000",
                               "-00",
                               "99x",
                               "999x",
                               "1234567890123456",
                               "-0000000000000007"};
  for (const std::string& a : words) {
    for (const std::string& b : words) {
      for (std::size_t place = 0; place < 8; ++place) {
        std::string text;
        for (const bool first : {true, false}) {
          for (std::size_t i = 0; i < 8; ++i) text += ((i == place) == first ? a : b) + (i % 3 ? " " : "\n");
        }
        text += "1\n";
        const std::size_t end = text.size();
        text += std::string(magutan, '8');
        const std::size_t values = kernel_check::Reference(text, 0, end, SIZE_MAX).taken;
        for (const std::size_t room : {values, std::max<std::size_t>(values, 2) - 1}) {
          ASSERT_EQ(Difference(text, 0, end, room), "")
              << "[" << a << "] in place " << place << " among [" << b << "], room " << room;
        }
      }
    }
  }
}

// Short and long words in every arrangement of a group of eight, each word
// taken or passed over in several patterns, in three groups (the second the
// other way round) and a word after them. Short: the first four bytes tell
// the value (a sign counts as a digit); long: they are all digits. Rooms for
// all the values and for fewer, ending in each group, down to the least that
// a step of eight is taken with.
TEST(FastPath, PutsShortAndLongWordsBackInOrderInEveryArrangementOfEight) {
  // By length (short, long), then taken or passed over.
  const std::string words[2][2][3] = {{{"7", "-42", "+9"}, {"x", "-", "0x"}},
                                      {{"1234", "-98765", "2147483648"}, {"0000", "-0000", "00000x"}}};
  std::mt19937 rng(8);
  for (unsigned longs = 0; longs < 256; ++longs) {
    for (const unsigned passed : {0u, 0xFFu, longs, ~longs & 0xFF, static_cast<unsigned>(rng()) & 0xFF}) {
      std::string text;
      for (unsigned group = 0; group < 3; ++group) {
        const unsigned kind = group == 1 ? ~longs : longs;
        for (unsigned i = 0; i < 8; ++i) {
          text += words[kind >> i & 1][passed >> i & 1][(i + group) % 3];
          text += " \t\n"[(i + group) % 3];
        }
      }
      text += "5\n";
      const std::size_t end = text.size();
      text += std::string(magutan, '3');
      const std::size_t values = kernel_check::Reference(text, 0, end, SIZE_MAX).taken;
      for (const std::size_t room :
           {values + 1, values, std::max<std::size_t>(values, 2) - 1,
            std::max<std::size_t>(values * 2 / 3, 1), values / 3 + 1, std::size_t{9}}) {
        ASSERT_EQ(Difference(text, 0, end, room), "")
            << "long words " << longs << ", passed over " << passed << ", room " << room;
      }
    }
  }
}

// Numbers padded with leading zeros to 16 to 24 bytes, as a column of fixed
// width gives them, for tens of kilobytes, then other words, then padded
// ones again: a form that reads such words past their zeros at once once
// the batches before are full of them starts and stops doing so on the way,
// and takes the words around each change as the others do.
TEST(FastPath, TakesRunsOfPaddedNumbersBetweenOtherWords) {
  std::mt19937 rng(16);
  const auto below = [&rng](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  };
  const auto padded = [&] {
    const std::string sign = below(4) == 0 ? "-" : below(4) == 0 ? "+" : "";
    const std::string number = below(50) == 0 ? "2147483648" : std::to_string(below(2147483647));
    const std::size_t width = 16 + below(9);
    return sign + std::string(width - sign.size() - std::min(width - sign.size(), number.size()), '0') +
           number;
  };
  const auto other = [&] {
    return below(3) == 0 ? std::to_string(below(100)) : std::to_string(1000000000 + below(1000000000));
  };
  std::string text;
  const std::pair<std::size_t, bool> runs[] = {{40, true}, {10, false}, {30, true}, {3, false}, {20, true}};
  for (const auto& [kilobytes, zeros] : runs) {
    for (const std::size_t stop = text.size() + 1024 * kilobytes; text.size() < stop;) {
      text += (zeros ? padded() : other()) + (below(7) == 0 ? "\r\n" : "\n");
    }
  }
  const std::size_t end = text.size();
  text += std::string(magutan, '0');
  const std::size_t values = kernel_check::Reference(text, 0, end, end).taken;
  for (const std::size_t room : {values + 1, values, values / 2, values / 3 + 1}) {
    EXPECT_EQ(Difference(text, 0, end, room), "") << "room " << room << " of " << values;
  }
}

// Batches of one kind of word after batches of another, a few kilobytes of
// each: short words, words of 9 to 11 bytes, long words padded with leading
// zeros, words of every length, so that a form which chooses its step by the
// batches before meets every change of kind.
TEST(FastPath, TakesEveryKindOfWordAfterEveryOther) {
  std::mt19937 rng(38);
  const auto below = [&rng](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  };
  const auto word = [&](unsigned kind) {
    const std::string sign = below(4) == 0 ? "-" : below(4) == 0 ? "+" : "";
    std::string digits = std::to_string(below(1000000000));
    switch (kind) {
      case 0:
        return sign + std::to_string(below(100));
      case 1:
        return sign + digits.append(std::to_string(below(100)));
      case 2:
        return sign + std::string(16 + below(10), '0') + digits;
      default:
        return below(10) == 0 ? std::string("x1") : sign + digits.substr(0, 1 + below(digits.size()));
    }
  };
  std::string text;
  for (unsigned from = 0; from < 4; ++from) {
    for (unsigned to = 0; to < 4; ++to) {
      for (const unsigned kind : {from, to}) {
        for (const std::size_t stop = text.size() + 3000 + below(3000); text.size() < stop;) {
          text += word(kind) + (below(5) == 0 ? "\r\n" : " ");
        }
      }
    }
  }
  const std::size_t end = text.size();
  text += std::string(magutan, '3');
  const std::size_t values = kernel_check::Reference(text, 0, end, end).taken;
  for (const std::size_t room : {values + 1, values, values / 2}) {
    EXPECT_EQ(Difference(text, 0, end, room), "") << "room " << room << " of " << values;
  }
}

// Spans meeting the contract, of every kind of word and white space, each
// after some bytes the span does not hold, and ending anywhere in a block
// before bytes that must not be taken, with every kind of room.
TEST(FastPath, EveryFormAgreesOnGeneratedSpans) {
  EXPECT_EQ(kernel_check::GeneratedSpans(20240611, 20000), "");
}

}  // namespace
