/*
 * Builds one string from parts, and cuts a text into fields by shortening a view of it from the
 * front.
 */
#include "model/lists.h"

namespace vaurel {

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

std::vector<std::string> split_fields(char separator, std::string_view text) {
  std::vector<std::string> fields;
  while (!text.empty()) {
    const std::size_t at = text.find(separator);
    if (at == std::string_view::npos) {
      fields.emplace_back(text);
      break;
    }
    fields.emplace_back(text.substr(0, at));
    // The separator goes with its field, so "a;" leaves nothing after "a" and the loop ends
    // without an empty last field.
    text.remove_prefix(at + 1);
  }
  return fields;
}

}  // namespace vaurel
