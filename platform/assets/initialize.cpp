#include "platform/assets/initialize.h"

#include <fmt/core.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#ifdef _WIN32
#include "platform/assets/working_directory_windows.h"
#else
#include <unistd.h>

#include <vector>
#endif

#include "platform/assets/asset_store.h"
#include "platform/initialization.h"

namespace platform::assets {
namespace {

// The system's message for why the working directory can't be read, or empty.
std::string WorkingDirectoryError() {
#ifdef _WIN32
  return WindowsWorkingDirectoryError();
#else
  // A readable directory can have a name longer than PATH_MAX: grow until it fits.
  std::vector<char> path(4096);
  while (::getcwd(path.data(), path.size()) == nullptr) {
    if (errno != ERANGE) return std::strerror(errno);
    path.resize(path.size() * 2);
  }
  return {};
#endif
}

[[noreturn]] void FailStart(std::string message) {
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
    message.pop_back();
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  const std::string line = fmt::format("{:04}/{:02}/{:02} {:02}:{:02}:{:02} {}\n",
                                       local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                       local.tm_hour, local.tm_min, local.tm_sec, message);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  std::exit(1);
}

}  // namespace

void Initialize() {
  static Initialization once;
  once.Request("asset store", [] {
    if (std::string error = WorkingDirectoryError(); !error.empty()) FailStart(std::move(error));
    AssetStore& store = AssetStore::Process();
    if (const Error error = store.CreateGroup(AssetStore::kRootGroup)) FailStart(error.message());
  });
}

}  // namespace platform::assets
