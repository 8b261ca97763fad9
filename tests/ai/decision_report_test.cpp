#include "ai/decision_report.h"

#include <gtest/gtest.h>

#include <string>

#include "ai_fixtures.h"
#include "saves/game_record.h"

namespace vaurel {
namespace {

struct Case {
  const char* record;
  const char* report;
};

// Worked out by hand from the map and the rules.
const Case cases[] = {
    // On 64 the fugitive has taxi links to 67, 63, 62 only, and two taxi tickets: a taxi ride costs a
    // penalty point that a black ticket does not, so only black tickets are best. The one computer
    // detective, on 33, is far from 63, 64 and 79: his seven moves tie.
    {"64-3-2-2-3-2/12-4-7-8-1/140-3-8-9-1/33-4-6-10-2/90-4-8-10-0/170-4-8-10-0/1/1/63.1-64.2-79.1/4/0",
     "fugitive pool 3\n67/3\n63/3\n62/3\n"
     "detectives pool 7\n"
     "- - 179/1 - -\n- - 35/1 - -\n- - 31/1 - -\n- - 20/1 - -\n- - 32/2 - -\n- - 180/2 - -\n- - 34/2 - -\n"},
    // On 23, with detectives on 14, 29 and 24 (a human), the free stations are 15 (next to one detective)
    // and 22 (next to two); no double move is left. A black ticket would show the same two stations as a
    // taxi. Both computer detectives can land on 23, the only possible station: every joint move that
    // does is certain, in enumeration order (detective 0 varying slowest).
    {"23-3-3-4-5-0/14-4-8-10-2/29-4-8-10-2/24-4-8-10-1/100-4-8-10-0/101-4-8-10-0/1/1/23.1/10/0",
     "fugitive pool 1\n15/2\n"
     "detectives pool 13\n"
     "7/0 23/2 - - -\n40/0 23/2 - - -\n39/0 23/2 - - -\n20/1 23/2 - - -\n2/1 23/2 - - -\n22/1 23/2 - - -\n"
     "4/1 23/2 - - -\n1/2 23/2 - - -\n15/2 23/2 - - -\n23/2 22/2 - - -\n23/2 30/2 - - -\n23/2 28/2 - - -\n"
     "13/2 23/2 - - -\n"},
    // Every ticket spent: the fugitive passes; the detectives cannot move, so nobody moves.
    {"23-0-0-0-0-0/14-0-0-0-2/29-4-8-10-0/24-4-8-10-0/100-4-8-10-0/101-4-8-10-0/1/1/23.1/10/0",
     "fugitive pool 0\ndetectives pool 1\n- - - - -\n"},
};

TEST(DecisionReport, HandWorkedRecords) {
  for (const Case& c : cases) {
    GameState g;
    ASSERT_TRUE(decode_game_record(g, c.record)) << c.record;
    const GameState before = g;
    EXPECT_EQ(decision_report(testing::board(), g), c.report) << c.record;
    EXPECT_EQ(g, before);
  }
}

}  // namespace
}  // namespace vaurel
