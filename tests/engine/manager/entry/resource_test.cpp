/*
 * Tests the requests for named resources in an infobase: creating, renaming, listing, streaming
 * and destroying them. A random model keeps a stack of maps, the file's below those of the open
 * transactions, applies the same changes to it and to the infobase, and compares the two after
 * every step. The other tests walk through fixed cases, such as streams that outlive a
 * transaction, a second connection, and a callback that destroys what is being listed. The
 * fixture's new infobase already has a transaction open, so nothing reaches another connection
 * before a commit.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "tests/engine/manager/support/requests.h"

namespace kestrune::test {

using namespace protocol;
namespace {

constexpr uint16_t CLASS = 17;

// Name to ID, in the order reported.
using Listing = std::vector<std::pair<std::string, uint32_t>>;

// The class, callback and user value are overwritten here; a caller chooses only the pattern,
// start and direction. The lambda captures nothing, so that it converts to a plain function
// pointer, and finds the listing through user_value.
Listing List(const Infobase& book, EnumResourcesBlock block) {
  Listing listing;
  block.resource_class = CLASS;
  block.user_value = &listing;
  block.callback = [](const char* name, uint16_t, uint32_t id, uint16_t, void* list) -> int16_t {
    static_cast<Listing*>(list)->emplace_back(name, id);
    // Zero lets the enumeration go on to the next resource.
    return 0;
  };
  Send(book, FE_ENUM_RESOURCES, block);
  return listing;
}

int16_t Rename(const Infobase& book, const std::string& from, const std::string& to) {
  return Attempt(book, FE_RENAME_RESOURCE,
                 RenameResourceBlock{.old_name = from.c_str(),
                                     .old_class = CLASS,
                                     .new_name = to.c_str(),
                                     .new_class = CLASS});
}

// Makes the same random changes to an infobase and to a map.
class ResourceModel {
 public:
  // Picks one of eight names. One that the model lacks is added; one it has is rewritten in a
  // third of the cases, and otherwise destroyed or renamed with equal odds.
  void Change(const Infobase& book) {
    const std::string name = Name();
    // Two lengths in three are below 50 bytes and the rest go up to 11999, so short and long data
    // both occur.
    const std::string data(random_() % 3 ? random_() % 50 : random_() % 12000,
                           char('a' + random_() % 26));
    auto& resources = levels_.back();
    const auto found = resources.find(name);
    if (found == resources.end()) {
      resources[name] = {book.AddResource(name.c_str(), CLASS, data, random_() % 2), data};
    } else if (random_() % 3 == 0) {
      // The assignment yields the new data, so the model and the infobase get the same bytes.
      book.RewriteResource(found->second.id, found->second.data = data);
    } else if (random_() % 2 == 0) {
      Send(book, FE_DESTROY_RESOURCE, ResourceIdBlock{.resource_id = found->second.id});
      resources.erase(found);
    } else {
      const std::string to = Name();
      // Renaming a resource to the name it already has must succeed, so that does not count as
      // taken.
      const bool taken = to != name && resources.contains(to);
      ASSERT_EQ(Rename(book, name, to), taken ? FE_ERROR_EXISTS : FE_OK);
      // The right side of an assignment is evaluated first. When both names are equal, the entry
      // is thus taken out before operator[] makes a new one under that name.
      if (!taken) resources[to] = resources.extract(found).mapped();
    }
  }

  void Step(const Infobase& book) {
    const uint32_t choice = random_() % 12;
    if (choice == 0) {
      book.Begin();
      levels_.push_back(levels_.back());
    } else if (choice == 1) {
      book.Rollback();
      levels_.pop_back();
    } else if (choice == 2) {
      Commit(book);
    } else {
      Change(book);
    }
    // Rolling back the outermost transaction leaves only the file's map. The engine goes on in a
    // new transaction, so the model needs a fresh copy to change.
    if (levels_.size() == 1) levels_.push_back(levels_.back());
  }

  // False after the outermost commit.
  bool Commit(const Infobase& book) {
    book.Commit();
    const bool nested = levels_.size() > 2;
    // The top map replaces the one below. With three levels the top is then dropped; with two it
    // stays, equal to the file, as the start of the next transaction.
    levels_.end()[-2] = levels_.back();
    if (nested) levels_.pop_back();
    return nested;
  }

  void Check(const Infobase& book) const {
    Listing expected;
    for (const auto& [name, resource] : levels_.back()) {
      expected.emplace_back(name, resource.id);
      ASSERT_EQ(book.ReadResource(resource.id), resource.data) << name;
      ASSERT_EQ(
          Send(book, FE_GET_RESOURCE_SIZE, GetResourceSizeBlock{.resource_id = resource.id}).size,
          resource.data.size());
    }
    // The map sorts its one-letter names, so the listing must match in order as well as in
    // content.
    ASSERT_EQ(List(book, {.pattern = "*"}), expected);
  }

 private:
  struct Resource {
    uint32_t id;
    std::string data;
  };

  std::string Name() { return std::string(1, char('A' + random_() % 8)); }

  std::mt19937 random_{192};
  std::vector<std::map<std::string, Resource>> levels_{2};  // The first is the file.
};

class Resources : public testing::Test {
 protected:
  EngineHandle* Open(uint32_t id) {
    return Send(book_, FE_OPEN_RESOURCE, OpenResourceBlock{.resource_id = id}).handle;
  }

  static std::string Read(EngineHandle* stream, uint16_t count) {
    std::string data(count, '\0');
    // The count that comes back shortens the string, so a read near the end yields just the bytes
    // that were left.
    data.resize(
        Send(stream, FE_READ_RESOURCE, ReadBlock{.buffer = data.data(), .count = count}).count);
    return data;
  }

  // The engine creates the infobase, so it has to be declared first; it is then also destroyed
  // last.
  TestEngine engine_;
  Infobase book_ = engine_.Create("book.kbx");
};

TEST_F(Resources, FollowAModelInAnInfobaseAndThenInItsShadow) {
  ResourceModel model;
  for (const char* file : {"book.kbx", "book.sdw"}) {
    // The model is carried over, because the shadow starts with the resources its master had after
    // the last commit.
    if (file == std::string("book.sdw")) book_ = engine_.CreateShadow(file, "book.kbx");
    for (int step = 0; step < 400; ++step) {
      model.Step(book_);
      ASSERT_NO_FATAL_FAILURE(model.Check(book_)) << file << " step " << step;
    }
    // Commits every nested transaction and then the outermost, since the check below opens the
    // file anew and sees only what was written there.
    while (model.Commit(book_)) {
    }
    model.Check(engine_.Open(file));
  }
}

TEST_F(Resources, NamesIgnoreCaseWithinAClass) {
  const uint32_t normal = book_.AddResource("Normal", CLASS, "");
  const uint32_t note = book_.AddResource("note", CLASS, "");
  book_.AddResource("Other", CLASS, "");
  book_.AddResource("normal", CLASS + 1, "");
  EXPECT_EQ(Attempt(book_, FE_CREATE_RESOURCE,
                    CreateResourceBlock{.name = "NORMAL", .resource_class = CLASS}),
            FE_ERROR_EXISTS);
  EXPECT_EQ(Rename(book_, "note", std::string(128, 'n')), FE_ERROR_INTERNAL);
  book_.Commit();

  // The names differ only in case, and a resource does not clash with itself.
  EXPECT_EQ(Rename(book_, "note", "NOTE"), FE_OK);
  EXPECT_EQ(List(book_, {.pattern = "N*"}), (Listing{{"Normal", normal}, {"NOTE", note}}));
  EXPECT_EQ(List(book_, {.start = START_AT_END, .pattern = "n*", .forward = 0}),
            (Listing{{"NOTE", note}, {"Normal", normal}}));
}

TEST_F(Resources, AStreamOpenedForReadingSeeksAndOverwritesInPlace) {
  for (const bool compressed : {false, true}) {
    const uint32_t id =
        book_.AddResource(compressed ? "Packed" : "Plain", CLASS, "0123456789", compressed);
    book_.Commit();
    EngineHandle* stream = Open(id);
    // Three before the end of ten bytes is position 7, where only three of the nine bytes asked
    // for remain.
    EXPECT_EQ(
        Send(stream, FE_SEEK_RESOURCE, SeekResourceBlock{.position = 3, .origin = SEEK_FROM_END})
            .position,
        7u);
    EXPECT_EQ(Read(stream, 9), "789");
    // Without an origin the position counts from the start. Overwriting two bytes there keeps the
    // length at ten, for the compressed resource too.
    Send(stream, FE_SEEK_RESOURCE, SeekResourceBlock{.position = 2});
    Send(stream, FE_WRITE_RESOURCE, WriteBlock{.data = "ab", .count = 2});
    Send(stream, FE_CLOSE_RESOURCE);
    EXPECT_EQ(book_.ReadResource(id), "01ab456789");
  }
}

TEST_F(Resources, OpenStreamsOutliveCommitsAndRollbacks) {
  EngineHandle* reader = Open(book_.AddResource("Gone", CLASS, "uncommitted"));
  // The rollback removes the resource, but the reader must still deliver its data at the end of
  // the test.
  book_.Rollback();
  const auto writer =
      Send(book_, FE_CREATE_RESOURCE, CreateResourceBlock{.name = "Slow", .resource_class = CLASS});
  Send(writer.handle, FE_WRITE_RESOURCE, WriteBlock{.data = "written", .count = 7});
  book_.Commit();
  // The stream is closed only after the first commit, so a second one follows before another
  // connection reads the result.
  Send(writer.handle, FE_CLOSE_RESOURCE);
  book_.Commit();
  EXPECT_EQ(Read(reader, 99), "uncommitted");
  EXPECT_EQ(engine_.Open("book.kbx").ReadResource(writer.resource_id), "written");
}

TEST_F(Resources, AnotherConnectionIsKeptOutAndItsCommitBreaksAReader) {
  const uint32_t id = book_.AddResource("Shared", CLASS, std::string(20000, 'a'));
  book_.Commit();
  EngineHandle* reader = Open(id);
  EXPECT_EQ(Read(reader, 3), "aaa");

  const Infobase other = engine_.Open("book.kbx");
  Send(other, FE_CLAIM_RESOURCE_NAME, ResourceIdBlock{.resource_id = id});
  EXPECT_EQ(Rename(book_, "shared", "Mine"), FE_ERROR_CLAIMED);
  other.RewriteResource(id, std::string(20000, 'b'));
  other.Commit();

  // The refresh lets this connection see the other's commit. The reader has delivered only 3 of
  // the old 20000 bytes and cannot go on with the new ones.
  Send(book_, FE_REFRESH_VIREZUDU);
  std::string rest(20000, '\0');
  const ReadBlock read{.buffer = rest.data(), .count = 20000};
  EXPECT_EQ(Attempt(reader, FE_READ_RESOURCE, ReadBlock(read)), FE_ERROR_CHANGED);
  // The first failure ends the stream, so the same request now gets a different error.
  EXPECT_EQ(Attempt(reader, FE_READ_RESOURCE, ReadBlock(read)), FE_ERROR_INTERNAL);
}

TEST_F(Resources, ANewOneCannotBeReadBeforeItIsClosed) {
  for (const bool compressed : {false, true}) {
    const CreateResourceBlock create{{}, nullptr, "Empty", CLASS, compressed};
    const auto created = Send(book_, FE_CREATE_RESOURCE, create);
    const uint32_t id = created.resource_id;
    EXPECT_EQ(Failure(book_, FE_OPEN_RESOURCE, OpenResourceBlock{.resource_id = id}),
              "-121 36.172");
    Send(created.handle, FE_CLOSE_RESOURCE);
    book_.Commit();
    EXPECT_EQ(book_.ReadResource(id), "");
    // Frees the name for the second pass, which creates it again.
    Send(book_, FE_DESTROY_RESOURCE, ResourceIdBlock{.resource_id = id});
  }
}

TEST_F(Resources, AnEnumerationMissesNoneWhenItsCallbackDestroysAndCommits) {
  for (const uint16_t forward : {1, 0}) {
    for (int i = 0; i < 300; ++i) book_.AddResource(std::to_string(i).c_str(), CLASS, "data");
    EnumResourcesBlock block{.start = forward ? nullptr : START_AT_END,
                             .pattern = "*",
                             .resource_class = CLASS,
                             .forward = forward,
                             .user_value = &book_};
    block.callback = [](const char*, uint16_t, uint32_t id, uint16_t, void* user) -> int16_t {
      const Infobase& book = *static_cast<Infobase*>(user);
      Send(book, FE_DESTROY_RESOURCE, ResourceIdBlock{.resource_id = id});
      // Commits in the middle of the enumeration, which must still find its place after the
      // entries around it are gone.
      if (id % 100 == 0) book.Commit();
      return 0;
    };
    Send(book_, FE_ENUM_RESOURCES, block);
    EXPECT_EQ(List(book_, {.pattern = "*"}), Listing{});
  }
}

}  // namespace
}  // namespace kestrune::test
