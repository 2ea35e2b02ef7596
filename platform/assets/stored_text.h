#pragma once

#include <string>
#include <string_view>

#include "platform/error.h"

namespace platform::assets {

// The content of a stored text: hexadecimal digits of one gzip member, decoded and
// inflated, its CRC-32 and length checked.
Result<std::string> DecodeStoredText(std::string_view stored);

}  // namespace platform::assets
