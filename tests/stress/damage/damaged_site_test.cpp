/*
 * Runs the gateway on a sound guide with 20 damaged variants beside it, and asks for the same
 * pages and pictures of each variant. What a variant answers is only counted; the test is that
 * each reply comes in time and that the guide still reads the same afterwards. A round publishes
 * new variants before it starts its own gateway, and the targets are collected from the guide once
 * that is running.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <regex>

#include "tests/gateway/support/sample_infobase.h"
#include "tests/gateway/support/web_site.h"
#include "tests/stress/damage/damage.h"
#include "tests/stress/support/run_length.h"

namespace kestrune::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int VARIANTS_AT_ONCE = 20;

// The gateway makes one engine call at a time, so a slow request holds up all others.
constexpr std::chrono::seconds MAX_WAIT{2};

std::string Alias(int number) { return "broken" + std::to_string(number); }

// Publishes the guide, and variants of it beside it.
std::string Publish(const TempFolder& folder, uint32_t first_seed) {
  const std::string guide = ReadFile(folder.Path("guide.kbx"));
  // The two parts grow side by side, because the list has to be complete before the first alias's
  // section begins.
  std::string list = "[VIREZUDUS]\nKBX1=guide\n";
  std::string sections = "[guide]\nPATH=" + folder.Path("guide.kbx") + "\n";
  for (int i = 0; i < VARIANTS_AT_ONCE; ++i) {
    const std::string path = folder.Path(Alias(i) + ".kbx");
    // Variant 0 is truncated, 1 to 3 are flipped and 4 to 19 forged. The seed rises with the
    // number, so a reported seed leads back to the damage: if the round began at 20, seed 23 is
    // number 3, a flipped one.
    WriteFile(path, (i == 0 ? Truncate : i < 4 ? Flip : Forge)(guide, first_seed + i));
    list += "KBX" + std::to_string(i + 2) + "=" + Alias(i) + "\n";
    sections += "[" + Alias(i) + "]\nPATH=" + path + "\n";
  }
  WriteFile(folder.Path("gateway.ini"), list + sections);
  return folder.Path("gateway.ini");
}

// Pages of every kind and the pictures in one, as they follow an infobase's alias.
std::vector<std::string> Targets(int port) {
  std::vector<std::string> targets = {"",
                                      "/doc/@1",
                                      "/doc/@50",
                                      "/toc/@1/depth=3",
                                      "/query=kestrel/doc/@1/hits_only",
                                      "/query=b*/toc/@1/hit_headings/words=2/depth=3"};
  // Kept in a variable because the matches below point into it.
  const std::string page = Get(port, "/kbx/guide/doc/@1").body;
  // Captures what follows the alias, up to the closing quote, so that the same picture can be
  // asked of each variant.
  const std::regex picture(R"re(src="/kbx/guide([^"]*/object/[^"]*)")re", std::regex::icase);
  for (std::sregex_iterator it(page.begin(), page.end(), picture), end; it != end; ++it) {
    targets.push_back((*it)[1]);
  }
  return targets;
}

TEST(DamagedInfobase, DoesNotKeepTheGatewayFromServingOthers) {
  const TempFolder folder;
  MakeFieldGuide(folder.Path("guide.kbx"));
  std::map<int, int> statuses;
  Clock::duration slowest{};
  for (int round = 0; round < (IsLongRun() ? 50 : 1); ++round) {
    // Each round goes on where the last one stopped, so no seed comes twice.
    const uint32_t first_seed = FirstSeed() + round * VARIANTS_AT_ONCE;
    RunningProgram gateway("tarngate", {"-c", Publish(folder, first_seed)});
    ASSERT_TRUE(gateway.AwaitOutput("is running\n")) << gateway.Output();
    const WebServer server;
    const std::vector<std::string> targets = Targets(server.Port());
    const HttpReply sound = Get(server.Port(), "/kbx/guide/doc/@1");
    // Otherwise an error page that stays the same would pass the comparison below.
    ASSERT_NE(sound.body.find("hovers"), std::string::npos);

    for (int i = 0; i < VARIANTS_AT_ONCE; ++i) {
      SCOPED_TRACE("seed " + std::to_string(first_seed + i));
      for (const std::string& target : targets) {
        const auto start = Clock::now();
        ++statuses[Get(server.Port(), "/kbx/" + Alias(i) + target).status];
        slowest = std::max(slowest, Clock::now() - start);
        // Checked after each reply, so the target shown is the one that took too long.
        ASSERT_LT(slowest, MAX_WAIT) << target;
      }
      // Asked after each variant, so that a gateway which died or mixed up its infobases is
      // noticed under the seed that caused it.
      ASSERT_EQ(Get(server.Port(), "/kbx/guide/doc/@1").body, sound.body) << gateway.Output();
    }
  }
  for (const auto& [status, count] : statuses) std::cout << count << " replies " << status << "; ";
  std::cout << "the slowest took " << std::chrono::duration<double>(slowest).count() << " s\n";
}

}  // namespace
}  // namespace kestrune::test
