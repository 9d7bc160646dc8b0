#include "builder/manifest/manifest_syntax.h"

namespace manifest_syntax {

namespace {

// TOML allows no control character but tab anywhere, strings and comments
// included; the parser's error paths are not safe for them either.
bool IsForbiddenControl(unsigned char c) { return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F; }

bool IsKeyStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '"' || c == '\'';
}

// Walks the text as the parser reads it: comments, the four kinds of string
// and the brackets of array values, so that a "[" inside any of them is not
// taken for a header.
class Scanner {
 public:
  explicit Scanner(const std::string& text) : s_(text) {}

  Trap Run() {
    for (size_t at = 0, line = 1, begin = 0; at < s_.size(); ++at) {
      if (s_[at] == '\n') {
        ++line;
        begin = at + 1;
      } else if (IsForbiddenControl(static_cast<unsigned char>(s_[at]))) {
        return {int(line), int(at - begin) + 1, "control characters are not allowed in a manifest"};
      }
    }
    while (i_ < s_.size()) {
      char c = s_[i_];
      if (c == '\n') {
        NewLine();
        continue;
      }
      if (c == '#') {
        while (i_ < s_.size() && s_[i_] != '\n') ++i_;
        continue;
      }
      if (c == '"' || c == '\'') {
        size_t start = i_, lineBegin = lineBegin_;
        int line = line_;
        if (!SkipString(c)) {
          // An unclosed string protects nothing: the parser reads its bytes
          // as something else.
          i_ = start + 1;
          line_ = line;
          lineBegin_ = lineBegin;
          lineStart_ = false;
          continue;
        }
        lineStart_ = false;
        continue;
      }
      if (c == '[' && lineStart_ && depth_ == 0) {
        Trap bad = Header();
        if (bad.line) return bad;
        continue;
      }
      if (static_cast<unsigned char>(c) >= 0x80)
        return {line_, Column(), "non-ASCII text belongs in a quoted string or a comment"};
      if (c == '[') ++depth_;
      if (c == ']' && depth_ > 0) --depth_;
      if (c == '{') ++braces_;
      if (c == '}') {
        // The parser asserts that a value never starts with a stray "}".
        if (braces_ == 0) return {line_, Column(), "a '}' without its '{'"};
        --braces_;
      }
      if (c != ' ' && c != '\t' && c != '\r') lineStart_ = false;
      ++i_;
    }
    return {};
  }

 private:
  void NewLine() {
    ++i_;
    ++line_;
    lineBegin_ = i_;
    lineStart_ = true;
  }

  int Column() const { return int(i_ - lineBegin_) + 1; }

  Trap Header() {
    ++i_;
    if (i_ < s_.size() && s_[i_] == '[') ++i_;
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
    // The end of the text and an empty name are the parser's own errors.
    if (i_ < s_.size() && s_[i_] != ']' && !IsKeyStart(s_[i_]))
      return {line_, Column(), "a table name must start with a letter, a digit, '_', '-' or a quote"};
    lineStart_ = false;
    return {};
  }

  // False when the string is not closed on its line (or by the end of text).
  bool SkipString(char quote) {
    bool multi = s_.compare(i_, 3, std::string(3, quote)) == 0;
    i_ += multi ? 3 : 1;
    while (i_ < s_.size()) {
      char c = s_[i_];
      if (c == '\\' && quote == '"') {
        i_ += 2;
        continue;
      }
      if (multi && s_.compare(i_, 3, std::string(3, quote)) == 0) {
        i_ += 3;
        while (i_ < s_.size() && s_[i_] == quote) ++i_;  // up to two quotes may close the text
        return true;
      }
      if (!multi && c == quote) {
        ++i_;
        return true;
      }
      if (c == '\n') {
        if (!multi) return false;  // an unclosed string: the parser reports it
        ++line_;
        lineBegin_ = i_ + 1;
      }
      ++i_;
    }
    return false;
  }

  const std::string& s_;
  size_t i_ = 0;
  size_t lineBegin_ = 0;
  int line_ = 1;
  int depth_ = 0;
  int braces_ = 0;
  bool lineStart_ = true;
};

}  // namespace

Trap FirstTrap(const std::string& text) { return Scanner(text).Run(); }

}  // namespace manifest_syntax
