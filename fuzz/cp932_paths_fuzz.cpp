// Code page 932 both ways and the double-byte-aware helpers: conversions settle after one
// round trip; a path that is no code page 932 is refused, and a path separator that the helpers
// do not see (the second byte of a double-byte character) is never a separator of the mapped
// host path.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "fuzz/fuzz_support.h"
#include "host_paths.h"
#include "platform/codepage.h"
#include "platform/cp932_text.h"

namespace {

const hcon_fuzz::MachineFolder& Machine() {
  static const hcon_fuzz::MachineFolder machine;
  return machine;
}

/// The host forms of the names between the separators of `path` that the helpers see, each
/// also without its trailing blanks and dots as the mapping drops them.
std::set<std::string> NamesSeen(std::string_view path) {
  std::set<std::string> names;
  for (size_t last; !path.empty(); path = path.substr(0, last)) {
    last = platform::FindLastSingleByte(path, "\\/");
    std::string_view name = path.substr(last == std::string_view::npos ? 0 : last + 1);
    names.insert(platform::Cp932ToUtf8(name));
    while (name.ends_with(' ') || name.ends_with('.')) {
      name.remove_suffix(1);
      names.insert(platform::Cp932ToUtf8(name));
    }
    if (last == std::string_view::npos) break;
  }
  return names;
}

void CheckConversions(const std::string& bytes) {
  std::string once = platform::Utf8ToCp932(platform::Cp932ToUtf8(bytes));
  hcon_fuzz::Require(platform::Utf8ToCp932(platform::Cp932ToUtf8(once)) == once,
                     "932 -> UTF-8 -> 932 settles after one round");
  std::u16string units(bytes.size() / 2, u'\0');
  std::memcpy(units.data(), bytes.data(), units.size() * 2);
  std::string narrow = platform::Utf16ToCp932(units);
  hcon_fuzz::Require(platform::Utf16ToCp932(platform::Cp932ToUtf16(narrow)) == narrow,
                     "UTF-16 -> 932 -> UTF-16 -> 932 keeps the 932 text");
  hcon_fuzz::Require(platform::Cp932ToUtf16(narrow) == platform::Cp932ToUtf16(platform::Utf8ToCp932(
                                                           platform::Cp932ToUtf8(narrow))),
                     "UTF-8 and UTF-16 agree");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Machine();
  std::string text(reinterpret_cast<const char*>(data), size);
  CheckConversions(text);

  hcon_fuzz::Require(platform::EqualsIgnoringAsciiCase(text, text), "a text equals itself");
  std::string_view trimmed = platform::TrimBlanks(text);
  hcon_fuzz::Require(platform::TrimBlanks(trimmed) == trimmed, "trimming settles");

  // The path below drive C: as the export command and the driver hand it to the file system:
  // a text that is no code page 932 names nothing; any other maps, and every name of the host
  // path is one the helpers see between separators (the mapping may drop "." and "..", names
  // emptied by it, and trailing blanks and dots, but never splits or joins names).
  std::string rest = "\\" + text;
  std::optional<std::string> host = platform::ToHostPath("C:" + rest);
  hcon_fuzz::Require(host.has_value() == platform::IsValidCp932Text(text),
                     "exactly the text that is code page 932 maps");
  if (!host) return 0;
  // The drive's link is relative ("../drive_c"): the mapped path names it through dosdevices/.
  const std::string link_folder = Machine().root() + "/dosdevices/../drive_c";
  hcon_fuzz::Note("host: " + *host);
  // "C:\ " names the drive's folder itself: the blank is dropped with nothing after it.
  hcon_fuzz::Require(*host == link_folder || host->starts_with(link_folder + "/"),
                     "C: maps to its folder or below");
  const std::set<std::string> seen = NamesSeen(rest);
  std::string_view below = std::string_view(*host).substr(link_folder.size());
  if (below.starts_with('/')) below.remove_prefix(1);
  while (!below.empty()) {
    const size_t end = std::min(below.find('/'), below.size());
    hcon_fuzz::Require(seen.contains(std::string(below.substr(0, end))),
                       "the host path has no separator the helpers do not see");
    below.remove_prefix(std::min(end + 1, below.size()));
  }
  return 0;
}
