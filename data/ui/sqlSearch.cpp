/* The SQL search's statement: every column and the row id of a search table, restricted by one
 * condition per search field joined by OR. A plain field must contain the text as typed; a person
 * name's last, first and middle names (the SQL functions PNLastName, PNFirstName and PNMiddleName,
 * which the program registers) must contain the parts of the folded text. The texts travel only as
 * bound LIKE patterns, never inside the SQL; "%" and "_" typed stay wildcards.
 */
#include <string>
#include <vector>

#include "data/ui/tableEditor.h"

namespace zda {

namespace {

std::string Trimmed(const std::string & text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string Pattern(const std::string & part) { return "%" + part + "%"; }

/* The next space of `text` from `from` on that is neither its first nor its last character. */
size_t InnerSpace(const std::string & text, size_t from) {
  for (size_t i = from; i + 1 < text.size(); i++)
    if (text[i] == ' ' && i > 0) return i;
  return std::string::npos;
}

void PersonNameCondition(const std::string & column, const std::string & folded, std::string & sql,
                         std::vector<std::string> & patterns) {
  const std::string last = "PNLastName(" + column + ") LIKE ?";
  const std::string first = "PNFirstName(" + column + ") LIKE ?";
  const std::string middle = "PNMiddleName(" + column + ") LIKE ?";
  const size_t comma = folded.find(',');
  if (comma == std::string::npos) {
    const std::string term = Trimmed(folded);
    sql += "(" + last + " OR " + first + " OR " + middle + ")";
    for (int i = 0; i < 3; i++) patterns.push_back(Pattern(term));
    return;
  }
  const std::string rest = folded.substr(comma + 1);
  std::string firstPart = rest, middlePart;
  bool hasMiddle = false;
  const size_t space = InnerSpace(rest, 0);
  if (space != std::string::npos) {
    firstPart = rest.substr(0, space);
    const size_t next = InnerSpace(rest, space + 1);
    middlePart = next == std::string::npos ? rest.substr(space + 1) : rest.substr(space + 1, next - space - 1);
    hasMiddle = true;
  }
  sql += "(" + last + " AND " + first;
  patterns.push_back(Pattern(Trimmed(folded.substr(0, comma))));
  patterns.push_back(Pattern(Trimmed(firstPart)));
  if (hasMiddle) {
    sql += " AND " + middle;
    patterns.push_back(Pattern(Trimmed(middlePart)));
  }
  sql += ")";
}

}  // namespace

std::string BackQuoted(const char * name) {
  std::string quoted = "`";
  for (const char * c = name ? name : ""; *c; c++) {
    if (*c == '`') quoted += '`';
    quoted += *c;
  }
  return quoted + "`";
}

SearchStatement BuildSearchStatement(const std::string & tableName, const std::vector<SearchColumn> & columns,
                                     const char * typed, const char * folded) {
  SearchStatement statement;
  statement.sql = "SELECT ROWID, * FROM " + BackQuoted(tableName.c_str()) + " WHERE ";
  const std::string text = typed ? typed : "";
  const std::string fold = folded ? folded : "";
  bool first = true;
  for (const SearchColumn & column : columns) {
    if (!first) statement.sql += " OR ";
    first = false;
    const std::string name = BackQuoted(column.name.c_str());
    if (column.personName) {
      PersonNameCondition(name, fold, statement.sql, statement.patterns);
    } else {
      statement.sql += name + " LIKE ?";
      statement.patterns.push_back(Pattern(text));
    }
  }
  return statement;
}

}  // namespace zda
