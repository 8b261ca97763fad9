// The JSON the devices and the server exchange, as a small tree: what the messages' definitions
// read, whoever parsed the text (the server with Boost.JSON, the page's program with parse_json, which
// keeps it small), and the text they write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vaurel::protocol {

struct JsonMember;

struct Json {
  enum class Kind { null, boolean, integer, number, string, array, object };
  Kind kind = Kind::null;
  bool boolean = false;
  std::int64_t integer = 0;        // a number with no fraction nor exponent that fits
  std::string text;                // a string, in UTF-8
  std::vector<Json> items;         // an array
  std::vector<JsonMember> members;  // an object, in the text's order
  friend bool operator==(const Json&, const Json&);
};

struct JsonMember {
  std::string key;
  Json value;
  friend bool operator==(const JsonMember&, const JsonMember&) = default;
};

// The member named `key` of an object (the first, if the text repeats it); nothing otherwise.
const Json* find_member(const Json& object, std::string_view key);

// The text as a tree, or nothing when it is not one JSON value (in UTF-8), or nests deeper than
// `max_depth` arrays and objects.
std::optional<Json> parse_json(std::string_view text, int max_depth = 16);

// Appends `text` as a JSON string, quoted and escaped.
void append_json_string(std::string& out, std::string_view text);

}  // namespace vaurel::protocol
