#include "platform/assets/asset_store.h"

#include <fmt/core.h>

#include <memory>

#include "platform/assets/stored_text.h"
#include "platform/log/named_logger.h"

namespace platform::assets {

AssetStore& AssetStore::Process() {
  // Never destroyed: tasks that outlive the entry may still load.
  static AssetStore* const store = std::make_unique<AssetStore>().release();
  return *store;
}

Error AssetStore::CreateGroup(std::string_view group) {
  if (!groups_.try_emplace(std::string(group)).second) {
    return Error(fmt::format("group {} exists already", group));
  }
  return {};
}

Error AssetStore::Register(std::string_view group, std::string_view path, std::string_view stored) {
  auto found = groups_.find(group);
  if (found == groups_.end()) {
    if (const Error error = CreateGroup(group)) {
      log::NamedLogger("AssetStore").Fatal(error.message());
    }
    found = groups_.find(group);
  }
  if (!found->second.try_emplace(std::string(path), stored).second) {
    return Error(fmt::format("asset {} is already registered in group {}", path, group));
  }
  return {};
}

void AssetStore::RegisterAsset(std::string_view group, std::string_view path,
                               std::string_view stored) {
  // A repeated registration keeps the first text; callers are not told.
  (void)Register(group, path, stored);
}

std::string AssetStore::LoadAsset(std::string_view group, std::string_view path) const {
  const auto found_group = groups_.find(group);
  if (found_group == groups_.end()) return {};
  const auto found = found_group->second.find(path);
  if (found == found_group->second.end()) return {};
  auto text = DecodeStoredText(found->second);
  if (!text.ok()) {
    log::NamedLogger("AssetStore").Error(fmt::format("{}: {}", path, text.error().message()));
    return {};
  }
  return std::move(text).value();
}

std::size_t AssetStore::Count(std::string_view group) const {
  const auto found = groups_.find(group);
  return found == groups_.end() ? 0 : found->second.size();
}

}  // namespace platform::assets
