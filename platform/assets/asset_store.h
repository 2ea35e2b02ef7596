#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace platform::assets {

// Named assets in groups, each held as its stored text (hex of a gzip member) and
// decoded anew on every load. Filled during start-up, only read afterwards, so it takes
// no lock.
class AssetStore {
 public:
  static constexpr std::string_view kRootGroup = ".";

  // The process-wide store.
  static AssetStore& Process();

  // Fails when the group exists already.
  Error CreateGroup(std::string_view group);

  // Files the text under the path; the text must outlive the store (program constants).
  // The first registration of a path wins: a second one changes nothing and reports
  // nothing. A missing group is created first.
  void RegisterAsset(std::string_view group, std::string_view path, std::string_view stored);

  // The decoded text, or empty text for a path with no entry. Paths are opaque keys.
  std::string LoadAsset(std::string_view group, std::string_view path) const;

  // How many assets a group holds.
  std::size_t Count(std::string_view group) const;

 private:
  Error Register(std::string_view group, std::string_view path, std::string_view stored);

  std::map<std::string, std::map<std::string, std::string_view, std::less<>>, std::less<>> groups_;
};

}  // namespace platform::assets
