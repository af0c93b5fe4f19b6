/*
 * Commits shadow infobases into their master and checks what arrives there and what is refused. A
 * commit needs the master closed and not changed since the shadow last took it in, so the tests
 * reconcile first wherever the master has moved on. IDs are followed through shadows and master to
 * show that none is given out twice and that clashing ones are replaced wherever they are used. A
 * seeded random author then edits both sides over many rounds, and each word it added must turn up
 * in the reconciled shadow.
 */
#include <cstring>
#include <random>
#include <sstream>

#include "engine/protocol/content_stream.h"
#include "tests/engine/manager/shadow/shadow_fixture.h"

namespace kestrune::test {

using namespace protocol;
namespace {

using testing::ElementsAre;
using CommittingToTheMaster = ShadowTest;

TEST_F(CommittingToTheMaster, IsRefusedWhileTheMasterIsInUseOrAhead) {
  Rewrite(shadow_, {1}, "y");
  // The master is still open here, which is enough for a refusal. Once it is closed below, the
  // refusal has another cause: its own commit has put it ahead of the shadow.
  EXPECT_EQ(Failure(shadow_, FE_COMMIT_TO_LOWER_LAYER, TransactionBlock{}), "-145 29.1080");
  Rewrite(master_, {2}, "x");
  master_.Commit();
  master_.Close();
  EXPECT_EQ(Failure(shadow_, FE_COMMIT_TO_LOWER_LAYER, TransactionBlock{}), "-145 29.1084");

  master_ = engine_.Open("book.kbx");
  // The refused commits must have left the master as it was, so "y" is not there yet.
  EXPECT_THAT(TextsOf(master_), ElementsAre("one", "x", "three"));
  Reconcile();
  CommitToMaster(shadow_);
  EXPECT_THAT(TextsOf(master_), ElementsAre("y", "x", "three"));
  EXPECT_EQ(engine_.Open(shadow_name_).OpenStatus(), 0);
}

TEST_F(CommittingToTheMaster, LeavesNoIdToBeHandedOutAgain) {
  std::set<uint32_t> records, items, resources;
  // Insertion into a set reports false for an ID seen before. The three sets outlive the calls, so
  // IDs from the first shadow, the master and the second shadow are all compared.
  const auto make_one_of_each = [&](const Infobase& book, const std::string& name) {
    const Place place = Add(book, {}, name);
    EXPECT_TRUE(records.insert(RecordsOf(book)[place].id).second) << name;
    // With the record gone, nothing in the outline shows that its ID was used. An allocator that
    // went by the records still there would give it out again.
    Destroy(book, place);
    EXPECT_TRUE(items.insert(AddItem(book, name, ITEM_FIELD)).second) << name;
    EXPECT_TRUE(resources.insert(book.AddResource(name.c_str(), STYLE_CLASS, "")).second) << name;
  };
  make_one_of_each(shadow_, "first");
  CommitToMaster(shadow_);
  make_one_of_each(master_, "master");
  StartShadow();
  make_one_of_each(shadow_, "later");
}

TEST_F(CommittingToTheMaster, MakesAnotherShadowGiveUpTheSameIds) {
  // Puts a style ID and a field ID into the text itself, so that renumbering has to reach inside
  // records.
  const auto styled = [](uint32_t style, uint32_t field, const std::string& text) {
    Bytes item;
    AppendIdItem(item, TAG_CHARACTER, CHARACTER_STYLE, style);
    return std::string(AsText(item)) + InItem(field, text);
  };
  const auto fill = [&](const Infobase& book, const std::string& name, const Place& place) {
    const uint32_t field = AddItem(book, name, ITEM_FIELD);
    // The name of this resource is the field's ID in decimal digits, so a new field ID calls for a
    // new resource name too.
    book.AddResource(std::to_string(field).c_str(), FIELD_FORMAT_CLASS, name);
    const uint32_t style = book.AddResource(name.c_str(), STYLE_CLASS, name);
    book.RewriteRecord(PathOf(place), styled(style, field, name));
    SetLevel(book, place, AddLevel(book, name));
    SetMember(book, AddItem(book, name, ITEM_GROUP), place, true);
    Send<ReconcileShadowBlock>(book, FE_RECONCILE_SHADOW);
  };
  fill(shadow_, "a", {1});
  shadow_.Close();
  {
    // Both shadows start from the same master and so number their additions alike. They touch
    // different records, which keeps merge marks out of the texts compared below.
    const Infobase other = engine_.CreateShadow("other.sdw", "book.kbx");
    fill(other, "b", {2});
    // The commit would be refused while this connection is open.
    master_.Close();
    Send<TransactionBlock>(other, FE_COMMIT_TO_LOWER_LAYER);
  }
  shadow_ = engine_.Open(shadow_name_);
  // The other shadow's commit has put the master ahead, so this reconcile must come before the
  // commit. It is also where this shadow has to give up the IDs that are now taken.
  Send<ReconcileShadowBlock>(shadow_, FE_RECONCILE_SHADOW);
  Send<TransactionBlock>(shadow_, FE_COMMIT_TO_LOWER_LAYER);

  master_ = engine_.Open("book.kbx");
  // Everything is looked up by name and then compared through the IDs found, so the new numbers
  // may be any, as long as text, resources, index and groups agree on them.
  for (const auto& [name, place] : {std::pair("a", Place{1}), {"b", {2}}}) {
    const auto resource = [&](const std::string& called, uint16_t resource_class) {
      const GetResourceIdBlock block{.name = called.c_str(), .resource_class = resource_class};
      return +Send(master_, FE_GET_RESOURCE_ID, block).resource_id;
    };
    const uint32_t field = ItemId(master_, name, ITEM_FIELD);
    const uint32_t level = Send(master_, FE_GET_LEVEL_ID, GetLevelIdBlock{.name = name}).level_id;
    EXPECT_EQ(master_.ReadRecord(PathOf(place)), styled(resource(name, STYLE_CLASS), field, name));
    EXPECT_EQ(master_.ReadResource(resource(std::to_string(field), FIELD_FORMAT_CLASS)), name);
    EXPECT_THAT(Terms(master_, field), ElementsAre(name));
    EXPECT_EQ(Find(master_, {{QN_LEVEL, level}}), Places{place});
    EXPECT_EQ(Members(master_, ItemId(master_, name, ITEM_GROUP)), Places{place});
  }
  EXPECT_EQ(Items(master_, ITEM_WHOLE_TEXT).size(), 2u);  // The text, and one reconcile set.
}

// Every word that it writes is new, and it remembers those that it has not itself taken out again.
class RandomAuthor {
 public:
  explicit RandomAuthor(unsigned seed) : random_(seed) {}

  // The limit must not be 0, since the remainder would then be undefined.
  size_t Below(size_t limit) { return random_() % limit; }

  std::set<std::string> Edit(const Infobase& book) {
    // The result covers one call only, while words_ runs on, so that no word is used twice in
    // either infobase. A call makes 2 to 9 edits.
    added_.clear();
    for (size_t edits = 2 + Below(8); edits > 0; --edits) EditOnce(book);
    return added_;
  }

  // The IDs of the records that it has destroyed since it was last asked.
  std::set<uint32_t> TakeDestroyed() { return std::exchange(destroyed_, {}); }

 private:
  template <typename List>
  auto AnyOf(const List& list) {
    // The list must not be empty. The element is returned by value, so a temporary list may be
    // passed.
    return *std::next(list.begin(), Below(list.size()));
  }

  std::string NewWord() { return *added_.insert("w" + std::to_string(++words_)).first; }

  std::string NewPiece() {
    // The plain form stands twice to come up twice as often. "@, the" contains a space and will
    // count as two pieces when the text is next revised.
    const Texts forms = {"@", "@", "@, the", "[@]", "(@)", "<@>", "*@", "@/"};
    std::string piece = AnyOf(forms);
    return piece.replace(piece.find('@'), 1, NewWord());
  }

  // Puts a piece in, and may take one out. The merge marks go, as they do in a review.
  std::string Revised(std::string text) {
    // Removes single characters, not whole marks: "{M+w1 }two" becomes "w1 two". This spares the
    // author's own words, which are made of a small w and digits.
    std::erase_if(text, [](char c) { return std::strchr("{}LM+-", c) != nullptr; });
    Texts pieces;
    std::istringstream stream(text);
    for (std::string piece; stream >> piece;) pieces.push_back(piece);
    if (!pieces.empty() && Below(3) == 0) {
      const auto victim = pieces.begin() + Below(pieces.size());
      // The words must be forgotten while the piece still exists. Those from earlier calls are not
      // in added_, and erasing them does nothing.
      Forget(*victim);
      pieces.erase(victim);
    }
    // The extra position allows the piece to go at the very end.
    pieces.insert(pieces.begin() + Below(pieces.size() + 1), NewPiece());
    std::string revised;
    for (const std::string& piece : pieces) revised += piece + ' ';
    return revised;
  }

  void Forget(const std::string& text) {
    for (const std::string& word : WordsOf(text, true)) added_.erase(word);
  }

  void EditOnce(const Infobase& book) {
    const auto records = RecordsOf(book);
    const auto [place, record] = AnyOf(records);
    const Named level = AnyOf(Levels(book));
    const NamedList groups = Items(book, ITEM_GROUP);
    const std::string name(1, static_cast<char>('a' + Below(4)));
    switch (Below(12)) {
      case 0:
      case 1: Add(book, Below(2) ? place : records.rbegin()->first, NewPiece(), level.id); break;
      case 2:
      case 3:
        // Keeps at least three records, so that there is one to choose in each edit.
        if (records.size() < 4) break;
        Forget(record.text);
        // The words forgotten above are only those of this call. The ID lets the test also excuse
        // words that the other side writes into the same record.
        destroyed_.insert(record.id);
        return Destroy(book, place);
      case 4: return SetLevel(book, place, level.id);
      case 5:  // These may be refused.
        Attempt(book, FE_ADD_LEVEL,
                AddLevelBlock{.name = name.c_str(), .after_level_id = level.id});
        Attempt(book, FE_REMOVE_LEVEL, LevelIdBlock{.level_id = level.id});
        break;
      case 6:
        // A refusal is taken as a sign that the name is in use and thus that a group exists to be
        // destroyed.
        if (Attempt(book, FE_ADD_FIELD, AddFieldBlock{.name = name.c_str(), .kind = ITEM_GROUP})) {
          Send(book, FE_DESTROY_GROUP, ItemIdBlock{.item_id = AnyOf(groups).id});
        }
        break;
      case 7:
      case 8:
        if (!groups.empty()) SetMember(book, AnyOf(groups).id, place, Below(3) != 0);
        break;
      default: Rewrite(book, place, Revised(record.text));
    }
  }

  std::mt19937 random_;
  int words_ = 0;
  std::set<std::string> added_;
  std::set<uint32_t> destroyed_;
};

class RandomEdits : public ShadowTest, public testing::WithParamInterface<unsigned> {};

TEST_P(RandomEdits, LoseNoWordAndKeepTheIndexRight) {
  RandomAuthor author(GetParam());
  // Kept over all rounds, because the master goes on holding such a record until a commit, and may
  // be given new words in it.
  std::set<uint32_t> destroyed_in_shadow;
  for (int round = 0; round < 12 && !HasFailure(); ++round) {
    SCOPED_TRACE(round);
    std::set<std::string> missing = author.Edit(shadow_);
    destroyed_in_shadow.merge(author.TakeDestroyed());
    missing.merge(author.Edit(master_));
    // Emptied so that the master's IDs do not mix with the shadow's next round. They are not used:
    // what the shadow writes into a record that only the master destroyed must survive.
    author.TakeDestroyed();
    // What the master writes into a record that the shadow has destroyed goes with that record.
    for (const auto& [place, record] : RecordsOf(master_)) {
      if (!destroyed_in_shadow.contains(record.id)) continue;
      for (const std::string& word : WordsOf(record.text, true)) missing.erase(word);
    }
    // One reconcile in four, on average, runs without the three-way merge, and no word may be lost
    // then either.
    Reconcile(author.Below(4) != 0);
    for (const std::string& text : TextsOf(shadow_)) {
      for (const std::string& word : WordsOf(text, true)) missing.erase(word);
    }
    EXPECT_THAT(missing, testing::IsEmpty());
    if (author.Below(4) == 0) CommitToMaster(shadow_);
  }
}
// The upper end is left out, so the seeds are 1 to 6.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomEdits, testing::Range(1u, 7u));

}  // namespace
}  // namespace kestrune::test
