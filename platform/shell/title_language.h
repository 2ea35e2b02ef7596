#pragma once

#include <string>
#include <string_view>

namespace platform::shell {

enum class TitleLanguage { kOther, kKorean, kJapanese, kMandarin };

// Korean when the title holds Hangul, Japanese when it holds kana, Mandarin when it holds
// Han ideographs only; a title that is not valid UTF-8 is kOther.
TitleLanguage DetectTitleLanguage(std::string_view utf8_title);

// The title as the window takes it. Backends with a Unicode window API take it unchanged:
// re-encoding it into a legacy code page would corrupt it there. Legacy backends get
// Korean, Japanese and Mandarin titles as EUC-KR, EUC-JP and GBK; a title that cannot be
// converted stays as it is.
std::string CheckTitleLanguage(std::string title, bool unicode_window_api);

}  // namespace platform::shell
