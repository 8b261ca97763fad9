// The messages' definitions: the page's JSON reader, the requests as the server reads them, and the
// words of every message, each of which the protocol's document must name.
#include "protocol/messages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace vaurel::protocol {
namespace {

TEST(Json, ReadsWhatTheServerWritesAndRefusesWhatIsNotJson) {
  const std::optional<Json> v = parse_json(R"( {"a" : [1, -2, 3.5, 1e3, 12345678901234567890, true, null],
      "b":"\u00e9\u00E9\ud83d\ude00 \"q\" \\ \/ \n\t\b\f\r", "c":{}, "d":[], "é":"ü"} )");
  ASSERT_TRUE(v);
  ASSERT_EQ(v->members.size(), 5U);
  const Json& a = *find_member(*v, "a");
  ASSERT_EQ(a.items.size(), 7U);
  EXPECT_EQ(a.items[0].integer, 1);
  EXPECT_EQ(a.items[1].integer, -2);
  EXPECT_EQ(a.items[2].kind, Json::Kind::number);
  // 1e3 equals 1000, yet the exponent form is expected to give it the same kind as 3.5.
  EXPECT_EQ(a.items[3].kind, Json::Kind::number);
  EXPECT_EQ(a.items[4].kind, Json::Kind::number);  // beyond 64 bits: no whole number of a message
  EXPECT_TRUE(a.items[5].boolean);
  EXPECT_EQ(a.items[6].kind, Json::Kind::null);
  EXPECT_EQ(find_member(*v, "b")->text, "éé\xF0\x9F\x98\x80 \"q\" \\ / \n\t\b\f\r");
  EXPECT_EQ(find_member(*v, "é")->text, "ü");
  EXPECT_EQ(find_member(*v, "c")->kind, Json::Kind::object);

  // After the broken syntax come the string cases: a surrogate half without its partner, a raw
  // control character, a UTF-8 sequence cut after its first byte, an overlong form (C0 AF), an
  // encoded surrogate (ED A0 80) and a code point above U+10FFFF (F5). The last two texts are a
  // second value after the first, and one level of nesting more than the sixteen accepted below.
  for (const char* text : {"", " ", "{", "{\"a\":}", "{\"a\" 1}", "[1,]", "[1 2]", "01", "-", "1.", "1e", "tru",
                           "\"a", "\"\\x\"", "\"\\u12\"", "\"\\ud83d\"", "\"\\ude00\"", "\"\x01\"", "\"\xC3\"",
                           "\"\xC0\xAF\"", "\"\xED\xA0\x80\"", "\"\xF5\x80\x80\x80\"", "{} {}", "[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse_json(text));
  }
  EXPECT_TRUE(parse_json("[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]"));  // sixteen deep
}

TEST(Json, WrittenStringsReadBackTheSame) {
  // 0x01 and 0x1F must come out as escapes, since the reader refuses a raw control character, as
  // the test above shows.
  for (const std::string& text : {std::string("simple"), std::string("« guillemets » \"et\" \\"),
                                 std::string("\n\t\x01\x1f\x7f"), std::string("Le détective bleu ciel")}) {
    std::string out;
    append_json_string(out, text);
    const std::optional<Json> back = parse_json(out);
    ASSERT_TRUE(back) << out;
    EXPECT_EQ(back->text, text);
  }
}

// The text must be valid JSON, because the parsed value is dereferenced without a check. Only the
// step from JSON to request is under test here.
std::variant<Request, ErrorMessage> read(const std::string& text) { return read_request(*parse_json(text)); }

// What each device writes, the server reads as it was.
TEST(Messages, EveryRequestReadsBackAsItWasWritten) {
  CreateRequest create;
  create.configuration.fugitive_is_human = true;
  create.configuration.detective_kinds = {human, computer, absent, human, computer};
  // Not débutant on purpose: a level left out reads back as débutant, so a writer that dropped it
  // would go unnoticed.
  create.configuration.computer_level = ComputerLevel::expert;
  // One device holds no seat, one the fugitive's, and one detectives 0 and 3, the two that are
  // human in the kinds above.
  create.devices = {Seats{false, {}}, Seats{true, {}}, Seats{false, {0, 3}}};
  // Player -1 is the fugitive and 0 to 4 are the detectives. Stations 198 and 0 are sent as valid
  // values; 199 is refused in the next test.
  const std::vector<Request> requests = {
      create,
      JoinRequest{"K7QW2HXM", std::string(32, 'a')},
      WatchRequest{"K7QW2HXM"},
      PlayRequest{-1, PlayKind::pass, std::nullopt, std::nullopt},
      PlayRequest{-1, PlayKind::double_move, std::nullopt, std::nullopt},
      PlayRequest{-1, PlayKind::move, 198, black_ticket},
      PlayRequest{4, PlayKind::move, 0, metro},
      ReplayRequest{},
      ReinviteRequest{3},
  };
  for (const Request& r : requests) {
    const std::string text = write_request(r);
    SCOPED_TRACE(text);
    const std::variant<Request, ErrorMessage> back = read(text);
    // The streamed message is evaluated only when the assertion fails, so std::get never asks for
    // an error that is not there.
    ASSERT_TRUE(std::holds_alternative<Request>(back)) << std::get<ErrorMessage>(back).message;
    EXPECT_TRUE(std::get<Request>(back) == r);
  }
}

// A request that breaks its definition is answered with the field it breaks.
TEST(Messages, ARequestThatIsNotOneNamesItsField) {
  // A valid request from which the cases on creating a game are made, each by one replacement. It
  // has no "niveau".
  const std::string creer = R"({"v":1,"type":"creer","configuration":{"vaurel":"humain","detectives":["humain","absent","absent","absent","absent"],"black_tickets":true,"tickets_limites":true},"appareils":[{"vaurel":true,"detectives":[]},{"vaurel":false,"detectives":[0]}]})";
  ASSERT_TRUE(std::holds_alternative<Request>(read(creer)));
  // Left out, the level is the débutant's, as before the levels.
  EXPECT_EQ(std::get<CreateRequest>(std::get<Request>(read(creer))).configuration.computer_level,
            ComputerLevel::debutant);
  // Replaces the first occurrence of the given piece. The piece must be in the request: otherwise
  // find gives npos and replace throws std::out_of_range.
  const auto broken = [&](const std::string& from, const std::string& to) {
    std::string text = creer;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // Each text is paired with the field the answer must blame. A fault in the configuration is
  // named down to its member, one in the devices just as "appareils". Dropping the last "absent"
  // leaves four detectives instead of five, a double move by detective 0 is blamed on the action,
  // and 2.0 is not accepted as a station although it equals 2.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {broken(R"("vaurel":"humain")", R"("vaurel":"personne")"), "configuration.vaurel"},
      {broken(R"(,"absent"])", R"(])"), "configuration.detectives"},
      {broken(R"("tickets_limites":true)", R"("tickets_limites":1)"), "configuration.tickets_limites"},
      {broken(R"("tickets_limites":true)", R"("tickets_limites":true,"niveau":"maitre")"), "configuration.niveau"},
      {broken(R"("detectives":[0])", R"("detectives":[5])"), "appareils"},
      {broken(R"("detectives":[0])", R"("detectives":[0,1,2,3,4,0])"), "appareils"},
      {R"({"v":1,"type":"creer","configuration":[],"appareils":[]})", "configuration"},
      {R"({"v":1,"type":"rejoindre","salle":"K7QW2HXM"})", "jeton"},
      {R"({"v":1,"type":"rejoindre","salle":"K7QW2HXM","jeton":")" + std::string(65, 'a') + "\"}", "jeton"},
      {R"({"v":1,"type":"jouer","joueur":5,"action":"passer"})", "joueur"},
      {R"({"v":1,"type":"jouer","joueur":"vaurel","action":"danser"})", "action"},
      {R"({"v":1,"type":"jouer","joueur":0,"action":"coup_double"})", "action"},
      {R"({"v":1,"type":"jouer","joueur":0,"action":"deplacer","station":199,"ticket":"taxi"})", "station"},
      {R"({"v":1,"type":"jouer","joueur":0,"action":"deplacer","station":2.0,"ticket":"taxi"})", "station"},
      {R"({"v":1,"type":"jouer","joueur":0,"action":"deplacer","station":2,"ticket":"velo"})", "ticket"},
      {R"({"v":1})", "type"},
  };
  for (const auto& [text, field] : cases) {
    SCOPED_TRACE(text);
    const std::variant<Request, ErrorMessage> answer = read(text);
    ASSERT_TRUE(std::holds_alternative<ErrorMessage>(answer));
    EXPECT_EQ(std::get<ErrorMessage>(answer).code, "champ_invalide");
    EXPECT_EQ(std::get<ErrorMessage>(answer).message,
              "Le champ « " + field + " » manque ou n'a pas la bonne forme.");
  }
}

// Every word a message may carry: its fields', those of the structs inside, and the words of its values.
struct WordCollector {
  // A reference, so that the nested visits all fill the caller's one set.
  std::set<std::string>& words;

  // Fields<T>::each calls this with a field's name, its value and, where there is one, its format.
  // The value is ignored: its type alone decides what to look into next.
  template <class T>
  void operator()(std::string_view word, const T&, const Format& f = {}) {
    words.emplace(word);
    for (std::string_view w : f.words) words.emplace(w);
    // The null pointer carries a type to the overloads of inside and is never dereferenced.
    // Overload resolution picks the most specialised one, so an optional or a vector is unwrapped
    // before its content is examined.
    inside(static_cast<const T*>(nullptr));
  }

  template <class T>
  void inside(const T*) {
    // A type without described fields, such as a plain number, adds nothing and ends the
    // recursion.
    if constexpr (Described<T>) {
      // The visit needs an object, but an empty one is enough: the words inside an absent optional
      // or an empty vector are still found through their types.
      const T empty{};
      Fields<T>::each(*this, empty);
    }
  }
  template <class T>
  void inside(const std::optional<T>*) {
    inside(static_cast<const T*>(nullptr));
  }
  template <class T>
  void inside(const std::vector<T>*) {
    inside(static_cast<const T*>(nullptr));
  }
  // Being no template, this overload is preferred to the ones above for Destinations, which gives
  // the ticket words instead of field names.
  void inside(const Destinations*) {
    for (std::string_view w : ticket_words) words.emplace(w);
  }
  // The words of this type are listed by hand, then both forms of it are visited for their own
  // fields.
  void inside(const ToPlay*) {
    words.insert({"joueur", "vaurel", "detectives"});
    inside(static_cast<const FugitiveToPlay*>(nullptr));
    inside(static_cast<const DetectivesToPlay*>(nullptr));
  }
};

// Each word of every message is in the protocol's document, in code type: a field renamed in the
// definitions and not for the other clients fails here.
TEST(Messages, TheProtocolsDocumentNamesEveryWordOfEveryMessage) {
  // Words that the visits below may not reach, such as the message types. PlayRequest is not
  // visited, so its fields "joueur", "action", "station" and "ticket" stand here; a field added to
  // it must be added here too.
  std::set<std::string> words = {"v", "type", "creer", "rejoindre", "regarder", "jouer", "rejouer", "vue", "refus",
                                 "presences", "salle_creee", "erreur", "joueur", "action", "station", "ticket",
                                 "reinviter", "jeton_place", "invitation", "nouvelle_invitation"};
  WordCollector collect{words};
  collect.inside(static_cast<const CreateRequest*>(nullptr));
  collect.inside(static_cast<const JoinRequest*>(nullptr));
  collect.inside(static_cast<const WatchRequest*>(nullptr));
  collect.inside(static_cast<const View*>(nullptr));
  collect.inside(static_cast<const Refused*>(nullptr));
  collect.inside(static_cast<const Presences*>(nullptr));
  collect.inside(static_cast<const Created*>(nullptr));
  collect.inside(static_cast<const ErrorMessage*>(nullptr));
  collect.inside(static_cast<const ReinviteRequest*>(nullptr));
  collect.inside(static_cast<const SeatSecret*>(nullptr));
  collect.inside(static_cast<const InvitationAgain*>(nullptr));
  collect.inside(static_cast<const Reinvited*>(nullptr));
  for (std::string_view w : play_words) words.emplace(w);
  for (const RefusalWords& r : refusal_words) words.emplace(r.reason);
  words.erase("accepte");  // never sent: an accepted move has no refusal
  words.erase("aucune");   // no view of a game over says that it did not end
  words.emplace(not_his_seat_words.reason);
  // The words of the structs inside the messages too, however deep.
  for (const char* inner : {"classe", "attente", "etapes_jouees", "coup_double", "detectives_depart", "black"})
    ASSERT_EQ(words.count(inner), 1U) << inner;

  std::ifstream file(std::string(VAUREL_SOURCE_DIR) + "/docs/protocole.md");
  std::stringstream document;
  document << file.rdbuf();
  const std::string text = document.str();
  // A document that could not be opened reads as empty and stops the test here, instead of failing
  // once for each word.
  ASSERT_FALSE(text.empty());
  for (const std::string& w : words) {
    // The quotes or backquotes must enclose the whole word. Without them a word as short as "v"
    // would be found inside almost any other.
    const bool named = text.find('`' + w + '`') != std::string::npos ||
                       text.find('"' + w + '"') != std::string::npos;
    EXPECT_TRUE(named) << "docs/protocole.md does not name " << w;
  }
}

}  // namespace
}  // namespace vaurel::protocol
