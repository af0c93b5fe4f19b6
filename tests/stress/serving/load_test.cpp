// httpsd and the gateway under many clients, not all of them polite.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <random>
#include <set>
#include <thread>

#include "platform/system/ascii.h"
#include "platform/system/memory.h"
#include "tests/gateway/support/web_site.h"
#include "tests/stress/support/run_length.h"

namespace kestrune::test {
namespace {

using namespace std::chrono_literals;

constexpr size_t PARKED_THREADS = 32;  // The gateway keeps these for later requests.
#ifdef KESTRUNE_ADDRESS_SANITIZER
constexpr size_t MAX_MEMORY = SIZE_MAX;  // The sanitizer holds freed memory back.
#else
constexpr size_t MAX_MEMORY = 64 * 1024 * 1024;
#endif

// What a program holds.
struct Holdings {
  explicit Holdings(const RunningProgram& program) {
    const std::string folder = "/proc/" + std::to_string(program.Id());
    descriptors = std::ranges::distance(std::filesystem::directory_iterator(folder + "/fd"));
    std::ifstream status(folder + "/status");
    for (std::string word; status >> word;) {
      if (word == "Threads:") status >> threads;
      if (word == "VmRSS:" && status >> memory) memory *= 1024;
    }
  }

  size_t descriptors = 0;
  size_t threads = 0;
  size_t memory = 0;
};

std::ostream& operator<<(std::ostream& out, const Holdings& held) {
  return out << held.descriptors << " descriptors, " << held.threads << " threads, "
             << held.memory / 1024 << " KB";
}

struct KnownPage {
  std::string target;
  std::string body;
};

// More queries than a visitor's cache holds, each seen in several ways.
std::vector<KnownPage> LearnPages(const WebSite& site) {
  std::vector<KnownPage> pages;
  for (const std::string query : {"*", "kestrel", "owl", "hobby", "burrow", "sight*", "hedge"}) {
    for (const std::string view : {"doc/{@1}", "doc/{@30}", "doc/{@1}/hits_only",
                                   "toc/{@1}/depth=1", "toc/{@1}/depth=all", "map.gif?map"}) {
      const std::string target = "/kbx/guide/query=" + query + "/" + view;
      const HttpReply reply = site.Get(target);
      EXPECT_EQ(reply.status, 200) << target;
      pages.push_back({target, reply.body});
    }
  }
  return pages;
}

struct Tally {
  std::atomic<size_t> right = 0;
  std::atomic<size_t> unavailable = 0;
  std::atomic<size_t> rude = 0;
};

// Now and then it stalls in the middle of a request, or leaves without reading the answer.
void Browse(const std::stop_token& stop, int port, unsigned seed,
            const std::vector<KnownPage>& pages, Tally& tally) {
  std::mt19937 random(seed);
  const std::string from = "127.0.0." + std::to_string(1 + seed % 8);
  while (!stop.stop_requested()) {
    const auto& [target, body] = pages[random() % pages.size()];
    if (const unsigned manner = random() % 20; manner < 2) {
      const std::string request =
          "GET " + target + " HTTP/1.1\r\nHost: x\r\n" + (manner ? "\r\n" : "");
      const platform::Descriptor connection = ConnectTo(port, from);
      send(connection.Number(), request.data(), request.size(), MSG_NOSIGNAL);
      if (random() % 2) std::this_thread::sleep_for(random() % 300 * 1ms);
      ++tally.rude;
    } else if (const HttpReply reply = Get(port, target, from); reply.status == 503) {
      ++tally.unavailable;
    } else {
      ASSERT_EQ(reply.status, 200) << target << "\n" << reply.body;
      ASSERT_EQ(reply.body, body) << target;
      ++tally.right;
    }
  }
}

TEST(Load, LeavesNoWrongPageAndNothingBehindThoughTheGatewayIsKilled) {
  WebSite site;
  const Holdings server_at_rest(site.Server());
  const std::vector<KnownPage> pages = LearnPages(site);
  const Holdings gateway_at_rest(site.Gateway());

  Tally tally;
  {
    std::vector<std::jthread> clients;
    for (unsigned seed = 0; seed < (IsLongRun() ? 200 : 24); ++seed) {
      clients.emplace_back(Browse, site.Port(), seed, std::cref(pages), std::ref(tally));
    }
    // The last gateway runs for half of the time, so that a leak has time to show.
    const auto round = IsLongRun() ? 15'000ms : 150ms;
    for (int kills = 0; kills < 4; ++kills) {
      std::this_thread::sleep_for(round);
      site.StartGateway();
    }
    std::this_thread::sleep_for(4 * round);
    const size_t before = tally.right;
    EXPECT_TRUE(Eventually([&] { return tally.right > before + pages.size(); }));
  }

  const auto settles = [](const RunningProgram& program, const Holdings& rest,
                          size_t spare_threads) {
    return Eventually([&] {
      const Holdings held(program);
      return held.descriptors <= rest.descriptors && held.threads <= rest.threads + spare_threads &&
             held.memory < MAX_MEMORY;
    });
  };
  EXPECT_TRUE(settles(site.Server(), server_at_rest, 0));
  EXPECT_TRUE(settles(site.Gateway(), gateway_at_rest, PARKED_THREADS));
  std::cout << tally.right << " right pages, " << tally.unavailable << " times 503, " << tally.rude
            << " clients stalled or left\nhttpsd: " << server_at_rest << " before; "
            << Holdings(site.Server()) << " after\ngateway: " << gateway_at_rest << " before; "
            << Holdings(site.Gateway()) << " after\n";
  // Under the address sanitizer, a leak makes these fail.
  EXPECT_EQ(site.Gateway().Stop(), 0) << site.Gateway().Output();
  EXPECT_EQ(site.Server().Stop(), 0) << site.Server().Output();
}

// Half of the requests are new searches, and half are pages of the one query that everybody pages
// through, which is thus always in use: it must not keep the caches from evicting the others. The
// rate of the last minute keeps up with that of the first, and the gateway's memory levels off.
TEST(Load, KeepsItsPaceWhileOneQueryIsAlwaysInUse) {
  constexpr int MINUTES = 5;
  constexpr int SAMPLES_A_MINUTE = 4;
  const int connections = IsLongRun() ? 200 : 20;
  const auto minute = IsLongRun() ? std::chrono::milliseconds(60s) : 1000ms;
  WebSite site;
  std::array<std::atomic<size_t>, MINUTES + 1> served = {};
  std::atomic<size_t> asked = 0;
  const auto start = std::chrono::steady_clock::now();
  {
    std::vector<std::jthread> clients;
    for (int client = 0; client < connections; ++client) {
      // One visitor, as a load tool on one machine is, with one cache of queries.
      clients.emplace_back([&](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
          const size_t number = asked++;
          const std::string target =
              number % 2 == 0
                  ? "/kbx/guide/query=hobby+or+x" + std::to_string(number) + "/doc/{@1}/hits_only"
                  : "/kbx/guide/query=*/doc/{@" + std::to_string(1 + number / 2 % 70) + "}";
          const HttpReply reply = site.Get(target);
          ASSERT_EQ(reply.status, 200) << target << "\n" << reply.body;
          const auto minutes = (std::chrono::steady_clock::now() - start) / minute;
          ++served[std::min<size_t>(minutes, MINUTES)];
        }
      });
    }
    std::vector<size_t> memory;
    for (int sample = 1; sample <= MINUTES * SAMPLES_A_MINUTE && !testing::Test::HasFailure();
         ++sample) {
      std::this_thread::sleep_until(start + sample * minute / SAMPLES_A_MINUTE);
      memory.push_back(Holdings(site.Gateway()).memory);
      std::cout << "At minute " << std::fixed << std::setprecision(2)
                << static_cast<double>(sample) / SAMPLES_A_MINUTE << ": gateway "
                << memory.back() / 1024 << " KB\n"
                << std::flush;
    }
    const double seconds = std::chrono::duration<double>(minute).count();
    const double first = served.front() / seconds, last = served[MINUTES - 1] / seconds;
    std::cout << connections << " connections: " << std::setprecision(0) << first
              << " requests a second in the first minute, " << last << " in the last ("
              << std::setprecision(2) << last / first << " of the first); gateway "
              << memory[SAMPLES_A_MINUTE - 1] / 1024 << " KB after the first minute, "
              << memory.back() / 1024 << " KB at the end\n";
    // The address sanitizer holds freed memory back, and slows each request unevenly.
    if (!testing::Test::HasFailure() && MAX_MEMORY != SIZE_MAX) {
      // Seconds on a busy machine vary more than minutes do.
      EXPECT_GE(last, (IsLongRun() ? 0.8 : 0.5) * first);
      // Once the caches are full, what is left is the allocator's slack.
      EXPECT_LT(memory.back(), memory[SAMPLES_A_MINUTE - 1] * 1.1);
    }
  }
  EXPECT_LT(Holdings(site.Gateway()).memory, MAX_MEMORY);
  EXPECT_EQ(site.Gateway().Stop(), 0) << site.Gateway().Output();
}

// Connections that send a header line, or a byte of their body, every ten seconds, and come again
// when they are sent away. They are a visitor that pays 1,100 connections to shut the others out.
class SlowClients {
 public:
  SlowClients(int port, size_t count) : port_(port), connections_(count) {
    for (size_t i = 0; i < count; ++i) Begin(i);
    sender_ = std::jthread([this](const std::stop_token& stop) { Trickle(stop); });
  }

  size_t TimedOut() const { return timed_out_; }
  size_t Refused() const { return refused_; }

 private:
  static constexpr auto INTERVAL = 10s;
  static constexpr char FROM[] = "127.0.0.2";

  void Begin(size_t i) {
    connections_[i] = ConnectTo(port_, FROM);
    const std::string head = i % 2 == 0 ? "GET /kbx/guide HTTP/1.1\r\nHost: a\r\n"
                                        : "POST /kbx/guide HTTP/1.1\r\nHost: a\r\n"
                                          "Content-Length: 1000\r\n\r\nq";
    send(connections_[i].Number(), head.data(), head.size(), MSG_NOSIGNAL);
  }

  void Trickle(const std::stop_token& stop) {
    for (auto next = std::chrono::steady_clock::now() + INTERVAL; !stop.stop_requested();) {
      std::this_thread::sleep_for(100ms);
      // What comes back is an answer that sends it away: it comes again.
      for (size_t i = 0; i < connections_.size(); ++i) {
        char answer[4096];
        const ssize_t count = recv(connections_[i].Number(), answer, sizeof answer, MSG_DONTWAIT);
        if (count == -1) continue;
        const std::string_view status(answer, std::max<ssize_t>(count, 0));
        if (status.starts_with("HTTP/1.1 408 ")) ++timed_out_;
        if (status.starts_with("HTTP/1.1 503 ")) ++refused_;
        Begin(i);
      }
      if (std::chrono::steady_clock::now() < next) continue;
      next += INTERVAL;
      for (size_t i = 0; i < connections_.size(); ++i) {
        const std::string_view more = i % 2 == 0 ? "X-Slow: yes\r\n" : "q";
        send(connections_[i].Number(), more.data(), more.size(), MSG_NOSIGNAL);
      }
    }
  }

  const int port_;
  std::vector<platform::Descriptor> connections_;
  std::atomic<size_t> timed_out_ = 0;
  std::atomic<size_t> refused_ = 0;
  std::jthread sender_;
};

TEST(Load, ServesAVisitorWithinSecondsWhileSlowClientsHoldTheirConnections) {
  constexpr size_t SLOW_CONNECTIONS = 1100;
  constexpr auto MOST_WAITED = 5s;
  WebSite site;
  const std::string page = site.Get("/kbx/guide").body;
  const SlowClients slow(site.Port(), SLOW_CONNECTIONS);
  const auto start = std::chrono::steady_clock::now();
  const auto time = IsLongRun() ? 300s : 12s;
  std::chrono::duration<double> longest{0};
  size_t visits = 0;
  for (; std::chrono::steady_clock::now() - start < time; ++visits) {
    const auto asked = std::chrono::steady_clock::now();
    const HttpReply reply = site.Get("/kbx/guide");
    longest =
        std::max<std::chrono::duration<double>>(longest, std::chrono::steady_clock::now() - asked);
    ASSERT_EQ(reply.status, 200) << reply.body;
    ASSERT_EQ(reply.body, page);
    std::this_thread::sleep_for(500ms);
  }
  std::cout << SLOW_CONNECTIONS << " slow connections, answered 408 " << slow.TimedOut()
            << " times and 503 " << slow.Refused() << " times, and begun again; " << visits
            << " visits, the longest took " << longest.count() << " s\n";
  EXPECT_LT(longest, MOST_WAITED);
  // Those beyond the one address's share are sent away at once, and the others once their time is
  // up: a head's after ten seconds, a body's after thirty more.
  EXPECT_GT(slow.Refused(), 0u);
  EXPECT_GE(slow.TimedOut(), IsLongRun() ? SLOW_CONNECTIONS : 1);
}

// Puts the Bible in the place of the field guide, and answers its words.
std::vector<std::string> PublishBible(const WebSite& site) {
  const std::string markdown = site.InfobasePath() + ".md";
  RunningProgram source(BIBLE_MARKDOWN);
  EXPECT_EQ(source.Wait(), 0);
  WriteFile(markdown, source.Output());
  EXPECT_EQ(RunningProgram("kbxmake", {markdown, site.InfobasePath()}).Wait(), 0);

  std::set<std::string> words;
  std::ifstream text(markdown);
  for (std::string word; text >> word;) {
    if (std::ranges::all_of(word, IsAsciiLetter)) words.insert(word);
  }
  return {words.begin(), words.end()};
}

TEST(Load, ManyDifferentQueriesDoNotMakeTheGatewayGrow) {
  WebSite site;
  const std::vector<std::string> words =
      IsLongRun() ? PublishBible(site) : std::vector<std::string>{"kestrel", "owl", "hedge"};
  std::mt19937 random(FirstSeed());
  int asked = 0;
  const auto ask_until = [&](int count) {
    for (; asked < count && !testing::Test::HasFailure(); ++asked) {
      const std::string query = words[random() % words.size()] + "+or+x" + std::to_string(asked);
      const char* view = asked % 4 != 0 ? "/doc/{@1}/hits_only" : "/toc/{@1}/hit_headings/words=4";
      EXPECT_EQ(site.Get("/kbx/guide/query=" + query + view).status, 200) << query;
    }
    return Holdings(site.Gateway());
  };

  const int total = IsLongRun() ? 50'000 : 1'000;
  const Holdings early = ask_until(total / 10);
  const Holdings late = ask_until(total);
  std::cout << "After " << total / 10 << " queries: " << early << "; after " << total << ": "
            << late << "\n";
  EXPECT_LT(late.memory, MAX_MEMORY);
  // In a short run, one more thread or two is all of the difference.
  if (IsLongRun()) {
    EXPECT_LT(late.memory, early.memory * 1.1);
  }
  EXPECT_EQ(site.Gateway().Stop(), 0) << site.Gateway().Output();
}

}  // namespace
}  // namespace kestrune::test
