#include "basic/cells.h"
#include "basic/expression.h"

namespace lumivo {
namespace {

/// Hands over the items of a list one by one; answers whether a separator ended it.
template <class Use>
bool for_each_item(BasicMachine& m, Use use) {
  bool separator = false;
  while (!m.at_statement_end()) {
    separator = m.accept(BasicCode::comma) || m.accept(BasicCode::semicolon);
    if (!separator) use(basic_eval_expression(m));
  }
  return separator;
}

void execute_print(BasicMachine& m) {
  Messages& msg = m.sys.msg;
  const bool line_stays_open = for_each_item(m, [&](const BasicValue& item) {
    if (!msg.wants(OutputKind::report)) return;
    msg.report("%s ", item.is_string ? item.text : basic_number_to_text(m, item.number));
  });
  if (!line_stays_open) msg.report("\n");
}

void execute_punch(BasicMachine& m) {
  for_each_item(m, [&](const BasicValue& item) {
    m.sys.hooks.punch_item(item.is_string ? PunchValue(item.text) : PunchValue(item.number));
  });
}

void execute_save(BasicMachine& m) {
  for_each_item(m, [&](const BasicValue& item) {
    if (item.is_string) m.syntax_error(": in SAVE command");
    m.sys.rate.rate_moles = item.number;
  });
}

/// What a value PUT under a new key takes: the node of the tree with its links, key and value,
/// and the subscripts of the key, each with what the allocator keeps beside a block.
double bytes_of_put(const std::vector<int>& key) {
  constexpr double NODE_LINKS = 4 * sizeof(void*);  // parent, children and colour
  constexpr double BLOCK_OVERHEAD = 16;
  return NODE_LINKS + sizeof(SaveValues::value_type) +
         static_cast<double>(key.size() * sizeof(int)) + 2 * BLOCK_OVERHEAD;
}

/// Interns a text, booking the name if it is new: names live as long as the run.
Name intern(BasicMachine& m, const std::string& text) {
  Names& names = m.sys.names;
  const std::size_t count = names.size();
  const Name name = names.string_hsave(text);
  if (names.size() > count) {
    constexpr double ENTRY_BYTES = sizeof(std::string) + 4 * sizeof(void*);  // with its hash entry
    basic_take_lasting_memory(m, ENTRY_BYTES + static_cast<double>(text.size()));
  }
  return name;
}

void execute_put(BasicMachine& m) {
  m.expect(BasicCode::open);
  const double value = basic_eval_number(m);
  const std::vector<int> no_subscripts;
  const auto& key = m.accept(BasicCode::comma) ? basic_eval_subscripts(m) : no_subscripts;
  m.expect(BasicCode::close);
  SaveValues& values = m.sys.save_values;
  if (const auto found = values.find(key); found != values.end()) {
    found->second = value;
    return;
  }
  // A run keeps what is PUT to its end.
  basic_take_lasting_memory(m, bytes_of_put(key));
  values.emplace(key, value);
}

void execute_change_por(BasicMachine& m) {
  m.expect(BasicCode::open);
  const double porosity = basic_eval_number(m);
  m.expect(BasicCode::comma);
  const int cell = basic_eval_integer(m);
  m.expect(BasicCode::close);
  if (CellData* data = m.sys.column.find_cell(cell)) data->por = porosity;
}

void execute_change_surf(BasicMachine& m) {
  ChangeSurfRequest request;
  m.expect(BasicCode::open);
  request.comp_name = intern(m, basic_eval_text(m));
  m.expect(BasicCode::comma);
  request.fraction = basic_eval_number(m);
  m.expect(BasicCode::comma);
  request.new_comp_name = intern(m, basic_eval_text(m));
  m.expect(BasicCode::comma);
  request.new_dw = basic_eval_number(m);
  m.expect(BasicCode::comma);
  request.cell_no = basic_eval_integer(m);
  m.expect(BasicCode::close);

  Column& column = m.sys.column;
  if (column.is_boundary(request.cell_no)) request.cell_no = ChangeSurfRequest::DONE;
  basic_check_memory(m, sizeof(ChangeSurfRequest));
  column.change_surf.push_back(request);
}

void execute_input(BasicMachine& m) {
  m.sys.msg.fatal_msg("Basic command INPUT is not a legal command in QUOVEX.");
}

// There is no screen to position on and no memory to address: these two only read their arguments.
void execute_gotoxy(BasicMachine& m) {
  basic_eval_integer(m);
  m.expect(BasicCode::comma);
}

void execute_poke(BasicMachine& m) {
  basic_eval_number(m);
  m.expect(BasicCode::comma);
  basic_eval_number(m);
}

constexpr BasicKeyword STATEMENTS[] = {
    {"print", BasicCode::statement, execute_print},
    {"punch", BasicCode::statement, execute_punch},
    {"save", BasicCode::statement, execute_save},
    {"put", BasicCode::statement, execute_put},
    {"change_por", BasicCode::statement, execute_change_por},
    {"change_surf", BasicCode::statement, execute_change_surf},
    {"input", BasicCode::statement, execute_input},
    {"gotoxy", BasicCode::statement, execute_gotoxy},
    {"poke", BasicCode::statement, execute_poke},
};

}  // namespace

BasicKeywords result_statements() { return STATEMENTS; }

}  // namespace lumivo
