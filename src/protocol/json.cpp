/*
 * Turns JSON text into a tree of Json nodes, finds members in it, and writes strings with their
 * escapes. parse_json runs one recursive reader over the text: value looks at the next character
 * and hands over to string, to number or to itself, all moving one shared position forward. A
 * broken rule makes each call up to parse_json return false, and the half-filled tree is dropped.
 * UTF-8 is checked on reading; append_json_string copies such bytes as they are.
 */
#include "protocol/json.h"

#include <charconv>

namespace vaurel::protocol {

// The order of members counts: {"a":1,"b":2} differs from {"b":2,"a":1}.
bool operator==(const Json& a, const Json& b) {
  return a.kind == b.kind && a.boolean == b.boolean && a.integer == b.integer && a.text == b.text &&
         a.items == b.items && a.members == b.members;
}

// The pointer leads into the object's own vector, so it holds only while that tree lives and its
// members stay unchanged. A parsed value of another kind has no members and gives nullptr.
const Json* find_member(const Json& object, std::string_view key) {
  for (const JsonMember& m : object.members) {
    if (m.key == key) return &m.value;
  }
  return nullptr;
}

namespace {

// After a failure the position and the output may be partly advanced. Only take and literal can be
// tried and followed by another attempt, since they consume no token when they fail. The position
// never passes text.size(), or substr would throw.
struct Reader {
  std::string_view text;
  std::size_t at = 0;
  int depth_left = 0;

  bool more() const { return at < text.size(); }
  // The end of the text reads as '\0', which starts no token, so callers need no separate test for
  // it.
  char peek() const { return more() ? text[at] : '\0'; }

  void skip_space() {
    while (more() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
  }

  bool take(char c) {
    skip_space();
    if (peek() != c) return false;
    ++at;
    return true;
  }

  // What follows the word is not checked: "truex" matches here, and the x left over fails in the
  // caller.
  bool literal(std::string_view word) {
    if (text.substr(at, word.size()) != word) return false;
    at += word.size();
    return true;
  }

  // For example U+00E9 takes two bytes: 0xC0 | 3 is 0xC3, then 0x80 | 0x29 is 0xA9. Surrogates do
  // not reach this point, as string joins or refuses them first.
  static void append_utf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }

  bool hex4(std::uint32_t& c) {
    if (at + 4 > text.size()) return false;
    c = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = text[at++];
      c <<= 4;
      if (h >= '0' && h <= '9') {
        c |= static_cast<std::uint32_t>(h - '0');
      } else if (h >= 'a' && h <= 'f') {
        c |= static_cast<std::uint32_t>(h - 'a' + 10);
      } else if (h >= 'A' && h <= 'F') {
        c |= static_cast<std::uint32_t>(h - 'A' + 10);
      } else {
        return false;
      }
    }
    return true;
  }

  // One character of UTF-8 as it stands in the text, checked: no overlong form, no surrogate.
  bool utf8_character(std::string& out) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    int length = 0;
    std::uint32_t c = 0;
    // C0 and C1 could only begin overlong forms, F5 and above would pass U+10FFFF, and 80 to BF
    // are continuation bytes, so none of them may come first.
    if (first >= 0xC2 && first <= 0xDF) {
      length = 2;
      c = first & 0x1F;
    } else if (first >= 0xE0 && first <= 0xEF) {
      length = 3;
      c = first & 0x0F;
    } else if (first >= 0xF0 && first <= 0xF4) {
      length = 4;
      c = first & 0x07;
    } else {
      return false;
    }
    if (at + static_cast<std::size_t>(length) > text.size()) return false;
    for (int i = 1; i < length; ++i) {
      const unsigned char next = byte(at + static_cast<std::size_t>(i));
      if ((next & 0xC0) != 0x80) return false;
      c = c << 6 | (next & 0x3F);
    }
    // The first byte alone does not settle these: E0 80 80 decodes to 0, an overlong form, and F4
    // 90 80 80 to 0x110000, past the last code point. Two bytes need no such test, since C2
    // already gives at least 0x80.
    if ((length == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) || (length == 4 && (c < 0x10000 || c > 0x10FFFF)))
      return false;
    out.append(text.substr(at, static_cast<std::size_t>(length)));
    at += static_cast<std::size_t>(length);
    return true;
  }

  // Appends to `out`, so the caller passes an empty string, and skips the spaces beforehand: the
  // quote must be the very next character.
  bool string(std::string& out) {
    if (peek() != '"') return false;
    ++at;
    for (;;) {
      if (!more()) return false;
      const unsigned char c = static_cast<unsigned char>(text[at]);
      if (c == '"') {
        ++at;
        return true;
      }
      if (c < 0x20) return false;
      // The position must still be on the first byte here, because utf8_character reads it again
      // and moves past the whole character itself.
      if (c >= 0x80) {
        if (!utf8_character(out)) return false;
        continue;
      }
      ++at;
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      if (!more()) return false;
      const char e = text[at++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          std::uint32_t code = 0;
          if (!hex4(code)) return false;
          // A low surrogate is valid only after a high one, and a high one only with a low one
          // right behind it.
          if (code >= 0xDC00 && code <= 0xDFFF) return false;
          if (code >= 0xD800 && code <= 0xDBFF) {
            std::uint32_t low = 0;
            if (!literal("\\u") || !hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          append_utf8(out, code);
          break;
        }
        default:
          return false;
      }
    }
  }

  bool number(Json& v) {
    const std::size_t start = at;
    if (peek() == '-') ++at;
    const auto digits = [&] {
      const std::size_t from = at;
      while (more() && text[at] >= '0' && text[at] <= '9') ++at;
      return at - from;
    };
    const std::size_t first = at;
    const std::size_t whole = digits();
    // `first` lies after the sign, so "-01" is refused like "01", while "0" and "-0" pass.
    if (whole == 0 || (whole > 1 && text[first] == '0')) return false;
    bool integral = true;
    if (peek() == '.') {
      ++at;
      if (digits() == 0) return false;
      integral = false;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++at;
      if (peek() == '+' || peek() == '-') ++at;
      if (digits() == 0) return false;
      integral = false;
    }
    // A fraction, an exponent or a whole number too large for 64 bits stays of this kind, and its
    // value is not kept. So 1.0 is not an integer to the messages' readers, though 1 is.
    v.kind = Json::Kind::number;
    if (integral) {
      const char* begin = text.data() + start;
      const char* end = text.data() + at;
      std::int64_t n = 0;
      const auto [stop, error] = std::from_chars(begin, end, n);
      if (error == std::errc{} && stop == end) {
        v.kind = Json::Kind::integer;
        v.integer = n;
      }
    }
    return true;
  }

  // Expects a freshly made `v`: null and false rely on its defaults, and items and members are
  // appended.
  bool value(Json& v) {
    skip_space();
    const char c = peek();
    if (c == '{' || c == '[') {
      // Counts open arrays and objects, which also bounds the recursion. With a depth of 1, [1] is
      // read and [[1]] is refused; closing gives the level back, so [[1],[2]] needs only 2.
      if (--depth_left < 0) return false;
      ++at;
      if (c == '{') {
        v.kind = Json::Kind::object;
        // The empty object is settled first, so that after a comma a key is required: {"a":1,}
        // fails in string. Arrays work alike.
        if (!take('}')) {
          do {
            skip_space();
            JsonMember m;
            if (!string(m.key) || !take(':') || !value(m.value)) return false;
            v.members.push_back(std::move(m));
          } while (take(','));
          if (!take('}')) return false;
        }
      } else {
        v.kind = Json::Kind::array;
        if (!take(']')) {
          do {
            // The item is filled in place. The call below adds only to the item's own vectors, so
            // the reference to it stays valid.
            v.items.emplace_back();
            if (!value(v.items.back())) return false;
          } while (take(','));
          if (!take(']')) return false;
        }
      }
      ++depth_left;
      return true;
    }
    if (c == '"') {
      v.kind = Json::Kind::string;
      return string(v.text);
    }
    if (literal("true")) {
      v.kind = Json::Kind::boolean;
      v.boolean = true;
      return true;
    }
    if (literal("false")) {
      v.kind = Json::Kind::boolean;
      return true;
    }
    if (literal("null")) return true;
    // Whatever is left must be a number; the end of the text or a stray character fails there for
    // want of digits.
    return number(v);
  }
};

}  // namespace

std::optional<Json> parse_json(std::string_view text, int max_depth) {
  Reader reader{text, 0, max_depth};
  Json v;
  if (!reader.value(v)) return std::nullopt;
  reader.skip_space();
  // Only spaces may follow the value: "1 2" is refused.
  if (reader.more()) return std::nullopt;
  return v;
}

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  for (const char ch : text) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters
    // below.
    const unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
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
        if (c < 0x20) {
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 0xF];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

}  // namespace vaurel::protocol
