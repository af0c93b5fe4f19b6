/*
 * Sets up a page store in memory with the English language and word dictionary for tests to read.
 * The members depend on one another and are initialised in the order of their declaration, which
 * must therefore stay as it is.
 */
#pragma once

#include <gtest/gtest.h>

#include "engine/manager/language/language.h"
#include "engine/manager/language/word_dictionary.h"
#include "engine/storage/pages/versioned_page_store.h"

namespace kestrune::test {

// A store in memory that holds the English language and dictionary, as a new infobase does.
class EnglishStore : public testing::Test {
 protected:
  static constexpr uint32_t CLIENT_SEPARATORS = 0x0081FF0F;

  engine::PagePool pool_;
  engine::VersionedPageStore store_;
  // Has to come before the language, whose initialiser already writes pages.
  const engine::LevelGuard level_{store_};
  const engine::Language language_ = WriteAndReadLanguage();
  const engine::WordDictionary dictionary_ = BuildAndOpenDictionary();

 private:
  engine::Language WriteAndReadLanguage() {
    engine::Language::Load("ENU", 10, CLIENT_SEPARATORS).Write(store_);
    // Reads the language back, so that tests use what the store holds and not the loaded object.
    return engine::Language::Read(store_);
  }

  engine::WordDictionary BuildAndOpenDictionary() {
    engine::BuildWordDictionary(store_, "ENU", 10);
    return engine::WordDictionary::Open(store_, language_);
  }
};

}  // namespace kestrune::test
