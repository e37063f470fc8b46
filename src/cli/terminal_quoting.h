#ifndef TWINNOW_CLI_TERMINAL_QUOTING_H_
#define TWINNOW_CLI_TERMINAL_QUOTING_H_

#include <string>

namespace twinnow {

// True for the characters a terminal may act on: C0 controls (tab, LF and CR among them), DEL
// and the C1 controls U+0080 to U+009F.
bool isControlCharacter(char16_t unit);

// A path as a terminal line may show it, in UTF-8. A path without control characters comes back
// as its own bytes (undecodable bytes, carried as U+DC80 + byte, included), so ordinary lines
// stay as they are. One with a control character, or with a lone byte 0x80 to 0x9F (a C1
// control to an 8-bit terminal), comes back in the shell-escape quoting of
// GNU ls: the whole path in '...', each run of control characters (and of undecodable bytes)
// in $'...' with C escapes (\n, \t, \033, \377), and a quote as \'. The shell gives back the
// exact bytes, and no line break or escape sequence of a name reaches the terminal raw. Since
// a path in a result line begins with a separator or a drive, a quoted one is told apart by
// its leading quote. With `bidiControls` the bidirectional controls (isBidiControl) count as
// control characters too ($'\342\200\256' for U+202E): a terminal that draws bidirectional
// text would show the name reordered, as another name. Lines that go to a file or a pipe keep
// them as they are, for the programs that read them.
std::string quoteForTerminal(const std::u16string& path, bool bidiControls = false);

// A name for a message, in quotes: '...' around the name as it is, or its quoted form, which
// brings its own. Messages are for people: bidirectional controls are quoted wherever they go.
std::u16string quotedName(const std::u16string& name);

}  // namespace twinnow

#endif  // TWINNOW_CLI_TERMINAL_QUOTING_H_
