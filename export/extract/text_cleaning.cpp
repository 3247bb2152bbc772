#include "export/extract/text_cleaning.h"

#include <algorithm>
#include <limits>

#include "export/messages/message_catalogue.h"
#include "platform/codepage.h"

namespace qdxbkup {
namespace {

/// The full-width question mark that stands for a broken double-byte character.
const std::string& BrokenCharacterMark() {
  static const std::string mark = [] {
    std::string text;
    LoadMessage(kMsgFullWidthQuestionMark, &text);
    return text;
  }();
  return mark;
}

constexpr bool IsTrailByte(unsigned char byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

enum ByteClass : unsigned char { kKeep, kBlank, kUnknown, kLead };

/// What CleanText does with each byte, and which bytes may follow a lead byte.
struct ByteClasses {
  constexpr ByteClasses() {
    for (int byte = 0; byte < 256; ++byte) {
      const auto b = static_cast<unsigned char>(byte);
      if (platform::IsCp932LeadByte(b)) {
        of[byte] = kLead;
      } else if (b == 0x09 || b == 0x0A || b == 0x0D) {
        of[byte] = kBlank;
      } else if (b < 0x20 || b == 0x7F || b == 0x80 || b >= 0xFD) {
        of[byte] = kUnknown;
      } else {
        of[byte] = kKeep;
      }
      trail[byte] = IsTrailByte(b);
      plain[byte] = b == '"' ? kUnknown : of[byte];
    }
  }
  ByteClass of[256] = {};
  bool trail[256] = {};
  ByteClass plain[256] = {};  // `of`, with the double quote as a byte to change
};

constexpr ByteClasses kClasses;

bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(std::string_view text) {
  for (char c : text) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

}  // namespace

bool IsPlainText(std::string_view text) {
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size) {
    const ByteClass of = kClasses.plain[static_cast<unsigned char>(text[i])];
    if (of == kKeep) {
      ++i;
    } else if (of == kLead && i + 1 < size &&
               kClasses.trail[static_cast<unsigned char>(text[i + 1])]) {
      i += 2;
    } else {
      return false;
    }
  }
  return size != 0;
}

void CleanText(std::string_view text, std::string* cleaned) {
  const std::size_t size = text.size();
  // The end of the run of bytes and characters from `from` on that stay as they are.
  auto run_end = [&](std::size_t from) {
    while (from < size) {
      const unsigned char c = static_cast<unsigned char>(text[from]);
      if (kClasses.of[c] == kKeep) {
        ++from;
      } else if (kClasses.of[c] == kLead && from + 1 < size &&
                 kClasses.trail[static_cast<unsigned char>(text[from + 1])]) {
        from += 2;
      } else {
        break;
      }
    }
    return from;
  };
  std::size_t run = run_end(0);
  if (run == size) {  // most texts need no cleaning at all
    cleaned->assign(text);
    return;
  }
  const std::string& broken = BrokenCharacterMark();
  // Each byte or pair maps to as many bytes, except a lone lead byte at the end, which grows to
  // the mark's size.
  cleaned->resize(text.size() + broken.size());
  char* out = cleaned->data();
  std::size_t i = 0;
  while (i < size) {
    // Runs of bytes and characters that stay as they are are copied at once.
    if (i != 0) run = run_end(i);
    if (run != i) {
      out = std::copy(text.data() + i, text.data() + run, out);
      i = run;
      if (i == size) break;
    }
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    switch (kClasses.of[byte]) {
      case kKeep:
        *out++ = static_cast<char>(byte);
        ++i;
        break;
      case kBlank:
        *out++ = ' ';
        ++i;
        break;
      case kUnknown:
        *out++ = '?';
        ++i;
        break;
      case kLead:
        if (i + 1 < size && kClasses.trail[static_cast<unsigned char>(text[i + 1])]) {
          *out++ = static_cast<char>(byte);
          *out++ = text[i + 1];
        } else {
          out = std::copy(broken.begin(), broken.end(), out);
        }
        i += 2;  // the byte after a lead byte always goes with it
        break;
    }
  }
  cleaned->resize(static_cast<std::size_t>(out - cleaned->data()));
}

void DoubleQuoteText(std::string_view text, std::string* doubled) {
  doubled->clear();
  if (text.empty()) {
    *doubled = " ";
    return;
  }
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t quote = text.find('"', start);
    if (quote == std::string_view::npos) {
      doubled->append(text.substr(start));
      break;
    }
    doubled->append(text.substr(start, quote + 1 - start));
    *doubled += '"';
    start = quote + 1;
  }
}

std::string_view ConvLOGLEVEL(std::string_view log_level) {
  if (log_level.size() == 8 && AllDigits(log_level.substr(0, 6)) && IsDigit(log_level[7])) {
    return log_level.substr(7, 1);
  }
  if (log_level.size() == 14 && AllDigits(log_level.substr(6, 6)) && IsDigit(log_level[13])) {
    return log_level.substr(13, 1);
  }
  return " ";
}

void CutText(std::string* text, std::size_t limit) {
  if (text->size() <= limit) return;
  std::size_t kept = 0;
  while (kept < text->size()) {
    const char c = (*text)[kept];
    std::size_t unit = 1;
    if (platform::IsCp932LeadByte(static_cast<unsigned char>(c)) ||
        (c == '"' && kept + 1 < text->size() && (*text)[kept + 1] == '"')) {
      unit = 2;
    }
    if (kept + unit > limit) break;
    kept += unit;
  }
  text->resize(kept);
}

int64_t LeadingInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsWhiteSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  int64_t value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    const int digit = text[i] - '0';
    if (value > (kMax - digit) / 10) return negative ? std::numeric_limits<int64_t>::min() : kMax;
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

}  // namespace qdxbkup
