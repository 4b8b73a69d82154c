// In-process tests of the file loader. Its failures end the process, so those
// run in a child process whose exit status and standard output are checked.
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <climits>
#include <fstream>
#include <sstream>

#include "harness.hpp"

namespace {

using harness::CaptureOutput;
using harness::List;
using harness::SetInput;

class Loader : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "loaderXXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern + "/";
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string Path(const std::string& name) const { return dir_ + name; }

  std::string Write(const std::string& name, const std::string& content) const {
    std::ofstream(Path(name), std::ios::binary) << content;
    return Path(name);
  }

  static std::string Contents(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

  // Runs the loader with `input` on stdin in a child process that must end
  // with exit status 1, and returns what the child wrote on stdout. With
  // `as_nobody`, the child gives up root before it loads.
  std::string Fails(const std::string& input, bool as_nobody = false) const {
    const std::string out = Path("stdout");
    EXPECT_EXIT(
        {
          SetInput(input);
          const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
          dup2(fd, 1);
          if (as_nobody) BecomeNobody();
          Fajlbololvas();
        },
        ::testing::ExitedWithCode(1), "");
    return Contents(out);
  }

  // Loads `path` in a child process that must end well, and returns the values
  // it appended, blank-separated.
  std::string Loads(const std::string& path, bool as_nobody) const {
    const std::string out = Path("values");
    EXPECT_EXIT(
        {
          SetInput(path);
          const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
          if (as_nobody) BecomeNobody();
          h.clear();
          CaptureOutput(Fajlbololvas);
          std::string values;
          for (const std::int32_t v : h) {
            if (!values.empty()) values += ' ';
            values += std::to_string(v);
          }
          std::exit(write(fd, values.data(), values.size()) == static_cast<ssize_t>(values.size()) ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
    return Contents(out);
  }

  static void BecomeNobody() {
    const unsigned nobody = 65534;
    if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) std::_Exit(3);
  }

  std::string dir_;
};

const std::string prompt = "kerem a fajl nevet: ";
const std::string faulty = prompt + "hibas fajl\n";

TEST_F(Loader, AppendsTheNumberAtTheStartOfEachRecordsFourthField) {
  const struct {
    std::string file;
    std::vector<std::int32_t> values;
  } cases[] = {
      {"1.2.3.40\n", {40}},
      {"a.b.c.4.5\n", {4}},
      {"a.b.c.x\n1.2.3.\n", {0, 0}},
      {"a.b.c. 40\n", {40}},
      {"1.2.3.4\n5.6.7.8", {4, 8}},  // no line break after the last record
      {"1.2.3.", {0}},
      {"", {}},
      {"1.2.3.4\n1.2.3.5\n", {4, 5}},
      {"1.2.3.40\r\n5.6.7.-8\r\na.b.c.\r\n", {40, -8, 0}},
      {"5\n1.2.3.4\n", {4}},  // a line with too few dots runs on into the next
      {"1.2.3.4\n\n", {4}},
      {"1.2.3.4\n \t\r\n  ", {4}},
      {"a.b.c.0\na.b.c.-7\na.b.c.999\n", {0, -7, 999}},
      {"a.b.c.4294967301\na.b.c.-4294967301\n", {INT32_MAX, INT32_MIN}},
      {"a\nb.c\nd.e\nf.+12 dozen\n", {12}},
  };
  for (const auto& k : cases) {
    const std::string path = Write("records.txt", k.file);
    h = {-99};
    SetInput(path + "\n");
    EXPECT_EQ(CaptureOutput(Fajlbololvas), prompt);
    std::vector<std::int32_t> want = {-99};
    want.insert(want.end(), k.values.begin(), k.values.end());
    EXPECT_EQ(List(), want) << "file [" << k.file << "]";
    EXPECT_EQ(Contents(path), k.file) << "the file must be left as it was";
  }
}

// Fields longer than the loader's buffer, and a fourth field that straddles it.
TEST_F(Loader, ReadsFieldsLongerThanItsBuffer) {
  std::string file(100000, 'x');
  file += ".b.c.";
  file.append((1 << 16) - file.size() % (1 << 16) - 2, ' ');
  file += "12345\n1.2.3.6\n";
  const std::string path = Write("long.txt", file);
  h.clear();
  SetInput(path);
  CaptureOutput(Fajlbololvas);
  EXPECT_EQ(List(), (std::vector<std::int32_t>{12345, 6}));
}

TEST_F(Loader, UsesOnlyTheFirstWordAsTheName) {
  const std::string path = Write("my", "1.2.3.7\n");
  h.clear();
  SetInput(path + " file.txt\n");
  CaptureOutput(Fajlbololvas);
  EXPECT_EQ(List(), std::vector<std::int32_t>{7});
  std::string rest;
  Szam sz;
  bemenet.Szo(sz, &rest, 100);
  EXPECT_EQ(rest, "file.txt") << "the second word stays unread";
}

// A field of 256 MiB (a sparse file, so the test needs no disk space) must not
// need memory of its size.
TEST_F(Loader, ReadsAHugeFieldInBoundedMemory) {
  const std::string path = Write("huge.txt", "a.b.c.");
  ASSERT_EQ(truncate(path.c_str(), 256 << 20), 0);
  EXPECT_EXIT(
      {
        rusage before{};
        rusage after{};
        getrusage(RUSAGE_SELF, &before);
        h.clear();
        SetInput(path);
        CaptureOutput(Fajlbololvas);
        getrusage(RUSAGE_SELF, &after);
        const long grown_kib = after.ru_maxrss - before.ru_maxrss;
        std::fprintf(stderr, "values: %zu, memory grown by %ld KiB\n", h.size(), grown_kib);
        std::exit(List() == std::vector<std::int32_t>{0} && grown_kib < 16 * 1024 ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(Loader, ReportsAFileItCannotUseAndEndsWithStatusOne) {
  Write("real.txt", "1.2.3.4\n");
  const std::string names[] = {
      Path("missing.txt"),
      dir_,                                           // a folder
      "",                                             // input ends before a name
      Path("real.txt") + std::string(1, '\0') + "x",  // must not open real.txt
      Path(std::string(70000, 'n')),                  // longer than any system opens
      "/proc/self/mem",                               // opens for reading and writing, but reading it fails
  };
  for (const std::string& name : names) {
    EXPECT_EQ(Fails(name), faulty) << "name of " << name.size() << " bytes";
  }
}

// A name longer than the 64 KiB the loader keeps of it, whose first 64 KiB
// name a file that exists (a run of "./" before its name): reported, and
// that file never opened.
TEST_F(Loader, ReportsANameLongerThanItKeepsAndOpensNoPartOfIt) {
  constexpr std::size_t kept = 1 << 16;
  const std::string file = "real.txt";
  Write(file, "1.2.3.4\n");
  static std::string start;  // read by on_open, which takes no capture
  start = dir_;
  if ((kept - start.size() - file.size()) % 2) start += '/';
  while (start.size() + file.size() < kept) start += "./";
  start += file;
  ASSERT_EQ(start.size(), kept);
  harness::on_open = [](const char* name) {
    if (start == name) std::_Exit(4);
  };
  for (const std::string& more : {std::string("x"), std::string("/"), std::string(70000, 'y')}) {
    EXPECT_EQ(Fails(start + more), faulty) << more.size() << " bytes past the 64 KiB";
  }
  harness::on_open = nullptr;
}

TEST_F(Loader, ReportsARecordCutShortBeforeItsFourthField) {
  for (const std::string file : {"1.2.3.4\n5.6", "1.2.3.4\n5", "1.2.3.4\n.", "7.8.9"}) {
    EXPECT_EQ(Fails(Write("short.txt", file)), faulty) << "file [" << file << "]";
  }
}

// Root may open any file for writing, so as root the loader runs as the user
// nobody for this test.
TEST_F(Loader, ReportsAReadOnlyFile) {
  const std::string path = Write("readonly.txt", "1.2.3.4\n");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  EXPECT_EQ(Fails(path, geteuid() == 0), faulty);
  EXPECT_EQ(Contents(path), "1.2.3.4\n");
  // The same file, writable, loads: it was the mode that failed, not the user.
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  EXPECT_EQ(Loads(path, geteuid() == 0), "4");
}

}  // namespace
