/*
 * Checks the named pipe between a server and a client in one process. The fixture listens before
 * it connects, so each test starts with a client waiting to be accepted. Threads stand in for the
 * other side where a call may block.
 */
#include "platform/system/pipe.h"

#include <gtest/gtest.h>

#include <thread>

namespace kestrune::platform {
namespace {

constexpr Milliseconds PATIENT{10'000};

class PipeTest : public testing::Test {
 protected:
  PipeServer server_ = PipeServer::Listen(R"(\\.\pipe\sample)").value();
  // The short name reaches the same pipe as the full one.
  std::optional<Pipe> client_ = Pipe::Connect("sample", PATIENT);
};

TEST_F(PipeTest, KeepsTheRestOfAMessageAndDeliversAReplyDespiteUnreadInput) {
  Pipe served = server_.Accept(PATIENT).value();
  ASSERT_TRUE(client_->Write(AsBytes("headbody")));
  ASSERT_TRUE(client_->Write(AsBytes("never read")));

  Bytes head(4);
  EXPECT_EQ(served.Read(head), 4u);
  EXPECT_EQ(AsText(served.ReadMessage()), "body");
  ASSERT_TRUE(served.Write(AsBytes("reply")));
  // Disconnect may wait for the client to read the reply, so it gets its own thread.
  const std::jthread closer([&] { served.Disconnect(); });

  EXPECT_EQ(AsText(client_->ReadMessage()), "reply");
  EXPECT_TRUE(client_->ReadMessage().empty());
  EXPECT_TRUE(client_->EndedInOrder());
  // Lets the client go before closer is joined at the end of the scope.
  client_.reset();
}

TEST_F(PipeTest, AVanishedPeerFailsAWriteAndAStalledOneTimesOut) {
  Pipe stalled = server_.Accept(Milliseconds(1)).value();
  EXPECT_TRUE(stalled.ReadMessage().empty());
  // An empty message alone does not tell a timeout from a proper end.
  EXPECT_FALSE(stalled.EndedInOrder());

  client_ = Pipe::Connect("sample", PATIENT);
  Pipe deserted = server_.Accept(PATIENT).value();
  client_.reset();
  EXPECT_FALSE(deserted.Write(AsBytes("anybody?")));
}

TEST_F(PipeTest, HasOneServerWhichAnotherThreadCanStop) {
  EXPECT_FALSE(PipeServer::Listen("sample"));
  EXPECT_TRUE(InstanceLock::IsHeldElsewhere());
  // Takes the waiting client, so the next Accept has nobody to return and waits until it is
  // stopped.
  EXPECT_TRUE(server_.Accept(PATIENT));

  const std::jthread stopper([&] { server_.Stop(); });
  EXPECT_FALSE(server_.Accept(PATIENT));
  EXPECT_FALSE(Pipe::Connect("sample", PATIENT));
}

}  // namespace
}  // namespace kestrune::platform
