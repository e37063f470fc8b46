#ifndef TWINNOW_CLI_JSON_TEXT_H_
#define TWINNOW_CLI_JSON_TEXT_H_

#include <string>
#include <string_view>

namespace twinnow {

// How the exact bytes of a name are given where its text is not valid Unicode.
enum class NameBytes {
  kUtf8,     // POSIX: the name's own bytes (undecodable ones carried as U+DC80 + byte)
  kUtf16Le,  // NT: the name's UTF-16 code units, little-endian
};

// A JSON string that every strict parser reads: quotes, backslashes and control characters
// (DEL and C1 too, which a terminal acts on) escaped, every lone surrogate (an undecodable
// byte on POSIX, an unpaired unit on NT) as U+FFFD, all else in UTF-8.
std::string jsonString(const std::u16string& text);

// True when `text` holds a lone surrogate, so that jsonString cannot give it back exactly.
bool hasLoneSurrogate(std::u16string_view text);

// `"key":STRING` for a name, and `,"keyBytes":BASE64` with its exact bytes when its text is not
// valid Unicode.
std::string jsonName(std::string_view key, const std::u16string& name, NameBytes bytes);

// Standard base64 (RFC 4648, with padding).
std::string base64(std::string_view bytes);

}  // namespace twinnow

#endif  // TWINNOW_CLI_JSON_TEXT_H_
