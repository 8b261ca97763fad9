// How the messages' plain structs become JSON and back, from one list of fields per struct
// (`Fields<T>::each`, in messages.h): the writer and the reader both walk that list, so that a field's
// word is written down once for the server, the page's program and the tests alike.
#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "protocol/json.h"

namespace vaurel::protocol {

// How a field's value is written and what the reader accepts: numbers (or a flag) written as the
// words of a table (the value is the word's place in it), bounds on numbers, the most items of a list
// or characters of a string, and whether the field may be left out: then the reader keeps the
// struct's default. `absent_when`: a number left out when it has this value (and read as it).
struct Format {
  std::span<const std::string_view> words;
  int low = INT_MIN;
  int high = INT_MAX;
  std::size_t most = SIZE_MAX;
  bool may_be_absent = false;
  std::optional<int> absent_when;

  constexpr Format at_most(std::size_t n) const {
    Format f = *this;
    f.most = n;
    return f;
  }
  constexpr Format or_default() const {
    Format f = *this;
    f.may_be_absent = true;
    return f;
  }
  constexpr Format left_out_when(int n) const {
    Format f = *this;
    f.absent_when = n;
    return f;
  }
};

constexpr Format worded(std::span<const std::string_view> words) {
  Format f;
  f.words = words;
  return f;
}
constexpr Format within(int low, int high) {
  Format f;
  f.low = low;
  f.high = high;
  return f;
}
constexpr Format at_most(std::size_t n) { return Format{}.at_most(n); }

// A struct made of fields: specialised for each, with `described` true and
// `template <class F, class M> static void each(F& f, M& m)` calling f(word, m.member, format) in order.
template <class T>
struct Fields {
  static constexpr bool described = false;
};
template <class T>
concept Described = Fields<T>::described;

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// A value of its own shape (a variant, an object keyed by words): these two functions, found by
// argument-dependent lookup, write and read it.
//   void write_json(std::string& out, const T& value);
//   bool read_json(const Json& json, T& value);

inline void write_word(std::string& out, const Format& f, int n) {
  append_json_string(out, n >= 0 && static_cast<std::size_t>(n) < f.words.size() ? f.words[static_cast<std::size_t>(n)]
                                                                                 : std::string_view("?"));
}

inline bool read_word(const Json& json, const Format& f, int& n) {
  if (json.kind != Json::Kind::string) return false;
  for (std::size_t i = 0; i < f.words.size(); ++i) {
    if (f.words[i] == json.text) {
      n = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

template <class T>
void write_value(std::string& out, const T& value, const Format& f);
template <class T>
bool read_value(const Json& json, T& value, const Format& f, std::string& where);

// Writes the fields of a struct as an object's members, each after a comma but the first.
struct FieldWriter {
  std::string& out;
  bool first = true;

  template <class T>
  void operator()(std::string_view word, const T& value, const Format& f = {}) {
    if constexpr (IsOptional<T>::value) {
      if (!value) return;
      member(word, *value, f);
    } else {
      if constexpr (std::is_arithmetic_v<T>) {
        if (f.absent_when && static_cast<int>(value) == *f.absent_when) return;
      }
      member(word, value, f);
    }
  }

  template <class T>
  void member(std::string_view word, const T& value, const Format& f) {
    if (!first) out += ',';
    first = false;
    append_json_string(out, word);
    out += ':';
    write_value(out, value, f);
  }
};

// Reads the fields of a struct from an object; the first that fails is named in `where` (a member of
// an object inside as "configuration.vaurel"; anything inside a list, as the list).
struct FieldReader {
  const Json& object;
  std::string& where;
  bool failed = false;

  template <class T>
  void operator()(std::string_view word, T& value, const Format& f = {}) {
    if (failed) return;
    const Json* json = find_member(object, word);
    if constexpr (IsOptional<T>::value) {
      if (!json) {
        value.reset();
        return;
      }
      value.emplace();
      if (!read_value(*json, *value, f, where)) fail(word);
    } else {
      if (!json) {
        if constexpr (std::is_arithmetic_v<T>) {
          if (f.absent_when) {
            value = static_cast<T>(*f.absent_when);
            return;
          }
        }
        if (!f.may_be_absent) fail(word);
        return;
      }
      if (!read_value(*json, value, f, where)) fail(word);
    }
  }

  void fail(std::string_view word) {
    failed = true;
    where = where.empty() ? std::string(word) : std::string(word) + "." + where;
  }
};

template <class T>
void write_value(std::string& out, const T& value, const Format& f) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!f.words.empty()) {
      write_word(out, f, value ? 1 : 0);
    } else {
      out += value ? "true" : "false";
    }
  } else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
    if (!f.words.empty()) {
      write_word(out, f, static_cast<int>(value));
    } else {
      out += std::to_string(static_cast<long long>(value));
    }
  } else if constexpr (std::is_same_v<T, std::string>) {
    append_json_string(out, value);
  } else if constexpr (Described<T>) {
    out += '{';
    FieldWriter writer{out};
    Fields<T>::each(writer, value);
    out += '}';
  } else if constexpr (requires(const T& t) { t.begin(); t.end(); t.size(); }) {
    out += '[';
    Format items = f;
    items.most = SIZE_MAX;
    bool first = true;
    for (const auto& item : value) {
      if (!first) out += ',';
      first = false;
      if constexpr (std::is_same_v<T, std::vector<bool>>) {
        write_value(out, static_cast<bool>(item), items);  // a proxy, not a bool, in some libraries
      } else {
        write_value(out, item, items);
      }
    }
    out += ']';
  } else {
    write_json(out, value);
  }
}

template <class T>
bool read_value(const Json& json, T& value, const Format& f, std::string& where) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!f.words.empty()) {
      int n = 0;
      if (!read_word(json, f, n)) return false;
      value = n != 0;
      return true;
    }
    if (json.kind != Json::Kind::boolean) return false;
    value = json.boolean;
    return true;
  } else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
    int n = 0;
    if (!f.words.empty()) {
      if (!read_word(json, f, n)) return false;
    } else {
      if (json.kind != Json::Kind::integer || json.integer < f.low || json.integer > f.high ||
          json.integer < INT_MIN || json.integer > INT_MAX)
        return false;
      n = static_cast<int>(json.integer);
    }
    value = static_cast<T>(n);
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (json.kind != Json::Kind::string || json.text.size() > f.most) return false;
    value = json.text;
    return true;
  } else if constexpr (Described<T>) {
    if (json.kind != Json::Kind::object) return false;
    FieldReader reader{json, where};
    Fields<T>::each(reader, value);
    return !reader.failed;
  } else if constexpr (requires { std::tuple_size<T>::value; }) {
    if (json.kind != Json::Kind::array || json.items.size() != std::tuple_size<T>::value) return false;
    for (std::size_t i = 0; i < json.items.size(); ++i) {
      if (!read_value(json.items[i], value[i], f, where)) {
        where.clear();
        return false;
      }
    }
    return true;
  } else if constexpr (requires(T& t) { t.push_back(t.front()); }) {
    if (json.kind != Json::Kind::array || json.items.size() > f.most) return false;
    Format items = f;
    items.most = SIZE_MAX;
    value.clear();
    for (const Json& item : json.items) {
      typename T::value_type v{};
      if (!read_value(item, v, items, where)) {
        where.clear();
        return false;
      }
      value.push_back(std::move(v));
    }
    return true;
  } else {
    return read_json(json, value);
  }
}

// A whole value as JSON text, and back: nothing when the text is not one of its kind.
template <class T>
std::string to_json(const T& value, const Format& f = {}) {
  std::string out;
  write_value(out, value, f);
  return out;
}

}  // namespace vaurel::protocol
