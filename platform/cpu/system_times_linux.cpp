#include <fcntl.h>
#include <unistd.h>

#include <fmt/core.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "platform/cpu/cpu_times.h"
#include "platform/cpu/proc_stat.h"

namespace platform::cpu {
namespace {

constexpr const char* kProcStat = "/proc/stat";

// A file descriptor closed when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

Error SystemError(const char* what) {
  return Error(fmt::format("{} {}: {}", what, kProcStat, std::strerror(errno)));
}

Result<std::string> ReadProcStat() {
  const Fd fd(::open(kProcStat, O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return SystemError("open");
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return SystemError("read");
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

class ProcStatSource final : public TimesSource {
 public:
  Result<std::vector<CpuTimes>> Read(bool per_cpu) override {
    auto text = ReadProcStat();
    if (!text.ok()) return text.error();
    return ParseProcStat(text.value(), per_cpu);
  }
};

}  // namespace

TimesSource& SystemTimes() {
  // Never destroyed: the sampling task may still measure while the process exits.
  static ProcStatSource* const source = std::make_unique<ProcStatSource>().release();
  return *source;
}

}  // namespace platform::cpu
