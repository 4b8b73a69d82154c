// Runs the built program as a separate process in the situations a table of
// texts cannot set up: a person waiting at the prompt, standard streams that
// are full or closed, and input far larger than memory should ever hold.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model.hpp"
#include "sanitizer.hpp"

namespace {

const char* const program = SZAMLALO_PATH;
const std::string input_ended = "szamlalo: a bemenet veget ert, mielott minden ertek megerkezett\n";
const std::string out_of_memory = "szamlalo: nincs eleg memoria\n";

struct Result {
  std::string out;
  std::string err;
  int status = -1;       // exit status, or -1 if a signal ended the process
  int signal = 0;        // the signal that ended it, if one did
  long max_rss_kib = 0;  // peak resident memory
};

// Where standard output goes: a file read back whole, or only its last 4 KiB
// (tail) for runs of millions of prompts; a full device; nowhere (closed); or
// /dev/null.
enum class Stdout { file, tail, full, closed, null };

std::string ReadAll(std::FILE* f, long last = 0) {
  std::string text;
  std::rewind(f);
  if (last > 0 && std::fseek(f, -last, SEEK_END) != 0) std::rewind(f);
  char buf[1 << 16];
  for (std::size_t k; (k = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, k);
  return text;
}

bool WriteAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t k = write(fd, p, n);
    if (k < 0) return false;  // the program has stopped reading
    p += k;
    n -= static_cast<std::size_t>(k);
  }
  return true;
}

// Starts the program with its stdin on a pipe (or closed) and stdout and stderr
// as asked; `in_child` runs in the child just before the program starts, to set
// its limits. A program still running after a minute is killed by its alarm,
// so a hang fails the test instead of stalling the suite.
pid_t Start(int* stdin_fd, int stdout_fd, Stdout mode, int stderr_fd,
            const std::function<void()>& in_child = nullptr) {
  int in[2] = {-1, -1};
  if (stdin_fd && pipe(in) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(60);
    if (stdin_fd) {
      dup2(in[0], 0);
      close(in[0]);
      close(in[1]);
    } else {
      close(0);
    }
    if (mode == Stdout::full || mode == Stdout::null) {
      const int fd = open(mode == Stdout::full ? "/dev/full" : "/dev/null", O_WRONLY);
      dup2(fd, 1);
      close(fd);
    } else if (mode == Stdout::closed) {
      close(1);
    } else {
      dup2(stdout_fd, 1);
    }
    dup2(stderr_fd, 2);
    if (in_child) in_child();
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  if (stdin_fd) {
    close(in[0]);
    *stdin_fd = in[1];
  }
  return pid;
}

Result Finish(pid_t pid) {
  Result r;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  r.max_rss_kib = usage.ru_maxrss;
  return r;
}

// Runs the program with `feed` writing its standard input, or with standard
// input closed when there is no `feed`.
Result RunProgram(const std::function<void(int)>& feed, Stdout mode = Stdout::file,
                  const std::function<void()>& in_child = nullptr) {
  signal(SIGPIPE, SIG_IGN);
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  int in = -1;
  const pid_t pid = Start(feed ? &in : nullptr, fileno(out), mode, fileno(err), in_child);
  if (feed) {
    feed(in);
    close(in);
  }
  Result r = Finish(pid);
  r.out = ReadAll(out, mode == Stdout::tail ? 4096 : 0);
  r.err = ReadAll(err);
  std::fclose(out);
  std::fclose(err);
  return r;
}

std::function<void(int)> Text(const std::string& text) {
  return [text](int fd) { WriteAll(fd, text.data(), text.size()); };
}

// Writes `count` copies of byte `c`, a block at a time.
void Repeat(int fd, char c, std::size_t count) {
  const std::string block(1 << 20, c);
  for (std::size_t done = 0; done < count; done += block.size()) {
    if (!WriteAll(fd, block.data(), std::min(block.size(), count - done))) return;
  }
}

TEST(Streams, AnUnwritableStdoutIsAnErrorNotASuccess) {
  for (const Stdout mode : {Stdout::full, Stdout::closed}) {
    const Result r = RunProgram(Text("2 1 2\n"), mode);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "szamlalo: a kimenet nem irhato\n");
  }
}

// A stdout that takes part of the output and then refuses the rest: a file
// size limit, with the signal for it ignored so the write fails instead. Once
// in the middle of a long run, once on the very last line.
TEST(Streams, AStdoutThatFailsPartWayIsAnError) {
  const std::string short_run = "2 1 2\n";
  std::string long_run = "20000";
  for (int i = 0; i < 20000; ++i) long_run += " 1";
  const struct {
    std::string input;
    rlim_t limit;
  } cases[] = {
      {long_run, 100000},
      {short_run, model::Dialogue(short_run).out.size() - 1},
  };
  for (const auto& k : cases) {
    const std::string want = model::Dialogue(k.input).out;
    const Result r = RunProgram(Text(k.input), Stdout::file, [limit = k.limit] {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit size{limit, limit};
      setrlimit(RLIMIT_FSIZE, &size);
    });
    EXPECT_EQ(r.status, 1) << "limit " << k.limit;
    EXPECT_EQ(r.err, "szamlalo: a kimenet nem irhato\n") << "limit " << k.limit;
    EXPECT_LE(r.out.size(), k.limit);
    EXPECT_EQ(r.out, want.substr(0, r.out.size())) << "what was written must be the start of the output";
  }
}

TEST(Streams, AClosedStdinIsReportedAsUnreadable) {
  const Result r = RunProgram(nullptr);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "hany elem lesz: ");
  EXPECT_EQ(r.err, "szamlalo: a bemenet nem olvashato\n");
}

constexpr std::size_t giant = std::size_t{200} << 20;

// What a run may take beyond the program's own start-up: far less than any of
// the inputs below, which are hundreds of megabytes or announce gigabytes.
long MemoryBoundKib() {
  static const long bound = RunProgram(Text("0\n")).max_rss_kib + 24 * 1024;
  return bound;
}

// The input stays open a while after the values, so pages faulted in ahead of
// the reader would show in the peak.
TEST(Memory, AHugeCountTakesNoMemoryUntilValuesArrive) {
  const Result r = RunProgram([](int fd) {
    WriteAll(fd, "2000000000 1 2 3", 16);
    usleep(300000);
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "hany elem lesz: kerem az 0. erteketkerem az 1. erteketkerem az 2. erteketkerem az 3. erteket");
  EXPECT_EQ(r.err, input_ended);
  EXPECT_LT(r.max_rss_kib, MemoryBoundKib());
}

// A 200 MiB word of nines saturates and is not counted; a 200 MiB word of
// zeros is passed over, not taken for "0"; a count of 200 MiB of leading
// zeros is still 2.
TEST(Memory, GiantWordsAreReadInBoundedMemory) {
  const Result r = RunProgram([](int fd) {
    Repeat(fd, '0', giant);
    WriteAll(fd, "2 ", 2);
    Repeat(fd, '9', giant);
    WriteAll(fd, " ", 1);
    Repeat(fd, '0', giant);
    WriteAll(fd, " 7\n", 3);
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "hany elem lesz: kerem az 0. erteketkerem az 1. erteketaz eredmeny: 1\n");
  EXPECT_EQ(r.err, "");
  EXPECT_LT(r.max_rss_kib, MemoryBoundKib());
}

// Under an address-space limit far below a huge count, the list takes the room
// there is: a hundred thousand values fit in it, and the run ends only when
// the input does.
TEST(Memory, AHugeCountUnderAnAddressSpaceLimitTakesTheRoomThereIs) {
#ifdef SZAMLALO_ASAN
  GTEST_SKIP() << "the address sanitizer reserves terabytes of address space and cannot run under a limit";
#endif
  std::string input = "2000000000";
  for (int i = 0; i < 100000; ++i) input += i % 5 ? " 7" : "\n-3";
  const Result r = RunProgram(Text(input), Stdout::file, [] {
    const rlimit space{rlim_t{96} << 20, rlim_t{96} << 20};
    setrlimit(RLIMIT_AS, &space);
  });
  const model::Run want = model::Dialogue(input);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, input_ended);
  EXPECT_TRUE(r.out == want.out) << "the output differs from the model's; " << r.out.size() << " bytes";
}

// Values keep arriving until memory runs out under an address-space limit: the
// program must end with its own message, not an abort or a signal.
TEST(Memory, RunningOutOfMemoryIsTheProgramsOwnError) {
#ifdef SZAMLALO_ASAN
  GTEST_SKIP() << "the address sanitizer reserves terabytes of address space and cannot run under a limit";
#endif
  const Result r = RunProgram(
      [](int fd) {
        WriteAll(fd, "2000000000\n", 11);
        const std::string block = [] {
          std::string b;
          while (b.size() < (1 << 20)) b += "1 22 -3\n";
          return b;
        }();
        while (WriteAll(fd, block.data(), block.size())) {
        }
      },
      Stdout::null,
      [] {
        const rlimit space{rlim_t{96} << 20, rlim_t{96} << 20};
        setrlimit(RLIMIT_AS, &space);
      });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, out_of_memory);
}

// Reads what the program writes until it has written `want` or has been
// silent for ten seconds, which only a missing flush would cause.
std::string ReadUntil(int fd, const std::string& want) {
  std::string got;
  while (got.size() < want.size()) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) break;
    char buf[4096];
    const ssize_t k = read(fd, buf, sizeof buf);
    if (k <= 0) break;
    got.append(buf, static_cast<std::size_t>(k));
  }
  return got;
}

TEST(Terminal, EveryPromptIsVisibleWhileTheProgramWaits) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  std::FILE* err = std::tmpfile();
  int in = -1;
  const pid_t pid = Start(&in, out[1], Stdout::file, fileno(err));
  close(out[1]);

  const std::string steps[][2] = {
      {"", "hany elem lesz: "},
      {"3 1 2 ", "kerem az 0. erteketkerem az 1. erteketkerem az 2. erteket"},
      {"abc ", ""},  // passed over in silence
      {"5\n", "az eredmeny: 3\n"},
  };
  std::string all;
  for (const auto& step : steps) {
    WriteAll(in, step[0].data(), step[0].size());
    if (!step[1].empty()) {
      EXPECT_EQ(ReadUntil(out[0], step[1]), step[1]) << "after [" << step[0] << "]";
    }
    all += step[1];
  }
  close(in);
  char rest[64];
  EXPECT_EQ(read(out[0], rest, sizeof rest), 0) << "nothing may follow the result line";
  close(out[0]);
  EXPECT_EQ(Finish(pid).status, 0);
  EXPECT_EQ(ReadAll(err), "");
  std::fclose(err);
}

// Whether the program ends by itself within ten seconds; if not, it is
// killed. Either way `status` is its wait status.
bool EndsBy(pid_t pid, int& status) {
  for (int tenths = 0; tenths < 100; ++tenths) {
    if (waitpid(pid, &status, WNOHANG) == pid) return true;
    usleep(100000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return false;
}

// A new terminal: the master side, on which a test types, and the path of
// the side the program reads; -1 if the system has none to give.
int OpenTerminal(std::string& path) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return -1;
  if (grantpt(master) != 0 || unlockpt(master) != 0) {
    close(master);
    return -1;
  }
  path = ptsname(master);
  return master;
}

// Run in the child: the terminal at `path` takes the place of the closed stdin.
std::function<void()> ReadFrom(const std::string& path) {
  return [path] {
    const int fd = open(path.c_str(), O_RDWR);
    if (fd != 0) std::_Exit(126);
  };
}

// At a terminal the end of input is a keystroke, and a read after it waits for
// more typing. The word 5 ends at the first end-of-input (the second Ctrl-D:
// the first only hands over "2 5"); the program must then end for the missing
// value at once rather than read the terminal again.
TEST(Terminal, TheEndOfInputAtATerminalEndsTheRunAtOnce) {
  std::string terminal;
  const int master = OpenTerminal(terminal);
  ASSERT_GE(master, 0);
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const pid_t pid = Start(nullptr, fileno(out), Stdout::file, fileno(err), ReadFrom(terminal));
  ASSERT_EQ(write(master, "2 5\x04\x04", 5), 5);

  int status = 0;
  const bool ended = EndsBy(pid, status);
  close(master);
  EXPECT_TRUE(ended) << "the program read on after the end of input";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  EXPECT_EQ(ReadAll(out), "hany elem lesz: kerem az 0. erteketkerem az 1. erteket");
  EXPECT_EQ(ReadAll(err), input_ended);
  std::fclose(out);
  std::fclose(err);
}

// Lines typed at a terminal arrive whole, each with its line break, however
// long their numbers: the values of a line are read, and what follows them
// shown, before the program waits for the next line.
TEST(Terminal, EveryNumberOfALineTypedIsReadBeforeTheProgramWaits) {
  std::string terminal;
  const int master = OpenTerminal(terminal);
  ASSERT_GE(master, 0);
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  std::FILE* err = std::tmpfile();
  const pid_t pid = Start(nullptr, out[1], Stdout::file, fileno(err), ReadFrom(terminal));
  close(out[1]);

  const std::string steps[][2] = {
      {"4\n", "hany elem lesz: kerem az 0. erteket"},
      {"12345\n", "kerem az 1. erteket"},
      {"-2147483648 00000000000000000000000000000000000000000000000000000000000000000000000000007\n",
       "kerem az 2. erteketkerem az 3. erteket"},
      {"abc 0000000000000000000000000000000000000000000000000000000000000000000000000000000000\n", ""},
      {"9876543210\n", "az eredmeny: 1\n"},
  };
  for (const auto& step : steps) {
    ASSERT_EQ(write(master, step[0].data(), step[0].size()), static_cast<ssize_t>(step[0].size()));
    if (!step[1].empty()) {
      EXPECT_EQ(ReadUntil(out[0], step[1]), step[1]) << "after typing [" << step[0] << "]";
    }
  }
  int status = 0;
  const bool ended = EndsBy(pid, status);
  close(master);
  close(out[0]);
  EXPECT_TRUE(ended) << "the program waited after the last value";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadAll(err), "");
  std::fclose(err);
}

// ---- Under a data limit ----

// A data limit (ulimit -d) counts the private memory a process can write,
// and the system refuses to commit past it: the one limit under which the
// list's commits fail. The address sanitizer's shadow memory counts too.
#ifdef SZAMLALO_ASAN
#define SKIP_UNDER_A_DATA_LIMIT() \
  GTEST_SKIP() << "the address sanitizer's shadow memory is charged to a data limit"
#else
#define SKIP_UNDER_A_DATA_LIMIT() (void)0
#endif

// Sets a limit of `kib` KiB on `resource` in the child, before the program
// starts.
std::function<void()> Limit(int resource, long kib) {
  return [resource, kib] {
    const rlimit limit{static_cast<rlim_t>(kib) << 10, static_cast<rlim_t>(kib) << 10};
    setrlimit(resource, &limit);
  };
}

std::function<void()> DataLimit(long kib) { return Limit(RLIMIT_DATA, kib); }

// A figure of /proc/PID/status (VmData: private writable memory; VmSize:
// address space) of a run before its list: the program's, as it waits for
// the count.
long BeforeTheListKib(const std::string& field) {
  int out[2];
  if (pipe(out) != 0) return -1L;
  std::FILE* err = std::tmpfile();
  int in = -1;
  const pid_t pid = Start(&in, out[1], Stdout::file, fileno(err));
  close(out[1]);
  long found = -1;
  if (ReadUntil(out[0], "hany elem lesz: ") == "hany elem lesz: ") {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind(field + ":", 0) == 0) found = std::stol(line.substr(field.size() + 1));
    }
  }
  close(in);
  close(out[0]);
  Finish(pid);
  std::fclose(err);
  return found;
}

long DataBeforeTheListKib() {
  static const long kib = BeforeTheListKib("VmData");
  return kib;
}

std::string Ones(std::size_t n) {
  std::string text;
  text.reserve(2 * n);
  for (std::size_t i = 0; i < n; ++i) text += "1\n";
  return text;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A list that fits under the limit with 2 MiB to spare is read whole, with
// the helper that faults its pages in (from 8 MiB on) or without it.
TEST(DataLimit, ARunWhoseListFitsCompletes) {
  SKIP_UNDER_A_DATA_LIMIT();
  const long before = DataBeforeTheListKib();
  ASSERT_GT(before, 0);
  const struct {
    std::size_t values;
    long limit_kib;
  } cases[] = {
      {2097152, 10000},  // 8 MiB of list: the helper's case, under the limit a user tried it with
      {2097151, before + 2097151 / 256 + 2048},
      {2097152, before + 2097152 / 256 + 2048},
      {2500000, before + 2500000 / 256 + 2048},
  };
  for (const auto& c : cases) {
    if (c.limit_kib < before + static_cast<long>(c.values / 256) + 64)
      continue;  // a build that starts larger
    const Result r = RunProgram(Text(std::to_string(c.values) + "\n" + Ones(c.values)), Stdout::file,
                                DataLimit(c.limit_kib));
    EXPECT_EQ(r.status, 0) << c.values << " values under " << c.limit_kib << " KiB";
    EXPECT_EQ(r.err, "") << c.values << " values under " << c.limit_kib << " KiB";
    EXPECT_TRUE(EndsWith(r.out, "az eredmeny: " + std::to_string(c.values) + "\n"))
        << c.values << " values under " << c.limit_kib
        << " KiB: " << r.out.substr(r.out.size() > 80 ? r.out.size() - 80 : 0);
  }
}

// Where the system refuses to commit ahead, the list commits only the pages
// its values need, wherever its block ends: three values fit in 1.5 MiB,
// whatever the count.
TEST(DataLimit, ARefusedCommitTakesOnlyThePagesTheValuesNeed) {
  SKIP_UNDER_A_DATA_LIMIT();
  const long before = DataBeforeTheListKib();
  ASSERT_GT(before, 0);
  for (const char* count : {"262144", "524288", "600000", "2000000000"}) {
    const std::string input = std::string(count) + "\n1 2 3\n";
    const Result r = RunProgram(Text(input), Stdout::file, DataLimit(before + 1536));
    EXPECT_EQ(r.status, 1) << "count " << count;
    EXPECT_EQ(r.err, input_ended) << "count " << count;
    EXPECT_EQ(r.out, model::Dialogue(input).out) << "count " << count;
  }
}

// A list filled to its block's end under a limit that holds all but its
// last pages: it commits only what each batch needs, and when the last one
// does not fit, the run ends with the program's own message, not a signal.
TEST(DataLimit, TheLastPagesOfAFullListAreCommittedOrReported) {
  SKIP_UNDER_A_DATA_LIMIT();
  const long before = DataBeforeTheListKib();
  ASSERT_GT(before, 0);
  constexpr std::size_t values = 1400000;  // the last batch of 16384 ends the block
  const std::string input = std::to_string(values) + "\n" + Ones(values);
  const struct {
    long room_kib;
    int status;
    std::string err;
  } cases[] = {
      {static_cast<long>(values / 256) + 8, 0, ""},
      {static_cast<long>((values - values % 16384) / 256) + 4, 1, out_of_memory},
  };
  for (const auto& c : cases) {
    const Result r = RunProgram(Text(input), Stdout::null, DataLimit(before + c.room_kib));
    EXPECT_EQ(r.status, c.status) << "room of " << c.room_kib << " KiB";
    EXPECT_EQ(r.err, c.err) << "room of " << c.room_kib << " KiB";
  }
}

// The number of the last prompt in `out`, or -1.
long LastPrompt(const std::string& out) {
  const std::size_t at = out.rfind("kerem az ");
  return at == std::string::npos ? -1 : std::stol(out.substr(at + 9));
}

// Values that keep coming after a huge count: the list takes the memory the
// limit leaves, less than 256 KiB short of it, whatever the count, then the
// run ends with the program's own message.
TEST(DataLimit, ValuesAreReadAsFarAsMemoryAllows) {
  SKIP_UNDER_A_DATA_LIMIT();
  const long before = DataBeforeTheListKib();
  ASSERT_GT(before, 0);
  constexpr long room_kib = 5632;  // not a whole number of 2 MiB steps
  std::vector<long> read;
  for (const char* count : {"2000000000", "5000000"}) {
    const Result r = RunProgram(
        [count](int fd) {
          const std::string head = std::string(count) + "\n";
          WriteAll(fd, head.data(), head.size());
          const std::string block = Ones(1 << 19);
          while (WriteAll(fd, block.data(), block.size())) {
          }
        },
        Stdout::file, DataLimit(before + room_kib));
    EXPECT_EQ(r.status, 1) << "count " << count;
    EXPECT_EQ(r.err, out_of_memory) << "count " << count;
    const long values = LastPrompt(r.out) + 1;
    EXPECT_GT(values / 256, room_kib - 256) << "count " << count << ": " << values << " values read";
    read.push_back(values);
  }
  EXPECT_EQ(read[0], read[1]) << "where the run stops depends on the count";
}

// Values that keep coming after `count`, "1" a line, under `limit`, standard
// output's tail kept: the run's result and the number of values it read.
std::pair<Result, long> Flood(const std::string& count, const std::function<void()>& limit) {
  const Result r = RunProgram(
      [count](int fd) {
        const std::string head = count + "\n";
        WriteAll(fd, head.data(), head.size());
        const std::string block = Ones(1 << 19);
        while (WriteAll(fd, block.data(), block.size())) {
        }
      },
      Stdout::tail, limit);
  return {r, LastPrompt(r.out) + 1};
}

// Counts on both sides of the size from which a helper faults the list in
// (8 MiB), and the largest, with values that keep coming under a data limit:
// each is read until not one more value fits, so all stop within a page of
// values of each other and of the room, the helper's stack given back first.
TEST(DataLimit, EveryCountTooLargeStopsAtTheSameValue) {
  SKIP_UNDER_A_DATA_LIMIT();
  const long before = DataBeforeTheListKib();
  ASSERT_GT(before, 0);
  constexpr long room_kib = 2200;
  std::vector<long> read;
  for (const char* count : {"2097151", "2097152", "2000000000"}) {
    const auto [r, values] = Flood(count, DataLimit(before + room_kib));
    EXPECT_EQ(r.status, 1) << "count " << count;
    EXPECT_EQ(r.err, out_of_memory) << "count " << count;
    EXPECT_GT(values / 256, room_kib - 256) << "count " << count << ": " << values << " values read";
    read.push_back(values);
  }
  const auto [least, most] = std::minmax_element(read.begin(), read.end());
  EXPECT_LE(*most - *least, 1024) << "values read: " << read[0] << ", " << read[1] << ", " << read[2];
}

// ---- Under an address-space limit ----

// The address sanitizer reserves terabytes of address space.
#ifdef SZAMLALO_ASAN
#define SKIP_UNDER_AN_ADDRESS_SPACE_LIMIT() \
  GTEST_SKIP() << "the address sanitizer reserves terabytes of address space and cannot run under a limit"
#else
#define SKIP_UNDER_AN_ADDRESS_SPACE_LIMIT() (void)0
#endif

std::function<void()> SpaceLimit(long kib) { return Limit(RLIMIT_AS, kib); }

// Counts of every size too large for the address space left: each reserves
// the largest block there is, whatever the count, and fills it before it
// gives up, as the list cannot be copied into a larger one; so all stop at
// the same value, near the room. Given fewer values than fit, each reads
// them all and reports that input ended.
TEST(AddressSpaceLimit, EveryCountTooLargeStopsAtTheSameValue) {
  SKIP_UNDER_AN_ADDRESS_SPACE_LIMIT();
  const long before = BeforeTheListKib("VmSize");
  ASSERT_GT(before, 0);
  constexpr long room_kib = 8192;
  const char* const counts[] = {"3000000", "5000000", "200000000", "2000000000"};
  std::vector<long> read;
  for (const char* count : counts) {
    const auto [r, values] = Flood(count, SpaceLimit(before + room_kib));
    EXPECT_EQ(r.status, 1) << "count " << count;
    EXPECT_EQ(r.err, out_of_memory) << "count " << count;
    EXPECT_GT(values / 256, room_kib - 1024) << "count " << count << ": " << values << " values read";
    read.push_back(values);
  }
  const auto [least, most] = std::minmax_element(read.begin(), read.end());
  EXPECT_LE(*most - *least, 1024) << "values read: " << read[0] << ", " << read[1] << ", " << read[2] << ", "
                                  << read[3];
  const long fewer = *least - 100000;
  for (const char* count : counts) {
    const Result r = RunProgram(Text(std::string(count) + "\n" + Ones(static_cast<std::size_t>(fewer))),
                                Stdout::tail, SpaceLimit(before + room_kib));
    EXPECT_EQ(r.status, 1) << "count " << count;
    EXPECT_EQ(r.err, input_ended) << "count " << count;
    EXPECT_EQ(LastPrompt(r.out), fewer) << "count " << count;
  }
}

// ---- At the smallest limits ----

// A kind of limit, and the program's own size as that limit counts it.
struct LimitKind {
  const char* name;
  std::function<void()> (*limit)(long kib);
  long before_kib;
};

std::vector<LimitKind> LimitKinds() {
  return {{"data", DataLimit, DataBeforeTheListKib()},
          {"address space", SpaceLimit, BeforeTheListKib("VmSize")}};
}

// Limits from a few hundred KiB to a couple of MiB above the program's own
// size, and counts whose lists are smaller and larger than 1 MiB, with values
// that keep coming: a count whose list fits with room to spare completes;
// every other is read until not one more value fits, so all stop within a
// page of values of each other and of the room the limit leaves: under an
// address-space limit the list takes that room whole, as one block.
TEST(SmallLimits, EveryCountThatDoesNotFitStopsAtTheSamePlace) {
  SKIP_UNDER_A_DATA_LIMIT();
  SKIP_UNDER_AN_ADDRESS_SPACE_LIMIT();
  const long counts[] = {1000, 100000, 262143, 262144, 500000, 2147483647};
  const long page_values = sysconf(_SC_PAGESIZE) / 4;
  for (const LimitKind& kind : LimitKinds()) {
    ASSERT_GT(kind.before_kib, 0) << kind.name;
    for (const long room_kib : {256, 640, 1000, 1536}) {
      const std::string where =
          std::string(kind.name) + " limit " + std::to_string(room_kib) + " KiB above the program";
      std::vector<long> stops;
      for (const long count : counts) {
        const bool fits = count / 256 + 128 <= room_kib;  // the list's KiB, with room to spare
        ASSERT_TRUE(fits || count / 256 > room_kib) << "a count on the edge: " << count << ", " << where;
        const auto [r, values] = Flood(std::to_string(count), kind.limit(kind.before_kib + room_kib));
        if (fits) {
          EXPECT_EQ(r.status, 0) << "count " << count << ", " << where;
          EXPECT_EQ(r.err, "") << "count " << count << ", " << where;
          EXPECT_TRUE(EndsWith(r.out, "az eredmeny: " + std::to_string(count) + "\n"))
              << "count " << count << ", " << where;
          continue;
        }
        EXPECT_EQ(r.status, 1) << "count " << count << ", " << where;
        EXPECT_EQ(r.err, out_of_memory) << "count " << count << ", " << where;
        EXPECT_NEAR(values, room_kib * 256, page_values) << "count " << count << ", " << where;
        stops.push_back(values);
      }
      ASSERT_FALSE(stops.empty()) << where;
      const auto [least, most] = std::minmax_element(stops.begin(), stops.end());
      ASSERT_GE(stops.size(), 2u) << where;
      EXPECT_LE(*most - *least, page_values)
          << where << ": the counts too large stop after " << *least << " to " << *most << " values";
    }
  }
}

// From a little above the program's own size down to the limit at which the
// system no longer starts it, a page at a time: wherever the program starts,
// it asks its questions or says that memory ran out, in its own words with
// status 1; never a signal, never the C++ library's abort. Where the system
// does not start it, nothing is written to stdout and the system's loader
// ends it (status 127, or a signal from the kernel), but never by an abort.
TEST(SmallLimits, WhereverTheProgramStartsItRunsOrSaysMemoryRanOut) {
  SKIP_UNDER_A_DATA_LIMIT();
  SKIP_UNDER_AN_ADDRESS_SPACE_LIMIT();
  const std::string input = "5\n";
  const std::string dialogue = model::Dialogue(input).out;
  const long page_kib = sysconf(_SC_PAGESIZE) / 1024;
  for (const LimitKind& kind : LimitKinds()) {
    ASSERT_GT(kind.before_kib, 0) << kind.name;
    bool refused = false;  // going down, the system no longer starts the program
    for (long kib = kind.before_kib + 256; kib > kind.before_kib - 2048 && !refused; kib -= page_kib) {
      const Result r = RunProgram(Text(input), Stdout::file, kind.limit(kib));
      const std::string where = std::string(kind.name) + " limit of " + std::to_string(kib) + " KiB";
      if (r.out.empty()) {
        refused = true;
        EXPECT_TRUE(r.status == 127 || (r.signal != 0 && r.signal != SIGABRT))
            << where << ": status " << r.status << ", signal " << r.signal << "; stderr: " << r.err;
        continue;
      }
      EXPECT_EQ(r.status, 1) << where << "; signal " << r.signal << "; stderr: " << r.err;
      EXPECT_TRUE(r.err == input_ended || r.err == out_of_memory) << where << "; stderr: " << r.err;
      EXPECT_EQ(r.out, dialogue.substr(0, r.out.size())) << where;
    }
    EXPECT_TRUE(refused) << "the " << kind.name << " limit never got low enough for the system to refuse";
  }
}

}  // namespace
