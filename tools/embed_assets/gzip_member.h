#pragma once

#include <string>
#include <string_view>

namespace tools {

// One gzip member with a fixed header (no name, no time stamp, XFL 0, OS 255), so the
// output depends on the content alone.
std::string GzipMember(std::string_view content);

// Two lowercase hexadecimal digits per byte, high digit first.
std::string LowerHex(std::string_view bytes);

}  // namespace tools
