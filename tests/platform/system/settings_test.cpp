/*
 * Checks edits to profile text and lookups in the registry.
 */
#include <gtest/gtest.h>

#include "platform/system/profile.h"
#include "platform/system/registry.h"

namespace kestrune::platform {
namespace {

TEST(Profile, KeepsWhatAnEditDoesNotTouch) {
  // The value is split off at the first '=', so "a=b" stays whole.
  Profile profile("; top\r\n[One]\r\n Key = a=b \r\nOther=1\r\n\r\n; about two\r\n[two]\r\nx=1");
  EXPECT_EQ(profile.Get("ONE", "key"), "a=b");
  EXPECT_EQ(profile.Get("two", "key"), std::nullopt);

  EXPECT_TRUE(profile.Set("one", "KEY", "c"));
  EXPECT_TRUE(profile.Set("one", "New", ""));
  EXPECT_TRUE(profile.Set("Three", "y", "2"));
  EXPECT_TRUE(profile.RenameSection("TWO", "Second"));
  // The new key goes before the blank line and the comment, which stay with the next section. The
  // last line, which had no line end, gets one before the new section.
  EXPECT_EQ(profile.Text(),
            "; top\r\n[One]\r\nKEY=c\r\nOther=1\r\nNew=\r\n\r\n; about two\r\n[Second]\r\nx=1\r\n"
            "\r\n[Three]\r\ny=2\r\n");
}

TEST(Profile, StoresOnlyWhatReadsBackAsGiven) {
  Profile profile;
  // These would lose their spaces or quotes, or read as a comment, if stored bare.
  for (const std::string value : {" padded ", "\"quoted\"", "; no comment", "\""}) {
    EXPECT_TRUE(profile.Set("s", "k", value));
    EXPECT_EQ(Profile(profile.Text()).Get("s", "k"), value);
  }
  const std::string before = profile.Text();
  // The line break would let a value begin a section of its own.
  EXPECT_FALSE(profile.Set("s", "k", "a\n[forged]"));
  EXPECT_FALSE(profile.Set("s", "k=", "v"));
  EXPECT_FALSE(profile.Set("s", ";k", "v"));
  EXPECT_FALSE(profile.Set("s]", "k", "v"));
  // A refused edit leaves the text as it was.
  EXPECT_EQ(profile.Text(), before);
}

TEST(Registry, FindsAKeyInAnyCaseUnderItsOwnRootOnly) {
  ASSERT_TRUE(RegistryKey(RegistryRoot::LOCAL_MACHINE, "Software\\Sample").Write("Name", "/a b"));
  // A second key object, in other case, must find what the first one wrote.
  const RegistryKey key(RegistryRoot::LOCAL_MACHINE, "SOFTWARE\\SAMPLE");
  EXPECT_EQ(key.Read("NAME"), "/a b");
  EXPECT_EQ(key.Read("Other"), std::nullopt);
  EXPECT_FALSE(RegistryKey(RegistryRoot::CLASSES_ROOT, "Software\\Sample").Exists());
}

}  // namespace
}  // namespace kestrune::platform
