// Runs the program's own code in-process on a given input and compares what it
// shows with the model's answer. Shared by the differential test and the fuzz
// targets. The program's failures come back as exceptions (in_process.hpp);
// its standard streams are files that each run empties and reads back.
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "in_process.hpp"
#include "model.hpp"

namespace differential {

// A file standing in for one standard stream, emptied before each run.
class Stream {
 public:
  explicit Stream(int target) : target_(target), file_(std::tmpfile()) {
    if (!file_) std::abort();
  }
  void Empty() const {
    if (ftruncate(fileno(file_), 0) != 0 || lseek(fileno(file_), 0, SEEK_SET) != 0) std::abort();
  }
  void Fill(const std::string& text) const {
    Empty();
    if (pwrite(fileno(file_), text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) std::abort();
  }
  int Fd() const { return fileno(file_); }
  std::string Text() const {
    std::string text(static_cast<std::size_t>(lseek(fileno(file_), 0, SEEK_END)), '\0');
    if (pread(fileno(file_), text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) std::abort();
    return text;
  }
  // Puts the file in place of the stream for one run; Restore undoes it.
  void Attach() {
    saved_ = dup(target_);
    if (saved_ < 0 || lseek(fileno(file_), 0, SEEK_SET) != 0 || dup2(fileno(file_), target_) != target_) {
      std::abort();
    }
  }
  void Restore() {
    if (dup2(saved_, target_) != target_) std::abort();
    close(saved_);
  }

 private:
  int target_;
  std::FILE* file_;
  int saved_ = -1;
};

// Forgets what the program buffered in an earlier run, in both directions.
inline void ResetProgram() {
  bemenet.Elolrol();
  kihossz = 0;
}

// Runs `call` with standard input on `in_fd`; returns its output, error
// output, exit status and, when it ran to the end, the value list.
template <typename F>
model::Run CaptureFrom(int in_fd, F call) {
  static Stream out(1), err(2);
  out.Empty();
  err.Empty();
  std::fflush(stdout);
  std::fflush(stderr);
  const int saved_in = dup(0);
  if (saved_in < 0 || dup2(in_fd, 0) != 0) std::abort();
  out.Attach();
  err.Attach();
  ResetProgram();
  model::Run run;
  try {
    run.status = call();
    run.h.assign(h.begin(), h.end());
  } catch (const ProgramExit& e) {
    run.status = e.status;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  err.Restore();
  out.Restore();
  if (dup2(saved_in, 0) != 0) std::abort();
  close(saved_in);
  run.out = out.Text();
  run.err = err.Text();
  return run;
}

// The same with `input` as standard input, from a file: each read takes as
// much as the program asks for.
template <typename F>
model::Run Capture(const std::string& input, F call) {
  static Stream in(0);
  in.Fill(input);
  if (lseek(in.Fd(), 0, SEEK_SET) != 0) std::abort();
  return CaptureFrom(in.Fd(), call);
}

// The whole program on `input`.
inline model::Run Dialogue(const std::string& input) { return Capture(input, szamlalo_main); }

// The whole program on `input` handed over in pieces, the way a pipe or a
// terminal hands over input that comes slowly: each read returns one piece,
// of the sizes in `pieces` in turn (the rest of the input in one piece when
// they run out). A socket of packets keeps the pieces apart whatever the
// timing, so a run is repeatable.
inline model::Run DialogueInPieces(const std::string& input, const std::vector<std::size_t>& pieces) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) != 0) std::abort();
  std::thread feeder([&input, &pieces, to = ends[1]] {
    std::size_t at = 0;
    for (std::size_t k = 0; at < input.size(); ++k) {
      const std::size_t n = std::min(
          input.size() - at, k < pieces.size() ? std::max<std::size_t>(pieces[k], 1) : input.size() - at);
      if (send(to, input.data() + at, n, MSG_NOSIGNAL) < 0) break;  // the program has stopped reading
      at += n;
    }
    shutdown(to, SHUT_WR);
  });
  model::Run run = CaptureFrom(ends[0], szamlalo_main);
  close(ends[0]);  // a feeder still sending now fails and ends
  feeder.join();
  close(ends[1]);
  return run;
}

// Piece sizes from 1 to `most`, chosen by `seed`, enough for `bytes` bytes.
inline std::vector<std::size_t> RandomPieces(std::size_t bytes, std::size_t most, std::uint32_t seed) {
  std::vector<std::size_t> pieces;
  std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
  for (std::size_t done = 0; done < bytes;) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;  // xorshift: the same pieces on every system
    pieces.push_back(1 + x % most);
    done += pieces.back();
  }
  return pieces;
}

// The file loader on a file holding `file`, with an empty list beforehand.
inline model::Run Loader(const std::string& file) {
  static const std::string path = [] {
    std::string pattern = "/tmp/szamlalo-differential-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) std::abort();
    close(fd);
    return pattern;
  }();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(file.data(), 1, file.size(), f) != file.size() || std::fclose(f) != 0) std::abort();
  h.clear();
  return Capture(path + "\n", [] {
    Fajlbololvas();
    Kiurit();
    return 0;
  });
}

// Shows bytes outside printable ASCII as escapes, so a difference can be read.
inline std::string Shown(const std::string& text, std::size_t most = 400) {
  std::string shown;
  for (std::size_t i = 0; i < text.size() && i < most; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\\') {
      shown += "\\\\";
    } else if (c >= 32 && c < 127) {
      shown += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      shown += hex;
    }
  }
  if (text.size() > most) shown += "... (" + std::to_string(text.size()) + " bytes)";
  return shown;
}

inline std::string Values(const std::vector<std::int32_t>& h) {
  std::string text = "{";
  for (std::size_t i = 0; i < h.size() && i < 20; ++i) text += (i ? ", " : "") + std::to_string(h[i]);
  if (h.size() > 20) text += ", ... " + std::to_string(h.size()) + " values";
  return text + "}";
}

// The first way in which the program's run differs from the model's, or "".
// The value lists are compared only for runs that ended well: a failed run's
// list is never counted.
inline std::string Difference(const model::Run& program, const model::Run& want) {
  if (program.out != want.out) {
    return "stdout: program [" + Shown(program.out) + "], model [" + Shown(want.out) + "]";
  }
  if (program.err != want.err) {
    return "stderr: program [" + Shown(program.err) + "], model [" + Shown(want.err) + "]";
  }
  if (program.status != want.status) {
    return "status: program " + std::to_string(program.status) + ", model " + std::to_string(want.status);
  }
  if (want.status == 0 && program.h != want.h) {
    return "list: program " + Values(program.h) + ", model " + Values(want.h);
  }
  return "";
}

inline std::string DialogueDifference(const std::string& input) {
  return Difference(Dialogue(input), model::Dialogue(input));
}

// The same, with the input handed over in pieces of random sizes, chosen by
// the input itself, so that a difference shows again on the same input:
// mostly 1 to 16 bytes, sometimes up to 100; for an input of more than 4 KiB,
// which is there to reach the buffer's end, up to 2 KiB.
inline std::string PiecesDifference(const std::string& input) {
  std::uint32_t seed = 2166136261u;  // FNV-1a
  for (const char c : input) seed = (seed ^ static_cast<unsigned char>(c)) * 16777619u;
  const std::size_t most = 1 + seed % (input.size() > 4096 ? 2048 : seed & 0x100 ? 100 : 16);
  return Difference(DialogueInPieces(input, RandomPieces(input.size(), most, seed)), model::Dialogue(input));
}

inline std::string LoaderDifference(const std::string& file) {
  return Difference(Loader(file), model::Loader(file));
}

}  // namespace differential
