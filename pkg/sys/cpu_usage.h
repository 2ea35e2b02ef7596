#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

namespace sys {

// One reading: the busy share of all processors over one second, in whole percent.
struct CPUUsage {
  std::int64_t Average = 0;
};

inline void to_json(nlohmann::json& json, const CPUUsage& usage) {
  json = nlohmann::json{{"avg", usage.Average}};
}

// Whole percent from the facility's share, halves away from zero, on the exact value.
std::int64_t RoundShare(double share);

}  // namespace sys
