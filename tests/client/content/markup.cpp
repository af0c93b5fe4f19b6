/*
 * Translates between markup and content messages in both directions, one sign at a time.
 * WriteMarkup walks the text and sends a message for each sign, and MarkupReader::OnMessage
 * appends the sign for each message it receives. The SIGNS table serves both ways, so a sign added
 * there is written and read alike. Signs that carry a record, a name or a nesting state have
 * branches of their own in both functions.
 */
#include "tests/client/content/markup.h"

#include "client/content/payload.h"
#include "platform/system/ascii.h"

namespace kestrune::test {
namespace {

using client::EmptyRecord;

constexpr std::pair<char, ContentCode> SIGNS[] = {{'#', CONTENT_HEADING_TOGGLE},
                                                  {'|', CONTENT_PARAGRAPH_BREAK},
                                                  {'/', CONTENT_LINE_BREAK},
                                                  {'}', CONTENT_GROUP_END},
                                                  {'$', CONTENT_END}};

// The item is a local whose address goes out as a number, so the sink must be done with it when
// the call returns. A letter other than t and y selects the highlighter's item, but only h sends
// the highlighter's code.
void WriteRange(char letter, bool begins, const MarkupItems& items, const MessageSink& write) {
  const ItemId item = {{letter == 't'   ? items.title
                        : letter == 'y' ? items.year
                                        : items.highlighter}};
  write(letter == 'h' ? CONTENT_HIGHLIGHTER : CONTENT_FIELD, begins, Address(&item));
}

}  // namespace

void WriteMarkup(std::string_view markup, const MarkupItems& items, const MessageSink& write) {
  const ItemId style = {};
  const auto group = EmptyRecord<GroupOpenData>();
  const auto object = EmptyRecord<EmbeddedObjectData>();
  // The format outlives the loop's rounds because each '*' flips the bold bit: the first sets it,
  // the second clears it.
  auto format = EmptyRecord<CharFormat>();
  while (!markup.empty()) {
    const char c = markup[0];
    markup.remove_prefix(1);
    // At the end of the text this is 0, which matches none of the signs tested below.
    const char next = markup.empty() ? 0 : markup[0];
    const auto* sign = std::ranges::find(SIGNS, c, &std::pair<char, ContentCode>::first);
    if (sign != std::end(SIGNS)) {
      write(sign->second, 0, 0);
    } else if (c == '<' || next == '>') {
      // For "<t" the letter is `next`, for "t>" it is `c`, and the second removal drops the other
      // half. A '<' needs its letter behind it. As any character before '>' closes a range, such a
      // character cannot be text.
      WriteRange(c == '<' ? next : c, c == '<', items, write);
      markup.remove_prefix(1);
    } else if (c == '(' && next == 'p') {
      // A '(' without a p behind it falls through to the last branch and is written as text.
      write(CONTENT_POPUP_LINK, Address(&style), Address(&group));
      markup.remove_prefix(1);
    } else if (c == '{') {
      write(CONTENT_GROUP_BEGIN, Address(&group), 0);
    } else if (c == '%') {
      write(CONTENT_OBJECT, Address(&object), 0);
    } else if (c == '*') {
      format.mask ^= CHAR_BOLD;
      write(CONTENT_CHAR_FORMAT, Address(&format), 0);
    } else if (c == '@') {
      // The temporary string lives until the end of this statement, so the name is valid only
      // while `write` runs.
      write(CONTENT_JUMP_DESTINATION, Address(std::string(TakeUntil(markup, '@')).c_str()), 0);
    } else {
      write(CONTENT_TEXT, Address(&c), 1);
    }
  }
}

int MarkupReader::OnMessage(void* reader, int code, uintptr_t value1, uintptr_t value2) {
  auto& [items, markup] = *static_cast<MarkupReader*>(reader);
  switch (code) {
    // The text comes with its length in value2 and is not read up to a terminator, as a jump's
    // name is.
    case CONTENT_TEXT: markup.append(&At<char>(value1), value2); break;
    case CONTENT_HIT: markup += value1 ? "[" : "]"; break;
    case CONTENT_EXCERPT: markup += value1 ? "`(" : "`)"; break;
    case CONTENT_CHAR_FORMAT: markup += '*'; break;
    case CONTENT_OBJECT: markup += '%'; break;
    case CONTENT_GROUP_BEGIN: markup += '{'; break;
    case CONTENT_POPUP_LINK: markup += "(p"; break;
    case CONTENT_JUMP_DESTINATION: markup += '@' + std::string(&At<char>(value1)) + '@'; break;
    case CONTENT_FIELD:
    case CONTENT_HIGHLIGHTER: {
      // Only the first part of the id is compared. A field that is not the title reads as y,
      // whichever it is.
      const bool is_title = At<ItemId>(value2).parts[0] == items.title;
      const char letter = code == CONTENT_HIGHLIGHTER ? 'h' : is_title ? 't' : 'y';
      markup += value1 ? std::string{'<', letter} : std::string{letter, '>'};
      break;
    }
    default:
      // The comparison serves as a count of 1 or 0, so a matching sign is appended once and an
      // unknown code adds nothing.
      for (const auto& [sign, known] : SIGNS) markup.append(code == known, sign);
  }
  return 1;
}

}  // namespace kestrune::test
