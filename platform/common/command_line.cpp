#include "platform/command_line.h"

#include "platform/codepage.h"

namespace platform {
namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t'; }

// Command lines are code page 932: a lead byte and its second byte are copied as one
// character, so a second byte 0x5C is never taken for a backslash.
bool IsLeadAt(std::string_view text, std::size_t i) {
  return i + 1 < text.size() && IsCp932LeadByte(static_cast<unsigned char>(text[i]));
}

// The program name: quotes only group, backslashes are ordinary characters.
std::size_t ReadProgram(std::string_view line, std::string* program) {
  bool quoted = false;
  std::size_t i = 0;
  for (; i < line.size(); ++i) {
    const char c = line[i];
    if (IsLeadAt(line, i)) {
      *program += line.substr(i++, 2);
    } else if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && IsSeparator(c)) {
      break;
    } else {
      *program += c;
    }
  }
  return i;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> arguments;
  if (line.empty()) return arguments;
  std::string current;
  std::size_t i = ReadProgram(line, &current);
  arguments.push_back(std::move(current));
  current.clear();

  bool in_argument = false;
  bool quoted = false;
  while (i < line.size()) {
    const char c = line[i];
    if (!quoted && IsSeparator(c)) {
      if (in_argument) arguments.push_back(std::move(current));
      current.clear();
      in_argument = false;
      ++i;
      continue;
    }
    in_argument = true;
    if (IsLeadAt(line, i)) {
      current += line.substr(i, 2);
      i += 2;
    } else if (c == '\\') {
      std::size_t count = 0;
      while (i < line.size() && line[i] == '\\') ++count, ++i;
      if (i < line.size() && line[i] == '"') {
        current.append(count / 2, '\\');
        if (count % 2 == 1) {
          current += '"';
          ++i;
        }
        // An even count leaves the quote to be read as a grouping quote.
      } else {
        current.append(count, '\\');
      }
    } else if (c == '"') {
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        current += '"';  // "" inside a quoted part is one literal quote
        i += 2;
      } else {
        quoted = !quoted;
        ++i;
      }
    } else {
      current += c;
      ++i;
    }
  }
  if (in_argument) arguments.push_back(std::move(current));
  return arguments;
}

std::string JoinCommandLine(const std::vector<std::string>& arguments) {
  std::string line;
  for (std::size_t n = 0; n < arguments.size(); ++n) {
    const std::string& argument = arguments[n];
    if (n > 0) line += ' ';
    const bool plain = !argument.empty() && argument.find_first_of(" \t\"") == std::string::npos;
    if (plain) {
      line += argument;
      continue;
    }
    line += '"';
    if (n == 0) {
      line += argument;  // no escapes in the program name
    } else {
      std::size_t backslashes = 0;
      for (std::size_t i = 0; i < argument.size(); ++i) {
        const char c = argument[i];
        if (IsLeadAt(argument, i)) {
          line.append(backslashes, '\\');
          backslashes = 0;
          line += argument.substr(i++, 2);
          continue;
        }
        if (c == '\\') {
          ++backslashes;
          continue;
        }
        // Backslashes before a quote are doubled, and the quote itself escaped.
        line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        line += c;
      }
      line.append(backslashes * 2, '\\');  // before the closing quote
    }
    line += '"';
  }
  return line;
}

}  // namespace platform
