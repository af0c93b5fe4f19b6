// Named objects and VMX items.
#include "client/items/object_handle.h"
#include "client/items/vmx_item_handle.h"
#include "tests/client/support/client_test.h"
#include "tests/client/support/engine_faults.h"

namespace kestrune::test {

using namespace protocol;
namespace {

using namespace client;
using testing::ElementsAre;

// Each helper that creates or opens an item also closes it, so an item stays open only where a
// test takes the handle itself. That matters because an open object or VMX item cannot be
// destroyed.
class Objects : public ClientTest {
 protected:
  ItemId AddObject(const char* class_name, const char* name, const std::string& data) {
    ItemId id;
    WriteAndClose(Get<ObjectHandle*>(Kbx_CreateObject, infobase_, class_name, name, &id), data);
    return id;
  }
  void WriteAndClose(ObjectHandle* object, const std::string& data) {
    Must(Kbx_WriteObject(object, data.data(), data.size()));
    Must(Kbx_CloseObject(object));
  }
  std::string DataOf(const ItemId& id) {
    auto* object = Get<ObjectHandle*>(Kbx_OpenObject, infobase_, &id);
    // The buffer is ten bytes longer than the reported size and filled with '?', then cut to the
    // count that the read returns. For a six-byte object it starts at 16 bytes and must come back
    // as 6, so a read that delivers too much is seen and not clipped.
    std::string data(Get<uint32_t>(Kbx_GetObjectSize, object) + 10, '?');
    data.resize(Get<uint32_t>(Kbx_ReadObject, object, data.data(), data.size()));
    Must(Kbx_CloseObject(object));
    return data;
  }

  ItemId AddVmxItem(const char* kind, const char* name, const std::string& text) {
    ItemId id;
    WriteAndClose(Get<VmxItemHandle*>(Kbx_CreateVmxItem, infobase_, kind, name, &id), text);
    return id;
  }
  void WriteAndClose(VmxItemHandle* item, const std::string& text) {
    Must(Kbx_WriteVmxItem(item, CONTENT_TEXT, Value(text.data()), text.size()));
    Must(Kbx_CloseVmxItem(item));
  }
  std::string ContentOf(const ItemId& id) {
    std::string text;
    // Reads by id without opening a handle, so there is nothing to close here.
    Must(Kbx_ReadVmxItem(infobase_, &id, CollectText, &text));
    return text;
  }
};

TEST_F(Objects, OfAnySizeAreReadBack) {
  std::string data;
  // The 64-bit counter keeps the square whole, as 199,999 squared is about 40 billion. The shift
  // drops seven bits and the cast keeps the next eight, so i = 12 gives 144 >> 7 = 1. The first
  // twelve bytes are zero, which also tests that zero bytes are kept as data.
  for (uint64_t i = 0; i < 200000; ++i) data += static_cast<char>(i * i >> 7);
  std::vector<std::pair<ItemId, size_t>> objects;
  // An empty object, a single byte, both sides of the 16-bit limit and a size well past it. The
  // size doubles as the name, which keeps the names distinct within the class.
  for (const size_t size : {0, 1, 65535, 65536, 200000}) {
    objects.emplace_back(AddObject("Data", std::to_string(size).c_str(), data.substr(0, size)),
                         size);
  }
  Reopen();
  for (const auto& [id, size] : objects) EXPECT_TRUE(DataOf(id) == data.substr(0, size)) << size;
  // Reading must not count as a change.
  EXPECT_FALSE(Kbx_IsModified(infobase_));
}

TEST_F(Objects, RewrittenThroughAnOpenedHandleAreCommitted) {
  const ItemId id = AddObject("Data", "x", "before");
  Reopen();
  // Both texts are six bytes long, so the size could not tell the old object from the new one; the
  // bytes have to.
  WriteAndClose(Get<ObjectHandle*>(Kbx_OpenObject, infobase_, &id), "after!");
  Reopen();
  EXPECT_EQ(DataOf(id), "after!");
}

TEST_F(Objects, AreNamedWithinTheirClass) {
  VirezuduHandle* other_user = OpenAgain();
  const ItemId bitmap = AddObject("Bitmap", "logo", "b");
  const ItemId metafile = AddObject("Metafile", "logo", "m");
  // Class and name are compared without regard to case, so this collides with the first logo,
  // while the Metafile of the same name did not.
  EXPECT_EQ(Kbx_CreateObject(infobase_, "BITMAP", "Logo", nullptr, nullptr), STATUS_EXISTS);
  Must(Kbx_RenameObject(infobase_, "bitmap", "logo", "Emblem"));
  Must(Kbx_Commit(infobase_));
  EXPECT_EQ(GetText(Kbx_GetObjectClass, other_user, &metafile), "Metafile");
  // The second handle looks these up after the commit above, so it must see the new name under the
  // id that the object had before.
  EXPECT_EQ(Get<ItemId>(Kbx_GetObjectID, other_user, "Bitmap", "emblem"), bitmap);
  EXPECT_EQ(GetText(Kbx_GetObjectName, other_user, &bitmap), "Emblem");

  auto* open = Get<ObjectHandle*>(Kbx_OpenObject, infobase_, &metafile);
  // The refusal leaves the object as it was: once the handle is closed, the same call succeeds and
  // the id is no longer found.
  EXPECT_EQ(Kbx_DestroyObject(infobase_, "Metafile", "logo"), STATUS_FAILED);
  EXPECT_STREQ(Kbx_GetError(), "Cannot destroy open object 'logo'.");
  Must(Kbx_CloseObject(open));
  Must(Kbx_DestroyObject(infobase_, "Metafile", "logo"));
  EXPECT_EQ(Kbx_OpenObject(infobase_, &metafile, &open), STATUS_NOT_FOUND);
  // A class must match whole. "Bit" is just the start of "Bitmap", where Emblem does exist.
  EXPECT_EQ(Kbx_DestroyObject(infobase_, "Bit", "Emblem"), STATUS_NOT_FOUND);
}

TEST_F(Objects, VmxItemsHoldContentWithinTheirKind) {
  const ItemId footer = AddVmxItem("page layout", "footer", std::string(1300, 'f'));
  const ItemId memo = AddVmxItem("Memo", "first", std::string(512, 'm'));
  Reopen();
  EXPECT_EQ(ContentOf(footer), std::string(1300, 'f'));
  EXPECT_EQ(ContentOf(memo), std::string(512, 'm'));
  // The kind was given in small letters and comes back in its own spelling.
  EXPECT_EQ(GetText(Kbx_GetVmxItemClass, infobase_, &footer), "Page Layout");
  EXPECT_EQ(GetText(Kbx_GetVmxItemClass, infobase_, &memo), "Memo");

  auto* open = Get<VmxItemHandle*>(Kbx_OpenVmxItem, infobase_, &memo);
  EXPECT_EQ(Kbx_DestroyVmxItem(infobase_, "Memo", "first"), STATUS_FAILED);
  EXPECT_STREQ(Kbx_GetError(), "Cannot destroy open VMX item 'first'.");
  // The refused destroy left this handle usable. Five characters replace 512, so any remainder of
  // the old content would show in the final read.
  WriteAndClose(open, "short");
  Must(Kbx_RenameVmxItem(infobase_, "Memo", "first", "second"));
  Must(Kbx_DestroyVmxItem(infobase_, "Page Layout", "footer"));
  Reopen();
  EXPECT_EQ(ContentOf(Get<ItemId>(Kbx_GetVmxItemID, infobase_, "Memo", "second")), "short");
  char name[KBX_NAME_SIZE];
  EXPECT_EQ(Kbx_GetVmxItemName(infobase_, &footer, name), STATUS_NOT_FOUND);
}

TEST_F(Objects, AndVmxItemsNeverShareAClass) {
  AddObject("Bitmap", "object", "b");
  AddVmxItem("Memo", "item", "m");
  EXPECT_THAT(NamesOf(Get<IteratorHandle*>(Kbx_CreateObjectIterator, infobase_, "Bitmap", "*")),
              ElementsAre("object"));
  EXPECT_THAT(NamesOf(Get<IteratorHandle*>(Kbx_CreateVmxItemIterator, infobase_, "Memo", "*")),
              ElementsAre("item"));
}

TEST_F(Objects, ReportAFailedClose) {
  auto* item = Get<VmxItemHandle*>(Kbx_CreateVmxItem, infobase_, "Memo", "x", nullptr);
  Must(Kbx_WriteVmxItem(item, CONTENT_TEXT, Value("x"), 1));
  // The fault is set after the write has succeeded, so it meets the write request that the close
  // sends for the text still held back.
  FailNextRequest(*item->stream, FE_WRITE_RESOURCE, FE_ERROR_NO_ROOM);
  EXPECT_EQ(Kbx_CloseVmxItem(item), STATUS_FAILED);
  // An open item could not be destroyed, so this shows that the failed close gave up the handle
  // all the same.
  Must(Kbx_DestroyVmxItem(infobase_, "Memo", "x"));

  auto* object = Get<ObjectHandle*>(Kbx_CreateObject, infobase_, "Data", "x", nullptr);
  // The stream is taken out of the object beforehand, as the object is not to be used after the
  // close, even a failed one.
  const EngineResource left_open(object->stream.get());
  FailNextRequest(*left_open, FE_CLOSE_RESOURCE, FE_ERROR_NO_ROOM);
  EXPECT_EQ(Kbx_CloseObject(object), STATUS_FAILED);
  // The list of open objects must be empty although the engine refused the close.
  EXPECT_EQ(infobase_->objects.First(), nullptr);
}

}  // namespace
}  // namespace kestrune::test
