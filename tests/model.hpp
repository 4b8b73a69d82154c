// A second, deliberately plain reading of the program's rules, used as the
// oracle by the differential test and the fuzzers. It shares no code with the
// program: whole texts in std::string, one rule at a time, no buffers. Keep it
// simple enough to check by eye against the README; speed does not matter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace model {

inline bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number at `pos` in `text` as C's atoi reads it: white space, an optional
// sign, decimal digits. The magnitude is held at 2147483648 once past it, so
// any number of digits fits. Leaves `pos` on the first byte after the number.
struct Number {
  bool negative = false;
  bool digits = false;         // a digit was seen
  std::int64_t magnitude = 0;  // at most 2147483648
};

inline Number ReadNumber(const std::string& text, std::size_t& pos) {
  Number number;
  while (pos < text.size() && IsSpace(text[pos])) ++pos;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    number.negative = text[pos] == '-';
    ++pos;
  }
  while (pos < text.size() && IsDigit(text[pos])) {
    number.magnitude = number.magnitude * 10 + (text[pos] - '0');
    if (number.magnitude > 2147483648) number.magnitude = 2147483648;
    number.digits = true;
    ++pos;
  }
  return number;
}

// atoi held at the 32-bit limits: -2147483648 to 2147483647.
inline std::int32_t Atoi(const std::string& text) {
  std::size_t pos = 0;
  const Number number = ReadNumber(text, pos);
  if (number.negative) return static_cast<std::int32_t>(-number.magnitude);
  return static_cast<std::int32_t>(number.magnitude > 2147483647 ? 2147483647 : number.magnitude);
}

// What one run of the program shows: its standard output and error, its exit
// status, and on success the value list it counted.
struct Run {
  std::string out;
  std::string err;
  int status = 0;
  std::vector<std::int32_t> h;
};

inline Run Fail(Run run, const std::string& message) {
  run.err = message + "\n";
  run.status = 1;
  run.h.clear();
  return run;
}

// The whole console dialogue for `input`.
inline Run Dialogue(const std::string& input) {
  Run run;
  run.out = "hany elem lesz: ";

  // The count must be a whole number from 0 to 2147483647 ("-0" is 0).
  std::size_t pos = 0;
  const Number count = ReadNumber(input, pos);
  if (!count.digits || (count.negative && count.magnitude > 0) || count.magnitude > 2147483647) {
    return Fail(run, "szamlalo: hibas elemszam: 0 es 2147483647 kozotti egesz szamot kerek");
  }
  const auto n = static_cast<std::int32_t>(count.magnitude);

  for (std::int32_t i = 0; i < n; ++i) {
    run.out += "kerem az " + std::to_string(i) + ". erteket";
    for (;;) {
      while (pos < input.size() && IsSpace(input[pos])) ++pos;
      if (pos == input.size())
        return Fail(run, "szamlalo: a bemenet veget ert, mielott minden ertek megerkezett");
      std::string word;
      while (pos < input.size() && !IsSpace(input[pos])) word += input[pos++];
      const std::int32_t c = Atoi(word);
      if (c != 0 || word == "0") {
        run.h.push_back(c);
        break;
      }
    }
  }

  int in_range = 0;
  for (const std::int32_t v : run.h) {
    if (v >= 1 && v <= 50) ++in_range;
  }
  run.out += "az eredmeny: " + std::to_string(in_range) + "\n";
  return run;
}

// The file loader on a file holding `file`: `h` is what it appends, `out` what
// it writes after its prompt.
inline Run Loader(const std::string& file) {
  Run run;
  run.out = "kerem a fajl nevet: ";
  std::size_t pos = 0;
  while (pos < file.size()) {
    // Fields 1 to 3 each end at a dot. A record the file cuts short before its
    // fourth field is harmless when it is only white space, and faulty otherwise.
    const std::size_t record = pos;
    bool cut_short = false;
    for (int field = 1; field <= 3 && !cut_short; ++field) {
      const std::size_t dot = file.find('.', pos);
      if (dot == std::string::npos) {
        cut_short = true;
      } else {
        pos = dot + 1;
      }
    }
    if (cut_short) {
      for (std::size_t k = record; k < file.size(); ++k) {
        if (!IsSpace(file[k])) {
          run.out += "hibas fajl\n";
          run.status = 1;
          run.h.clear();
          return run;
        }
      }
      break;
    }
    // Field 4 ends at a line break or at the end of the file.
    const std::size_t line_end = file.find('\n', pos);
    const std::size_t end = line_end == std::string::npos ? file.size() : line_end;
    run.h.push_back(Atoi(file.substr(pos, end - pos)));
    pos = line_end == std::string::npos ? file.size() : line_end + 1;
  }
  return run;
}

}  // namespace model
