/*
 * Reads what follows a keyword: an optional number or range, then a description. Without a leading
 * digit the entity is number 1.
 */
#include "input/entity_header.h"

namespace lumivo {
namespace {

void read_user_numbers(Reader& reader, Entity& header) {
  const std::string_view word = reader.token().text;
  const auto [first, last] = split_range(word);
  // "5-3" would define 5 alone.
  if (!first || word.starts_with('-') || (contains(word, "-") && !(last && *last >= *first))) {
    const Keyword* keyword = reader.keyword();
    reader.error("Reading number range for %s.", keyword ? keyword->name : "keyword");
    return;
  }
  header.n_user = header.n_user_end = *first;
  // "3-7" gives 3 and 7; a range that check_list_size refuses keeps 3 alone. The 1LL prevents
  // overflow in the difference.
  if (last && check_list_size(reader, 1LL + *last - *first)) header.n_user_end = *last;
}

}  // namespace

Entity read_number_description(Reader& reader) {
  Entity header{.n_user = 1, .n_user_end = 1};
  if (reader.peek().type == TokenClass::digit) read_user_numbers(reader, header);
  header.description = Description(reader.intern(string_trim_left(reader.rest)));
  return header;
}

}  // namespace lumivo
