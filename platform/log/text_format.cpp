#include "platform/log/text_format.h"

#include <fmt/core.h>

#include <algorithm>
#include <ctime>

namespace platform::log {
namespace {

bool IsBare(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '/' || c == '^' || c == '+' || c == '_' || c == '@';
}

void AppendQuoted(std::string& out, std::string_view value) {
  out += '"';
  for (const char c : value) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          out += fmt::format("\\x{:02x}", static_cast<unsigned char>(c));
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void AppendValue(std::string& out, std::string_view value) {
  if (std::all_of(value.begin(), value.end(), IsBare)) {
    out += value;
  } else {
    AppendQuoted(out, value);
  }
}

}  // namespace

std::string FormatValue(std::string_view value) {
  std::string out;
  AppendValue(out, value);
  return out;
}

std::string FormatTime(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &seconds);
  // Seconds east of UTC: the local fields read as if they were UTC, less the real time.
  std::tm as_utc = local;
  const long offset = static_cast<long>(_mkgmtime(&as_utc) - seconds);
#else
  localtime_r(&seconds, &local);
  const long offset = local.tm_gmtoff;
#endif
  std::string out =
      fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  if (offset == 0) {
    out += 'Z';
  } else {
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    out += fmt::format("{}{:02}:{:02}", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
  }
  return out;
}

std::string FormatLine(std::string_view time, Level level, std::string_view message,
                       Fields fields) {
  std::stable_sort(fields.begin(), fields.end(),
                   [](const Field& a, const Field& b) { return a.key < b.key; });
  std::string out = "time=";
  AppendValue(out, time);
  out += " level=";
  out += LevelName(level);
  out += " msg=";
  AppendValue(out, message);
  for (const Field& field : fields) {
    out += ' ';
    out += field.key;
    out += '=';
    AppendValue(out, field.value);
  }
  out += '\n';
  return out;
}

}  // namespace platform::log
